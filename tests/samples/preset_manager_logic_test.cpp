// The manager's logic: ticks, drag and drop arithmetic, the preset editor's checks,
// import, backups and merging.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "samples/preset_editing.h"
#include "samples/preset_manager_logic.h"
#include "support/test_support.h"

using namespace samples;

namespace {
CopyQuestionPresets lib_of(const char* text) {
    CopyQuestionPresets lib;
    lib.root = ojson::parse(text);
    return lib;
}
// The file's modification time is moved back days × 24 hours, so the cleanup sees it as that old.
void set_age_days(const QString& path, int days) {
    namespace fs = std::filesystem;
    fs::last_write_time(fs::path(path.toStdString()), fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
}
}  // namespace

TEST(PresetTicks, ShiftRangesKeepTheAnchor) {
    TickState t;
    t.reset({"1", "2", "3", "4", "5"});
    // A plain press ticks 2 and sets the anchor. A shift press to 5 ticks 2 through 5, which is
    // four items.
    t.press("2", false);
    t.press("5", true);
    EXPECT_EQ(t.count(), 4);
    EXPECT_FALSE(t.is_ticked("1"));
    // The shift range 1..2 adds to the ticks already set, so the count reaches 5 and the anchor
    // stays at 2.
    t.press("1", true);  // the anchor is still 2
    EXPECT_EQ(t.count(), 5);
    EXPECT_EQ(*t.anchor(), "2");
    EXPECT_EQ(t.toggle_label(), "전체 해제");
    EXPECT_EQ(t.count_label(), "선택: 5개");
    // With every item ticked, the label offers to clear all, and toggle_all clears every tick.
    t.toggle_all();
    EXPECT_EQ(t.count(), 0);
    t.press("3", false);
    // A second plain press on the same item unticks it.
    t.press("3", false);  // untick
    EXPECT_EQ(t.count(), 0);

    // On an empty list, toggle_all ticks nothing, so the label keeps offering to select all.
    TickState empty;
    empty.reset({});
    empty.toggle_all();
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.toggle_label(), "전체 선택");
}

TEST(PresetDrag, ReorderOfTickedPresets) {
    CopyQuestionPresets lib = lib_of(R"({"categories": {"C": {"1": {}, "2": {}, "3": {}, "4": {}, "5": {}}}})");
    TickState t;
    t.reset({"1", "2", "3", "4", "5"});
    for (const char* n : {"2", "4", "5"}) t.press(n, false);
    // Dragging a ticked label carries every ticked preset in shown order, not only the one
    // pressed.
    const QStringList dragged = dragged_presets(t, "4");
    EXPECT_EQ(dragged, (QStringList{"2", "4", "5"}));
    // Several items show a count in the ghost text; a single item shows its own name.
    EXPECT_EQ(preset_ghost_text(dragged), "📄 3개 항목");
    EXPECT_EQ(dragged_presets(t, "3"), QStringList{"3"});  // an unticked label drags alone
    EXPECT_EQ(preset_ghost_text({"이름"}), "📄 이름");

    // Each row gives a name, a top and a height: 30-pixel rows with 2-pixel gaps between them.
    const std::vector<RowSpan> rows = {{"1", 0, 30}, {"2", 32, 30}, {"3", 64, 30}, {"4", 96, 30}, {"5", 128, 30}};
    // y=5 falls near the top of row 1, so the drop goes before row 1.
    const auto spot = preset_release_spot(rows, 5);
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->name, "1");
    EXPECT_FALSE(spot->after);
    ASSERT_TRUE(reorder_presets(lib, "C", dragged, spot->name, spot->after));
    // The dragged 2, 4, 5 land before 1 in their shown order. The unticked 3 keeps its place after
    // 1.
    EXPECT_EQ(lib.order("C"), (QStringList{"2", "4", "5", "1", "3"}));

    // below the last row: the dragged presets go last in shown order
    const auto below = preset_release_spot(rows, 400);
    // y=400 lies below the last row, which ends at 158, so the spot is after 5.
    ASSERT_TRUE(below);
    EXPECT_EQ(below->name, "5");
    EXPECT_TRUE(below->after);
    CopyQuestionPresets lib2 = lib_of(R"({"categories": {"C": {"1": {}, "2": {}, "3": {}}}})");
    ASSERT_TRUE(reorder_presets(lib2, "C", {"1", "2"}, QString("3"), true));
    // Dropping 1 and 2 after 3 gives 3, 1, 2.
    EXPECT_EQ(lib2.order("C"), (QStringList{"3", "1", "2"}));
    // the gap between two rows goes after the row above; boundaries belong to the row
    EXPECT_EQ(preset_release_spot(rows, 31)->name, "1");
    EXPECT_TRUE(preset_release_spot(rows, 31)->after);
    // With no rows there is no spot. The indicator clamps to the last row below the list, but
    // gives none above the first row.
    EXPECT_FALSE(preset_release_spot({}, 10));
    EXPECT_EQ(preset_indicator_spot(rows, 500)->name, "5");
    EXPECT_FALSE(preset_indicator_spot(rows, -5));
}

TEST(PresetDrag, CategoryReorderKeepsUnclassifiedFirst) {
    CopyQuestionPresets lib = lib_of(R"({"categories": {"미분류": {}, "A": {}, "B": {}}})");
    // Dropping B before 미분류 still leaves 미분류 first, so B goes right after it.
    ASSERT_TRUE(reorder_categories(lib, "B", "미분류", false));
    EXPECT_EQ(lib.category_order(), (QStringList{"미분류", "B", "A"}));
    // Dropping a category onto itself is refused and changes nothing.
    EXPECT_FALSE(reorder_categories(lib, "A", "A", true));
    ASSERT_TRUE(reorder_categories(lib, "A", "B", false));
    EXPECT_EQ(lib.category_order(), (QStringList{"미분류", "A", "B"}));
}

TEST(PresetManagerLogic, SortAndDelete) {
    CopyQuestionPresets lib = lib_of(R"({"categories": {"B": {"b": {}, "a": {}, "_order": ["b", "a"]}, "미분류": {}, "A": {}}})");
    // The descending sort keeps 미분류 first, then B, A. The ascending preset sort below gives a, b.
    ASSERT_TRUE(sort_categories(lib, true));
    EXPECT_EQ(lib.category_order(), (QStringList{"미분류", "B", "A"}));
    ASSERT_TRUE(sort_presets(lib, "B", false));
    EXPECT_EQ(lib.order("B"), (QStringList{"a", "b"}));
    // Deleting removes the preset from _order too. A second delete of the same name fails.
    ASSERT_TRUE(delete_preset(lib, "B", "a"));
    EXPECT_EQ(lib.order("B"), QStringList{"b"});
    EXPECT_FALSE(delete_preset(lib, "B", "a"));
    CopyQuestionPresets none = lib_of(R"({"categories": {}})");
    // Sorting a library with no categories reports no change.
    EXPECT_FALSE(sort_categories(none, false));
}

TEST(PresetEditorChecks, NumberingRulesAndDefaults) {
    // The numbering 1, 2, 4 counts as 2, so the count stops at the first gap. A lone 문제1) counts
    // as 0, so one question is treated as none.
    EXPECT_EQ(question_count("문제1) a 문제2) b 문제4) c"), 2);
    EXPECT_EQ(question_count("문제1) a"), 0);

    // A missing answer yields the missing-field warning plus one answer line per question.
    PresetCheck c = check_preset_texts({"지문", "문제1) a\n문제2) b\n문제3) c", "", ""});
    EXPECT_EQ(c.warning, "'지문', '문제', '정답'란을 모두 채워주세요.");
    ASSERT_TRUE(c.answer_box);
    EXPECT_EQ(*c.answer_box, "정답1)\n정답2)\n정답3)");
    // Feeding the template back as the answer passes the check. The empty explanation then gets
    // the multi-question default.
    c = check_preset_texts({"지문", "문제1) a\n문제2) b\n문제3) c", *c.answer_box, ""});
    EXPECT_TRUE(c.warning.isEmpty());  // the template passes the numbering check
    EXPECT_TRUE(c.explanation.startsWith("(Write your own explanations in Korean."));

    // Even with numbered answers present, a failing check offers the bare template.
    c = check_preset_texts({"", "문제1) a 문제2) b", "정답1) ① 정답2) ③", ""});
    ASSERT_TRUE(c.answer_box);
    EXPECT_EQ(*c.answer_box, "정답1)\n정답2)");  // the bare template, even over numbered answers

    c = check_preset_texts({"p", "문제1) a 문제2) b", "①", ""});
    EXPECT_TRUE(c.warning.startsWith("복수 개의 문제가 발견되었습니다. 정답도"));
    // Numbered answers with an unnumbered explanation warn about explanations and offer no
    // template.
    c = check_preset_texts({"p", "문제1) a 문제2) b", "정답1) 정답2)", "그냥 해설"});
    EXPECT_TRUE(c.warning.startsWith("복수 개의 문제가 발견되었습니다. 해설도"));
    EXPECT_FALSE(c.answer_box);
    // A whitespace-only explanation gets the single-question default.
    c = check_preset_texts({"p", "q", "a", "  "});
    EXPECT_EQ(c.explanation, "(Write your own explanation in Korean.)");
}

TEST(PresetEditorChecks, StoreRenameNewAndKeepOtherKeys) {
    CopyQuestionPresets lib = lib_of(R"({"categories": {"C": {"a": {"지문": "1", "transform_enabled": true, "difficulty_level": 3},
        "b": {}, "c": {}, "_order": ["b", "a", "c"]}, "D": {"x": {}}}})");
    // Renaming a to b is refused because b exists. The library is left as it was for the next
    // call.
    EXPECT_EQ(store_preset(lib, "C", "a", "b", {"p", "q", "r", "s"}), "'b' 프리셋이 이미 존재합니다.");
    EXPECT_EQ(store_preset(lib, "C", "a", "z", {"p", "q", "r", "s"}), "");
    // z takes a's place in _order, between b and c, and a is removed.
    EXPECT_EQ(lib.order("C"), (QStringList{"b", "z", "c"}));
    const ojson& z = lib.root["categories"]["C"]["z"];
    // Keys other than the four texts, such as the transform settings, are kept from the old
    // preset.
    EXPECT_EQ(z["transform_enabled"], true);
    EXPECT_EQ(z["difficulty_level"], 3);
    EXPECT_EQ(z["지문"], "p");
    EXPECT_FALSE(lib.has_preset("C", "a"));

    // A category without _order gets one listing the new preset.
    EXPECT_EQ(store_preset(lib, "D", "", "new", {"p", "q", "r", "s"}), "");
    EXPECT_EQ(lib.order("D"), QStringList{"new"});
    // Creating a preset under an existing name is refused before the empty texts are looked at.
    EXPECT_EQ(store_preset(lib, "D", "", "x", {}), "'x' 프리셋이 이미 존재합니다.");
}

struct ImportTest : ::testing::Test {
    testing_support::TempHome home;
    QTemporaryDir dir;
    // write stores the bytes in the temporary folder and returns the full path for the import
    // call.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString p = QDir(dir.path()).filePath(name);
        EXPECT_TRUE(atomic_file::write(p, bytes));
        return p;
    }
};

TEST_F(ImportTest, ImportChecksNameJsonAndCategories) {
    const QByteArray good = R"({"categories": {}})";
    // The file name must be exactly copyquestion_presets.json. A copy suffix such as " (1)" is
    // refused before the content is read.
    EXPECT_EQ(read_import_file(write("copyquestion_presets (1).json", good)).error,
              "copyquestion_presets.json 파일만 가져올 수 있습니다.");
    EXPECT_EQ(read_import_file(write("copyquestion_presets.json", "{x")).error, "잘못된 JSON 형식입니다.");
    // Valid JSON without "categories", or JSON that is not an object, is refused as an invalid
    // preset file.
    EXPECT_EQ(read_import_file(write("copyquestion_presets.json", R"({"P": {}})")).error,
              "유효하지 않은 프리셋 파일 형식입니다.");
    EXPECT_EQ(read_import_file(write("copyquestion_presets.json", "[1]")).error, "유효하지 않은 프리셋 파일 형식입니다.");
    EXPECT_TRUE(read_import_file(write("copyquestion_presets.json", good)).library);
}

TEST_F(ImportTest, MergeKeepsCurrentPresetsAndAppendsOrders) {
    CopyQuestionPresets lib = lib_of(R"({"categories": {"A": {"p": {"v": "P1"}, "_order": ["p"]}}, "_category_order": ["A"]})");
    merge_presets(lib, ojson::parse(R"({"categories": {"A": {"p": {"v": "P2"}, "q": {"v": "Q"}, "_order": ["q", "p"]},
        "B": {"r": {}}}, "_category_order": ["B", "X", "A"], "last_selected_category": "B"})"));
    // The current p keeps P1. q is added and appended to A's _order after p, although the import
    // lists q first.
    EXPECT_EQ(lib.root["categories"]["A"],
              ojson::parse(R"({"p": {"v": "P1"}, "_order": ["p", "q"], "q": {"v": "Q"}})"));
    EXPECT_TRUE(lib.has_preset("B", "r"));
    // B is appended to the category order, and the unknown X is dropped.
    EXPECT_EQ(lib.category_order(), (QStringList{"A", "B"}));
    // last_selected_category is not taken from the import.
    EXPECT_FALSE(lib.root.contains("last_selected_category"));
}

TEST_F(ImportTest, BackupsAreNeverReplacedAndOldOnesAreCleanedUp) {
    const QString lib = write("copyquestion_presets.json", R"({"categories": {}})");
    const QString backups = QDir(dir.path()).filePath("backups");
    const QDateTime now = QDateTime::currentDateTime();
    QString err;
    const auto first = make_import_backup(lib, backups, now, &err);
    // A second backup made at the same second gets a "_2" suffix instead of replacing the first.
    const auto second = make_import_backup(lib, backups, now, &err);
    ASSERT_TRUE(first && second) << err.toStdString();
    EXPECT_EQ(*first, "copyquestion_presets_backup_" + now.toString("yyyyMMdd_HHmmss") + ".json");
    EXPECT_EQ(*second, "copyquestion_presets_backup_" + now.toString("yyyyMMdd_HHmmss") + "_2.json");
    EXPECT_EQ(atomic_file::read(QDir(backups).filePath(*first)), atomic_file::read(lib));
    // The backup copies both the bytes and the modification time of the library.
    EXPECT_EQ(QFileInfo(QDir(backups).filePath(*first)).lastModified(), QFileInfo(lib).lastModified());

    const QString old_preset = QDir(backups).filePath("copyquestion_presets_backup_20200101_000000.json");
    const QString workbook = QDir(backups).filePath("book_backup_20200101.xlsx");
    ASSERT_TRUE(atomic_file::write(old_preset, "{}"));
    ASSERT_TRUE(atomic_file::write(workbook, "x"));
    set_age_days(old_preset, 31);
    set_age_days(workbook, 31);
    // Only the preset backup past kBackupRetentionDays is removed, so 31 days is past it. The
    // workbook backup, with another prefix, stays. The return value counts the removals.
    EXPECT_EQ(cleanup_old_backups(backups, kBackupRetentionDays, now), 1);
    EXPECT_FALSE(QFile::exists(old_preset));
    EXPECT_TRUE(QFile::exists(workbook));
    EXPECT_TRUE(QFile::exists(QDir(backups).filePath(*second)));

    // A missing source file gives no backup.
    EXPECT_FALSE(make_import_backup(QDir(dir.path()).filePath("missing.json"), backups, now, &err));
}
