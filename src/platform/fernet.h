// Fernet tokens (AES-128-CBC + HMAC-SHA256), interoperable with any standard Fernet
// implementation. Tokens are verified without a time-to-live.
#pragma once

#include <QByteArray>
#include <optional>

class Fernet {
public:
    // 32 random bytes in URL-safe Base64 with padding: 44 ASCII characters.
    static QByteArray generate_key();
    static bool is_valid_key(const QByteArray& key);

    // Throws std::invalid_argument when the key is not a valid Fernet key.
    explicit Fernet(const QByteArray& key);

    QByteArray encrypt(const QByteArray& plaintext) const;
    // nullopt when the token is malformed, was made with another key, or was tampered with.
    std::optional<QByteArray> decrypt(const QByteArray& token) const;

    // For tests: a token with a fixed time and IV.
    QByteArray encrypt_at(const QByteArray& plaintext, quint64 timestamp, const QByteArray& iv) const;

private:
    QByteArray signing_key_;
    QByteArray encryption_key_;
};
