// The per-type option dialogs on a real main frame (offscreen): every class opened from its
// opener with its title, size and controls, the mapping of controls to the options file,
// "확인" / "기본값" / Escape / the close box, the owners told once in their order, the
// manual-placement button's roads, the keyword refusal and the review window's dispatcher.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/app_state.h"
#include "generation/options_store.h"
#include "make_questions/make_questions_selection.h"
#include "make_questions/make_questions_state.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/options_dashboard_window.h"
#include "make_questions/submit_selections_dialog.h"
#include "widgets/transform_options_widget.h"
#include "question_options/manual_mocktest_composer.h"
#include "question_options/manual_placement_popup.h"
#include "question_options/manual_question_popup.h"
#include "question_options/option_openers_frame.h"
#include "question_options/question_options_classes_dialog.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/make_questions_parts.h"

using namespace question_options;
using make_questions::OpenerArgs;

namespace {

// The composer as the dialogs see it; every call goes into one shared log.
class FakeComposer : public QObject, public ManualMocktestComposer {
public:
    // Every call lands in the test's shared log with a "composer:" prefix, beside the painter's
    // "frame:" entries, so one list shows the order in which a dialog tells its owners.
    explicit FakeComposer(QStringList* log, QString file) : log_(log), file_(std::move(file)) {}
    // The composer's options file; dialogs opened for a composer row read and write this path
    // instead of the global one.
    QString mocktest_options_file_path() const override { return file_; }
    void _handle_option_popup_destroy(QObject*) override { *log_ << "composer:destroy"; }
    void update_all_option_button_colors() override { *log_ << "composer:recolour"; }
    void update_current_status_label수동실모(std::optional<int>, const QString& key) override {
        *log_ << "composer:status " + key;
    }

private:
    QStringList* log_;
    QString file_;
};

// Runs pending events, then delivers posted DeferredDelete events, so dialogs closed with
// deleteLater are gone and their QPointer guards null before the checks.
void flush() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Reads through OptionsStore, so the checks see the file as that store parses it.
ojson read_json(const QString& path) { return options::OptionsStore(path).read().data; }

// Creates the folder first and writes the JSON with four-space indentation; a failed open ends
// only this helper, since ASSERT returns from the function it is in.
void write_json(const QString& path, const ojson& v) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(v.dump(4)));
}

// Sends a real key press so the dialog's own Escape handling runs.
void press_escape(QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }

class OptionDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<testing_support::MainFrameFixture>(testing_support::MainFrameOptions{
            .box_lines = &boxes, .size = QSize(), .logged_in = false, .show = false});
        window = fx->window.get();
        frame = fx->frame;
        // The option dialogs are installed on the frame before any opener is used.
        install_option_dialogs(*frame);
        // The painter logs each recolour as "frame:<type>:modified" when the fill is #DDA15C and
        // ":default" otherwise, showing whether a confirm or close left the type's buttons marked.
        painter = frame->make_questions().option_button_colors.add_painter(
            [this](const QString& type, const make_questions::OptionButtonStyle& style) {
                log << "frame:" + type + (style.fill == "#DDA15C" ? ":modified" : ":default");
            });
        // Both paths sit in the temporary app data folder; several tests check that the one not
        // meant to be touched was never created.
        global = QDir(home.app_data()).filePath("make_questions_options.json");
        mock_file = QDir(home.app_data()).filePath("manual_mocktest_options.json");
    }
    void TearDown() override {
        // Remaining dialogs are deleted through deleteLater and flushed while the frame still
        // exists; only then does the frame fixture go.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<QuestionOptionsPopup*>(w) || dynamic_cast<ManualPlacementPopup*>(w) ||
                dynamic_cast<ManualQuestionPopup문제선택*>(w))
                w->deleteLater();
        flush();
        fx.reset();
    }
    make_questions::OptionOpeners& openers() { return make_questions::questions_host(*frame).openers(); }
    // Opens through the frame's openers; nullptr if the opener returns no option dialog.
    QuestionOptionsPopup* open(const QString& type, const OpenerArgs& args = {}) {
        return dynamic_cast<QuestionOptionsPopup*>(openers().open(type, args));
    }
    make_questions::MakeQuestionsSelection& selection() { return frame->make_questions().selection(); }
    // Replaces the selection's model with a fresh one listing ids and ticks the given rows counted
    // from 0: ids P1, P2, P3 with rows 0 and 2 ticks P1 and P3.
    void tick(std::unique_ptr<make_questions::PassageListModel>& list, const QStringList& ids, const QList<int>& rows) {
        list = std::make_unique<make_questions::PassageListModel>();
        list->set_passage_list(ids);
        for (int r : rows) list->set_checked(r, true);
    }
    // First visible top-level of type T or nullptr; the manual buttons open their windows without
    // returning them.
    template <typename T>
    T* shown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
        return nullptr;
    }

    // Declared first so it is destroyed after the frame fixture that uses it.
    testing_support::TempHome home;
    std::unique_ptr<testing_support::MainFrameFixture> fx;
    QMainWindow* window = nullptr;
    MainFrame* frame = nullptr;
    int painter = 0;
    QString global, mock_file;
    QStringList boxes, log;
};

// The expected shape of one option dialog: title, size, and whether it has an intro label, the two
// range rows and a manual button.
struct Shape {
    const char* type;
    const char* title;
    int w, h;
    bool intro, range, manual;
    int radios;  // radio buttons of the type section
};

// Types with range rows are 650 by 500 with an intro label; the rest are 650 by 250 with no intro,
// range or type radios, and 빈칸추론 alone here has a manual button.
const Shape kShapes[] = {
    {"빈칸추론", "빈칸추론 옵션", 650, 500, true, true, true, 2},
    {"내용일치", "내용일치 옵션", 650, 500, true, true, false, 5},
    {"내용일치(한)", "내용일치(한) 옵션", 650, 500, true, true, false, 5},
    {"추론", "추론 옵션", 650, 500, true, true, false, 2},
    {"추론불가", "추론불가 옵션", 650, 500, true, true, false, 2},
    {"어휘1단계", "어휘1단계 옵션", 650, 250, false, false, false, 0},
    {"어휘2단계", "어휘2단계 옵션", 650, 250, false, false, false, 0},
    {"밑줄의미", "밑줄의미 옵션", 650, 250, false, false, false, 0},
    {"무관한문장", "무관한문장 옵션", 650, 250, false, false, false, 0},
    {"주제", "주제 옵션", 650, 250, false, false, false, 0},
    {"제목", "제목 옵션", 650, 250, false, false, false, 0},
    {"연결어", "연결어 옵션", 650, 250, false, false, false, 0},
    {"어법1단계", "어법1단계 옵션", 650, 250, false, false, false, 0},
    {"어휘종합", "어휘종합 옵션", 650, 250, false, false, false, 0},
    {"내용종합", "내용종합 옵션", 650, 250, false, false, false, 0},
};

}  // namespace

TEST_F(OptionDialogsTest, EachDialogOpensFromItsOpenerWithItsTitleSizeAndControls) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.type);
        // A guard, because Escape deletes the dialog.
        QPointer<QuestionOptionsPopup> d = open(QString::fromUtf8(s.type));
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(d->parentWidget(), window);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(s.title));
        EXPECT_EQ(d->minimumSize(), QSize(s.w, s.h));
        // Opens at exactly its minimum size.
        EXPECT_EQ(d->size(), QSize(s.w, s.h));
        EXPECT_EQ(d->options_file(), global);
        EXPECT_EQ(d->intro_label() != nullptr, s.intro);
        EXPECT_EQ(d->range_entry(0, 0) != nullptr, s.range);
        EXPECT_EQ(d->manual_button() != nullptr, s.manual);
        EXPECT_NE(d->transform_frame(), nullptr);
        int radios = 0;
        // Radios exist only for the values the type offers; values 0 to 4 are probed and the
        // present ones counted.
        for (int v = 0; v <= 4; ++v) radios += d->section_radio(v) ? 1 : 0;
        EXPECT_EQ(radios, s.radios);
        EXPECT_EQ(d->reset_button()->text(), "기본값");
        EXPECT_EQ(d->confirm_button()->text(), "확인");
        // nothing clipped: the layout fits the starting size
        EXPECT_LE(d->layout()->minimumSize().width(), s.w);
        EXPECT_LE(d->layout()->minimumSize().height(), s.h);
        press_escape(d);
        flush();
        EXPECT_TRUE(d.isNull());
    }
    EXPECT_FALSE(QFile::exists(global));  // Escape never writes
}

TEST_F(OptionDialogsTest, ConfirmWithoutAFileWritesEveryKeyWithItsJsonType) {
    // bounds as text, modes and levels as numbers, the switch as a boolean, in table order
    struct Case {
        const char* type;
        // Keys in the order they are expected in the written file.
        std::vector<std::pair<std::string, ojson>> keys;
    };
    const Case cases[] = {
        {"빈칸추론",
         {{"빈칸추론normal_min_val", "1"}, {"빈칸추론normal_max_val", "4"}, {"빈칸추론hard_min_val", "5"},
          {"빈칸추론hard_max_val", "10"}, {"빈칸추론mode", 1}, {"빈칸추론paraphrase_enabled", false},
          {"빈칸추론difficulty_level", 2}, {"빈칸추론length_level", 2}, {"빈칸추론content_change_mode", 0}}},
        {"내용일치(한)",
         {{"내용일치한normal_min_val", "10"}, {"내용일치한normal_max_val", "20"}, {"내용일치한hard_min_val", "15"},
          {"내용일치한hard_max_val", "25"}, {"내용일치한mode", 0}, {"내용일치한paraphrase_enabled", false},
          {"내용일치한difficulty_level", 2}, {"내용일치한length_level", 2}, {"내용일치한content_change_mode", 0}}},
        {"추론불가",
         {{"추론불가normal_min_val", "10"}, {"추론불가normal_max_val", "15"}, {"추론불가hard_min_val", "17"},
          {"추론불가hard_max_val", "22"}, {"추론불가mode", 1}, {"추론불가paraphrase_enabled", false},
          {"추론불가difficulty_level", 2}, {"추론불가length_level", 2}, {"추론불가content_change_mode", 0}}},
        {"연결어",
         {{"연결어paraphrase_enabled", false}, {"연결어difficulty_level", 2}, {"연결어length_level", 2},
          {"연결어content_change_mode", 0}}},
        {"어휘종합",
         {{"어휘종합paraphrase_enabled", false}, {"어휘종합difficulty_level", 2}, {"어휘종합length_level", 2},
          {"어휘종합content_change_mode", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case starts with no options file, so the written object holds exactly the keys this
        // dialog writes.
        QFile::remove(global);
        QuestionOptionsPopup* d = open(QString::fromUtf8(c.type));
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->on_confirm());
        flush();
        ojson expected = ojson::object();
        // Inserted in table order; comparing the dumps checks values, JSON types and the key order
        // as ojson keeps it. The 내용일치(한) keys drop the parentheses.
        for (const auto& [k, v] : c.keys) expected[k] = v;
        EXPECT_EQ(read_json(global).dump(), expected.dump());
    }
    // the range types' defaults are the run's: their buttons stay uncoloured
    EXPECT_TRUE(log.contains("frame:내용일치(한):default"));
    // No dialog confirmed at its defaults may mark its buttons modified.
    EXPECT_FALSE(log.filter(":modified").size());
}

TEST_F(OptionDialogsTest, DashboardValuesAreShownAndWrittenBackAsTheDialogWritesThem) {
    // The stored file mixes keys of other types, numbers for the bounds, a null content change, a
    // 내용일치 mode no radio has and a 추론 mode that is text.
    write_json(global, ojson::parse(R"({"_migration_naeyongilchi_mode_v244_done": true, "주제paraphrase_enabled": true,
        "빈칸추론normal_min_val": 2, "빈칸추론normal_max_val": 6, "빈칸추론hard_min_val": 7, "빈칸추론hard_max_val": 12,
        "빈칸추론mode": 2, "빈칸추론paraphrase_enabled": false, "빈칸추론content_change_mode": null,
        "내용일치mode": 5, "추론mode": "abc"})"));
    QuestionOptionsPopup* d = open("빈칸추론");
    // Numeric bounds appear in the entries as text.
    EXPECT_EQ(d->range_entry(0, 0)->text(), "2");
    EXPECT_EQ(d->range_entry(1, 1)->text(), "12");
    EXPECT_TRUE(d->section_radio(2)->isChecked());
    // The null content change selects the first radio of that row.
    EXPECT_TRUE(d->transform_frame()->radio(2, 0)->isChecked());
    EXPECT_FALSE(d->transform_frame()->radio(0, 2)->isEnabled());  // greyed while off
    ASSERT_TRUE(d->on_confirm());
    flush();
    const ojson after = read_json(global);
    // Bounds go back as strings even though they were stored as numbers.
    EXPECT_EQ(after["빈칸추론normal_min_val"], "2");
    EXPECT_EQ(after["빈칸추론hard_max_val"], "12");
    EXPECT_EQ(after["빈칸추론content_change_mode"], 0);
    // other keys kept in place; the missing ones appended in table order
    std::vector<std::string> order;
    for (auto it = after.begin(); it != after.end(); ++it) order.push_back(it.key());
    // Worked order: the two foreign keys stay at 0 and 1, the seven stored 빈칸추론 keys at 2 to 8,
    // the foreign 내용일치 and 추론 modes at 9 and 10, and the two 빈칸추론 keys the file lacked, difficulty
    // and length, are appended at 11 and 12.
    EXPECT_EQ(order[0], "_migration_naeyongilchi_mode_v244_done");
    EXPECT_EQ(order[1], "주제paraphrase_enabled");
    EXPECT_EQ(order[2], "빈칸추론normal_min_val");
    EXPECT_EQ(order[8], "빈칸추론content_change_mode");
    EXPECT_EQ(order[9], "내용일치mode");
    EXPECT_EQ(order[10], "추론mode");
    EXPECT_EQ(order[11], "빈칸추론difficulty_level");
    EXPECT_EQ(order[12], "빈칸추론length_level");

    // a stored count no radio shows: no choice, written back unchanged
    QuestionOptionsPopup* m = open("내용일치");
    // Every radio from 0 to 4 exists for 내용일치, and none is checked for the stored 5.
    for (int v = 0; v <= 4; ++v) EXPECT_FALSE(m->section_radio(v)->isChecked());
    ASSERT_TRUE(m->on_confirm());
    flush();
    // Confirm leaves the unmatched 5 as stored.
    EXPECT_EQ(read_json(global)["내용일치mode"], 5);
    // a count that is no number: no choice either; "확인" writes the default
    QuestionOptionsPopup* t = open("추론");
    // A text mode reads as -1, no choice, and confirm writes the type's default 1.
    EXPECT_EQ(t->section_value(), -1);
    ASSERT_TRUE(t->on_confirm());
    flush();
    EXPECT_EQ(read_json(global)["추론mode"], 1);
}

TEST_F(OptionDialogsTest, TransformOnlyLoadingStopsAtTheFirstValueItsControlCannotTake) {
    // For 주제, length_level is text, which the length control cannot take; for 제목 only the content
    // change is null.
    write_json(global, ojson::parse(R"({"주제paraphrase_enabled": true, "주제difficulty_level": 3,
        "주제length_level": "long", "주제content_change_mode": 2,
        "제목paraphrase_enabled": true, "제목difficulty_level": 3, "제목length_level": 1, "제목content_change_mode": null})"));
    QuestionOptionsPopup* d = open("주제");
    const paraphrase::TransformValues v = d->transform_frame()->values();
    EXPECT_TRUE(v.paraphrase_enabled);
    EXPECT_EQ(v.difficulty_level, 3);
    // Loading stops at length_level, so it keeps its default 2, and the stored content change 2 is
    // never read, leaving 0.
    EXPECT_EQ(v.length_level, 2);         // stopped here
    EXPECT_EQ(v.content_change_mode, 0);  // not read
    press_escape(d);
    QuestionOptionsPopup* t = open("제목");
    // A null content change does not stop 제목's loading: the earlier values are read and the null
    // gives 0.
    EXPECT_EQ(t->transform_frame()->values(), (paraphrase::TransformValues{true, 3, 1, 0}));
    // levels chosen while on stay, greyed, when the switch goes off; "확인" writes them
    t->transform_frame()->switch_box()->click();
    EXPECT_FALSE(t->transform_frame()->radio(0, 3)->isEnabled());
    EXPECT_TRUE(t->transform_frame()->radio(0, 3)->isChecked());
    ASSERT_TRUE(t->on_confirm());
    flush();
    const ojson after = read_json(global);
    EXPECT_EQ(after["제목paraphrase_enabled"], false);
    EXPECT_EQ(after["제목difficulty_level"], 3);
    EXPECT_EQ(after["제목content_change_mode"], 0);
}

TEST_F(OptionDialogsTest, ConfirmChecksBothRowsInOrderAndSavesNothingOnFailure) {
    QuestionOptionsPopup* d = open("빈칸추론");
    // Row 0's lower bound is not a number and row 1's upper bound, 2, is below its lower bound, 9.
    d->range_entry(0, 0)->setText("abc");
    d->range_entry(1, 0)->setText("9");
    d->range_entry(1, 1)->setText("2");
    // Both rows are checked in one confirm: first the number warning, then the order warning with
    // the upper bound raised to 9; nothing is saved, no painter runs, the dialog stays.
    EXPECT_FALSE(d->on_confirm());
    EXPECT_EQ(boxes, QStringList({"warning|경고|숫자를 입력해주세요.",
                                  "warning|경고|우측 값이 좌측 값보다 작습니다. 우측 값을 9으로 설정합니다."}));
    EXPECT_EQ(d->range_entry(1, 1)->text(), "9");
    EXPECT_FALSE(QFile::exists(global));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(d->isVisible());
    boxes.clear();
    // Spaces around " 3 " are trimmed; 3 to 3 passes because only an upper bound below the lower
    // one is refused.
    d->range_entry(0, 0)->setText(" 3 ");
    d->range_entry(0, 1)->setText("3");
    EXPECT_TRUE(d->on_confirm());
    flush();
    EXPECT_TRUE(boxes.isEmpty());
    const ojson after = read_json(global);
    EXPECT_EQ(after["빈칸추론normal_min_val"], "3");
    EXPECT_EQ(after["빈칸추론hard_min_val"], "9");
    EXPECT_EQ(after["빈칸추론hard_max_val"], "9");
    // Bounds 3/3 and 9/9 differ from the defaults 1/4 and 5/10 written earlier for this type, so
    // the buttons turn modified.
    EXPECT_EQ(log, QStringList({"frame:빈칸추론:modified"}));
}

TEST_F(OptionDialogsTest, LeavingTheUpperBoundChecksTheRowButNotWhileClosing) {
    QuestionOptionsPopup* d = open("추론");
    d->range_entry(0, 0)->setText("20");
    d->range_entry(0, 1)->setText("5");
    // A tab focus loss is sent straight to an entry.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d->range_entry(0, 0), &out);  // the lower bound: nothing
    EXPECT_TRUE(boxes.isEmpty());
    // Leaving the upper bound checks its row: 5 under 20 warns and sets the upper bound to 20.
    QApplication::sendEvent(d->range_entry(0, 1), &out);
    EXPECT_EQ(boxes, QStringList({"warning|경고|우측 값이 좌측 값보다 작습니다. 우측 값을 20으로 설정합니다."}));
    EXPECT_EQ(d->range_entry(0, 1)->text(), "20");
    boxes.clear();
    d->range_entry(1, 1)->setText("x");
    // Once on_popup_close has run, focus leaving an entry checks nothing, even with "x" in it.
    d->on_popup_close();
    QApplication::sendEvent(d->range_entry(1, 1), &out);  // focus leaves as the dialog goes
    EXPECT_TRUE(boxes.isEmpty());
    flush();
}

TEST_F(OptionDialogsTest, RowDefaultsRestoreTheRememberedPairsAndBottomDefaultsChangeNothingStored) {
    // The file's 추론 pairs, 11/12 and 13/14, are what the dialog loads.
    write_json(global, ojson::parse(R"({"추론normal_min_val": "11", "추론normal_max_val": "12",
        "추론hard_min_val": "13", "추론hard_max_val": "14", "추론paraphrase_enabled": true, "추론difficulty_level": 3})"));
    const QByteArray before = file_bytes(global);
    QuestionOptionsPopup* d = open("추론");
    d->range_entry(1, 0)->setText("6");
    d->range_entry(1, 1)->setText("12");
    // Row 0's default button gives row 0 the type's default pair 10/15, and row 1 goes back to the
    // loaded 13/14, dropping the typed 6/12.
    d->range_default_button(0)->click();
    EXPECT_EQ(d->range_entry(0, 0)->text(), "10");
    EXPECT_EQ(d->range_entry(0, 1)->text(), "15");
    EXPECT_EQ(d->range_entry(1, 0)->text(), "13");  // the Hard row's remembered pair again
    EXPECT_EQ(d->range_entry(1, 1)->text(), "14");
    // The bottom 기본값 fills the default Hard lower bound 17, switches paraphrasing off and checks
    // mode 1, without writing or recolouring.
    d->reset_button()->click();
    EXPECT_EQ(d->range_entry(1, 0)->text(), "17");
    EXPECT_FALSE(d->transform_frame()->switch_box()->isChecked());
    EXPECT_TRUE(d->section_radio(1)->isChecked());
    EXPECT_TRUE(log.isEmpty());
    press_escape(d);
    flush();
    // Escape after 기본값 leaves the file byte for byte; the close still recolours, and the file's
    // pairs are not the defaults, so the buttons stay modified.
    EXPECT_EQ(file_bytes(global), before);
    EXPECT_EQ(log, QStringList({"frame:추론:modified"}));  // the colour as it was
}

TEST_F(OptionDialogsTest, OwnersAreToldOnceInConfirmOrderAndInCloseOrder) {
    FakeComposer composer(&log, mock_file);
    OpenerArgs row;
    row.manual_mocktest_popup = &composer;
    // A composer and a row index make the dialog use the composer's file.
    row.row_idx = 2;
    // a composer without a manager attached: confirm = frame, composer; close = frame, composer
    QuestionOptionsPopup* a = open("내용일치", row);
    EXPECT_EQ(a->options_file(), mock_file);
    // Confirm without an override manager tells the painter, then the composer; only the
    // composer's file is written.
    ASSERT_TRUE(a->on_confirm());
    flush();
    EXPECT_EQ(log, QStringList({"frame:내용일치:default", "composer:recolour"}));
    EXPECT_TRUE(QFile::exists(mock_file));
    EXPECT_FALSE(QFile::exists(global));
    // with the manager attached: confirm = frame, manager; close = manager, frame, composer
    log.clear();
    QuestionOptionsPopup* b = open("밑줄의미", row);
    // The fake also serves as the override manager, so its destroy notice shows when the manager
    // is told.
    b->set_option_override_manager(&composer);
    ASSERT_TRUE(b->on_confirm());
    flush();
    EXPECT_EQ(log, QStringList({"frame:밑줄의미:default", "composer:destroy"}));
    // every road of closing tells them exactly once
    for (int road = 0; road < 3; ++road) {
        SCOPED_TRACE(road);
        log.clear();
        QPointer<QuestionOptionsPopup> c = open("주제", row);
        c->set_option_override_manager(&composer);
        if (road == 0) press_escape(c);
        if (road == 1) c->close();  // the close box
        if (road == 2) delete c.data();  // destroyed by its parent
        flush();
        EXPECT_TRUE(c.isNull());
        EXPECT_EQ(log, QStringList({"composer:destroy", "frame:주제:default", "composer:recolour"}));
    }
    // None of these dialogs touched the global file.
    EXPECT_FALSE(QFile::exists(global));
}

TEST_F(OptionDialogsTest, AFailedSaveShowsTheErrorKeepsTheDialogAndTellsNobody) {
    QDir().mkpath(global);  // a folder where the file should be: neither read nor written
    QuestionOptionsPopup* d = open("어휘1단계");
    // The failed write shows one error box, keeps the dialog open and calls no painter or
    // composer.
    EXPECT_FALSE(d->on_confirm());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("error|오류|옵션 파일을 저장하지 못했습니다"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(log.isEmpty());
    press_escape(d);
    flush();
    // Closing after the failure still recolours, as default since nothing was saved.
    EXPECT_EQ(log, QStringList({"frame:어휘1단계:default"}));
}

TEST_F(OptionDialogsTest, ManualButtonOpensTheListOnTheTickedPassagesAlsoAfterAFailedCheck) {
    // The 문제출제 tab ticks P1 and P3 of three ids; the 실전모의 tab ticks M2.
    tick(selection().지문번호입력창in문제제작, {"P1", "P2", "P3"}, {0, 2});
    tick(selection().지문번호입력창, {"M1", "M2"}, {1});
    QuestionOptionsPopup* d = open("빈칸추론");
    ASSERT_NE(d->manual_button(), nullptr);
    EXPECT_EQ(d->manual_button()->text(), "빈칸 위치 수동출제");
    // 0 is under the default lower bound 1, so the check fails.
    d->range_entry(0, 1)->setText("0");  // below the lower bound
    // The failed check warns and saves nothing, yet the list still opens, parented to the main
    // window, on the ticked P1 and P3.
    d->manual_button()->click();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(QFile::exists(global));
    auto* list = shown<ManualQuestionPopup문제선택>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->row_count(), 2);
    EXPECT_EQ(list->row_id(1), "P1");
    EXPECT_EQ(list->row_id(2), "P3");
    EXPECT_EQ(list->parentWidget(), window);
    list->close();
    // the corrected range is valid now: the manual button confirms and closes
    QPointer<QuestionOptionsPopup> guard(d);
    // The failed check raised the upper bound, so this click passes: the file is written, the
    // dialog closes and the list opens again.
    d->manual_button()->click();
    flush();
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(QFile::exists(global));
    list = shown<ManualQuestionPopup문제선택>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->row_count(), 2);
    list->close();
    flush();

    // from the 실전모의 tab: that tab's ticked passages (rule A)
    OpenerArgs mock_tab;
    // With 자동실모flag the list takes the 실전모의 tab's ticks, here only M2.
    mock_tab.자동실모flag = true;
    QuestionOptionsPopup* m = open("빈칸추론", mock_tab);
    m->manual_button()->click();
    flush();
    list = shown<ManualQuestionPopup문제선택>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->row_count(), 1);
    EXPECT_EQ(list->row_id(1), "M2");
}

TEST_F(OptionDialogsTest, ComposerRowManualButtonNeedsTheRowsDataAndOpensTheEditor) {
    FakeComposer composer(&log, mock_file);
    OpenerArgs row;
    row.실모flag = true;
    row.manual_mocktest_popup = &composer;
    row.row_idx = 3;
    // A composer row with level Hard but no passage id yet.
    row.난이도 = "Hard";
    // no passage id: "필요한 정보가 부족합니다.", nothing else
    QuestionOptionsPopup* d = open("빈칸추론", row);
    EXPECT_EQ(d->manual_button()->text(), "빈칸 위치 수동출제\n(현재 문항)");
    // Without 수동출제할지문번호 the button only shows the error: no save, no notices, no editor.
    d->manual_button()->click();
    EXPECT_EQ(boxes, QStringList({"error|오류|필요한 정보가 부족합니다."}));
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(shown<ManualPlacementPopup>(), nullptr);
    press_escape(d);
    flush();
    // with the row's data: confirmed into the composer's file, the editor on that row
    log.clear();
    row.수동출제할지문번호 = "P7";
    QuestionOptionsPopup* e = open("빈칸추론", row);
    e->set_option_override_manager(&composer);
    // With the id, the click confirms into the composer's file, tells painter and manager, and
    // opens the editor keyed "P7 // 빈칸추론_Hard" from id, type and 난이도.
    e->manual_button()->click();
    flush();
    EXPECT_EQ(log, QStringList({"frame:빈칸추론:default", "composer:destroy"}));
    EXPECT_TRUE(QFile::exists(mock_file));
    EXPECT_FALSE(QFile::exists(global));
    auto* editor = shown<ManualPlacementPopup>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->key(), "P7 // 빈칸추론_Hard");
}

TEST_F(OptionDialogsTest, DashboardAndReviewOpeningsShowNoManualButton) {
    QWidget dashboard;
    // The parent's is_options_dashboard property is what marks this opening as from the dashboard.
    dashboard.setProperty("is_options_dashboard", true);
    OptionDialogKeywords kw;
    kw.parent = &dashboard;
    kw.main_frame = frame;
    // The class is made by its registered name; type_name drops the "QuestionOptions" prefix.
    QuestionOptionsPopup* d = make_option_dialog("QuestionOptions빈칸추론", kw);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->opened_from_dashboard());
    EXPECT_EQ(d->manual_button(), nullptr);
    EXPECT_EQ(d->type_name(), "빈칸추론");
    ASSERT_TRUE(d->on_confirm());  // recolours the main frame's 빈칸추론 buttons
    flush();
    EXPECT_EQ(log, QStringList({"frame:빈칸추론:default"}));

    // Opened through open_for_review, the dialog has no manual button and uses the global file.
    QuestionOptionsPopup* r = dynamic_cast<QuestionOptionsPopup*>(openers().open_for_review("빈칸추론"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->manual_button(), nullptr);
    EXPECT_EQ(r->options_file(), global);
    press_escape(r);
    flush();
}

TEST_F(OptionDialogsTest, KeywordsAClassDoesNotTakeAreRefused) {
    FakeComposer composer(&log, mock_file);
    OptionDialogKeywords kw;
    kw.parent = window;
    kw.manual_mocktest_popup = &composer;
    // 연결어 and 어휘종합 refuse a composer keyword while 주제 takes it; 내용일치 refuses a row index and 추론
    // the 검토창에서넘어옴 flag. The braces make each a temporary that EXPECT_THROW constructs.
    EXPECT_THROW(QuestionOptions연결어{kw}, make_questions::OptionDialogArgumentError);
    EXPECT_THROW(QuestionOptions어휘종합{kw}, make_questions::OptionDialogArgumentError);
    auto* ok = new QuestionOptions주제(kw);
    EXPECT_EQ(ok->windowTitle(), "주제 옵션");
    delete ok;
    OptionDialogKeywords row;
    row.parent = window;
    row.row_idx = 1;
    EXPECT_THROW(QuestionOptions내용일치{row}, make_questions::OptionDialogArgumentError);
    row.row_idx.reset();
    row.검토창에서넘어옴 = true;
    EXPECT_THROW(QuestionOptions추론{row}, make_questions::OptionDialogArgumentError);
    // The registered name drops the parentheses of 내용일치(한).
    EXPECT_TRUE(make_questions::is_option_dialog_registered("QuestionOptions내용일치한"));
    log.clear();
}

TEST_F(OptionDialogsTest, ConfirmRecoloursTheMakeQuestionsButtonsOfTheType) {
    QuestionOptionsPopup* d = open("내용일치(한)");
    // Mode 3 is not the default, so confirm marks the buttons modified and writes 3.
    d->section_radio(3)->click();
    ASSERT_TRUE(d->on_confirm());
    flush();
    EXPECT_EQ(log, QStringList({"frame:내용일치(한):modified"}));
    EXPECT_EQ(read_json(global)["내용일치한mode"], 3);
}

TEST_F(OptionDialogsTest, TheDashboardOpensTheRegisteredClassesWithoutTheManualButton) {
    // Mode 2 is stored so the change to 1 can be seen in the file.
    write_json(global, ojson::parse(R"({"빈칸추론mode": 2})"));
    make_questions::OptionsDashboard dashboard(window, QString(), frame);
    QString seen_title;
    bool seen_manual = true;
    // open_edit_dialog returns only after the dialog is gone, so the dialog is driven from a
    // zero-delay timer that fires inside that wait; the ASSERT here leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto* d = shown<QuestionOptionsPopup>();
        ASSERT_NE(d, nullptr);
        seen_title = d->windowTitle();
        seen_manual = d->manual_button() != nullptr;
        EXPECT_TRUE(d->opened_from_dashboard());
        d->section_radio(1)->click();
        d->on_confirm();
    });
    dashboard.open_edit_dialog("빈칸추론");  // waits until the dialog is gone
    EXPECT_EQ(seen_title, "빈칸추론 옵션");
    EXPECT_FALSE(seen_manual);
    EXPECT_EQ(read_json(global)["빈칸추론mode"], 1);
    // Mode 1 is the default, so the reread row's badge reads 기본값.
    EXPECT_EQ(dashboard.badge("빈칸추론")->text(), "기본값");  // the row read again
}

// ---- the mode and count dialogs, the manual-button dialogs, the openers and the review road ----

TEST_F(OptionDialogsTest, ModeAndManualDialogsOpenWithTheirShapes) {
    struct Case {
        const char* type;
        const char* title;
        int w, h;
        bool intro, transform, manual;
        const char* manual_text;
        // Fixed widths of the 기본값 and 확인 buttons.
        int reset_w, confirm_w;
    };
    // 영작1, 영작2 and the five 650 by 250 types here have manual buttons; 단어정리 alone has no transform
    // frame.
    const Case cases[] = {
        {"요지", "요지 옵션", 650, 400, true, true, false, "", 160, 160},
        {"영작1", "영작1 옵션", 650, 350, false, true, true, "영작1 수동출제", 100, 160},
        {"영작2", "영작2 옵션", 650, 350, false, true, true, "영작2 수동출제", 100, 160},
        {"주제영작", "주제영작 옵션", 650, 400, true, true, false, "", 100, 160},
        {"어법2단계", "어법2단계 옵션", 780, 360, false, true, false, "", 160, 160},
        {"단어정리", "단어정리 옵션", 300, 320, false, false, false, "", 120, 120},
        {"어휘3단계", "어휘3단계 옵션", 650, 250, false, true, true, "어휘 위치 수동출제", 100, 100},
        {"함축의미", "함축의미 옵션", 650, 250, false, true, true, "밑줄 위치 수동출제", 100, 100},
        {"순서", "순서 옵션", 650, 250, false, true, true, "순서 수동출제", 100, 100},
        {"삽입", "삽입 옵션", 650, 250, false, true, true, "삽입 수동출제", 100, 100},
        {"요약", "요약 옵션", 650, 250, false, true, true, "요약문 수동출제", 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QPointer<QuestionOptionsPopup> d = open(QString::fromUtf8(c.type));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(d->minimumSize(), QSize(c.w, c.h));
        EXPECT_LE(d->layout()->minimumSize().width(), c.w);
        EXPECT_LE(d->layout()->minimumSize().height(), c.h);
        EXPECT_EQ(d->intro_label() != nullptr, c.intro);
        EXPECT_EQ(d->transform_frame() != nullptr, c.transform);
        ASSERT_EQ(d->manual_button() != nullptr, c.manual);
        if (c.manual) {
            EXPECT_EQ(d->manual_button()->text(), QString::fromUtf8(c.manual_text));
        }
        EXPECT_EQ(d->reset_button()->width(), c.reset_w);
        EXPECT_EQ(d->confirm_button()->width(), c.confirm_w);
        press_escape(d);
        flush();
        EXPECT_TRUE(d.isNull());
    }
    // 순서 and 삽입 show the same content-change set, not the frame's
    QuestionOptionsPopup* order = open("순서");
    // 순서 and 삽입 use variant C, whose first content-change choice reads "변화 없음"; 함축의미 keeps "내용 변화
    // 없음".
    EXPECT_EQ(order->transform_frame()->radio(2, 0)->text(), "변화 없음");
    EXPECT_EQ(order->transform_frame()->variant(), paraphrase::TransformVariant::C);
    QuestionOptionsPopup* insert = open("삽입");
    EXPECT_EQ(insert->transform_frame()->variant(), paraphrase::TransformVariant::C);
    QuestionOptionsPopup* implied = open("함축의미");
    EXPECT_EQ(implied->transform_frame()->radio(2, 0)->text(), "내용 변화 없음");
    // a composer row's label has its second line
    FakeComposer composer(&log, mock_file);
    OpenerArgs row;
    row.실모flag = true;
    row.manual_mocktest_popup = &composer;
    EXPECT_EQ(open("영작2", row)->manual_button()->text(), "영작2 수동출제\n(현재 문항)");
    EXPECT_EQ(open("요약", row)->manual_button()->text(), "요약문 수동출제\n(현재 문항)");
}

TEST_F(OptionDialogsTest, ModeAndCountDialogsWriteTheirKeysAsTheRunReadsThem) {
    // 단어정리 without a file: the one key
    QuestionOptionsPopup* words = open("단어정리");
    EXPECT_TRUE(words->section_radio(1)->isChecked());
    ASSERT_TRUE(words->on_confirm());
    flush();
    // Without a file 단어정리 writes its one key, vocab level 1.
    EXPECT_EQ(read_json(global).dump(), R"({"단어정리vocab_level":1})");
    // 요지 confirmed unchanged: its mode and its four paraphrase keys
    ASSERT_TRUE(open("요지")->on_confirm());
    flush();
    ojson f = read_json(global);
    EXPECT_EQ(f["요지mode"], 1);
    EXPECT_EQ(f["요지paraphrase_enabled"], false);
    EXPECT_EQ(f["요지content_change_mode"], 0);
    // Six keys: 단어정리's from before, 요지's mode and its four paraphrase keys, 1 + 1 + 4.
    EXPECT_EQ(f.size(), 6u);
    // 어법2단계's random and four
    for (auto [value, text] : {std::pair{0, "랜덤(2~4개)"}, std::pair{4, "4개(맞는 것 고르기)"}}) {
        QuestionOptionsPopup* g = open("어법2단계");
        EXPECT_EQ(g->section_radio(value)->text(), QString::fromUtf8(text));
        g->section_radio(value)->click();
        ASSERT_TRUE(g->on_confirm());
        flush();
        EXPECT_EQ(read_json(global)["어법2단계mode"], value);
    }
    // 주제영작: the mode change puts its default in the entry
    QuestionOptionsPopup* topic = open("주제영작");
    // The entry starts at 10 for mode 1; choosing mode 2 replaces the typed 15 with 20, and the
    // count is written as text.
    EXPECT_EQ(topic->topic_entry()->text(), "10");
    topic->topic_entry()->setText("15");
    topic->section_radio(2)->click();
    EXPECT_EQ(topic->topic_entry()->text(), "20");
    ASSERT_TRUE(topic->on_confirm());
    flush();
    f = read_json(global);
    EXPECT_EQ(f["주제영작mode"], 2);
    EXPECT_EQ(f["주제영작number_of_words"], "20");
    // the count: blanks trimmed and stored as text; no number or not above 0 refused
    struct Count {
        const char* typed;
        const char* warning;  // "" saved
    };
    // " 12 " is trimmed and saved as "12"; 0 and -4 are not positive; an empty or non-numeric
    // entry is no number.
    const Count counts[] = {{" 12 ", ""}, {"0", "양수를 입력해주세요."}, {"-4", "양수를 입력해주세요."},
                            {"", "숫자를 입력해주세요."}, {"열", "숫자를 입력해주세요."}};
    for (const Count& c : counts) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        QPointer<QuestionOptionsPopup> t = open("주제영작");
        t->topic_entry()->setText(QString::fromUtf8(c.typed));
        // A refused count warns once and leaves the entry as typed.
        EXPECT_EQ(t->on_confirm(), *c.warning == 0);
        if (*c.warning) {
            EXPECT_EQ(boxes, QStringList({QStringLiteral("warning|경고|") + QString::fromUtf8(c.warning)}));
            EXPECT_EQ(t->topic_entry()->text(), QString::fromUtf8(c.typed));  // as typed
            press_escape(t);
        }
        flush();
    }
    EXPECT_EQ(read_json(global)["주제영작number_of_words"], "12");
    // a stored sentence mode without a count opens with "20"
    write_json(global, ojson::parse(R"({"주제영작mode": 2, "함축의미content_change_mode": null})"));
    QuestionOptionsPopup* sentence = open("주제영작");
    EXPECT_TRUE(sentence->section_radio(2)->isChecked());
    // The absent count takes mode 2's default 20; 기본값 returns mode 1 and 10.
    EXPECT_EQ(sentence->topic_entry()->text(), "20");
    sentence->reset_button()->click();
    EXPECT_EQ(sentence->topic_entry()->text(), "10");
    EXPECT_TRUE(sentence->section_radio(1)->isChecked());
    press_escape(sentence);
    // a null content change: "내용 변화 없음" chosen, written as 0
    QuestionOptionsPopup* implied = open("함축의미");
    // A null content change selects "내용 변화 없음", written back as 0, while the 주제영작 keys already in
    // the file stay.
    EXPECT_TRUE(implied->transform_frame()->radio(2, 0)->isChecked());
    ASSERT_TRUE(implied->on_confirm());
    flush();
    f = read_json(global);
    EXPECT_EQ(f["함축의미content_change_mode"], 0);
    EXPECT_EQ(f["주제영작mode"], 2);  // other keys kept
}

TEST_F(OptionDialogsTest, BlankModeBoxWritesAtOnceAndEscapeKeepsIt) {
    write_json(global, ojson::parse(R"({"영작1_questions_per_passage": 3, "영작1length_level": 1})"));
    QuestionOptionsPopup* d = open("영작1");
    // A stored questions_per_passage of 3 checks radio 3.
    EXPECT_TRUE(d->section_radio(3)->isChecked());
    d->transform_frame()->switch_box()->click();  // unconfirmed, written with the box
    // The blank box writes at once, carrying the dialog's current transform values too: the
    // unconfirmed switch as true, difficulty at its default 2, the stored length 1, content change
    // 0; blank_mode is an integer, not a boolean.
    d->blank_box()->click();
    ojson f = read_json(global);
    EXPECT_EQ(f["영작1_blank_mode"], 1);
    EXPECT_TRUE(f["영작1_blank_mode"].is_number_integer());
    EXPECT_EQ(f["영작1_questions_per_passage"], 3);
    EXPECT_EQ(f["영작1paraphrase_enabled"], true);
    EXPECT_EQ(f["영작1difficulty_level"], 2);
    EXPECT_EQ(f["영작1length_level"], 1);
    EXPECT_EQ(f["영작1content_change_mode"], 0);
    EXPECT_TRUE(log.isEmpty());  // nobody told yet
    const QByteArray before = file_bytes(global);
    d->reset_button()->click();  // clears the box without saving
    EXPECT_FALSE(d->blank_box()->isChecked());
    press_escape(d);
    flush();
    // Escape writes nothing more, yet the buttons show modified because the file now holds the
    // box's write.
    EXPECT_EQ(file_bytes(global), before);
    EXPECT_EQ(log, QStringList({"frame:영작1:modified"}));

    // a failed write leaves the box as the file holds it
    QFile::remove(global);
    // A folder in place of the file makes the immediate write fail: an error box, and the box
    // unchecked again.
    QDir().mkpath(global);
    boxes.clear();
    QuestionOptionsPopup* e = open("영작2");
    e->blank_box()->click();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.value(0).startsWith("error|오류|"));
    EXPECT_FALSE(e->blank_box()->isChecked());
}

TEST_F(OptionDialogsTest, ManualButtonsOfTheCloseFirstDialogsSaveNothing) {
    tick(selection().지문번호입력창in문제제작, {"P1", "P2"}, {1});
    write_json(global, ojson::parse(R"({"순서length_level": 3})"));
    const QByteArray before = file_bytes(global);
    // 순서's manual button closes the dialog without saving, so the length radio click is dropped
    // and the stored 3 stays.
    QPointer<QuestionOptionsPopup> d = open("순서");
    d->transform_frame()->radio(1, 1)->click();
    d->manual_button()->click();
    flush();
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(file_bytes(global), before);  // the former 지문 길이 stays
    EXPECT_EQ(log, QStringList({"frame:순서:default"}));
    // The list opens for 순서 on the ticked P2.
    auto* list = shown<ManualQuestionPopup문제선택>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->type(), "순서");
    ASSERT_EQ(list->row_count(), 1);
    EXPECT_EQ(list->row_id(1), "P2");
    list->close();
    flush();

    // a composer row: the composer's file stays at its baseline, the row handed back first
    FakeComposer composer(&log, mock_file);
    write_json(mock_file, ojson::parse(R"({"영작2_blank_mode": 0, "영작2length_level": 2})"));
    // The composer file's bytes before the click, compared afterwards.
    const QByteArray baseline = file_bytes(mock_file);
    OpenerArgs row;
    row.실모flag = true;
    row.수동출제할지문번호 = "P9";
    row.row_idx = 4;
    row.난이도 = "Normal";
    row.manual_mocktest_popup = &composer;
    log.clear();
    QPointer<QuestionOptionsPopup> w = open("영작2", row);
    EXPECT_EQ(w->options_file(), mock_file);
    w->set_option_override_manager(&composer);
    // This change too is dropped: the composer's file keeps its bytes.
    w->transform_frame()->radio(1, 3)->click();
    w->manual_button()->click();
    flush();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(file_bytes(mock_file), baseline);
    // Closing first tells manager, painter and composer in close order; the editor then opens
    // keyed from id P9, type and Normal.
    EXPECT_EQ(log, QStringList({"composer:destroy", "frame:영작2:default", "composer:recolour"}));
    auto* editor = shown<ManualPlacementPopup>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->key(), "P9 // 영작2_Normal");
    // the editor's save reaches the main frame's store and the composer after the dialog is gone
    editor->passage_box()->setPlainText("A [[marked]] passage.");
    // Confirm reaches the frame's store and sends the composer a status request for the key,
    // though the dialog is already gone.
    EXPECT_TRUE(editor->confirm());
    EXPECT_EQ(frame->run().manual_edited_texts().value("P9 // 영작2_Normal"), "A [[marked]] passage.");
    frame->run().manual_edited_texts().clear();
    EXPECT_TRUE(log.contains("composer:status P9 // 영작2_Normal"));
    // The global file never gets the 영작2 length.
    EXPECT_FALSE(QFile::exists(global) && read_json(global).contains("영작2length_level"));
}

TEST_F(OptionDialogsTest, OpenersChooseThePassageListAndTheOptionsFile) {
    tick(selection().지문번호입력창in문제제작, {"Q1", "Q2"}, {0});
    tick(selection().지문번호입력창, {"M1", "M2"}, {1});
    OpenerArgs mock_tab;
    mock_tab.자동실모flag = true;
    // rule A: the 실전모의 tab's ticks; rule B: the 문제출제 tab's
    EXPECT_EQ(open("빈칸추론", mock_tab)->keywords().passage_ids.value_or("?"), "M2");
    EXPECT_EQ(open("함축의미", mock_tab)->keywords().passage_ids.value_or("?"), "M2");
    EXPECT_EQ(open("순서", mock_tab)->keywords().passage_ids.value_or("?"), "Q1");
    EXPECT_EQ(open("주제영작", mock_tab)->keywords().passage_ids.value_or("?"), "Q1");
    EXPECT_EQ(open("빈칸추론")->keywords().passage_ids.value_or("?"), "Q1");
    EXPECT_FALSE(open("요지")->keywords().passage_ids.has_value());
    // a composer row edits the composer's file; the same type from the window the global one
    FakeComposer composer(&log, mock_file);
    OpenerArgs row;
    row.manual_mocktest_popup = &composer;
    row.row_idx = 1;
    // For each of these types a composer row uses the composer's file, while the same type opened
    // without row arguments uses the global file.
    for (const char* t : {"요지", "어법2단계", "제목", "내용일치(한)", "요약"}) {
        SCOPED_TRACE(t);
        QuestionOptionsPopup* d = open(QString::fromUtf8(t), row);
        EXPECT_EQ(d->options_file(), mock_file);
        ASSERT_TRUE(d->on_confirm());
        flush();
        EXPECT_EQ(open(QString::fromUtf8(t))->options_file(), global);
    }
    // Confirming all five wrote only the composer's file.
    EXPECT_FALSE(QFile::exists(global));
    EXPECT_TRUE(QFile::exists(mock_file));
    // the openers that take no composer keep the global file
    EXPECT_EQ(open("연결어", row)->options_file(), global);
    // a file given by the caller wins
    OpenerArgs given;
    given.options_file_path = QDir(home.path()).filePath("other.json");
    // An explicit options_file_path overrides the global default.
    EXPECT_EQ(open("추론", given)->options_file(), *given.options_file_path);
    // the seven openers without a result
    static_assert(std::is_void_v<decltype(openers().어휘1단계_option())>);
    static_assert(std::is_void_v<decltype(openers().어휘2단계_option())>);
    static_assert(std::is_void_v<decltype(openers().연결어_option())>);
    static_assert(std::is_void_v<decltype(openers().어법1단계_option())>);
    static_assert(std::is_void_v<decltype(openers().단어정리_option())>);
    static_assert(std::is_void_v<decltype(openers().어휘종합_option())>);
    static_assert(std::is_void_v<decltype(openers().내용종합_option())>);
    // A void opener still opens its dialog.
    openers().단어정리_option();
    EXPECT_NE(shown<QuestionOptions단어정리>(), nullptr);
}

TEST_F(OptionDialogsTest, ReviewDispatcherOpensEveryTypesDialogWithoutManualButtons) {
    // Twenty-six types, each opened through open_for_review.
    const char* table[] = {"어휘1단계", "어휘2단계", "어휘3단계", "내용일치", "내용일치(한)", "밑줄의미", "함축의미",
                           "무관한문장", "빈칸추론", "추론", "추론불가", "순서", "삽입", "주제", "제목", "요지",
                           "연결어", "요약", "어법1단계", "어법2단계", "영작1", "영작2", "주제영작", "어휘종합",
                           "내용종합", "단어정리"};
    for (const char* t : table) {
        SCOPED_TRACE(t);
        auto* d = dynamic_cast<QuestionOptionsPopup*>(openers().open_for_review(QString::fromUtf8(t)));
        ASSERT_NE(d, nullptr);
        // Each dialog's spec type equals the requested name, with no manual button, the global
        // file and no composer.
        EXPECT_EQ(d->spec().type, QString::fromUtf8(t));
        EXPECT_EQ(d->manual_button(), nullptr);
        EXPECT_EQ(d->options_file(), global);
        EXPECT_FALSE(d->keywords().manual_mocktest_popup);
        press_escape(d);
        flush();
    }
    // 동형문제 goes to its own opener; anything else opens nothing
    EXPECT_EQ(openers().open_for_review("동형문제"), nullptr);
    EXPECT_EQ(openers().open_for_review("대기열"), nullptr);
    EXPECT_EQ(openers().open_for_review("실전모의고사"), nullptr);
}

TEST_F(OptionDialogsTest, PassageAnalysisOptionIsOnlyAnInfoBox) {
    // 지문분석_option lives on the concrete DialogOpeners, reached by a cast.
    auto* o = dynamic_cast<DialogOpeners*>(&openers());
    ASSERT_NE(o, nullptr);
    o->지문분석_option();
    EXPECT_EQ(boxes, QStringList({"info|Info|지문분석 옵션 기능은 준비 중입니다."}));
    EXPECT_EQ(shown<QuestionOptionsPopup>(), nullptr);
}

TEST_F(OptionDialogsTest, TheMakeQuestionsWindowsButtonsOpenTheDialogsAndConfirmRecoloursThem) {
    // A real make-questions window built on the frame's selection and host, parented to the
    // frame's window.
    auto* w = new make_questions::MakeQuestionsWindow(make_questions::questions_selection(*frame),
                                                      make_questions::questions_host(*frame), frame->window());
    // The stylesheet a modified type's buttons get; its colour is the fill the painter above
    // treats as modified.
    const QString modified = "background: #DDA15C; color: white;";
    QPushButton* question_tab = testing_support::parts(w).문제option_buttons.value("빈칸추론");
    QPushButton* mock_tab = testing_support::parts(w).실모option_buttons.value("빈칸추론");
    ASSERT_NE(question_tab, nullptr);
    ASSERT_NE(mock_tab, nullptr);
    EXPECT_FALSE(question_tab->styleSheet().contains(modified));
    question_tab->click();
    QuestionOptionsPopup* d = shown<QuestionOptionsPopup>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "빈칸추론 옵션");
    // Mode 2 is not the default, so after confirm both tabs' 빈칸추론 buttons turn modified.
    d->section_radio(2)->click();
    ASSERT_TRUE(d->on_confirm());
    flush();
    EXPECT_TRUE(question_tab->styleSheet().contains(modified));
    EXPECT_TRUE(mock_tab->styleSheet().contains(modified));
    // the 실전모의 tab's button opens the same type's dialog; Escape leaves the colour
    mock_tab->click();
    d = shown<QuestionOptionsPopup>();
    ASSERT_NE(d, nullptr);
    // 기본값 without confirm saves nothing, so after Escape the colour stays modified.
    d->reset_button()->click();
    press_escape(d);
    flush();
    EXPECT_TRUE(question_tab->styleSheet().contains(modified));
    delete w;
}
