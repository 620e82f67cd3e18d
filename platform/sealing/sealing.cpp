/*
 * Seals text lines with XChaCha20-Poly1305 under a per-user key file, and opens them again.
 * SodiumSealer::key finds the key: it checks that the folder belongs to the effective user and is
 * closed to others, then reads exactly one key's worth of bytes from a regular, non-link file that
 * passes the same checks. It creates a folder and key only when asked and only when the file is
 * missing, and seal asks while unseal does not. A sealed line is the prefix followed by unpadded
 * URL-safe base64 of nonce, ciphertext and tag, and failure_ holds the reason for the last
 * failure. FakeSealer stands in for tests, using hex in place of a cipher.
 */
#include "sealing.h"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <cstdlib>
#include <vector>

namespace seal {

namespace {

// Sizes come from libsodium: a 32-byte key, a 24-byte nonce and a 16-byte tag.
constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Binds the ciphertext to this line format.
constexpr unsigned char kAssociated[] = {'V', 'P', 'S', '1'};
// Uses the URL-safe alphabet with no '=' padding, so the text after the prefix holds only letters,
// digits, '-' and '_'.
constexpr int kBase64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
// Not a line seal() writes: wrong prefix, not base64, or too short for a nonce and a tag.
constexpr const char* kMalformed = "the sealed line is malformed";

// sodium_init runs once through the function-local static; a failed start is remembered, and every
// later key() call fails with it.
bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string error_text() { return std::strerror(errno); }

std::string mode_text(mode_t mode) {
    char text[8];
    // The mask keeps 12 bits, so four octal digits plus the terminator fit in 8 bytes; for
    // example, 040755 prints as "0755".
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// "" when the key's folder is the user's own and closed to everybody else; else why not.
std::string folder_problem(const std::string& folder) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link in place of the folder fails the S_ISDIR
    // test.
    if (lstat(folder.c_str(), &st) != 0)
        return "the key folder " + folder + (errno == ENOENT ? " does not exist" : " cannot be read: " + error_text());
    if (!S_ISDIR(st.st_mode))
        return "the key folder " + folder + " is not a folder";
    if (st.st_uid != geteuid())
        return "the key folder " + folder + " belongs to another user";
    // Any group or other bit fails the check: 0700 passes, while 0750 and 0701 are refused.
    if ((st.st_mode & 077) != 0)
        return "the key folder " + folder + " is open to other users (mode " + mode_text(st.st_mode) + ")";
    return {};
}

// "" when the folder is there (made now if need be) and private; else why not.
std::string make_folder(const std::string& folder) {
    // An existing folder with the wrong owner or mode is not changed: mkdir then gives EEXIST, and
    // the final check reports the problem.
    if (folder_problem(folder).empty())
        return {};
    // Only one parent level is made. For "/h/.config/velpro", ".config" is made if missing, but
    // "/h" must already exist.
    const std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = folder.substr(0, slash);
        struct stat st {};
        if (stat(parent.c_str(), &st) != 0 && mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
            return "the folder " + parent + " cannot be made: " + error_text();
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "the key folder " + folder + " cannot be made: " + error_text();
    return folder_problem(folder);
}

std::string folder_of(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    // A bare name such as "seal.key" has its folder taken as ".".
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

enum class KeyRead { ok, missing, refused };

// Reads the key into `out`; otherwise `why` says what is wrong with the file.
KeyRead read_key(const std::string& file, unsigned char out[kKeyBytes], std::string* why) {
    // O_NOFOLLOW makes a link fail with ELOOP, which is reported below. O_NONBLOCK keeps the open
    // from hanging on a FIFO, which then fails S_ISREG. All checks use fstat on this descriptor,
    // so they apply to the file that is actually read.
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const bool missing = errno == ENOENT;
        struct stat st {};
        if (missing)
            *why = "the key file " + file + " does not exist";
        else if (errno == ELOOP && lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            *why = "the key file " + file + " is a symbolic link";
        else
            *why = "the key file " + file + " cannot be opened: " + error_text();
        // Only ENOENT counts as missing, and that is the one case in which key() may create a
        // file.
        return missing ? KeyRead::missing : KeyRead::refused;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0)
        *why = "the key file " + file + " cannot be read: " + error_text();
    else if (!S_ISREG(st.st_mode))
        *why = "the key file " + file + " is not a regular file";
    else if (st.st_uid != geteuid())
        *why = "the key file " + file + " belongs to another user";
    else if ((st.st_mode & 077) != 0)
        *why = "the key file " + file + " is open to other users (mode " + mode_text(st.st_mode) + ")";
    else if (st.st_size != off_t(kKeyBytes))
        *why = "the key file " + file + " holds " + std::to_string(st.st_size) + " bytes, not " +
               std::to_string(kKeyBytes);
    // `why` must be empty on entry; otherwise even a good read is reported as refused.
    if (why->empty()) {
        std::size_t got = 0;
        // Retries after EINTR and continues after short reads. If the file shrinks after fstat,
        // read returns 0 early and `got` stays short.
        while (got < kKeyBytes) {
            const ssize_t n = read(fd, out + got, kKeyBytes - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        if (got != kKeyBytes)
            *why = "the key file " + file + " cannot be read";
    }
    close(fd);
    return why->empty() ? KeyRead::ok : KeyRead::refused;
}

// Made once; a second process racing here finds the first one's file and uses it. "" or why it failed.
std::string create_key(const std::string& file) {
    unsigned char fresh[kKeyBytes];
    // The key is drawn before the open so that it can be wiped on both paths.
    randombytes_buf(fresh, sizeof fresh);
    // O_EXCL lets only one process create the file. EEXIST returns "", and key() then reads the
    // other process's key. The umask can only remove bits from 0600, so the 077 check still holds.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        sodium_memzero(fresh, sizeof fresh);
        return errno == EEXIST ? std::string() : "the key file " + file + " cannot be made: " + error_text();
    }
    std::size_t done = 0;
    while (done < sizeof fresh) {
        const ssize_t n = write(fd, fresh + done, sizeof fresh - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    sodium_memzero(fresh, sizeof fresh);
    // Success needs every byte written and fsync to succeed; otherwise the file is unlinked.
    const bool ok = done == sizeof fresh && fsync(fd) == 0;
    const std::string why = ok ? std::string() : "the key file " + file + " cannot be written: " + error_text();
    close(fd);
    if (!ok)
        unlink(file.c_str());  // a short key would be refused for ever; only this call made it
    return why;
}

}  // namespace

bool looks_sealed(const QString& line) { return line.startsWith(QLatin1String(kSealedPrefix)); }

SodiumSealer::SodiumSealer(std::string key_file) : key_file_(std::move(key_file)) {}

// `out` must hold kKeyBytes. Clears failure_ on entry and sets it on every false return.
bool SodiumSealer::key(unsigned char out[32], bool create) {
    failure_.clear();
    std::string why;
    if (!sodium_ready()) {
        why = "the crypto library could not start";
    } else {
        const std::string folder = folder_of(key_file_);
        // A missing folder is made only when creating; otherwise its absence is reported.
        why = create ? make_folder(folder) : folder_problem(folder);
        if (why.empty()) {
            const KeyRead got = read_key(key_file_, out, &why);
            if (got == KeyRead::ok)
                return true;
            // A key file that fails the checks is never replaced.
            if (got == KeyRead::missing && create) {
                why = create_key(key_file_);
                // The new file is read back, so it passes the same checks as an existing one, and
                // after a lost race the winner's key is the one used.
                if (why.empty() && read_key(key_file_, out, &why) == KeyRead::ok)
                    return true;
            }
        }
    }
    failure_ = QString::fromStdString(why);
    return false;
}

bool SodiumSealer::seal(const QString& clear, QString* sealed) {
    unsigned char k[kKeyBytes];
    if (!key(k, true))
        return false;
    const QByteArray plain = clear.toUtf8();
    // The box layout is nonce, then ciphertext, then tag. For example, "hello" (5 bytes) gives a
    // 45-byte box and 60 base64 characters.
    std::vector<unsigned char> box(kNonceBytes + std::size_t(plain.size()) + kTagBytes);
    // Each call draws a fresh random nonce, so the same text seals differently every time.
    randombytes_buf(box.data(), kNonceBytes);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        box.data() + kNonceBytes, &written, reinterpret_cast<const unsigned char*>(plain.constData()),
        std::size_t(plain.size()), kAssociated, sizeof kAssociated, nullptr, box.data(), k);
    sodium_memzero(k, sizeof k);
    std::vector<char> text(sodium_base64_ENCODED_LEN(box.size(), kBase64));
    // `written` is the plain size plus the tag.
    sodium_bin2base64(text.data(), text.size(), box.data(), kNonceBytes + std::size_t(written), kBase64);
    *sealed = QLatin1String(kSealedPrefix) + QString::fromLatin1(text.data());
    return true;
}

bool SodiumSealer::unseal(const QString& sealed, QString* clear) {
    // Set first so that every return before key() reports a malformed line.
    failure_ = QLatin1String(kMalformed);
    if (!looks_sealed(sealed))
        return false;
    // Characters outside Latin-1 become '?', which the base64 decoder rejects.
    const QByteArray text = sealed.mid(int(std::char_traits<char>::length(kSealedPrefix))).toLatin1();
    // Decoding yields fewer bytes than characters. The extra byte keeps the buffer non-empty for
    // an empty tail.
    std::vector<unsigned char> box(std::size_t(text.size()) + 1);
    std::size_t box_len = 0;
    const char* end = nullptr;
    // `end` must reach the end of the text, so trailing junk is refused.
    if (sodium_base642bin(box.data(), box.size(), text.constData(), std::size_t(text.size()), nullptr, &box_len,
                          &end, kBase64) != 0 ||
        end != text.constData() + text.size() || box_len < kNonceBytes + kTagBytes)
        return false;
    unsigned char k[kKeyBytes];
    // Unsealing never makes a key or folder, so a missing key file fails here.
    if (!key(k, false))
        return false;
    // The +1 keeps the buffer non-empty when the sealed text was empty and box_len is 40.
    std::vector<unsigned char> plain(box_len - kNonceBytes - kTagBytes + 1);
    unsigned long long plain_len = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plain_len, nullptr,
                                                              box.data() + kNonceBytes, box_len - kNonceBytes,
                                                              kAssociated, sizeof kAssociated, box.data(), k);
    sodium_memzero(k, sizeof k);
    if (rc != 0) {
        // The cipher cannot tell another key from a changed line.
        failure_ = QStringLiteral("the sealed line does not open with the key file %1: it was sealed by another user "
                                  "or with another key, or altered")
                       .arg(QString::fromStdString(key_file_));
        return false;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(plain.data()), qsizetype(plain_len));
    // Wipes the decrypted buffer once its bytes are copied.
    sodium_memzero(plain.data(), plain.size());
    *clear = QString::fromUtf8(bytes);
    return true;
}

// XDG_CONFIG_HOME counts only when it is absolute. Without it, HOME or the password entry is used;
// if neither is available, the path becomes "/velpro/seal.key".
std::string default_key_file() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        base = std::string(pw->pw_dir) + "/.config";
    return base + "/velpro/seal.key";
}

// Reversible without a key: "VPS1:" and the hex of the UTF-8 bytes.
bool FakeSealer::seal(const QString& clear, QString* sealed) {
    // fail_seal makes every seal fail with a fixed message.
    if (fail_seal) {
        failure_ = QStringLiteral("sealing is switched off for the test");
        return false;
    }
    *sealed = QLatin1String(kSealedPrefix) + QString::fromLatin1(clear.toUtf8().toHex());
    return true;
}

bool FakeSealer::unseal(const QString& sealed, QString* clear) {
    failure_ = QLatin1String(kMalformed);
    if (fail_unseal) {
        failure_ = QStringLiteral("unsealing is switched off for the test");
        return false;
    }
    if (!looks_sealed(sealed))
        return false;
    // Skips the five characters of "VPS1:". For example, "VPS1:6869" opens to "hi".
    const QByteArray hex = sealed.mid(5).toLatin1();
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    *clear = QString::fromUtf8(QByteArray::fromHex(hex));
    // Only a successful fake unseal leaves failure_ empty.
    failure_.clear();
    return true;
}

}  // namespace seal
