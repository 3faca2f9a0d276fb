/*
 * Tests JsonStore, which keeps one JSON file and writes it through the atomic file writer. read
 * returns the given default plus a status when the file is missing or unparseable, and load
 * reports the parser's message. update reads the file, applies a change and writes it back,
 * keeping key order and Korean text, and first copies an unreadable file aside to ".bak". The
 * tests also check three things: a write stopped part-way by a file-size limit leaves the old file
 * and no temporary, the error reaches the caller, and links planted at the file's or the backup's
 * name are replaced, not followed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/atomic_file.h"
#include "platform/json_store.h"
#include "support/test_support.h"

namespace {
// Neither helper checks whether open succeeded; a failed read gives an empty array, which the
// comparisons then catch.
QByteArray read_all(const QString& p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
void write_all(const QString& p, const QByteArray& b) {
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}
}  // namespace

TEST(JsonStore, MissingAndUnreadableGiveDefault) {
    QTemporaryDir dir;
    JsonStore store(dir.filePath("a.json"));
    JsonStore::ReadStatus st;
    // The default comes back unchanged in both cases, and only the status tells a missing file
    // from a broken one.
    EXPECT_EQ(store.read(ojson{{"x", 1}}, &st), (ojson{{"x", 1}}));
    EXPECT_EQ(st, JsonStore::ReadStatus::Missing);
    write_all(store.path(), "{ broken");
    EXPECT_EQ(store.read(ojson::object(), &st), ojson::object());
    EXPECT_EQ(st, JsonStore::ReadStatus::Unreadable);
}

TEST(JsonStore, UpdateKeepsOtherKeysOrderAndKorean) {
    QTemporaryDir dir;
    JsonStore store(dir.filePath("a.json"));
    ASSERT_TRUE(store.write(ojson{{"b", "가"}, {"a", 1}}));
    ASSERT_TRUE(store.update([](ojson& j) { j["c"] = "나"; }));
    // Default writes indent by four spaces, keep insertion order and keep Korean as UTF-8 bytes,
    // so the added key "c" comes after "b" and "a".
    EXPECT_EQ(read_all(store.path()), QByteArray("{\n    \"b\": \"가\",\n    \"a\": 1,\n    \"c\": \"나\"\n}"));
    ASSERT_TRUE(store.write(ojson{{"k", "가"}}, JsonWriteOptions{2, true}));
    EXPECT_EQ(read_all(store.path()), QByteArray("{\n  \"k\": \"\\uac00\"\n}"));
}

TEST(JsonStore, UnreadableFileIsCopiedAsideBeforeOverwrite) {
    QTemporaryDir dir;
    JsonStore store(dir.filePath("presets.json"));
    write_all(store.path(), "{ \"teacher made\": ");
    ASSERT_TRUE(store.update([](ojson& j) { j["new"] = true; }));
    EXPECT_EQ(read_all(store.path() + ".bak"), QByteArray("{ \"teacher made\": "));
    EXPECT_EQ(store.read()["new"], true);
    // no leftover temporary files
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(JsonStore, StateFileNestedPastTheCapIsUnreadableAndKeptAside) {
    QTemporaryDir dir;
    JsonStore store(dir.filePath("make_questions_state.json"));
    // 100,000 nested arrays under a key: 200 KB
    const QByteArray deep = "{\"a\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    write_all(store.path(), deep);
    const JsonStore::Loaded l = store.load();
    EXPECT_EQ(l.status, JsonStore::LoadStatus::ParseError);
    EXPECT_TRUE(l.error.contains("JSON이 64단계보다 깊게 중첩되어 있습니다")) << l.error.toStdString();
    JsonStore::ReadStatus st;
    EXPECT_EQ(store.read(ojson::object(), &st), ojson::object());
    EXPECT_EQ(st, JsonStore::ReadStatus::Unreadable);
    ASSERT_TRUE(store.update([](ojson& j) { j["b"] = 1; }));
    // The backup keeps the exact original bytes, all 200 KB of them.
    EXPECT_EQ(read_all(store.path() + ".bak"), deep);
    EXPECT_EQ(store.read(), (ojson{{"b", 1}}));
}

// A write that fails part-way (the disk full: here the file-size limit, which stops a write
// the same way, with part of it written) keeps the old file as it was, leaves no temporary
// and tells the caller; for the secrets' owner-only writes too.
TEST(JsonStore, AWriteThatFailsPartWayKeepsTheOldFileAndSaysSo) {
    QTemporaryDir dir;
    JsonStore store(dir.filePath("app_options.json"));
    ASSERT_TRUE(store.write(ojson{{"last_ai", "kept"}}));
    const QByteArray before = read_all(store.path());
    const QString secret = dir.filePath("settings.enc");
    ASSERT_TRUE(atomic_file::write(secret, "old token", atomic_file::Readers::OwnerOnly));
    ojson big = ojson::object();
    // The text written goes well past the 4096-byte limit set below, so both writes are stopped
    // part-way.
    for (int i = 0; i < 400; ++i) big["key" + std::to_string(i)] = std::string(20, 'x');  // about 12 KB
    bool json_written = true, secret_written = true;
    QString json_error, secret_error;
    {
        // The limit lives only for this block, so it is lifted before the files are read back.
        const testing_support::FullDisk disk(4096);
        json_written = store.write(big, {}, &json_error);
        secret_written = atomic_file::write(secret, QByteArray(12000, 's'), atomic_file::Readers::OwnerOnly, &secret_error);
    }
    EXPECT_FALSE(json_written);
    EXPECT_FALSE(json_error.isEmpty());
    EXPECT_FALSE(secret_written);
    EXPECT_FALSE(secret_error.isEmpty());
    EXPECT_EQ(read_all(store.path()), before);
    EXPECT_EQ(read_all(secret), "old token");
    // Hidden files are listed too, so a temporary left by either write would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("app_options.json"), QStringLiteral("settings.enc")}));
}

// A link planted at a state file's name (or at its ".bak") is replaced by the file, never
// written through: nothing lands outside the folder.
TEST(JsonStore, ALinkAtTheNameIsReplacedNotFollowed) {
    QTemporaryDir dir, outside;
    const QString target = outside.filePath("elsewhere.json");
    write_all(target, "{ not json, the link's target");
    for (const char* name : {"recent_files.json", "presets.json.bak"}) {
        // Both links point to one file outside the folder: one sits at a store's own name, the
        // other at the backup name that the update below will write.
        ASSERT_TRUE(QFile::link(target, dir.filePath(name))) << name;
    }
    ASSERT_TRUE(JsonStore(dir.filePath("recent_files.json")).write(ojson::array({"a.xlsx"})));
    // presets.json is made unparseable so that update must write presets.json.bak, the name where
    // a link is planted.
    write_all(dir.filePath("presets.json"), "{ broken");
    ASSERT_TRUE(JsonStore(dir.filePath("presets.json")).update([](ojson& o) { o["x"] = 1; }));
    // The target still holds its own text, so neither write went through a link.
    EXPECT_EQ(read_all(target), "{ not json, the link's target");
    for (const char* name : {"recent_files.json", "presets.json.bak"})
        EXPECT_FALSE(QFileInfo(dir.filePath(name)).isSymLink()) << name;
    EXPECT_EQ(read_all(dir.filePath("recent_files.json")), "[\n    \"a.xlsx\"\n]");
    EXPECT_EQ(read_all(dir.filePath("presets.json.bak")), "{ broken");
}
