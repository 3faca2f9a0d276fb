/*
 * Checks the Fernet class three ways: a round trip under one key that rejects a changed token,
 * another key and a non-token; the shape and validation of generated keys; and a token exchange in
 * both directions with python3's cryptography package, run through run_python. The last test needs
 * that package installed.
 */
#include <gtest/gtest.h>

#include "platform/fernet.h"
#include "support/test_support.h"

using testing_support::run_python;

TEST(Fernet, RoundTripAndRejectsTamperingOrOtherKey) {
    Fernet f(Fernet::generate_key());
    const QByteArray plain = QStringLiteral("{\"username\": \"교사\"}").toUtf8();
    QByteArray token = f.encrypt(plain);
    ASSERT_EQ(f.decrypt(token).value_or(""), plain);

    QByteArray tampered = token;
    // Sets byte 20 to whichever of 'A' or 'B' it is not, so the token is sure to differ by one
    // character and decryption must fail.
    tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(f.decrypt(tampered).has_value());
    // A key generated just for this line cannot open a token made under f's key.
    EXPECT_FALSE(Fernet(Fernet::generate_key()).decrypt(token).has_value());
    EXPECT_FALSE(f.decrypt("not a token").has_value());
}

TEST(Fernet, KeyShapeAndValidation) {
    QByteArray key = Fernet::generate_key();
    // 44 characters ending in '=' is the url-safe base64 form of 32 bytes, the key size Fernet
    // uses.
    EXPECT_EQ(key.size(), 44);
    EXPECT_TRUE(key.endsWith('='));
    EXPECT_TRUE(Fernet::is_valid_key(key));
    EXPECT_FALSE(Fernet::is_valid_key("short"));
    // The right length, but '!' lies outside the base64 alphabet, so the length alone does not
    // pass a key.
    EXPECT_FALSE(Fernet::is_valid_key(QByteArray(44, '!')));
    EXPECT_THROW(Fernet("garbage"), std::invalid_argument);
}

// Tokens made here open with python3-cryptography, and its tokens open here.
TEST(Fernet, InteroperatesWithPythonCryptography) {
    QByteArray key = Fernet::generate_key();
    Fernet f(key);
    const QByteArray ours = f.encrypt(QStringLiteral("안녕 hello").toUtf8());
    // The script writes the plaintext it decrypted and a newline, then its own token with no
    // newline, so splitting stdout on '\n' gives exactly two pieces.
    auto r = run_python(QStringLiteral(
                            "import sys\nfrom cryptography.fernet import Fernet\n"
                            "k, t = sys.argv[1].encode(), sys.argv[2].encode()\n"
                            "f = Fernet(k)\n"
                            "sys.stdout.buffer.write(f.decrypt(t) + b'\\n')\n"
                            "sys.stdout.buffer.write(f.encrypt('파이썬 token'.encode()))\n"),
                        {QString::fromLatin1(key), QString::fromLatin1(ours)});
    ASSERT_EQ(r.exit_code, 0) << r.err.constData();
    const QList<QByteArray> lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(QString::fromUtf8(lines[0]), QStringLiteral("안녕 hello"));
    EXPECT_EQ(QString::fromUtf8(f.decrypt(lines[1]).value_or("")), QStringLiteral("파이썬 token"));
}
