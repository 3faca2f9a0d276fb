// The preset library: the file's byte form, loading and migration, the manager's and the
// editor's orders, and the built-in provider's operations.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "samples/copyquestion_presets.h"
#include "support/test_support.h"

using namespace samples;

namespace {

// Each Box records one message-box call made through the provider's callback.
struct Box {
    QString kind, title, text;
};

// Each test gets a temporary home, the presets path inside it, and a callback. The callback
// records every message and returns `answer`, which is true by default, so every confirmation is
// answered yes.
struct Fixture : ::testing::Test {
    testing_support::TempHome home;
    QString path = copyquestion_presets_path();
    std::vector<Box> boxes;
    bool answer = true;
    PresetBoxFn box = [this](const QString& k, const QString& t, const QString& x) {
        boxes.push_back({k, t, x});
        return answer;
    };
    // put creates the parent folder first, so the write has a place to land.
    void put(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(atomic_file::write(path, bytes));
    }
    void put_json(const char* text) { put(QByteArray(text)); }
    // file() parses the bytes on disk, so checks see what was actually written rather than what is
    // in memory.
    ojson file() const { return ojson::parse(atomic_file::read(path).toStdString()); }
};

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list) out << QString::fromUtf8(s);
    return out;
}

// lib_of builds a library straight from JSON text, without touching disk.
CopyQuestionPresets lib_of(const char* text) {
    CopyQuestionPresets lib;
    lib.root = ojson::parse(text);
    return lib;
}

}  // namespace

TEST_F(Fixture, WrittenLibraryReadsBackByteEqualWithHangulAndNoFinalNewline) {
    // "b" comes before "a" in the source text, so the written bytes show that key order is kept,
    // not sorted.
    CopyQuestionPresets lib = lib_of(R"({"categories": {"미분류": {"b": {"지문": "가나다", "문제": "q"}, "a": {}, "_order": ["b"]}},
        "_category_order": ["미분류"], "last_selected_category": "미분류"})");
    ASSERT_TRUE(write_presets_file(path, lib.root));
    const QByteArray bytes = atomic_file::read(path);
    EXPECT_FALSE(bytes.endsWith('\n'));
    EXPECT_TRUE(bytes.contains("\"지문\": \"가나다\""));
    EXPECT_TRUE(bytes.startsWith("{\n    \"categories\": {\n        \"미분류\": {\n            \"b\""));  // key order, indent 4
    const PresetFileRead r = read_presets_file(path);
    ASSERT_EQ(r.status, PresetFileRead::Status::Ok);
    // Dumping the value read back reproduces the file byte for byte, so a load-save cycle alone
    // changes nothing.
    EXPECT_EQ(dump_presets(r.value), bytes);
    // an independent reader agrees
    auto py = testing_support::run_python(
        "import json,sys\nd=json.load(open(sys.argv[1],encoding='utf-8'))\n"
        "sys.stdout.write(json.dumps(d,indent=4,ensure_ascii=False))",
        {path});
    EXPECT_EQ(py.out, bytes);
}

TEST_F(Fixture, BuiltinLoaderMigratesFlatLibraryAndWritesAtOnce) {
    // A flat library has preset names at the top level and no "categories" key.
    put_json(R"({"P": {"지문": "p"}, "Q": {"지문": "q"}})");
    CopyQuestionPresets lib = load_presets_builtin(path);
    // The flat presets move under the unclassified category, which also becomes the last selected
    // one.
    EXPECT_EQ(lib.preset_keys(unclassified()), names({"P", "Q"}));
    EXPECT_EQ(lib.last_selected_category(), unclassified());
    // Disk already equals memory, so the migration was saved during the load itself.
    EXPECT_EQ(file(), lib.root);
    EXPECT_FALSE(QFile::exists(path + ".backup"));  // only the editor keeps a .backup
}

// Invalid JSON loads the defaults without writing. The first save copies the broken bytes to
// ".bak" before replacing the file.
TEST_F(Fixture, NotJsonGivesDefaultAndIsKeptAsBakBeforeTheFirstWrite) {
    put("{broken");
    FilePresetProvider provider(path, box);
    provider.load_presets();
    EXPECT_EQ(provider.presets().root, CopyQuestionPresets::defaults().root);
    EXPECT_EQ(atomic_file::read(path), QByteArray("{broken"));  // not written by the load
    ASSERT_TRUE(provider.save_presets_to_file());
    EXPECT_EQ(atomic_file::read(path + ".bak"), QByteArray("{broken"));
    EXPECT_EQ(file(), CopyQuestionPresets::defaults().root);
}

TEST_F(Fixture, ManagerCategoryOrderIsShownAndStored) {
    struct Case {
        const char* lib;
        QStringList shown;
        bool stored;
    };
    // In row one the unknown X is dropped, 미분류 moves first, and the unlisted B lands right after
    // it. With no stored order, 미분류 leads and A, B follow. A complete order is shown as stored.
    // Without 미분류, the unlisted A goes after Z.
    const Case cases[] = {
        {R"({"categories": {"미분류": {}, "A": {}, "B": {}}, "_category_order": ["A", "미분류", "X"]})",
         names({"미분류", "B", "A"}), true},
        {R"({"categories": {"B": {}, "미분류": {}, "A": {}}})", names({"미분류", "A", "B"}), false},
        {R"({"categories": {"미분류": {}, "A": {}}, "_category_order": ["미분류", "A"]})", names({"미분류", "A"}), false},
        {R"({"categories": {"Z": {}, "A": {}}, "_category_order": ["Z"]})", names({"Z", "A"}), true},
    };
    for (const Case& c : cases) {
        CopyQuestionPresets lib = lib_of(c.lib);
        bool stored = false;
        // `stored` is true only when an existing stored order had to be rewritten. With none
        // stored, as in row two, nothing is written.
        EXPECT_EQ(manager_category_order(lib, &stored), c.shown) << c.lib;
        EXPECT_EQ(stored, c.stored) << c.lib;
        if (c.stored) {
            // After a rewrite, the library's stored order equals what is shown.
            EXPECT_EQ(lib.category_order(), c.shown);
        }
    }
}

TEST_F(Fixture, PresetOrdersOfManagerAndEditor) {
    // The stored _order names the missing preset x, which is dropped. The unlisted a and c follow
    // b in sorted order.
    CopyQuestionPresets lib = lib_of(R"({"categories": {"C": {"c": {}, "a": {}, "b": {}, "_order": ["b", "x"]}}})");
    bool stored = false;
    EXPECT_EQ(manager_preset_order(lib, "C", &stored), names({"b", "a", "c"}));
    EXPECT_TRUE(stored);
    EXPECT_EQ(lib.order("C"), names({"b", "a", "c"}));

    // the editor: _order's presets, then the rest in stored order; nothing written
    CopyQuestionPresets ed = lib_of(R"({"categories": {"C": {"c": {}, "a": {}, "b": {}, "s": "text", "_order": ["b"]}}})");
    const ojson before = ed.root;
    // The editor takes _order's presets first, then the rest as stored (c before a). It skips "s",
    // whose value is not an object.
    EXPECT_EQ(editor_preset_order(ed, "C"), names({"b", "c", "a"}));
    CopyQuestionPresets cats = lib_of(R"({"categories": {"미분류": {}, "A": {}, "B": {}}, "_category_order": ["A", "미분류"]})");
    // 미분류 is forced first, then A from the stored order, then the unlisted B.
    EXPECT_EQ(editor_category_order(cats), names({"미분류", "A", "B"}));
    // Neither editor call modifies the library, unlike the manager's calls.
    EXPECT_EQ(ed.root, before);
}

TEST_F(Fixture, BuiltinCreateCategoryPlacesTheNewName) {
    put_json(R"({"categories": {"미분류": {}, "A": {}, "B": {}}})");
    FilePresetProvider p(path, box);
    p.load_presets();
    // " 0 " is trimmed to "0". With no order stored, the written order lists only 미분류 and the new
    // name.
    ASSERT_TRUE(p.create_category(" 0 "));
    EXPECT_EQ(file()["_category_order"], ojson::parse(R"(["미분류", "0"])"));
    bool stored = false;
    // The manager then places the unlisted A and B before the new name and rewrites the stored
    // order.
    EXPECT_EQ(manager_category_order(p.presets(), &stored), names({"미분류", "A", "B", "0"}));
    EXPECT_TRUE(stored);

    put_json(R"({"categories": {"미분류": {}, "A": {}, "B": {}}, "_category_order": ["미분류", "A", "B"]})");
    p.load_presets();
    ASSERT_TRUE(p.create_category("Z"));
    // When a full order is stored, the new category goes right after 미분류.
    EXPECT_EQ(file()["_category_order"], ojson::parse(R"(["미분류", "Z", "A", "B"])"));
    EXPECT_EQ(manager_category_order(p.presets()), names({"미분류", "Z", "A", "B"}));
    // Creating a category shows no message in either case.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Fixture, BuiltinRefusalsWarnAndChangeNothing) {
    put_json(R"({"categories": {"미분류": {"p": {"지문": "u"}}, "A": {"p": {"지문": "a"}}}})");
    FilePresetProvider p(path, box);
    p.load_presets();
    const ojson before = p.presets().root;
    // Renaming a category to its own existing name counts as a clash and is refused with the
    // exists warning.
    EXPECT_FALSE(p.rename_category("A", "A"));
    EXPECT_FALSE(p.create_category("  "));
    EXPECT_FALSE(p.rename_category("미분류", "X"));
    EXPECT_FALSE(p.delete_category("미분류"));
    // Moving into a category that already holds a preset of that name is refused here, with a
    // warning titled 경고, rather than asking to overwrite.
    EXPECT_FALSE(p.move_preset_to_category("p", "A", "미분류"));
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text, "카테고리 'A'이(가) 이미 존재합니다.");
    EXPECT_EQ(boxes[1].text, "카테고리 이름을 입력해주세요.");
    EXPECT_EQ(boxes[2].text, "'미분류' 카테고리는 이름을 변경할 수 없습니다.");
    EXPECT_EQ(boxes[3].text, "'미분류' 카테고리는 삭제할 수 없습니다.");
    EXPECT_EQ(boxes[4].title, "경고");
    EXPECT_EQ(boxes[4].text, "'p' 프리셋이 대상 카테고리에 이미 존재합니다.");
    // Each refusal leaves the library exactly as loaded.
    EXPECT_EQ(p.presets().root, before);
    // An unknown source category is refused silently, so the box count stays at five.
    EXPECT_FALSE(p.rename_category("nope", "X"));  // no message
    EXPECT_EQ(boxes.size(), 5u);
}

TEST_F(Fixture, BuiltinDeleteCategoryKeepsBothPresetsOfOneName) {
    put_json(R"({"categories": {"미분류": {"p": {"지문": "u"}}, "A": {"p": {"지문": "a"}, "_order": ["p"]}, "E": {}},
                 "_category_order": ["미분류", "A", "E"]})");
    FilePresetProvider p(path, box);
    p.load_presets();
    // The empty E is deleted without asking. A holds one preset, so deleting it asks first, and
    // the callback answers yes.
    ASSERT_TRUE(p.delete_category("E"));
    EXPECT_TRUE(boxes.empty());  // an empty category is deleted without asking
    ASSERT_TRUE(p.delete_category("A"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Confirm Delete");
    EXPECT_EQ(boxes[0].text,
              "카테고리 'A'에 1개의 프리셋이 있습니다.\n카테고리를 삭제하면 모든 프리셋이 '미분류'로 이동됩니다.\n계속하시겠습니까?");
    const ojson f = file();
    EXPECT_EQ(f["categories"]["미분류"]["p"]["지문"], "u");
    // The incoming p clashes with 미분류's own p, so it is renamed "p (2)" and neither preset is
    // lost.
    EXPECT_EQ(f["categories"]["미분류"]["p (2)"]["지문"], "a");
    EXPECT_FALSE(f["categories"].contains("A"));
    EXPECT_EQ(f["_category_order"], ojson::parse(R"(["미분류"])"));
}

TEST_F(Fixture, BuiltinRenameAndMove) {
    put_json(R"({"categories": {"미분류": {}, "A": {"p": {"지문": "a"}, "q": {}, "_order": ["q", "p"]}, "B": {"_order": ["z"]}},
                 "_category_order": ["미분류", "A", "B"]})");
    FilePresetProvider p(path, box);
    p.load_presets();
    // " C " is trimmed. The renamed key is listed last among the names, while in category_order it
    // keeps A's place.
    ASSERT_TRUE(p.rename_category("A", " C "));
    EXPECT_EQ(p.presets().category_names(), names({"미분류", "B", "C"}));
    EXPECT_EQ(p.presets().category_order(), names({"미분류", "C", "B"}));
    ASSERT_TRUE(p.move_preset_to_category("p", "C", "B"));
    const ojson f = file();
    // Moving p drops it from the source's _order, leaving ["q"].
    EXPECT_EQ(f["categories"]["C"]["_order"], ojson::parse(R"(["q"])"));
    EXPECT_EQ(f["categories"]["B"]["p"]["지문"], "a");
    EXPECT_EQ(f["categories"]["B"]["_order"], ojson::parse(R"(["z"])"));  // the target's order is not changed
}

TEST_F(Fixture, FailedWriteIsReportedAndKeepsTheChangeInMemory) {
    put_json(R"({"categories": {"미분류": {}}})");
    FilePresetProvider p(path, box);
    p.load_presets();
    // a folder in the file's place makes every write fail
    QFile::remove(path);
    QDir().mkpath(path + "/x");
    // The call returns false, yet the new category stays in memory, and an Error box reports the
    // failure.
    EXPECT_FALSE(p.create_category("A"));
    EXPECT_TRUE(p.presets().has_category("A"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "Error");
    EXPECT_TRUE(boxes.back().text.startsWith("프리셋을 저장하는 중 오류가 발생했습니다: "));
}

TEST_F(Fixture, MatchingSkipsReservedKeysAndComparesStrippedTexts) {
    CopyQuestionPresets lib = lib_of(R"({"categories": {
        "A": {"_x": {"지문": "p", "문제": "q", "정답": "a"}, "one": {"지문": " p ", "문제": "q\n", "정답": "a", "해설": "e"}},
        "B": {"two": {"지문": "p", "문제": "q", "정답": "a"}, "s": "p"}}})");
    // _x is skipped as a reserved key. "one" matches because both sides are stripped, and its
    // explanation is not compared. The string value "s" is skipped. Results follow category order,
    // A then B.
    const auto found = matching_presets(lib.root, "p", " q", "a ");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].category, "A");
    EXPECT_EQ(found[0].name, "one");
    EXPECT_EQ(found[1].name, "two");
    // A differing answer yields no match at all.
    EXPECT_TRUE(matching_presets(lib.root, "p", "q", "other").empty());
}
