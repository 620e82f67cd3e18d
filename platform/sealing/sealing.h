// Password sealing for the signed-in user: what the profile writer stores instead of the clear password.
// The sealed line is "VPS1:" followed by URL-safe base64 (no padding) of nonce + XChaCha20-Poly1305
// ciphertext, so it holds no comma, quote or blank and never reads as a number.
#pragma once

#include <QString>

#include <string>

namespace seal {

inline constexpr const char* kSealedPrefix = "VPS1:";

// True when the line is meant to be a sealed value (its prefix); such a line never passes as clear text.
bool looks_sealed(const QString& line);

class Sealer {
public:
    virtual ~Sealer() = default;
    // The sealed line, or false (key unusable, out of memory): the caller must not fall back to clear text.
    virtual bool seal(const QString& clear, QString* sealed) = 0;
    // The clear text of a sealed line; false when the line is malformed, does not open with this key (another
    // user's, a replaced key, an altered line) or the key is unusable.
    virtual bool unseal(const QString& sealed, QString* clear) = 0;
    // Why the last seal or unseal failed, for the error log: which of those, naming the key file and what is
    // wrong with it, never a key, a sealed line or a password.
    const QString& failure() const { return failure_; }

protected:
    QString failure_;
};

// libsodium with a per-user key file: 32 random bytes, made once in a folder of mode 0700 as a file of mode
// 0600, never made again; its owner, mode and size are checked on every use.
class SodiumSealer : public Sealer {
public:
    explicit SodiumSealer(std::string key_file);
    bool seal(const QString& clear, QString* sealed) override;
    bool unseal(const QString& sealed, QString* clear) override;
    const std::string& key_file() const { return key_file_; }

private:
    // The key, made first when `create` allows; on failure failure_ says why.
    bool key(unsigned char out[32], bool create);
    std::string key_file_;
};

// $XDG_CONFIG_HOME/velpro/seal.key, falling back to ~/.config/velpro/seal.key.
std::string default_key_file();

// A reversible stand-in for tests; `fail_seal` and `fail_unseal` inject failures.
class FakeSealer : public Sealer {
public:
    bool seal(const QString& clear, QString* sealed) override;
    bool unseal(const QString& sealed, QString* clear) override;
    bool fail_seal = false;
    bool fail_unseal = false;
};

}  // namespace seal
