/*
 * Implements Fernet tokens on OpenSSL. The 32-byte key splits into a 16-byte HMAC key and a
 * 16-byte AES key. encrypt draws a random IV and the current time and hands them to encrypt_at,
 * which assembles version, time, IV, ciphertext and MAC and encodes the result in URL-safe Base64.
 * decrypt undoes this, rejecting any token whose length, version, block alignment, MAC or padding
 * does not check out; the timestamp is never read back.
 */
#include "platform/fernet.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <ctime>
#include <memory>
#include <stdexcept>

namespace {

// URL-safe alphabet, with padding, for both keys and tokens.
constexpr auto kB64 = QByteArray::Base64UrlEncoding;

std::optional<QByteArray> decode_key(const QByteArray& key) {
    // trimmed() tolerates surrounding whitespace such as a trailing newline from a key file, and
    // the abort flag makes stray characters a failure instead of being skipped.
    auto res = QByteArray::fromBase64Encoding(key.trimmed(), kB64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!res || res.decoded.size() != 32) return std::nullopt;
    return res.decoded;
}

// The output length comes from OpenSSL, which for SHA-256 is 32 bytes.
QByteArray hmac_sha256(const QByteArray& key, const QByteArray& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()), out, &len);
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(len));
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

QByteArray Fernet::generate_key() {
    // 32 raw bytes become 44 Base64 characters with one '=' of padding.
    QByteArray raw(32, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), 32) != 1)
        throw std::runtime_error("난수를 만들 수 없습니다");
    return raw.toBase64(kB64);
}

bool Fernet::is_valid_key(const QByteArray& key) { return decode_key(key).has_value(); }

Fernet::Fernet(const QByteArray& key) {
    auto raw = decode_key(key);
    if (!raw) throw std::invalid_argument("Fernet key must be 32 url-safe base64-encoded bytes.");
    // The first half signs and the second half encrypts; encrypt and decrypt depend on this split.
    signing_key_ = raw->left(16);
    encryption_key_ = raw->mid(16);
}

QByteArray Fernet::encrypt(const QByteArray& plaintext) const {
    QByteArray iv(16, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), 16) != 1)
        throw std::runtime_error("난수를 만들 수 없습니다");
    // Seconds since the epoch, stored in the token but not checked by decrypt.
    return encrypt_at(plaintext, static_cast<quint64>(std::time(nullptr)), iv);
}

QByteArray Fernet::encrypt_at(const QByteArray& plaintext, quint64 timestamp, const QByteArray& iv) const {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // CBC padding adds between 1 and 16 bytes, so one extra block is always enough: 5 bytes of
    // plaintext encrypt to 16, and 16 bytes to 32.
    QByteArray cipher(plaintext.size() + 16, Qt::Uninitialized);
    int len1 = 0, len2 = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(encryption_key_.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len1,
                          reinterpret_cast<const unsigned char*>(plaintext.constData()),
                          static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + len1, &len2) != 1)
        throw std::runtime_error("암호화에 실패했습니다");
    // Shrinks to what OpenSSL actually wrote, always a multiple of 16.
    cipher.resize(len1 + len2);

    QByteArray body;
    body.append(char(0x80));
    // Big-endian, most significant byte first: a timestamp of 0x0102 gives six zero bytes, then 01
    // 02.
    for (int shift = 56; shift >= 0; shift -= 8) body.append(char((timestamp >> shift) & 0xff));
    body.append(iv);
    body.append(cipher);
    // The MAC covers the version, time, IV and ciphertext, so changing any of them breaks
    // verification.
    body.append(hmac_sha256(signing_key_, body));
    return body.toBase64(kB64);
}

std::optional<QByteArray> Fernet::decrypt(const QByteArray& token) const {
    auto res = QByteArray::fromBase64Encoding(token.trimmed(), kB64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!res) return std::nullopt;
    const QByteArray& data = res.decoded;
    // version (1) + time (8) + iv (16) + at least one block (16) + hmac (32)
    if (data.size() < 1 + 8 + 16 + 16 + 32 || static_cast<unsigned char>(data[0]) != 0x80) return std::nullopt;
    const qsizetype body_len = data.size() - 32;
    // 25 is the header (1 + 8 + 16), so the ciphertext must be whole blocks. An 89-byte token
    // leaves 57 bytes of body and 32 of ciphertext, which passes.
    if ((body_len - 25) % 16 != 0) return std::nullopt;
    QByteArray mac = hmac_sha256(signing_key_, data.left(body_len));
    // Verified in constant time and before any decryption, so nothing is decrypted under a wrong
    // key or from altered bytes.
    if (CRYPTO_memcmp(mac.constData(), data.constData() + body_len, 32) != 0) return std::nullopt;

    QByteArray iv = data.mid(9, 16);
    QByteArray cipher = data.mid(25, body_len - 25);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    int len1 = 0, len2 = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(encryption_key_.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len1,
                          reinterpret_cast<const unsigned char*>(cipher.constData()),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len1, &len2) != 1)
        return std::nullopt;
    plain.resize(len1 + len2);
    return plain;
}
