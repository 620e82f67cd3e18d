// Profile (*.VLP) and preset (*.VLS) files: the line layout, the reading rule every reader applies, the
// checks a file must pass before anything of it is applied, and the writers' text. Files are read whole
// (regular files of at most 1 MiB) and written through a temporary file that replaces the target only when
// it is complete.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace seal {
class Sealer;
}

namespace profiles {

enum class Kind { profile, preset };

inline constexpr qint64 kMaxFileBytes = 1 << 20;
// The rename's store.
inline constexpr int kRenameFieldLimit = 100;

// The bytes of a regular file of at most kMaxFileBytes; a FIFO, a device, a folder or a bigger file is refused
// without waiting on it.
bool read_small_file(const QString& path, QByteArray* bytes);

// Files are UTF-8; a file that is not valid UTF-8 (written on a system with an 8-bit code page) is Latin-1.
QString decode_text(const QByteArray& bytes);

// One value of the reading rule: `value` as readers take it, `raw` as it stands in the file between its
// delimiters (blanks and quotes kept), which is what a rename copies.
struct Field {
    QString value;
    QString raw;
};

// Fields end at a comma or a line end (CR LF, LF or CR); blanks around them are dropped; a field that begins
// with a double quote runs to the next double quote on its line.
class FieldReader {
public:
    explicit FieldReader(QString text);
    // False past the last line.
    bool next(Field* field);
    // After the last field read: the rest of its line is empty and every later line is empty.
    bool only_empty_lines_left() const;

private:
    QString text_;
    qsizetype pos_ = 0;
    bool mid_line_ = false;  // the last field ended at a comma: the next one continues its line
};

// The first field, without surrounding blanks; "" when the file cannot be read.
QString first_field(const QString& path);

struct StampFont {
    QString name, size, bold, italic;
    bool operator==(const StampFont&) const = default;
};

// Stamps in the file's font and colour order.
enum StampIndex { kTime = 0, kDate = 1, kBoth = 2, kText = 3, kFrame = 4, kStampCount = 5 };

struct Position {
    std::int32_t x = 0, y = 0;
    bool operator==(const Position&) const = default;
};

// Every value of a file, typed. For a preset the transfer, interval, driver and sound values are the
// placeholders the writer puts there.
struct ProfileData {
    QString description;
    QString hostaddr, destpath, username, password;  // the password in clear
    std::int16_t seconds = 0, minutes = 0, hours = 0, chosen_driver = 0;
    bool sfx_on = false;
    int pip_on = 0;
    std::int16_t pip_x = 0, pip_y = 0, pip_size = 1;
    // time, date, time-and-date, text, picture stamp (twips), frame number
    std::array<Position, 6> positions{};
    std::int32_t frame_count = 0;
    bool draw_on = false;
    std::int16_t draw_pic = 1;
    std::int32_t rop = 0;
    std::array<StampFont, kStampCount> fonts{};
    std::array<std::int32_t, kStampCount> colors{};
    bool fx_none = true, fx_hflip = false, fx_vflip = false, fx_rotate = false;
    std::int16_t fx_degrees = 1;
    int text_on = 0;
    QString stamp_text;  // lines joined by CR LF
    // Button states after the text: time-and-date, time, date, frame number, picture stamp.
    int both_on = 0, time_on = 0, date_on = 0, frame_on = 0, draw_button = 0;
    bool inter_a = true, intranet = false, inter_b = false;
    // Rotations in the file's order: text, time-and-date, time, date, frame number.
    std::array<std::int16_t, 5> rotations{};

    bool operator==(const ProfileData&) const = default;
};

// ok_without_password: every value passed, but the profile's sealed password does not open here (another user's
// or a replaced key, an unusable key file, a malformed line); the password is left empty.
enum class ReadResult { ok, ok_without_password, unreadable, bad_content };

// Reads and checks the whole file: layout and field widths, Booleans, slider ranges, button states, the
// "*" lines, nothing but empty lines after the last value; then unseals a profile's password, and when that
// fails says why in `password_problem` (never a secret).
ReadResult parse_profile(const QByteArray& bytes, Kind kind, seal::Sealer* sealer, ProfileData* out,
                         QString* password_problem = nullptr);
ReadResult read_profile(const QString& path, Kind kind, seal::Sealer* sealer, ProfileData* out,
                        QString* password_problem = nullptr);

// The file's text (CR LF line ends). A profile's password is sealed. Refused, with the reason in `error` (which
// names the value but never holds it): a value that the reading rule would take back otherwise
// (unwritable_reason), a later stamp text line that would end the text early, a password that cannot be sealed,
// a file bigger than the readers take (naming the value that takes the most room).
bool format_profile(const ProfileData& d, Kind kind, seal::Sealer* sealer, QByteArray* out,
                    QString* error = nullptr);

// A text value as written: quoted when it holds a comma and no double quote, so it reads back whole.
QString text_form(const QString& value);
// Why a text value cannot be written on a line of its own so that the reading rule takes it back as it is (the
// blanks around it aside, which the rule drops), such as "holds a line break"; "" when it can.
QString unwritable_reason(const QString& value);
QString integer_form(std::int64_t value);

// The rename's store: every field of the file, as written, at most `limit`; false when unreadable or longer.
bool read_raw_fields(const QString& path, int limit, std::vector<Field>* fields);
// The file with a new description: line 1 the description, then each later field on a line of its own. Refused,
// with the reason in `error`, when the description would not read back (unwritable_reason) or the file would be
// bigger than the readers take.
bool format_renamed(const QString& description, const std::vector<Field>& fields, QByteArray* out,
                    QString* error = nullptr);

// The system calls a write uses; tests replace them to fail (disk full, I/O error).
struct WriteOps {
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> fsync;
    static WriteOps system();
};

// Writes a temporary file beside `path`, flushes it to disk and renames it over `path`: `path` holds the old
// file or the new one, whole, at every moment. A failure leaves the old file and no temporary file behind.
bool write_file_atomically(const QString& path, const QByteArray& bytes, const WriteOps& ops);

// The saving clock's name: month and day without "-" and zeros, hour and minute without ":" and zeros.
QString derived_profile_name(const QDate& date, const QTime& time);
// The preset saved with profile `fnz`: its last character becomes "S".
QString preset_name_of(const QString& fnz);
// `base` (a derived name) when neither it nor its preset exists in `folder`, else the first of base+"A",
// base+"B", ... (then "AA", "AB", ...) that is free.
QString unused_profile_name(const QString& folder, const QString& base);

}  // namespace profiles
