#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/json_store.h"

namespace {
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
    EXPECT_EQ(read_all(store.path() + ".bak"), deep);
    EXPECT_EQ(store.read(), (ojson{{"b", 1}}));
}
