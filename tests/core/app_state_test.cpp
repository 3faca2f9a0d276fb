/*
 * Tests the program's start-up state on a temporary home that TempHome provides: text loses
 * illegal characters while keeping tabs and line breaks; the per-user folder, its backups folder
 * and its key are created readable by the owner only; a later start keeps the key, tightens secret
 * files, removes stale write temporaries and moves an invalid key aside; and the fixed start
 * values hold. Calling reload starts again on the same folder, which is how each test checks what
 * a second start does.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utime.h>

#include "platform/fernet.h"
#include "core/app_state.h"
#include "support/test_support.h"

TEST(AppState, IllegalCharactersRemovedTabsAndLineBreaksKept) {
    // U+000B and U+FFFE are removed from between the letters, leaving "abc".
    EXPECT_EQ(state::remove_illegal_characters(QStringLiteral("a\u000Bb\uFFFEc")), "abc");
    // The explicit length keeps the embedded U+0000 from ending the string early; U+007F, U+0085
    // and U+FFFF are expected to go along with the C0 controls.
    EXPECT_EQ(state::remove_illegal_characters(QString::fromUtf16(u"x\u0000\u0008\u000C\u001F\u007F\u0085\uFFFFy", 10)), "xy");
    EXPECT_EQ(state::remove_illegal_characters("a\tb\nc\rd"), "a\tb\nc\rd");
}

TEST(AppState, FirstStartCreatesFolderAndKeySecondStartKeepsIt) {
    testing_support::TempHome home;
    const QString dir = home.app_data();
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_TRUE(QFileInfo(QDir(dir).filePath("backups")).isDir());
    EXPECT_EQ(QFileInfo(dir).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    QFile key(QDir(dir).filePath("key.key"));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    const QByteArray first = key.readAll();
    key.close();
    // A Fernet key is 32 bytes in URL-safe base64, which is 44 characters; the file must hold
    // exactly that, with no line break after it.
    EXPECT_EQ(first.size(), 44);
    EXPECT_FALSE(first.endsWith('\n'));
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // A token made before the reload must still decrypt after it, which shows that the second
    // start reused the key rather than making a new one.
    const QByteArray token = state::cipher_suite().encrypt("x");

    home.reload();
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_EQ(key.readAll(), first);
    EXPECT_EQ(state::cipher_suite().decrypt(token).value_or(""), QByteArray("x"));
}

TEST(AppState, SecretFilesLeftReadableAreOwnerOnlyAfterStart) {
    testing_support::TempHome home;
    const QDir dir(home.app_data());
    const auto open_to_all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther;
    // Opening each file for writing creates it empty, so every file exists before its permissions
    // are widened.
    for (const char* name : {"credentials.enc", "settings.enc", "notes.json"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const char* name : {"key.key", "credentials.enc", "settings.enc", "notes.json"})
        ASSERT_TRUE(QFile::setPermissions(dir.filePath(name), open_to_all)) << name;
    home.reload();
    for (const char* name : {"key.key", "credentials.enc", "settings.enc"})
        EXPECT_EQ(QFileInfo(dir.filePath(name)).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions()) << name;
    // a file that holds no secret keeps what the teacher gave it
    EXPECT_TRUE(QFileInfo(dir.filePath("notes.json")).permissions().testFlag(QFileDevice::ReadOther));
}

// A write killed before its rename leaves its temporary (".~<name>.tolvex-XXXXXX", a copy
// of a secret or a state file) in the per-user folder; the next start removes those older
// than itself, and the secrets' temporaries as earlier versions named them
// ("<name>.tmp-XXXXXX"). A file that only looks like one (another name with ".tmp-") stays.
TEST(AppState, StaleWriteTemporariesInThePerUserFolderGoAtStart) {
    testing_support::TempHome home;
    const QDir dir(home.app_data());
    auto make = [&](const char* name, bool old) {
        const QString f = dir.filePath(QString::fromUtf8(name));
        QFile file(f);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("secret");
        file.close();
        // Old files are backdated to a fixed time far before the test runs, so the start sees them
        // as older than itself; new ones keep the current time.
        if (old) {
            struct utimbuf t {1000000000, 1000000000};
            ::utime(QFile::encodeName(f).constData(), &t);
        }
        return f;
    };
    const QStringList stale{make(".~credentials.enc.tolvex-a1B2c3", true), make(".~recent_files.json.tolvex-0aZ9x8", true),
                            make("credentials.enc.tmp-a1B2c3", true), make("key.key.tmp-XyZ123", true),
                            make("social_credentials.pkl.tmp-000aaa", true), make("settings.enc.tmp-Qq9Ww8", true)};
    // The unbackdated temporaries stand for writes still in progress. The old ones in this list
    // stay because they do not match either stale pattern, such as "notes.json.tmp-a1B2c3", whose
    // name is not a secret's.
    const QStringList kept{make(".~credentials.enc.tolvex-b2C3d4", false),  // a write going on now
                           make("credentials.enc.tmp-b2C3d4", false),
                           make("credentials.enc", true), make("notes.tmp-a1B2c3.json", true),
                           make(".tmp-a1B2c3", true), make("notes.json.tmp-a1B2c3", true),
                           make(".~notes.json.tmp-a1B2c3", true)};
    home.reload();
    for (const QString& f : stale) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    for (const QString& f : kept) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
}

TEST(AppState, InvalidKeyFileIsMovedAsideAndReplaced) {
    testing_support::TempHome home;
    const QString path = QDir(home.app_data()).filePath("key.key");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file holds text that is not a valid key.
        f.write("not a key");
    }
    home.reload();
    QFile bak(path + ".bak");
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    // The bad content is kept unchanged in key.key.bak, and key.key is replaced with a new valid
    // key.
    EXPECT_EQ(bak.readAll(), QByteArray("not a key"));
    QFile key(path);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Fernet::is_valid_key(key.readAll()));
}

TEST(AppState, StartValuesAndExemptAccountsExact) {
    testing_support::TempHome home;
    EXPECT_EQ(state::currentappver, "v3.1.1");
    EXPECT_EQ(state::app_title(), "Tolvex v3.1.1");
    EXPECT_FALSE(state::processing_flag.load());
    EXPECT_EQ(state::MAX_BACKUPS, 15);
    // none by default; the comparison is exact, so a case variant is never exempt
    EXPECT_FALSE(state::is_word_limit_exempt("Teacher"));
}
