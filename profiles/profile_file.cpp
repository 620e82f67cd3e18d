/*
 * Reads and writes the profile and preset files field by field. read_small_file and decode_text
 * turn a path into text, and FieldReader splits that text into fields by the reading rule. The
 * private Reader pulls those fields in layout order for parse_profile and stays failed from the
 * first bad field. format_profile first checks that every text value would read back unchanged
 * under the same rule, then writes one value per line; format_renamed copies a file's raw fields
 * behind a new description. write_file_atomically puts the result on disk, and the name helpers
 * pick a free file name.
 */
#include "profile_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>

#include "sealing.h"

namespace profiles {

namespace {

const QString kStar = QStringLiteral("*");
const QString kCrLf = QStringLiteral("\r\n");

bool is_blank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool is_line_end(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// -?[0-9]+ ; anything else is no number.
bool is_number(const QString& s) {
    // A lone "-" or an empty string is no number: i already equals the size before any digit is
    // seen.
    qsizetype i = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return false;
    return true;
}

// The value of a number field in [lo, hi]; a field that is no number is 0; nullopt when out of range.
std::optional<std::int64_t> number_in(const QString& s, std::int64_t lo, std::int64_t hi) {
    // A field that is no number, such as "abc" or "", reads as 0 and is refused only when 0 lies
    // outside [lo, hi]; the pip size range 1..9, for example, refuses it.
    if (!is_number(s))
        return 0 >= lo && 0 <= hi ? std::optional<std::int64_t>(0) : std::nullopt;
    const bool negative = s.startsWith(QLatin1Char('-'));
    std::int64_t v = 0;
    for (qsizetype i = negative ? 1 : 0; i < s.size(); ++i) {
        v = v * 10 + (s[i].unicode() - '0');
        // Checked after each digit, so a long run of digits cannot overflow the 64-bit
        // accumulator.
        if (v > std::int64_t(1) << 40)
            return std::nullopt;  // far beyond every field's width
    }
    if (negative)
        v = -v;
    if (v < lo || v > hi)
        return std::nullopt;
    return v;
}

// Accepts True or False in any case, or a number: any nonzero digit makes it true, so "-0" and
// "000" are false while "2" and "-1" are true.
std::optional<bool> boolean_of(const QString& s) {
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (!is_number(s))
        return std::nullopt;
    for (QChar c : s)
        if (c != QLatin1Char('0') && c != QLatin1Char('-'))
            return true;
    return false;
}

constexpr std::int64_t kInt16Min = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kInt16Max = std::numeric_limits<std::int16_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The controls' ranges a loaded value must fit.
constexpr int kSecondsMax = 59, kMinutesMax = 59, kHoursMax = 99;
constexpr int kPipSizeMin = 1, kPipSizeMax = 9;
constexpr int kDegreesMin = 1, kDegreesMax = 359;

// Reads fields in the layout's order; the first failure sticks.
class Reader {
public:
    explicit Reader(const QString& text) : fields_(text) {}
    bool ok() const { return ok_; }
    // Also requires ok_, so an earlier failure cannot be hidden by the text having run out.
    bool finished() const { return ok_ && fields_.only_empty_lines_left(); }

    QString text() {
        Field f;
        // Once ok_ is false, no further fields are consumed, so later reads return "" or 0 and
        // only the final finished() check decides.
        if (!ok_ || !fields_.next(&f)) {
            ok_ = false;
            return {};
        }
        return f.value;
    }
    std::int64_t number(std::int64_t lo, std::int64_t hi) {
        const QString s = text();
        const auto v = number_in(s, lo, hi);
        if (!v)
            ok_ = false;
        // Returns 0 whenever the reader has failed, so a value outside the range is never stored.
        return ok_ ? *v : 0;
    }
    std::int16_t int16(std::int64_t lo = kInt16Min, std::int64_t hi = kInt16Max) {
        // The narrowing cast keeps the value, because number already held it within the range,
        // whose defaults are the int16 limits.
        return std::int16_t(number(lo, hi));
    }
    std::int32_t int32() { return std::int32_t(number(kInt32Min, kInt32Max)); }
    // A button state field must be exactly 0 or 1.
    int state() { return int(number(0, 1)); }
    bool boolean() {
        const auto b = boolean_of(text());
        if (!b)
            ok_ = false;
        return ok_ && *b;
    }
    // The "*" lines bracket the stamp text; any other value at this point fails the read.
    void star() {
        if (text() != kStar)
            ok_ = false;
    }
    // The first line is taken whatever it holds; the text ends at the first later value beginning with "*",
    // which must be the closing "*" itself.
    QString stamp_text() {
        // Fields "*abc", "line2", "*" give "*abc\r\nline2"; a later "*x" fails the read, and so
        // does running out of fields before the closing "*".
        QString out = text();
        for (;;) {
            const QString line = text();
            if (!ok_)
                return {};
            if (line.startsWith(kStar)) {
                if (line != kStar)
                    ok_ = false;
                return out;
            }
            out += kCrLf + line;
        }
    }

private:
    FieldReader fields_;
    bool ok_ = true;
};

void add_line(QString& out, const QString& line) {
    out += line;
    out += kCrLf;
}

QString boolean_form(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// Loops because write may accept fewer bytes than asked. EINTR retries, while an error or a
// zero-byte write gives -1, so the loop cannot spin.
int write_all(const WriteOps& ops, int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ops.write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        p += n;
        left -= size_t(n);
    }
    return 0;
}

}  // namespace

bool read_small_file(const QString& path, QByteArray* bytes) {
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps open from blocking on a FIFO with no writer; the S_ISREG check below then
    // refuses it.
    const int fd = open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes;
    if (ok) {
        // Read to the end (the file may have grown since fstat), refusing more than the limit.
        QByteArray out(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        for (;;) {
            if (got == out.size()) {
                // A filled buffer that is already kMaxFileBytes + 1 long means the file holds more
                // than the limit.
                if (out.size() > kMaxFileBytes) {
                    ok = false;
                    break;
                }
                out.resize(std::min<qsizetype>(out.size() * 2, kMaxFileBytes + 1));
            }
            const ssize_t n = read(fd, out.data() + got, size_t(out.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (ok) {
            // Drops the unused spare bytes, leaving exactly what was read.
            out.truncate(got);
            *bytes = std::move(out);
        }
    }
    close(fd);
    return ok;
}

QString decode_text(const QByteArray& bytes) {
    // Decoding the whole array in one stateless call lets hasError report every invalid sequence,
    // one cut off at the end included.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Latin-1 maps every byte to one character, so this fallback cannot fail.
    return QString::fromLatin1(bytes);
}

// ---- reading rule ---------------------------------------------------------------------------------------

FieldReader::FieldReader(QString text) : text_(std::move(text)) {}

bool FieldReader::next(Field* field) {
    const qsizetype size = text_.size();
    // mid_line_ with pos_ at the end means the text ended in a comma, so one more, empty field is
    // still owed: "a," yields "a" and then "".
    if (pos_ >= size && !mid_line_)
        return false;
    const qsizetype start = pos_;
    qsizetype i = pos_;
    while (i < size && is_blank(text_[i]))
        ++i;
    QString value;
    // A missing closing quote ends the value at the line end. Text between the closing quote and
    // the delimiter lands in raw but not in value.
    if (i < size && text_[i] == QLatin1Char('"')) {
        qsizetype close = i + 1;
        while (close < size && text_[close] != QLatin1Char('"') && !is_line_end(text_[close]))
            ++close;
        value = text_.mid(i + 1, close - i - 1);
        i = close < size && text_[close] == QLatin1Char('"') ? close + 1 : close;
        while (i < size && text_[i] != QLatin1Char(',') && !is_line_end(text_[i]))
            ++i;
    } else {
        qsizetype end = i;
        while (end < size && text_[end] != QLatin1Char(',') && !is_line_end(text_[end]))
            ++end;
        qsizetype last = end;
        // Trailing blanks are cut only in this branch; blanks inside quotes are kept.
        while (last > i && is_blank(text_[last - 1]))
            --last;
        value = text_.mid(i, last - i);
        i = end;
    }
    field->value = value;
    // raw starts at the old pos_, so it keeps leading blanks and quotes but never the delimiter.
    field->raw = text_.mid(start, i - start);
    if (i < size && text_[i] == QLatin1Char(',')) {
        pos_ = i + 1;
        mid_line_ = true;
    } else {
        // An LF right after a CR is swallowed, so CR LF ends one line rather than leaving an empty
        // field for the LF.
        if (i < size && text_[i] == QLatin1Char('\r') && i + 1 < size && text_[i + 1] == QLatin1Char('\n'))
            ++i;
        // min keeps pos_ at size when the field ended at the end of the text.
        pos_ = std::min(i + 1, size);
        mid_line_ = false;
    }
    return true;
}

bool FieldReader::only_empty_lines_left() const {
    if (mid_line_)
        return false;
    // Only CR and LF may follow; a line holding blanks counts as content and fails.
    for (qsizetype i = pos_; i < text_.size(); ++i)
        if (!is_line_end(text_[i]))
            return false;
    return true;
}

QString first_field(const QString& path) {
    QByteArray bytes;
    if (!read_small_file(path, &bytes))
        return {};
    // Only the first line matters; decoding a whole large file for it would waste the list's time.
    const qsizetype end = bytes.indexOf('\n');
    // Cutting just after the first LF keeps the line end, so the reader sees one whole line; with
    // no LF, the whole file is decoded.
    FieldReader reader(decode_text(end < 0 ? bytes : bytes.left(end + 1)));
    Field f;
    return reader.next(&f) ? f.value : QString();
}

// ---- the layout ----------------------------------------------------------------------------------------

ReadResult parse_profile(const QByteArray& bytes, Kind kind, seal::Sealer* sealer, ProfileData* out,
                         QString* password_problem) {
    if (bytes.contains('\0'))
        return ReadResult::bad_content;  // no text file holds NUL
    // Every field below is read in order even after a failure; the Reader stops consuming, and
    // finished() at the end decides.
    Reader r(decode_text(bytes));
    ProfileData d;
    d.description = r.text();
    d.hostaddr = r.text();
    d.destpath = r.text();
    d.username = r.text();
    // The password line is held raw until the whole layout has passed, so unsealing is tried only
    // on an otherwise valid file.
    const QString password_line = r.text();
    d.seconds = r.int16(0, kSecondsMax);
    d.minutes = r.int16(0, kMinutesMax);
    d.hours = r.int16(0, kHoursMax);
    d.chosen_driver = r.int16();
    d.sfx_on = r.boolean();
    d.pip_on = r.state();
    d.pip_x = r.int16();
    d.pip_y = r.int16();
    d.pip_size = r.int16(kPipSizeMin, kPipSizeMax);
    // Only index 4 may go beyond 16 bits; the others are range-checked as int16, though the
    // members are 32-bit.
    for (int i = 0; i < 6; ++i) {
        // The picture stamp's position is in twips, which a large frame takes beyond 16 bits.
        const bool twips = i == 4;
        d.positions[std::size_t(i)].x = twips ? r.int32() : r.int16();
        d.positions[std::size_t(i)].y = twips ? r.int32() : r.int16();
    }
    d.frame_count = r.int32();
    d.draw_on = r.boolean();
    d.draw_pic = r.int16();
    d.rop = r.int32();
    // Font fields are kept as text without checks; only their count matters to the layout.
    for (StampFont& f : d.fonts) {
        f.name = r.text();
        f.size = r.text();
        f.bold = r.text();
        f.italic = r.text();
    }
    for (std::int32_t& c : d.colors)
        c = r.int32();
    d.fx_none = r.boolean();
    d.fx_hflip = r.boolean();
    d.fx_vflip = r.boolean();
    d.fx_rotate = r.boolean();
    d.fx_degrees = r.int16(kDegreesMin, kDegreesMax);
    d.text_on = r.state();
    r.star();
    d.stamp_text = r.stamp_text();
    d.both_on = r.state();
    d.time_on = r.state();
    d.date_on = r.state();
    d.frame_on = r.state();
    d.draw_button = r.state();
    d.inter_a = r.boolean();
    d.intranet = r.boolean();
    d.inter_b = r.boolean();
    for (std::int16_t& rot : d.rotations)
        rot = r.int16();
    // An extra field, or a non-empty line after the rotations, is refused here before the password
    // is touched.
    if (!r.finished())
        return ReadResult::bad_content;

    // out is written only past this point, so a bad_content return leaves the caller's data as it
    // was.
    ReadResult result = ReadResult::ok;
    // A preset, or a profile whose line does not look sealed, keeps the line as it stands, so a
    // preset's password reads as its "NO PASSWORD" placeholder.
    if (kind == Kind::profile && seal::looks_sealed(password_line)) {
        // Only the password is lost: the line stands alone and every other value passed. A malformed line counts
        // as one that does not open, since the cipher cannot tell an altered line from another key's either.
        if (!sealer || !sealer->unseal(password_line, &d.password)) {
            d.password.clear();
            if (password_problem)
                *password_problem = sealer ? sealer->failure() : QStringLiteral("no sealing service");
            result = ReadResult::ok_without_password;
        }
    } else {
        d.password = password_line;
    }
    *out = std::move(d);
    return result;
}

ReadResult read_profile(const QString& path, Kind kind, seal::Sealer* sealer, ProfileData* out,
                        QString* password_problem) {
    QByteArray bytes;
    if (!read_small_file(path, &bytes))
        return ReadResult::unreadable;
    return parse_profile(bytes, kind, sealer, out, password_problem);
}

QString text_form(const QString& value) {
    // Quoting a value that holds both a comma and a quote would not help, since the quoted field
    // ends at the inner quote; unwritable_reason refuses such values.
    if (value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

namespace {

QString without_blanks(const QString& value) {
    qsizetype first = 0, last = value.size();
    while (first < last && is_blank(value[first]))
        ++first;
    while (last > first && is_blank(value[last - 1]))
        --last;
    return value.mid(first, last - first);
}

// What the reading rule takes from the line the writer makes of `value`; nullopt when that line holds more
// than one field.
std::optional<QString> read_back(const QString& value) {
    // The CR LF completes the line, so only_empty_lines_left fails exactly when the written form
    // splits into a second field: "x",y reads back as "x" and then y.
    FieldReader reader(text_form(value) + kCrLf);
    Field f;
    if (!reader.next(&f) || !reader.only_empty_lines_left())
        return std::nullopt;
    return f.value;
}

// The stamp text's lines as the writer puts them into the file.
QStringList stamp_lines(const QString& stamp_text) {
    static const QRegularExpression line_break(QStringLiteral("\r\n|\r|\n"));
    // An empty stamp text is written as one blank line, because the reader takes the first line
    // after "*" whatever it holds, even the closing "*". The blank line reads back as "".
    return (stamp_text.isEmpty() ? QStringLiteral(" ") : stamp_text).split(line_break);
}

struct NamedText {
    QString what;  // as the error log names it
    // Points into the ProfileData, or into the caller's password line, so it must not outlive
    // them.
    const QString* value;
};

// The text values a file of `kind` takes from the settings, but for the stamp text and the password.
std::vector<NamedText> text_values(const ProfileData& d, Kind kind) {
    // The description is checked for both kinds; the host, path and user only for a profile, since
    // a preset writes fixed placeholders there.
    std::vector<NamedText> out{{QStringLiteral("the description"), &d.description}};
    if (kind == Kind::profile) {
        out.push_back({QStringLiteral("the FTP server"), &d.hostaddr});
        out.push_back({QStringLiteral("the file path"), &d.destpath});
        out.push_back({QStringLiteral("the user name"), &d.username});
    }
    // Names in StampIndex order, matching fonts.
    static const char* const kStamps[kStampCount] = {"time", "date", "time-and-date", "text", "frame-number"};
    for (int i = 0; i < kStampCount; ++i) {
        const StampFont& f = d.fonts[std::size_t(i)];
        const QString what = QStringLiteral("the %1 stamp's font").arg(QLatin1String(kStamps[i]));
        for (const QString* v : {&f.name, &f.size, &f.bold, &f.italic})
            out.push_back({what, v});
    }
    return out;
}

// The value that takes the most room in the file.
QString largest_value(const ProfileData& d, Kind kind, const QString& password_line) {
    QString what = QStringLiteral("the stamp text");
    // Sizes are counted in UTF-8 bytes, as the file is written.
    qsizetype most = d.stamp_text.toUtf8().size();
    std::vector<NamedText> values = text_values(d, kind);
    if (kind == Kind::profile)
        values.push_back({QStringLiteral("the password"), &password_line});
    for (const NamedText& t : values)
        if (const qsizetype size = t.value->toUtf8().size(); size > most) {
            most = size;
            what = t.what;
        }
    return what;
}

QString too_big() {
    return QStringLiteral("too big to load (more than %1 bytes)").arg(kMaxFileBytes);
}

// "" when every text value of the file reads back as written; else which one and why.
QString unwritable_value(const ProfileData& d, Kind kind) {
    QString error;
    const auto check = [&](const QString& what, const QString& value) {
        // Only the first unwritable value is reported; once error is set, the later checks are
        // skipped.
        const QString why = error.isEmpty() ? unwritable_reason(value) : QString();
        if (!why.isEmpty())
            error = what + QLatin1Char(' ') + why;
    };
    for (const NamedText& t : text_values(d, kind))
        check(t.what, *t.value);
    const QStringList lines = stamp_lines(d.stamp_text);
    for (qsizetype i = 0; i < lines.size() && error.isEmpty(); ++i) {
        const QString what = QStringLiteral("line %1 of the stamp text").arg(i + 1);
        check(what, lines[i]);
        // The first line is taken whatever it holds; a later one beginning with "*" would end the text.
        if (error.isEmpty() && i > 0 && read_back(lines[i]).value_or(QString()).startsWith(kStar))
            error = what + QStringLiteral(" begins with \"*\", which would end the text there");
    }
    return error;
}

}  // namespace

QString unwritable_reason(const QString& value) {
    // Line breaks are checked first, because read_back would split such a value into several
    // lines.
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return QStringLiteral("holds a line break");
    if (value.contains(QChar(u'\0')))
        return QStringLiteral("holds a NUL character");  // a file with one is refused whole
    const std::optional<QString> back = read_back(value);
    // The reading rule drops the blanks around a value, so " a " passes because it reads back as
    // "a".
    if (back && (*back == value || *back == without_blanks(value)))
        return {};
    // A quoted field ends at the next double quote, and an unquoted one at a comma.
    return value.contains(QLatin1Char(',')) ? QStringLiteral("holds both a comma and a double quote")
                                            : QStringLiteral("begins with a double quote");
}

QString integer_form(std::int64_t value) {
    // Decimal in the C locale, a blank (or the minus sign) before and a blank after.
    return (value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value) + QLatin1Char(' ');
}

bool format_profile(const ProfileData& d, Kind kind, seal::Sealer* sealer, QByteArray* out, QString* error) {
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (const QString why = unwritable_value(d, kind); !why.isEmpty())
        return refuse(why);
    const bool profile = kind == Kind::profile;
    // A preset always keeps this placeholder; a profile replaces it with the sealed password.
    QString password_line = QStringLiteral("NO PASSWORD");
    if (profile && !sealer)
        return refuse(QStringLiteral("the password cannot be sealed: no sealing service"));
    if (profile && !sealer->seal(d.password, &password_line))
        return refuse(QStringLiteral("the password cannot be sealed: ") + sealer->failure());

    QString s;
    s.reserve(2048);
    add_line(s, text_form(d.description));
    add_line(s, profile ? text_form(d.hostaddr) : QStringLiteral("NO HOST"));
    add_line(s, profile ? text_form(d.destpath) : QStringLiteral("NO PATH"));
    add_line(s, profile ? text_form(d.username) : QStringLiteral("NO USER"));
    add_line(s, password_line);
    for (std::int16_t v : {d.seconds, d.minutes, d.hours, d.chosen_driver})
        add_line(s, integer_form(profile ? v : 0));
    add_line(s, profile ? boolean_form(d.sfx_on) : integer_form(0));
    add_line(s, integer_form(d.pip_on));
    for (std::int16_t v : {d.pip_x, d.pip_y, d.pip_size})
        add_line(s, integer_form(v));
    for (const Position& p : d.positions) {
        add_line(s, integer_form(p.x));
        add_line(s, integer_form(p.y));
    }
    add_line(s, integer_form(d.frame_count));
    add_line(s, boolean_form(d.draw_on));
    add_line(s, integer_form(d.draw_pic));
    add_line(s, integer_form(d.rop));
    for (const StampFont& f : d.fonts)
        for (const QString* v : {&f.name, &f.size, &f.bold, &f.italic})
            add_line(s, text_form(*v));
    for (std::int32_t c : d.colors)
        add_line(s, integer_form(c));
    for (bool fx : {d.fx_none, d.fx_hflip, d.fx_vflip, d.fx_rotate})
        add_line(s, boolean_form(fx));
    add_line(s, integer_form(d.fx_degrees));
    add_line(s, integer_form(d.text_on));
    add_line(s, kStar);
    for (const QString& line : stamp_lines(d.stamp_text))
        add_line(s, text_form(line));
    add_line(s, kStar);
    for (int v : {d.both_on, d.time_on, d.date_on, d.frame_on, d.draw_button})
        add_line(s, integer_form(v));
    for (bool mode : {d.inter_a, d.intranet, d.inter_b})
        add_line(s, profile ? boolean_form(mode) : integer_form(0));
    for (std::int16_t rot : d.rotations)
        add_line(s, integer_form(rot));
    QByteArray bytes = s.toUtf8();
    // The readers refuse a bigger file whole: it would be listed blank and never load.
    if (bytes.size() > kMaxFileBytes)
        return refuse(largest_value(d, kind, password_line) + QStringLiteral(" makes the file ") + too_big());
    *out = std::move(bytes);
    return true;
}

// ---- rename --------------------------------------------------------------------------------------------

bool read_raw_fields(const QString& path, int limit, std::vector<Field>* fields) {
    QByteArray bytes;
    if (!read_small_file(path, &bytes))
        return false;
    FieldReader reader(decode_text(bytes));
    fields->clear();
    Field f;
    while (reader.next(&f)) {
        // The limit is checked before storing, so a file of exactly limit fields passes and one
        // more fails.
        if (int(fields->size()) == limit)
            return false;
        fields->push_back(f);
    }
    return true;
}

bool format_renamed(const QString& description, const std::vector<Field>& fields, QByteArray* out,
                    QString* error) {
    if (const QString why = unwritable_reason(description); !why.isEmpty()) {
        if (error)
            *error = QStringLiteral("the new description ") + why;
        return false;
    }
    QString s;
    add_line(s, text_form(description));
    // Field 0 is the old description. Every later field becomes a line of its own, so fields that
    // shared a line through commas end up on separate lines.
    for (std::size_t i = 1; i < fields.size(); ++i)
        add_line(s, fields[i].raw);
    QByteArray bytes = s.toUtf8();
    if (bytes.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("the renamed file would be ") + too_big();
        return false;
    }
    *out = std::move(bytes);
    return true;
}

// ---- writing -------------------------------------------------------------------------------------------

WriteOps WriteOps::system() {
    // Wraps the system calls so that write_all and write_file_atomically go through ops, letting a
    // replacement inject failures.
    return {[](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
            [](int fd) { return ::fsync(fd); }};
}

bool write_file_atomically(const QString& path, const QByteArray& bytes, const WriteOps& ops) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    QByteArray temp;
    int fd = -1;
    // O_EXCL fails with EEXIST on a name clash, which tries a new random name; any other error
    // gives up at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                                 QString::number(QRandomGenerator::global()->generate(), 16) +
                                 QStringLiteral(".tmp"));
        fd = open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // A replaced file keeps its permissions.
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    // Only a regular target's mode is copied; a new file keeps the mode that 0666 and the umask
    // give.
    if (stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(fd, old.st_mode & 07777);
    bool ok = write_all(ops, fd, bytes) == 0 && ops.fsync(fd) == 0;
    // close is checked as well, since a deferred write error can surface there; the descriptor is
    // closed even when writing failed.
    ok = close(fd) == 0 && ok;
    // rename replaces the target in one step within the same folder, which is why the temporary
    // file sits beside it.
    ok = ok && rename(temp.constData(), target.constData()) == 0;
    // The folder is not flushed as well: a crash before the rename reaches the disk leaves the old file whole,
    // and a save stays within a few milliseconds.
    if (!ok)
        unlink(temp.constData());
    return ok;
}

// ---- names ---------------------------------------------------------------------------------------------

QString derived_profile_name(const QDate& date, const QTime& time) {
    QString name;
    // Every zero is dropped, not only leading ones: 03-05 at 10:07 gives "35" and "17", so
    // "3517.VLP".
    for (QChar c : date.toString(QStringLiteral("MM-dd")))
        if (c != QLatin1Char('-') && c != QLatin1Char('0'))
            name += c;
    for (QChar c : time.toString(QStringLiteral("HH:mm")))
        if (c != QLatin1Char(':') && c != QLatin1Char('0'))
            name += c;
    return name + QStringLiteral(".VLP");
}

QString preset_name_of(const QString& fnz) {
    const QString trimmed = fnz.trimmed();
    // "3517.VLP" gives "3517.VLS"; a blank name gives "S".
    return trimmed.isEmpty() ? QStringLiteral("S") : trimmed.left(trimmed.size() - 1) + QLatin1Char('S');
}

QString unused_profile_name(const QString& folder, const QString& base) {
    // Splits off the last four characters as the extension: "3517.VLP" becomes "3517" and ".VLP".
    const QString stem = base.left(base.size() - 4);
    const QString ext = base.right(4);
    const QDir dir(folder);
    const auto taken = [&](const QString& name) {
        struct stat st {};
        // lstat counts any entry, a dangling link included, as taken; a name is also taken when
        // its preset exists.
        return lstat(QFile::encodeName(dir.filePath(name)).constData(), &st) == 0 ||
               lstat(QFile::encodeName(dir.filePath(preset_name_of(name))).constData(), &st) == 0;
    };
    if (!taken(base))
        return base;
    // A, B, ... Z, AA, AB, ...: spreadsheet-column letters.
    for (int n = 1;; ++n) {
        QString suffix;
        // Base 26 without a zero digit: n = 1 gives A, 26 gives Z, 27 gives AA, 28 gives AB.
        for (int k = n; k > 0; k = (k - 1) / 26)
            suffix.prepend(QChar(u'A' + (k - 1) % 26));
        const QString name = stem + suffix + ext;
        if (!taken(name))
            return name;
    }
}

}  // namespace profiles
