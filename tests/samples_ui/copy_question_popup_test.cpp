// The sample editor "동형문제 복사기" offscreen: the exact file it saves, the paraphrase
// settings and their dialog, the pane font size, composer mode with a fake composer, and
// the help's built-in sample.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "core/app_state.h"
#include "widgets/transform_options_widget.h"
#include "platform/json_store.h"
#include "samples/copy_question_composer.h"
#include "samples/copy_question_popup.h"
#include "core/copyquestion.h"
#include "samples/copyquestion_help_dialog.h"
#include "samples/copyquestion_presets.h"
#include "samples/preset_editing.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "core/prompts_dialog.h"

namespace {

// Waits only when ms is positive, then runs pending events and sends posted DeferredDelete events,
// so widgets that closed themselves with deleteLater are destroyed before the next check and
// QPointer checks such as EXPECT_FALSE(p) read null.
void flush(int ms = 0) {
    if (ms > 0) QTest::qWait(ms);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Screenshots are taken only when TOLVEX_SHOTS_DIR is set; otherwise the function returns at once
// and a normal run writes no files.
void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR");
    if (dir.isEmpty() || !w) return;
    QDir().mkpath(dir);
    // The 50 ms wait lets the widget paint before grab(), so the saved image is not blank.
    flush(50);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    // On the xcb platform it also grabs the whole screen (window 0) into a second file with the
    // _screen suffix.
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        QApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name + QStringLiteral("_screen.png")));
}

// Returns an empty QByteArray when the file cannot be opened, so a missing file compares equal to
// an empty expectation and never throws.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stands in for the composer and records every call: row_sample answers only for rows present in
// samples, set_copy_question_content stores only when given a value but logs the row in tooltips
// either way, and the two counters count recolour requests and hand-backs. rows is what
// copy_question_rows reports, which decides the rows that apply-to-all touches.
class FakeComposer : public QObject, public CopyQuestionComposer {
public:
    std::optional<QString> row_sample(int row) const override {
        const auto it = samples.find(row);
        return it == samples.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    void set_copy_question_content(int row, const std::optional<QString>& s) override {
        if (s) samples[row] = *s;
        tooltips << row;
    }
    QList<int> copy_question_rows() const override { return rows; }
    void update_all_option_button_colors() override { ++recolours; }
    void _handle_option_popup_destroy(QObject*) override { ++hand_backs; }
    std::map<int, QString> samples;
    QList<int> rows, tooltips;
    int recolours = 0, hand_backs = 0;
};

class CopyQuestionPopupTest : public ::testing::Test {
protected:
    // Each test gets its own TempHome, so the app data directory is created inside it. Only box
    // prompts are recorded, as their one-line form, which the tests compare against boxes.last().
    void SetUp() override {
        QDir().mkpath(state::app_data_dir());
        answers.on_asked = [this](const prompts::Prompt& p) {
            if (p.is_box()) boxes << p.line();
        };
    }
    // Closes every top-level window and flushes, so no popup or dialog from one test is still
    // alive when the next one starts.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        flush();
    }
    // Returns a QPointer so a test can see the popup delete itself after it closes. In composer
    // mode the popup is pointed at the fixture's FakeComposer. The owner callback only counts,
    // which lets tests check whether the owner was asked to recolour.
    QPointer<CopyQuestionPopup> open(bool composer_mode = false, std::optional<int> row = std::nullopt) {
        CopyQuestionPopupArgs a;
        a.owner_update_option_button_color = [this] { ++owner_recolours; };
        a.is_manual_mocktest = composer_mode;
        a.row_idx = row;
        if (composer_mode) a.manual_mocktest_popup = &composer;
        auto* p = new CopyQuestionPopup(std::move(a));
        p->show();
        flush();
        return p;
    }
    QString options_file() const { return state::app_file("make_questions_options.json"); }

    testing_support::TempHome home;
    prompts::TestAnswerer answers;
    QStringList boxes;
    // A reference into the answerer, so assigning answer changes the reply given to later question
    // boxes.
    bool& answer = answers.yes;
    int owner_recolours = 0;
    FakeComposer composer;
};

}  // namespace

TEST_F(CopyQuestionPopupTest, SaveWritesTheExactFileTheMainFrameThenLoads) {
    // Outside composer mode the bar has help and save but no apply_all button.
    auto p = open();
    EXPECT_EQ(p->windowTitle(), "동형문제 복사기");
    EXPECT_NE(p->bar_button("help"), nullptr);
    EXPECT_NE(p->bar_button("save"), nullptr);
    EXPECT_EQ(p->bar_button("apply_all"), nullptr);
    p->pane(CopyQuestionPopup::Passage)->setPlainText("P");
    p->pane(CopyQuestionPopup::Question)->setPlainText("Q");
    p->pane(CopyQuestionPopup::Answer)->setPlainText("A");
    paraphrase::TransformValues t;
    // Paraphrase stays off here, so the saved block below shows content_change=0 even though the
    // mode was set to 2.
    t.content_change_mode = 2;
    p->set_transform(t);
    shot(p, "copy_question_popup");
    const int before = owner_recolours;
    // Saving closes the popup and deletes it. The Explanation pane was left empty, so the file
    // gets the default explanation line.
    p->bar_button("save")->click();
    flush();
    EXPECT_FALSE(p);
    EXPECT_EQ(read(저장된동형문제샘플_path()),
              "[Passage]\nP\n[Question]\nQ\n[Answer]\nA\n[Explanation]\n(Write your own explanation in Korean.)\n"
              "[Transform]\nenabled=False\ndifficulty=2\nlength=2\ncontent_change=0");
    EXPECT_GT(owner_recolours, before);
    // The main frame's loader must accept exactly the bytes the popup wrote, including that
    // default explanation.
    ASSERT_TRUE(copy_question_samples().load_last_copy_question({}));
    EXPECT_TRUE(copy_question_samples().로딩된동형문제샘플().endsWith("[Explanation]\n(Write your own explanation in Korean.)"));
    EXPECT_EQ(JsonStore(options_file()).read()["동형문제paraphrase_enabled"], false);

    // paraphrase on with mode 2
    auto q = open();
    // Reopening reads the saved sample back. The stored default explanation is not shown, so the
    // Explanation pane comes back empty.
    EXPECT_EQ(q->pane(CopyQuestionPopup::Passage)->toPlainText(), "P");  // the saved sample comes back
    EXPECT_EQ(q->pane(CopyQuestionPopup::Explanation)->toPlainText(), "");  // with the teacher's own (empty) 해설
    // The four values map in order to the written keys enabled, difficulty, length and
    // content_change.
    q->set_transform({true, 2, 2, 2});
    ASSERT_TRUE(q->save_and_close());
    EXPECT_TRUE(read(저장된동형문제샘플_path()).endsWith("enabled=True\ndifficulty=2\nlength=2\ncontent_change=2"));

    // a refused check keeps the window and writes nothing
    auto r = open();
    // With the Answer pane cleared, the check refuses: a warning box is raised and the popup stays
    // alive.
    r->pane(CopyQuestionPopup::Answer)->clear();
    EXPECT_FALSE(r->save_and_close());
    EXPECT_EQ(boxes.last(), "warning|경고|'지문', '문제', '정답'란을 모두 채워주세요.");
    EXPECT_TRUE(r);
}

TEST_F(CopyQuestionPopupTest, ParaphraseSettingsFollowTheOptionsFileAndTheirDialog) {
    // The sample is written directly with its own Transform block. With no options file yet, the
    // popup takes its settings from that block.
    QFile sample(저장된동형문제샘플_path());
    ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
    sample.write("[Passage]\nP\n[Question]\nQ\n[Answer]\nA\n[Transform]\nenabled=True\ndifficulty=3\nlength=1\ncontent_change=1");
    sample.close();
    // no options file: the sample's block
    auto a = open();
    EXPECT_EQ(a->transform(), (paraphrase::TransformValues{true, 3, 1, 1}));
    // This fill is what the option button shows while paraphrase is on; white means off.
    EXPECT_EQ(a->option_button()->property("fill"), "#DDA15C");
    a->close();
    // an options file without 동형문제 keys: off/2/2/0
    ASSERT_TRUE(JsonStore(options_file()).write(ojson{{"빈칸추론mode", 1}}));
    auto p = open();
    EXPECT_EQ(p->transform(), paraphrase::TransformValues{});
    EXPECT_EQ(p->option_button()->property("fill"), "white");

    // on in the dialog, then cancel: back to off, nothing written
    p->option_button()->click();
    auto* dlg = p->transform_popup();
    ASSERT_NE(dlg, nullptr);
    p->option_button()->click();  // a second press opens no second dialog
    EXPECT_EQ(p->transform_popup(), dlg);
    dlg->frame()->switch_box()->setChecked(true);
    // The switch changes the editor's live values at once, so cancel has to put them back.
    EXPECT_TRUE(p->transform().paraphrase_enabled);  // the dialog works on the editor's variables
    shot(dlg, "transform_options_popup");
    dlg->handle_cancel();
    flush();
    EXPECT_FALSE(p->transform().paraphrase_enabled);
    EXPECT_EQ(p->option_button()->property("fill"), "white");
    // Cancel leaves the options file exactly as it was, with no 동형문제 keys added.
    EXPECT_EQ(JsonStore(options_file()).read(), (ojson{{"빈칸추론mode", 1}}));

    // on, difficulty 3, confirm: written, other keys kept, "옵션" orange
    p->open_transform_options();
    dlg = p->transform_popup();
    dlg->frame()->switch_box()->setChecked(true);
    // Radio row 0 sets difficulty and row 2 sets the content-change mode, as the written keys
    // below show.
    dlg->frame()->radio(0, 3)->setChecked(true);
    dlg->frame()->radio(2, 2)->setChecked(true);
    dlg->handle_confirm();
    flush();
    // Confirm merges the four 동형문제 keys into the file and keeps the unrelated 빈칸추론mode key.
    EXPECT_EQ(JsonStore(options_file()).read(),
              (ojson{{"빈칸추론mode", 1}, {"동형문제paraphrase_enabled", true}, {"동형문제difficulty_level", 3},
                     {"동형문제length_level", 2}, {"동형문제content_change_mode", 2}}));
    EXPECT_EQ(p->option_button()->property("fill"), "#DDA15C");
    // confirming with paraphrase off writes a null mode and keeps the levels
    p->open_transform_options();
    dlg = p->transform_popup();
    dlg->frame()->switch_box()->setChecked(false);
    dlg->handle_confirm();
    flush();
    const ojson f = JsonStore(options_file()).read();
    EXPECT_TRUE(f["동형문제content_change_mode"].is_null());
    EXPECT_EQ(f["동형문제difficulty_level"], 3);
    EXPECT_EQ(f["동형문제paraphrase_enabled"], false);
}

TEST_F(CopyQuestionPopupTest, PaneFontSize) {
    auto p = open();
    // The default size is 12. One press of font_up gives 13, which is applied to all four panes
    // and written as exactly {"font_size":13}.
    EXPECT_EQ(p->font_size(), 12);
    p->bar_button("font_up")->click();
    EXPECT_EQ(p->font_size(), 13);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p->pane(static_cast<CopyQuestionPopup::Pane>(i))->font().pointSize(), 13);
    const QString size_file = state::app_file("copyquestion_font_size.json");
    EXPECT_EQ(read(size_file), R"({"font_size":13})");
    p->close();
    // A new popup reads the size file, so q starts at 13.
    auto q = open();
    EXPECT_EQ(q->font_size(), 13);
    // The write happens while q is open, so only the next popup, r, starts at 1.
    ASSERT_TRUE(samples::write_copyquestion_font_size(1));
    q->close();
    auto r = open();
    // With the file removed, font_down at the lower bound 1 leaves the size at 1 and writes
    // nothing, so the file stays absent.
    QFile::remove(size_file);
    r->bar_button("font_down")->click();
    EXPECT_EQ(r->font_size(), 1);
    EXPECT_FALSE(QFile::exists(size_file));
}

TEST_F(CopyQuestionPopupTest, ComposerModeAppliesToRowsAndEscapeHandsBackOnly) {
    // Row 2's own sample is held by the composer. In composer mode the popup loads it through
    // row_sample instead of the saved file.
    composer.samples[2] = "[Passage]\nrow two\n[Question]\nQ2\n[Answer]\nA2\n[Explanation]\nE2\n[Transform]\nenabled=False\ndifficulty=2\nlength=2\ncontent_change=0";
    auto p = open(true, 2);
    EXPECT_EQ(p->pane(CopyQuestionPopup::Passage)->toPlainText(), "row two");  // the row's own sample
    EXPECT_NE(p->bar_button("apply_all"), nullptr);
    EXPECT_NE(p->bar_button("apply_current"), nullptr);
    // Composer mode swaps help and save for the two apply buttons.
    EXPECT_EQ(p->bar_button("help"), nullptr);
    EXPECT_EQ(p->bar_button("save"), nullptr);
    EXPECT_EQ(p->bar_button("apply_all")->text(), "동형문제 전체 적용");
    shot(p, "copy_question_popup_composer");
    // Escape: nothing stored, the composer's hand-back, the owner not asked
    p->setProperty("_option_override_manager", QVariant::fromValue<QObject*>(&composer));
    const int owner_before = owner_recolours;
    QTest::keyClick(p, Qt::Key_Escape);
    flush();
    EXPECT_FALSE(p);
    EXPECT_EQ(composer.hand_backs, 1);
    EXPECT_EQ(owner_recolours, owner_before);
    EXPECT_FALSE(QFile::exists(저장된동형문제샘플_path()));

    // modifier+Return applies to the editor's row
    auto q = open(true, 3);
    q->pane(CopyQuestionPopup::Passage)->setPlainText("P3");
    q->pane(CopyQuestionPopup::Question)->setPlainText("Q3");
    q->pane(CopyQuestionPopup::Answer)->setPlainText("A3");
    // Ctrl+Return applies to the popup's own row (3). It stores the text in the composer, also
    // writes the saved sample file, and asks the composer to recolour.
    QTest::keyClick(q, Qt::Key_Return, Qt::ControlModifier);
    flush();
    EXPECT_FALSE(q);
    EXPECT_TRUE(composer.samples[3].startsWith("[Passage]\nP3\n"));
    EXPECT_TRUE(QFile::exists(저장된동형문제샘플_path()));
    EXPECT_GE(composer.recolours, 1);

    // apply to all: rows 1 and 3 are 동형문제, row 2 keeps its own sample
    composer.rows = {1, 3};
    const QString row2 = composer.samples[2];
    auto r = open(true, 1);
    r->pane(CopyQuestionPopup::Passage)->setPlainText("ALL");
    r->pane(CopyQuestionPopup::Question)->setPlainText("Q");
    r->pane(CopyQuestionPopup::Answer)->setPlainText("A");
    // A "no" to the confirmation question makes apply_to_all return false and change nothing.
    answer = false;
    EXPECT_FALSE(r->apply_to_all());
    EXPECT_TRUE(boxes.last().startsWith("question|확인|실전모의고사의 모든 동형문제를 현재 유형으로 출제합니다."));
    answer = true;
    ASSERT_TRUE(r->apply_to_all());
    EXPECT_TRUE(composer.samples[1].startsWith("[Passage]\nALL"));
    EXPECT_TRUE(composer.samples[3].startsWith("[Passage]\nALL"));
    EXPECT_EQ(composer.samples[2], row2);

    // outside composer mode modifier+Return does nothing
    auto s = open();
    // Without composer mode the shortcut is ignored and the popup stays open.
    QTest::keyClick(s, Qt::Key_Return, Qt::ControlModifier);
    flush();
    EXPECT_TRUE(s);
}

TEST_F(CopyQuestionPopupTest, HelpSampleFillsThePanesWithoutSaving) {
    auto p = open();
    // The help dialog is created as a child of the popup, so findChild can reach it.
    p->show_help();
    flush();
    CopyQuestionHelpDialog* help = p->findChild<CopyQuestionHelpDialog*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "동형문제 프리셋 도움말");
    EXPECT_EQ(help->text_box()->toPlainText(), samples::preset_help_text());
    shot(help, "copy_question_help");
    // The built-in sample only fills the panes. No sample file appears, because nothing is saved.
    help->sample_button()->click();
    flush();
    EXPECT_EQ(p->pane(CopyQuestionPopup::Answer)->toPlainText(), "④");
    EXPECT_TRUE(p->pane(CopyQuestionPopup::Passage)->toPlainText().startsWith("(A)"));
    EXPECT_FALSE(QFile::exists(저장된동형문제샘플_path()));
}

TEST_F(CopyQuestionPopupTest, PresetBarRecallsStepsAndSelectsTheMatchingPreset) {
    // Preset A's explanation equals the stored default, and the saved sample below matches A, so
    // the popup should select A on opening.
    QFile lib(samples::copyquestion_presets_path());
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write(R"j({"categories": {"미분류": {"A": {"지문": "PA", "문제": "QA", "정답": "AA", "해설": "(Write your own explanation in Korean.)"},
                                            "B": {"지문": "PB", "문제": "QB", "정답": "AB", "해설": "EB", "transform_enabled": true}}},
                  "last_selected_category": "미분류"})j");
    lib.close();
    QFile sample(저장된동형문제샘플_path());
    ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
    sample.write("[Passage]\nPA\n[Question]\nQA\n[Answer]\nAA\n[Explanation]\n(Write your own explanation in Korean.)");
    sample.close();
    auto p = open();
    EXPECT_EQ(p->category_box()->currentText(), "미분류");
    EXPECT_EQ(p->preset_box()->currentText(), "A");  // the preset that equals the panes
    EXPECT_EQ(p->pane(CopyQuestionPopup::Explanation)->toPlainText(), "");  // the stored default is not shown
    // preset_down steps to the next preset in the box and loads its four panes.
    p->bar_button("preset_down")->click();
    EXPECT_EQ(p->preset_box()->currentText(), "B");
    EXPECT_EQ(p->pane(CopyQuestionPopup::Passage)->toPlainText(), "PB");
    EXPECT_EQ(p->pane(CopyQuestionPopup::Explanation)->toPlainText(), "EB");
    // Ctrl+Shift+Up steps back to A. A's stored default explanation is again shown as an empty
    // pane.
    QTest::keyClick(p, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(p->pane(CopyQuestionPopup::Passage)->toPlainText(), "PA");
    EXPECT_EQ(p->pane(CopyQuestionPopup::Explanation)->toPlainText(), "");  // the default a preset stored
    shot(p, "copy_question_popup_presets");
    // "관리" opens one manager on the editor's library
    p->bar_button("manage")->click();
    flush();
    QDialog* manager = p->preset_manager();
    ASSERT_NE(manager, nullptr);
    p->bar_button("manage")->click();
    EXPECT_EQ(p->preset_manager(), manager);
    manager->close();
    flush();
}
