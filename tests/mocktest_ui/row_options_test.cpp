// The composer's per-row options with a fake option dialog: the row's values laid into the
// composer's file while its dialog is open, the override taken back when it closes, the
// baseline restored, the button colours, and the 동형문제 rows' menu text and tooltip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "core/app_state.h"
#include "generation/run_selection.h"
#include "make_questions/make_questions_selection.h"
#include "make_questions/option_openers.h"
#include "mocktest/manual_mocktest_popup.h"
#include "mocktest/row_options.h"
#include "platform/xlsx/workbook.h"
#include "samples/copyquestion_presets.h"
#include "samples/copyquestion_sample.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "core/prompts_dialog.h"

using namespace mocktest;

namespace {

void flush(int ms = 0) {
    if (ms > 0) QTest::qWait(ms);
    QApplication::processEvents();
}

// Opens a plain object as "the dialog" (none for types listed in `refuse`).
class FakeOpeners : public make_questions::OptionOpeners {
public:
    FakeOpeners() : make_questions::OptionOpeners(sel) {}
    QObject* open(const QString& type, const make_questions::OpenerArgs&) override {
        if (refuse.contains(type)) return nullptr;
        last = new QObject;
        file_while_open = JsonStore(file).read();
        return last;
    }
    make_questions::MakeQuestionsSelection sel;
    QStringList refuse;
    QObject* last = nullptr;
    QString file;
    ojson file_while_open;
};

ojson range_keys(const char* lo, const char* hi, bool paraphrase = false, int difficulty = 2) {
    return ojson{{"빈칸추론normal_min_val", lo},   {"빈칸추론normal_max_val", hi},     {"빈칸추론hard_min_val", "5"},
                 {"빈칸추론hard_max_val", "10"},   {"빈칸추론mode", 1},                {"빈칸추론paraphrase_enabled", paraphrase},
                 {"빈칸추론difficulty_level", difficulty}, {"빈칸추론length_level", 2}, {"빈칸추론content_change_mode", 0}};
}

class RowOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto wb = xlsx::Workbook::create("대기열");
        for (int i = 1; i <= 3; ++i) wb->sheet("대기열").set_text(i, 1, QStringLiteral("P%1").arg(i));
        path = QDir(home.path()).filePath("q.xlsx");
        wb->save_as(path);
        openers.file = QDir(home.app_data()).filePath("manual_mocktest_options.json");
    }
    void TearDown() override {
        if (c) c->close();
        flush();
    }
    ManualMocktestPopup* composer(int rows) {
        ComposerContext ctx;
        ctx.excel_file = path;
        ctx.count = rows;
        ctx.openers = &openers;
        ctx.options_file_path = openers.file;
        c = new ManualMocktestPopup(std::move(ctx));
        c->show();
        flush();
        return c;
    }
    // The fake dialog of row `row` writes `keys` into the composer's file ("확인") or nothing
    // (Escape) and hands back.
    void dialog(int row, const std::optional<ojson>& keys) {
        c->_open_option(row);
        ASSERT_NE(openers.last, nullptr);
        if (keys) {
            ojson f = JsonStore(openers.file).read();
            for (auto it = keys->begin(); it != keys->end(); ++it) f[it.key()] = it.value();
            ASSERT_TRUE(JsonStore(openers.file).write(f));
        }
        c->_handle_option_popup_destroy(openers.last);
        c->_handle_option_popup_destroy(openers.last);  // a second call does nothing
        delete openers.last;
        openers.last = nullptr;
        flush();
    }
    QString fill(int row) { return c->row_widgets(row).option_button->property("fill").toString(); }

    testing_support::TempHome home;
    prompts::TestAnswerer answers;  // every box answered at once
    QString path;
    FakeOpeners openers;
    QPointer<ManualMocktestPopup> c;
};

}  // namespace

TEST_F(RowOptionsTest, ARowsDialogLeavesItsValuesInTheRowAndTheBaselineInTheFile) {
    composer(3);
    c->on_problem_type_change(2, "빈칸추론");
    c->on_problem_type_change(3, "빈칸추론");
    dialog(2, range_keys("2", "6"));
    auto o = c->model().row(2).option_override;
    ASSERT_TRUE(o);
    EXPECT_EQ((*o)["storage_key"], "빈칸추론");
    EXPECT_EQ((*o)["raw"].size(), 9u);
    EXPECT_EQ(JsonStore(openers.file).read(), ojson::object());  // the baseline is {} again
    EXPECT_EQ(fill(2), "#DDA15C");
    EXPECT_EQ(fill(3), "white");

    // opened again: the row's values are in the file while the dialog is open
    dialog(2, range_keys("1", "4"));
    EXPECT_EQ(openers.file_while_open["빈칸추론normal_max_val"], "6");
    EXPECT_EQ(c->model().row(2).option_override->at("raw").size(), 9u);
    EXPECT_EQ(fill(2), "white");  // every value equals the defaults

    // Escape: the dialog writes nothing, the override stays as it was
    dialog(2, range_keys("2", "6"));
    const ojson before = *c->model().row(2).option_override;
    dialog(2, std::nullopt);
    EXPECT_EQ(*c->model().row(2).option_override, before);
    EXPECT_EQ(JsonStore(openers.file).read(), ojson::object());

    // paraphrase off with difficulty 3: white; on with 2/2/0: orange
    dialog(3, range_keys("1", "4", false, 3));
    EXPECT_EQ(fill(3), "white");
    dialog(3, range_keys("1", "4", true, 2));
    EXPECT_EQ(fill(3), "#DDA15C");

    // no dialog came back: the baseline is written back at once
    ASSERT_TRUE(JsonStore(openers.file).write(ojson{{"주제mode", 1}}));
    openers.refuse << "빈칸추론";
    c->_open_option(2);
    EXPECT_EQ(JsonStore(openers.file).read(), (ojson{{"주제mode", 1}}));

    // a type change to another storage key drops the override; the hand-off has null there
    c->on_problem_type_change(2, "추론");
    EXPECT_FALSE(c->model().row(2).option_override);
}

TEST_F(RowOptionsTest, ColoursFollowTheDefaultsTableAndTheRowsOverride) {
    EXPECT_FALSE(row_options_differ("영작1", QDir(home.path()).filePath("none.json"), std::nullopt));
    const ojson blank{{"storage_key", "영작1"}, {"raw", {{"영작1_blank_mode", 1}}}};
    EXPECT_TRUE(row_options_differ("영작1", QDir(home.path()).filePath("none.json"), blank));
    const ojson text_bound{{"storage_key", "빈칸추론"}, {"raw", {{"빈칸추론normal_max_val", "4"}}}};
    EXPECT_FALSE(row_options_differ("빈칸추론", QDir(home.path()).filePath("none.json"), text_bound));  // "4" equals 4
    EXPECT_EQ(keys_of_interest("빈칸추론").size(), 9u);

    composer(2);
    c->on_problem_type_change(1, "영작1");
    c->model().row(1).option_override = blank;
    c->update_all_option_button_colors();
    c->update_all_option_button_colors();  // coalesced into one pass
    flush();
    EXPECT_EQ(fill(1), "#DDA15C");
}

TEST_F(RowOptionsTest, CopyQuestionRowsShowTheirSampleAndMatchingPresets) {
    composer(2);
    c->on_problem_type_change(1, "동형문제");
    EXPECT_EQ(c->problem_menu_text(1), "동형문제");
    EXPECT_TRUE(c->row_widgets(1).problem_menu->styleSheet().contains("color: red"));
    EXPECT_EQ(c->row_widgets(1).problem_menu_tooltip->text(), "'옵션'을 클릭하여 동형문제 샘플을 입력하세요");

    QDir().mkpath(home.app_data());
    QFile presets(samples::copyquestion_presets_path());
    ASSERT_TRUE(presets.open(QIODevice::WriteOnly));
    presets.write(R"({"categories": {"c1": {"A": {"지문": "P", "문제": "Q", "정답": "A"}}, "c2": {"B": {"지문": "P", "문제": "Q", "정답": "A"}}}})");
    presets.close();
    const QString sample = *build_copy_question_sample({"P", "Q", "A", ""}, {}).text;
    c->set_copy_question_content(1, sample);
    EXPECT_EQ(c->problem_menu_text(1), "동형문제-A/B");
    EXPECT_EQ(c->model().row(1).type, "동형문제");  // only the shown text changes
    EXPECT_EQ(c->row_widgets(1).problem_menu_tooltip->text(), "Q");
    EXPECT_EQ(c->matched_presets(1), (QStringList{"A", "B"}));
    EXPECT_FALSE(c->row_widgets(1).problem_menu->styleSheet().contains("color: red"));
    EXPECT_EQ(c->copy_question_rows(), QList<int>{1});
}
