// The sample editor's preset bar as logic, over a fake editor.
#include <QDir>
#include <QFile>
#include <deque>
#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "samples/sample_preset_bar.h"
#include "support/test_support.h"

using namespace samples;

namespace {

// The fake host keeps the pane texts and paraphrase values in plain fields. It records every
// message box and counts redraws and option repaints, so tests can check what the bar did to the
// editor.
struct FakeEditor : PresetBarHost {
    PaneTexts panes;
    // These starting values differ from the defaults, so tests can see which fields loading a
    // preset changes.
    paraphrase::TransformValues para{
        .paraphrase_enabled = true, .difficulty_level = 3, .length_level = 1, .content_change_mode = 2};
    QString name_entry;
    std::optional<QString> category_answer;
    QString asked_initial;
    std::deque<bool> answers;  // yes/no answers, "yes" when empty
    struct Box {
        QString kind, title, text;
    };
    std::vector<Box> boxes;
    int redraws = 0;
    int option_repaints = 0;

    PaneTexts pane_texts() const override { return panes; }
    void set_pane_texts(const PaneTexts& t) override { panes = t; }
    paraphrase::TransformValues paraphrase() const override { return para; }
    // as the editor does: the switch and both levels, the content-change mode kept
    void set_paraphrase(const paraphrase::TransformValues& v) override {
        para.paraphrase_enabled = v.paraphrase_enabled;
        para.difficulty_level = v.difficulty_level;
        para.length_level = v.length_level;
        // Each call counts as one repaint of the paraphrase options.
        ++option_repaints;
    }
    QString preset_name_entry() const override { return name_entry; }
    void clear_preset_name_entry() override { name_entry.clear(); }
    // The fake records the category offered first and returns the scripted answer; nullopt stands
    // for a cancelled choice.
    std::optional<QString> choose_category(const CopyQuestionPresets&, const QString& initial) override {
        asked_initial = initial;
        return category_answer;
    }
    // Only "question" boxes take a scripted answer. Every other box kind, and a question asked
    // after the answers run out, returns true.
    bool box(const QString& k, const QString& t, const QString& x) override {
        boxes.push_back({k, t, x});
        if (k != "question") return true;
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void bar_changed() override { ++redraws; }
};

struct BarTest : ::testing::Test {
    testing_support::TempHome home;
    QString path = copyquestion_presets_path();
    FakeEditor ed;
    // The bar works on the fake editor and the presets path inside the temporary home.
    SamplePresetBar bar{ed, path};
    void put(const char* text) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(atomic_file::write(path, QByteArray(text)));
    }
    ojson file() const { return ojson::parse(atomic_file::read(path).toStdString()); }
};

// Category A holds three presets; only p2 carries transform settings. A is the last selected
// category.
const char* kThree = R"({"categories": {"미분류": {}, "A": {"p1": {"지문": "x1", "문제": "y1", "정답": "z1"},
    "p2": {"지문": "x2", "문제": "y2", "정답": "z2", "transform_enabled": true, "difficulty_level": 3, "length_level": 1},
    "p3": {"지문": "x3", "문제": "y3", "정답": "z3"}}}, "last_selected_category": "A"})";

}  // namespace

TEST_F(BarTest, MissingFileCreatesDefaultLibrary) {
    bar.load_presets();
    // A missing file is replaced by the default library, which selects 미분류. With no presets, the
    // preset box stays empty, and no message is shown.
    EXPECT_EQ(file(), ojson::parse(R"({"categories": {"미분류": {}}, "last_selected_category": "미분류"})"));
    EXPECT_EQ(bar.category_items(), QStringList{"미분류"});
    EXPECT_EQ(bar.preset_text(), "");
    EXPECT_TRUE(ed.boxes.empty());
}

TEST_F(BarTest, FlatLibraryIsMigratedAndKeptAsBackup) {
    put(R"({"P": {"지문": "p"}, "Q": {"지문": "q"}})");
    bar.load_presets();
    // The flat original is kept as ".backup" and its presets move under 미분류. The box then shows
    // the placeholder, since nothing is selected yet.
    EXPECT_EQ(ojson::parse(atomic_file::read(path + ".backup").toStdString()),
              ojson::parse(R"({"P": {"지문": "p"}, "Q": {"지문": "q"}})"));
    EXPECT_EQ(file()["categories"]["미분류"], ojson::parse(R"({"P": {"지문": "p"}, "Q": {"지문": "q"}})"));
    EXPECT_EQ(file()["last_selected_category"], "미분류");
    EXPECT_EQ(bar.preset_items(), (QStringList{"P", "Q"}));
    EXPECT_EQ(bar.preset_text(), preset_box_placeholder());
}

TEST_F(BarTest, UnreadableFileShowsErrorAndIsKeptAside) {
    put("not json");
    bar.load_presets();
    // An unreadable file gives one Error box. Its bytes are kept as ".bak", and a default library
    // is written.
    ASSERT_EQ(ed.boxes.size(), 1u);
    EXPECT_EQ(ed.boxes[0].title, "Error");
    EXPECT_EQ(ed.boxes[0].text, "프리셋 파일을 불러오는 중 오류가 발생했습니다.");
    EXPECT_EQ(atomic_file::read(path + ".bak"), QByteArray("not json"));
    EXPECT_EQ(file()["last_selected_category"], "미분류");
}

TEST_F(BarTest, SteppingWrapsAroundAndLoadsPresets) {
    put(kThree);
    bar.load_presets();
    // On loading, the stored last category is reopened with no preset selected.
    EXPECT_EQ(bar.category_text(), "A");
    EXPECT_EQ(bar.preset_text(), preset_box_placeholder());
    bar.select_previous_preset();  // placeholder: the last
    EXPECT_EQ(bar.preset_text(), "p3");
    EXPECT_EQ(ed.panes.지문, "x3");
    // Stepping past the last preset wraps to the first.
    bar.select_next_preset();  // last → first
    EXPECT_EQ(bar.preset_text(), "p1");
    // a preset without transform_enabled: off, levels 2, content mode kept, 옵션 repainted
    EXPECT_EQ(ed.para.paraphrase_enabled, false);
    EXPECT_EQ(ed.para.difficulty_level, 2);
    EXPECT_EQ(ed.para.length_level, 2);
    EXPECT_EQ(ed.para.content_change_mode, 2);
    EXPECT_GE(ed.option_repaints, 1);
    // p2 carries its own settings, so they replace the editor's.
    bar.select_next_preset();
    EXPECT_EQ(ed.para.paraphrase_enabled, true);
    EXPECT_EQ(ed.para.difficulty_level, 3);

    // Selecting an empty category is stored as the last selected one. Stepping then changes
    // neither the box text nor the panes.
    bar.on_category_selected("미분류");  // an empty category: nothing moves
    const PaneTexts before = ed.panes;
    bar.select_next_preset();
    bar.select_previous_preset();
    EXPECT_EQ(bar.preset_text(), "");
    EXPECT_EQ(ed.panes.지문, before.지문);
    EXPECT_EQ(file()["last_selected_category"], "미분류");
}

TEST_F(BarTest, BracketedNameLoadsFromItsCategory) {
    put(kThree);
    bar.load_presets();
    bar.on_category_selected("미분류");
    // The "[A] p2" form loads from category A while 미분류 is selected. An unknown name gives a
    // not-found box.
    bar.on_preset_selected("[A] p2");
    EXPECT_EQ(ed.panes.지문, "x2");
    bar.on_preset_selected("없음");
    ASSERT_FALSE(ed.boxes.empty());
    EXPECT_EQ(ed.boxes.back().text, "프리셋 '없음'을(를) 찾을 수 없습니다.");
}

TEST_F(BarTest, SaveIntoNewCategoryCreatesAndSelectsIt) {
    put(R"({"categories": {"미분류": {}, "B": {}}, "_category_order": ["미분류", "B"]})");
    bar.load_presets();
    // The passage " 지문 " is stored trimmed, as "지문".
    ed.panes = {" 지문 ", "문제", "", ""};  // an empty 정답 is saved as it is
    // The values are enabled, difficulty 1 and length 3. The content-change mode is not stored in
    // the preset, as the expected JSON shows.
    ed.para = {true, 1, 3};
    ed.name_entry = " new ";
    ed.category_answer = QString("A");
    bar.save_preset();
    // The category chooser is offered the current category first.
    EXPECT_EQ(ed.asked_initial, "미분류");
    const ojson f = file();
    EXPECT_EQ(f["categories"]["A"]["new"],
              ojson::parse(R"({"지문": "지문", "문제": "문제", "정답": "", "해설": "", "transform_enabled": true,
                              "difficulty_level": 1, "length_level": 3})"));
    EXPECT_EQ(f["categories"]["A"]["_order"], ojson::parse(R"(["new"])"));
    // The new category is placed after 미분류 and before B. It becomes selected, with the saved
    // preset shown.
    EXPECT_EQ(bar.category_items(), (QStringList{"미분류", "A", "B"}));
    EXPECT_EQ(bar.category_text(), "A");
    EXPECT_EQ(bar.preset_items(), QStringList{"new"});
    EXPECT_EQ(bar.preset_text(), "new");
    EXPECT_EQ(ed.name_entry, "");
    EXPECT_EQ(ed.boxes.back().title, "Success");
    EXPECT_EQ(ed.boxes.back().text, "프리셋 'new'이(가) 'A' 카테고리에 저장되었습니다.");
}

TEST_F(BarTest, ReservedNamesAreRefused) {
    put(kThree);
    bar.load_presets();
    const QByteArray before = atomic_file::read(path);
    // Names starting with "_" are refused, which covers _order itself, and the file keeps its
    // bytes.
    for (const char* n : {"_order", "_x"}) {
        ed.name_entry = n;
        ed.category_answer = QString("A");
        bar.save_preset();
        EXPECT_EQ(ed.boxes.back().text, "'_'로 시작하는 이름은 프리셋 이름으로 사용할 수 없습니다.");
    }
    EXPECT_EQ(atomic_file::read(path), before);
}

TEST_F(BarTest, OverwriteAsksAndKeepsThePlace) {
    put(kThree);
    bar.load_presets();
    ed.panes = {"N", "M", "O", ""};
    ed.name_entry = "p1";
    ed.category_answer = QString("A");
    ed.answers = {false};
    const QByteArray before = atomic_file::read(path);
    // The first save gets the scripted no, so the file is untouched. The second save finds no
    // answers left, which counts as yes.
    bar.save_preset();
    EXPECT_EQ(ed.boxes.back().title, "Overwrite");
    EXPECT_EQ(ed.boxes.back().text, "카테고리 'A'에 프리셋 'p1'이(가) 이미 존재합니다.\n덮어쓰시겠습니까?");
    EXPECT_EQ(atomic_file::read(path), before);
    bar.save_preset();  // yes
    EXPECT_EQ(file()["categories"]["A"]["p1"]["지문"], "N");
    // The overwritten preset keeps its place. A category that had no _order still has none.
    EXPECT_EQ(bar.preset_items(), (QStringList{"p1", "p2", "p3"}));
    EXPECT_FALSE(file()["categories"]["A"].contains("_order"));
}

TEST_F(BarTest, DeleteWarnsOnPlaceholderAndDeletesAfterConfirmation) {
    put(R"({"categories": {"A": {"p": {}, "q": {}, "_order": ["q", "p"]}}, "last_selected_category": "A"})");
    bar.load_presets();
    // Deleting with only the placeholder shown warns and deletes nothing.
    bar.delete_preset();
    EXPECT_EQ(ed.boxes.back().text, "삭제할 프리셋을 선택해주세요.");
    // Stepping from the placeholder starts at q, the first entry in _order.
    bar.select_next_preset();
    EXPECT_EQ(bar.preset_text(), "q");
    bar.delete_preset();
    EXPECT_EQ(ed.boxes[ed.boxes.size() - 2].title, "Confirm Delete");
    EXPECT_EQ(ed.boxes.back().title, "Deleted");
    // After confirmation, q leaves both the category and _order, and the box returns to the
    // placeholder.
    EXPECT_EQ(file()["categories"]["A"], ojson::parse(R"({"p": {}, "_order": ["p"]})"));
    EXPECT_EQ(bar.preset_text(), preset_box_placeholder());
}

TEST_F(BarTest, OpeningOnAMatchingSampleSelectsItsCategoryAndPreset) {
    put(kThree);
    bar.load_presets();
    bar.on_category_selected("미분류");
    ed.panes = {"x2 ", "y2", "z2", "other explanation"};
    // The stripped texts match p2, and the differing explanation is ignored.
    bar.select_matching_preset();
    EXPECT_EQ(bar.category_text(), "A");
    EXPECT_EQ(bar.preset_text(), "p2");
    // The match switches the view to A, but the category stored on disk stays 미분류.
    EXPECT_EQ(file()["last_selected_category"], "미분류");
}

TEST_F(BarTest, EditorProviderCreateAndMove) {
    put(R"({"categories": {"미분류": {"p": {"지문": "old"}, "_order": ["p"]}, "A": {"p": {"지문": "new"}, "q": {}}},
            "_category_order": ["A"]})");
    bar.load_presets();
    ASSERT_TRUE(bar.create_category("N"));
    // The stored order lacked 미분류, so it is put first. The new N follows it, ahead of A.
    EXPECT_EQ(file()["_category_order"], ojson::parse(R"(["미분류", "N", "A"])"));
    ed.answers = {false};
    // The clash asks Confirm Move, and the scripted no cancels the move.
    EXPECT_FALSE(bar.move_preset_to_category("p", "A", "미분류"));
    EXPECT_EQ(ed.boxes.back().title, "Confirm Move");
    EXPECT_EQ(ed.boxes.back().text, "카테고리 '미분류'에 이미 'p' 프리셋이 존재합니다.\n덮어쓰시겠습니까?");
    // The second attempt finds no answers left, which counts as yes. A's p replaces 미분류's p and
    // leaves A.
    ASSERT_TRUE(bar.move_preset_to_category("p", "A", "미분류"));
    EXPECT_EQ(file()["categories"]["미분류"], ojson::parse(R"({"p": {"지문": "new"}, "_order": ["p"]})"));
    EXPECT_FALSE(file()["categories"]["A"].contains("p"));
    ASSERT_TRUE(bar.move_preset_to_category("q", "A", "미분류"));
    // q is appended to 미분류's _order after p.
    EXPECT_EQ(file()["categories"]["미분류"]["_order"], ojson::parse(R"(["p", "q"])"));
    // Unlike the built-in provider, an unknown category here gets a not-found box.
    EXPECT_FALSE(bar.rename_category("없음", "X"));
    EXPECT_EQ(ed.boxes.back().text, "카테고리 '없음'을(를) 찾을 수 없습니다.");
}
