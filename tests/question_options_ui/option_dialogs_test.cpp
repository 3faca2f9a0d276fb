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
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/app_state.h"
#include "generation/options_store.h"
#include "make_questions/make_questions_selection.h"
#include "make_questions/make_questions_state.h"
#include "make_questions/options_dashboard_window.h"
#include "make_questions/submit_selections_dialog.h"
#include "make_questions/transform_options_frame.h"
#include "question_options/manual_mocktest_composer.h"
#include "question_options/manual_placement_popup.h"
#include "question_options/manual_question_popup.h"
#include "question_options/option_openers_frame.h"
#include "question_options/question_options_classes_dialog.h"
#include "shell/main_frame.h"
#include "support/test_support.h"

using namespace question_options;
using make_questions::OpenerArgs;

namespace {

// The composer as the dialogs see it; every call goes into one shared log.
class FakeComposer : public QObject, public ManualMocktestComposer {
public:
    explicit FakeComposer(QStringList* log, QString file) : log_(log), file_(std::move(file)) {}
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

void flush() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

ojson read_json(const QString& path) { return options::OptionsStore(path).read().data; }

void write_json(const QString& path, const ojson& v) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(v.dump(4)));
}

void press_escape(QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }

class OptionDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainFrame::set_box_function_for_tests([this](const QString& k, const QString& t, const QString& x) {
            boxes << k + "|" + t + "|" + x;
            return true;
        });
        window = std::make_unique<QMainWindow>();
        frame = new MainFrame(window.get(), false);
        window->setCentralWidget(frame);
        install_option_dialogs(*frame);
        painter = frame->make_questions().option_button_colors.add_painter(
            [this](const QString& type, const make_questions::OptionButtonStyle& style) {
                log << "frame:" + type + (style.fill == "#DDA15C" ? ":modified" : ":default");
            });
        global = QDir(home.app_data()).filePath("make_questions_options.json");
        mock_file = QDir(home.app_data()).filePath("manual_mocktest_options.json");
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<QuestionOptionsPopup*>(w) || dynamic_cast<ManualPlacementPopup*>(w) ||
                dynamic_cast<ManualQuestionPopup문제선택*>(w))
                w->deleteLater();
        flush();
        window.reset();
        MainFrame::set_box_function_for_tests({});
    }
    make_questions::OptionOpeners& openers() { return make_questions::questions_host(*frame).openers(); }
    QuestionOptionsPopup* open(const QString& type, const OpenerArgs& args = {}) {
        return dynamic_cast<QuestionOptionsPopup*>(openers().open(type, args));
    }
    make_questions::MakeQuestionsSelection& selection() { return frame->make_questions().selection(); }
    void tick(std::unique_ptr<make_questions::PassageListModel>& list, const QStringList& ids, const QList<int>& rows) {
        list = std::make_unique<make_questions::PassageListModel>();
        list->set_passage_list(ids);
        for (int r : rows) list->set_checked(r, true);
    }
    template <typename T>
    T* shown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
        return nullptr;
    }

    testing_support::TempHome home;
    std::unique_ptr<QMainWindow> window;
    MainFrame* frame = nullptr;
    int painter = 0;
    QString global, mock_file;
    QStringList boxes, log;
};

struct Shape {
    const char* type;
    const char* title;
    int w, h;
    bool intro, range, manual;
    int radios;  // radio buttons of the type section
};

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
        QPointer<QuestionOptionsPopup> d = open(QString::fromUtf8(s.type));
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(d->parentWidget(), window.get());
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(s.title));
        EXPECT_EQ(d->minimumSize(), QSize(s.w, s.h));
        EXPECT_EQ(d->size(), QSize(s.w, s.h));
        EXPECT_EQ(d->options_file(), global);
        EXPECT_EQ(d->intro_label() != nullptr, s.intro);
        EXPECT_EQ(d->range_entry(0, 0) != nullptr, s.range);
        EXPECT_EQ(d->manual_button() != nullptr, s.manual);
        EXPECT_NE(d->transform_frame(), nullptr);
        int radios = 0;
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
        QFile::remove(global);
        QuestionOptionsPopup* d = open(QString::fromUtf8(c.type));
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->on_confirm());
        flush();
        ojson expected = ojson::object();
        for (const auto& [k, v] : c.keys) expected[k] = v;
        EXPECT_EQ(read_json(global).dump(), expected.dump());
    }
    // the range types' defaults are the run's: their buttons stay uncoloured
    EXPECT_TRUE(log.contains("frame:내용일치(한):default"));
    EXPECT_FALSE(log.filter(":modified").size());
}

TEST_F(OptionDialogsTest, DashboardValuesAreShownAndWrittenBackAsTheDialogWritesThem) {
    write_json(global, ojson::parse(R"({"_migration_naeyongilchi_mode_v244_done": true, "주제paraphrase_enabled": true,
        "빈칸추론normal_min_val": 2, "빈칸추론normal_max_val": 6, "빈칸추론hard_min_val": 7, "빈칸추론hard_max_val": 12,
        "빈칸추론mode": 2, "빈칸추론paraphrase_enabled": false, "빈칸추론content_change_mode": null,
        "내용일치mode": 5, "추론mode": "abc"})"));
    QuestionOptionsPopup* d = open("빈칸추론");
    EXPECT_EQ(d->range_entry(0, 0)->text(), "2");
    EXPECT_EQ(d->range_entry(1, 1)->text(), "12");
    EXPECT_TRUE(d->section_radio(2)->isChecked());
    EXPECT_TRUE(d->transform_frame()->radio(2, 0)->isChecked());
    EXPECT_FALSE(d->transform_frame()->radio(0, 2)->isEnabled());  // greyed while off
    ASSERT_TRUE(d->on_confirm());
    flush();
    const ojson after = read_json(global);
    EXPECT_EQ(after["빈칸추론normal_min_val"], "2");
    EXPECT_EQ(after["빈칸추론hard_max_val"], "12");
    EXPECT_EQ(after["빈칸추론content_change_mode"], 0);
    // other keys kept in place; the missing ones appended in table order
    std::vector<std::string> order;
    for (auto it = after.begin(); it != after.end(); ++it) order.push_back(it.key());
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
    for (int v = 0; v <= 4; ++v) EXPECT_FALSE(m->section_radio(v)->isChecked());
    ASSERT_TRUE(m->on_confirm());
    flush();
    EXPECT_EQ(read_json(global)["내용일치mode"], 5);
    // a count that is no number: no choice either; "확인" writes the default
    QuestionOptionsPopup* t = open("추론");
    EXPECT_EQ(t->section_value(), -1);
    ASSERT_TRUE(t->on_confirm());
    flush();
    EXPECT_EQ(read_json(global)["추론mode"], 1);
}

TEST_F(OptionDialogsTest, TransformOnlyLoadingStopsAtTheFirstValueItsControlCannotTake) {
    write_json(global, ojson::parse(R"({"주제paraphrase_enabled": true, "주제difficulty_level": 3,
        "주제length_level": "long", "주제content_change_mode": 2,
        "제목paraphrase_enabled": true, "제목difficulty_level": 3, "제목length_level": 1, "제목content_change_mode": null})"));
    QuestionOptionsPopup* d = open("주제");
    const make_questions::TransformValues v = d->transform_frame()->values();
    EXPECT_TRUE(v.paraphrase_enabled);
    EXPECT_EQ(v.difficulty_level, 3);
    EXPECT_EQ(v.length_level, 2);         // stopped here
    EXPECT_EQ(v.content_change_mode, 0);  // not read
    press_escape(d);
    QuestionOptionsPopup* t = open("제목");
    EXPECT_EQ(t->transform_frame()->values(), (make_questions::TransformValues{true, 3, 1, 0}));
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
    d->range_entry(0, 0)->setText("abc");
    d->range_entry(1, 0)->setText("9");
    d->range_entry(1, 1)->setText("2");
    EXPECT_FALSE(d->on_confirm());
    EXPECT_EQ(boxes, QStringList({"warning|경고|숫자를 입력해주세요.",
                                  "warning|경고|우측 값이 좌측 값보다 작습니다. 우측 값을 9으로 설정합니다."}));
    EXPECT_EQ(d->range_entry(1, 1)->text(), "9");
    EXPECT_FALSE(QFile::exists(global));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(d->isVisible());
    boxes.clear();
    d->range_entry(0, 0)->setText(" 3 ");
    d->range_entry(0, 1)->setText("3");
    EXPECT_TRUE(d->on_confirm());
    flush();
    EXPECT_TRUE(boxes.isEmpty());
    const ojson after = read_json(global);
    EXPECT_EQ(after["빈칸추론normal_min_val"], "3");
    EXPECT_EQ(after["빈칸추론hard_min_val"], "9");
    EXPECT_EQ(after["빈칸추론hard_max_val"], "9");
    EXPECT_EQ(log, QStringList({"frame:빈칸추론:modified"}));
}

TEST_F(OptionDialogsTest, LeavingTheUpperBoundChecksTheRowButNotWhileClosing) {
    QuestionOptionsPopup* d = open("추론");
    d->range_entry(0, 0)->setText("20");
    d->range_entry(0, 1)->setText("5");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d->range_entry(0, 0), &out);  // the lower bound: nothing
    EXPECT_TRUE(boxes.isEmpty());
    QApplication::sendEvent(d->range_entry(0, 1), &out);
    EXPECT_EQ(boxes, QStringList({"warning|경고|우측 값이 좌측 값보다 작습니다. 우측 값을 20으로 설정합니다."}));
    EXPECT_EQ(d->range_entry(0, 1)->text(), "20");
    boxes.clear();
    d->range_entry(1, 1)->setText("x");
    d->on_popup_close();
    QApplication::sendEvent(d->range_entry(1, 1), &out);  // focus leaves as the dialog goes
    EXPECT_TRUE(boxes.isEmpty());
    flush();
}

TEST_F(OptionDialogsTest, RowDefaultsRestoreTheRememberedPairsAndBottomDefaultsChangeNothingStored) {
    write_json(global, ojson::parse(R"({"추론normal_min_val": "11", "추론normal_max_val": "12",
        "추론hard_min_val": "13", "추론hard_max_val": "14", "추론paraphrase_enabled": true, "추론difficulty_level": 3})"));
    const QByteArray before = file_bytes(global);
    QuestionOptionsPopup* d = open("추론");
    d->range_entry(1, 0)->setText("6");
    d->range_entry(1, 1)->setText("12");
    d->range_default_button(0)->click();
    EXPECT_EQ(d->range_entry(0, 0)->text(), "10");
    EXPECT_EQ(d->range_entry(0, 1)->text(), "15");
    EXPECT_EQ(d->range_entry(1, 0)->text(), "13");  // the Hard row's remembered pair again
    EXPECT_EQ(d->range_entry(1, 1)->text(), "14");
    d->reset_button()->click();
    EXPECT_EQ(d->range_entry(1, 0)->text(), "17");
    EXPECT_FALSE(d->transform_frame()->switch_box()->isChecked());
    EXPECT_TRUE(d->section_radio(1)->isChecked());
    EXPECT_TRUE(log.isEmpty());
    press_escape(d);
    flush();
    EXPECT_EQ(file_bytes(global), before);
    EXPECT_EQ(log, QStringList({"frame:추론:modified"}));  // the colour as it was
}

TEST_F(OptionDialogsTest, OwnersAreToldOnceInConfirmOrderAndInCloseOrder) {
    FakeComposer composer(&log, mock_file);
    OpenerArgs row;
    row.manual_mocktest_popup = &composer;
    row.row_idx = 2;
    // a composer without a manager attached: confirm = frame, composer; close = frame, composer
    QuestionOptionsPopup* a = open("내용일치", row);
    EXPECT_EQ(a->options_file(), mock_file);
    ASSERT_TRUE(a->on_confirm());
    flush();
    EXPECT_EQ(log, QStringList({"frame:내용일치:default", "composer:recolour"}));
    EXPECT_TRUE(QFile::exists(mock_file));
    EXPECT_FALSE(QFile::exists(global));
    // with the manager attached: confirm = frame, manager; close = manager, frame, composer
    log.clear();
    QuestionOptionsPopup* b = open("밑줄의미", row);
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
    EXPECT_FALSE(QFile::exists(global));
}

TEST_F(OptionDialogsTest, AFailedSaveShowsTheErrorKeepsTheDialogAndTellsNobody) {
    QDir().mkpath(global);  // a folder where the file should be: neither read nor written
    QuestionOptionsPopup* d = open("어휘1단계");
    EXPECT_FALSE(d->on_confirm());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("error|오류|옵션 파일을 저장하지 못했습니다"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(log.isEmpty());
    press_escape(d);
    flush();
    EXPECT_EQ(log, QStringList({"frame:어휘1단계:default"}));
}

TEST_F(OptionDialogsTest, ManualButtonOpensTheListOnTheTickedPassagesAlsoAfterAFailedCheck) {
    tick(selection().지문번호입력창in문제제작, {"P1", "P2", "P3"}, {0, 2});
    tick(selection().지문번호입력창, {"M1", "M2"}, {1});
    QuestionOptionsPopup* d = open("빈칸추론");
    ASSERT_NE(d->manual_button(), nullptr);
    EXPECT_EQ(d->manual_button()->text(), "빈칸 위치 수동출제");
    d->range_entry(0, 1)->setText("0");  // below the lower bound
    d->manual_button()->click();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(QFile::exists(global));
    auto* list = shown<ManualQuestionPopup문제선택>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->row_count(), 2);
    EXPECT_EQ(list->row_id(1), "P1");
    EXPECT_EQ(list->row_id(2), "P3");
    EXPECT_EQ(list->parentWidget(), window.get());
    list->close();
    // the corrected range is valid now: the manual button confirms and closes
    QPointer<QuestionOptionsPopup> guard(d);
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
    row.난이도 = "Hard";
    // no passage id: "필요한 정보가 부족합니다.", nothing else
    QuestionOptionsPopup* d = open("빈칸추론", row);
    EXPECT_EQ(d->manual_button()->text(), "빈칸 위치 수동출제\n(현재 문항)");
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
    dashboard.setProperty("is_options_dashboard", true);
    OptionDialogKeywords kw;
    kw.parent = &dashboard;
    kw.main_frame = frame;
    QuestionOptionsPopup* d = make_option_dialog("QuestionOptions빈칸추론", kw);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->opened_from_dashboard());
    EXPECT_EQ(d->manual_button(), nullptr);
    EXPECT_EQ(d->type_name(), "빈칸추론");
    ASSERT_TRUE(d->on_confirm());  // recolours the main frame's 빈칸추론 buttons
    flush();
    EXPECT_EQ(log, QStringList({"frame:빈칸추론:default"}));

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
    kw.parent = window.get();
    kw.manual_mocktest_popup = &composer;
    EXPECT_THROW(QuestionOptions연결어{kw}, make_questions::OptionDialogArgumentError);
    EXPECT_THROW(QuestionOptions어휘종합{kw}, make_questions::OptionDialogArgumentError);
    auto* ok = new QuestionOptions주제(kw);
    EXPECT_EQ(ok->windowTitle(), "주제 옵션");
    delete ok;
    OptionDialogKeywords row;
    row.parent = window.get();
    row.row_idx = 1;
    EXPECT_THROW(QuestionOptions내용일치{row}, make_questions::OptionDialogArgumentError);
    row.row_idx.reset();
    row.검토창에서넘어옴 = true;
    EXPECT_THROW(QuestionOptions추론{row}, make_questions::OptionDialogArgumentError);
    EXPECT_TRUE(make_questions::is_option_dialog_registered("QuestionOptions내용일치한"));
    log.clear();
}

TEST_F(OptionDialogsTest, ConfirmRecoloursTheMakeQuestionsButtonsOfTheType) {
    QuestionOptionsPopup* d = open("내용일치(한)");
    d->section_radio(3)->click();
    ASSERT_TRUE(d->on_confirm());
    flush();
    EXPECT_EQ(log, QStringList({"frame:내용일치(한):modified"}));
    EXPECT_EQ(read_json(global)["내용일치한mode"], 3);
}

TEST_F(OptionDialogsTest, TheDashboardOpensTheRegisteredClassesWithoutTheManualButton) {
    write_json(global, ojson::parse(R"({"빈칸추론mode": 2})"));
    make_questions::OptionsDashboard dashboard(window.get(), QString(), frame);
    QString seen_title;
    bool seen_manual = true;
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
    EXPECT_EQ(dashboard.badge("빈칸추론")->text(), "기본값");  // the row read again
}
