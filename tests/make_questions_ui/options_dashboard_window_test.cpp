// The options dashboard on a real main frame (offscreen): the menu entry, the resets and
// their boxes, the header checkbox, the bulk popup, saving and closing, a type's dialog from
// the registry, the recolouring of the make-questions window's "옵션" buttons, and the
// paraphrase block's variants and greying.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "generation/option_payload.h"
#include "make_questions/bulk_paraphrase_popup.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/make_questions_state.h"
#include "make_questions/option_button_colors.h"
#include "make_questions/options_dashboard_window.h"
#include "make_questions/submit_selections_dialog.h"
#include "widgets/transform_options_widget.h"
#include "platform/log.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support_ui/frame_parts.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/make_questions_parts.h"

using namespace make_questions;
using namespace paraphrase;
using testing_support::parts;

namespace {

// Creates the parent folder first, since the options file may sit in a folder the temp home lacks.
// A failed ASSERT here only returns from this helper, so the test is marked failed but the caller
// keeps running.
void write_file(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A file that can't be opened reads as null, so a test can look up keys after a failed save or
// before any save without a separate existence check.
ojson read_json(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return ojson::parse(f.readAll().toStdString());
}

// Hidden widgets are skipped, so a dashboard or popup that was closed but not yet deleted is never
// returned. The first visible match in QApplication's list wins.
template <typename T>
T* top_level() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

// home is declared before fx, so the temporary home is built before the main frame and outlives it
// on teardown. That keeps the options file and the workbook inside it for the frame's whole life.
class DashboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Message boxes are recorded into boxes as "kind|title|text" lines, which is the form
        // every expectation below compares against.
        fx = std::make_unique<testing_support::MainFrameFixture>(
            testing_support::MainFrameOptions{.box_lines = &boxes, .size = QSize(), .username = QString(), .show = false});
        window = fx->window.get();
        frame = fx->frame;
        // Both openers are installed before any test opens the dashboard; the menu test below
        // expects no "아직 사용할 수 없습니다" log line once they are in place.
        install_frame_openers(*frame);
        install_options_dashboard_opener(*frame);
        // Every test writes or reads this path directly to set up or check what the dashboard
        // saved.
        path = options::options_file_path();
    }
    // dashboard is a QPointer, so if the dashboard already deleted itself this deletes null, which
    // does nothing. It goes before the fixture that owns its parent window.
    void TearDown() override {
        delete dashboard.data();
        fx.reset();
        frame = nullptr;
    }
    // Each call replaces the tracked pointer, so TearDown deletes only the most recently opened
    // dashboard.
    OptionsDashboard* open() {
        dashboard = open_options_dashboard(*frame);
        return dashboard.data();
    }
    // Uses click rather than setChecked so the row's click handling runs and updates the model,
    // the header checkbox and the reset button's enabled state.
    void tick(const QString& type) { dashboard->row_checkbox(type)->click(); }

    testing_support::TempHome home;
    std::unique_ptr<testing_support::MainFrameFixture> fx;
    QMainWindow* window = nullptr;
    MainFrame* frame = nullptr;
    QPointer<OptionsDashboard> dashboard;
    QStringList boxes;
    QString path;
};

}  // namespace

// Searches every action under the menu bar by its visible text, so an entry inside a submenu is
// found too; the last match wins.
TEST_F(DashboardTest, MenuEntryOpensTheDashboardOverTheMainWindow) {
    frame->build_menu_bar(window->menuBar());
    QAction* entry = nullptr;
    for (QAction* a : window->menuBar()->findChildren<QAction*>())
        if (a->text() == QStringLiteral("문제 옵션 관리")) entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    dashboard = top_level<OptionsDashboard>();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->windowTitle(), "문제 옵션 관리");
    EXPECT_EQ(dashboard->size(), QSize(700, 720));
    EXPECT_EQ(dashboard->minimumSize(), QSize(680, 680));
    EXPECT_TRUE(dashboard->isModal());
    EXPECT_TRUE(dashboard->property("is_options_dashboard").toBool());
    EXPECT_EQ(fx->log.messages().filter(QStringLiteral("아직 사용할 수 없습니다")).size(), 0);
    // no file: every row at its baseline
    for (const QString& t : DASHBOARD_TYPES()) {
        EXPECT_EQ(dashboard->badge(t)->text(), "기본값") << t.toStdString();
        EXPECT_TRUE(dashboard->summary_label(t)->text().startsWith("• 지문 변형: 미사용"));
    }
}

TEST_F(DashboardTest, ResetsAskThenSaveAndReport) {
    // The migration flag belongs to no question type; the reset-all step later checks it survives.
    write_file(path, R"({"_migration_naeyongilchi_mode_v244_done": true, "요지mode": 2, "주제paraphrase_enabled": true,
                        "동형문제paraphrase_enabled": true, "동형문제length_level": 3})");
    open();
    EXPECT_FALSE(dashboard->reset_selected_button()->isEnabled());
    dashboard->reset_selected_to_defaults();
    EXPECT_EQ(boxes, QStringList{"info|알림|기본값으로 되돌릴 유형을 먼저 선택하세요."});

    boxes.clear();
    tick("요지");
    tick("주제");
    EXPECT_TRUE(dashboard->reset_selected_button()->isEnabled());
    // box_answer is the reply to confirmations. With false, the first click asks and changes
    // nothing, which is why the same question line appears twice before the success notice.
    fx->box_answer = false;  // "아니오": nothing changes
    dashboard->reset_selected_button()->click();
    EXPECT_EQ(dashboard->badge("요지")->text(), "수정됨");
    fx->box_answer = true;
    dashboard->reset_selected_button()->click();
    EXPECT_EQ(boxes, (QStringList{"question|기본값 복원 확인|선택한 2개 유형을 기본값으로 되돌리시겠습니까?",
                                  "question|기본값 복원 확인|선택한 2개 유형을 기본값으로 되돌리시겠습니까?",
                                  "info|완료|선택한 유형을 기본값으로 되돌렸습니다."}));
    EXPECT_EQ(dashboard->badge("요지")->text(), "기본값");
    EXPECT_FALSE(dashboard->row_checkbox("요지")->isChecked());
    EXPECT_FALSE(dashboard->reset_selected_button()->isEnabled());
    // Only ticked types are reset: 요지mode returns to 1, while 동형문제, never ticked, keeps its switch
    // on.
    EXPECT_EQ(read_json(path)["요지mode"], 1);
    EXPECT_EQ(read_json(path)["동형문제paraphrase_enabled"], true);  // not selected

    boxes.clear();
    dashboard->reset_all_button()->click();
    EXPECT_EQ(boxes, (QStringList{"question|전체 기본값 복원|모든 문제 유형의 옵션을 기본값으로 복원하시겠습니까?\n\n"
                                  "이 작업은 되돌릴 수 없습니다.",
                                  "info|완료|모든 옵션이 기본값으로 복원되었습니다."}));
    // Reset-all writes defaults as values rather than removing keys: 동형문제length_level goes from 3
    // to 2, and the migration flag is kept.
    const ojson f = read_json(path);
    EXPECT_EQ(f["_migration_naeyongilchi_mode_v244_done"], true);
    EXPECT_EQ(f["동형문제paraphrase_enabled"], false);
    EXPECT_EQ(f["동형문제length_level"], 2);
    EXPECT_EQ(dashboard->badge("동형문제")->text(), "기본값");
}

TEST_F(DashboardTest, AResetWhoseWriteFailsReportsNoSuccess) {
    // A directory in the file's place makes every save fail without changing permissions.
    QDir().mkpath(path);  // a folder in the file's place
    open();
    tick("요지");
    dashboard->reset_selected_button()->click();
    // the failure is shown with the file and the reason; no success box
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], "question|기본값 복원 확인|선택한 1개 유형을 기본값으로 되돌리시겠습니까?");
    EXPECT_TRUE(boxes[1].startsWith("error|오류|옵션 파일을 저장하지 못했습니다: " + path + "\n")) << boxes[1].toStdString();
    ASSERT_FALSE(fx->log.messages().isEmpty());
    EXPECT_TRUE(fx->log.last().contains(path));
    // Closing saves first; because that save fails too, the window must stay. processEvents lets
    // any deferred close run before the check.
    dashboard->close_button()->click();  // the final save fails too: the window stays
    QApplication::processEvents();
    EXPECT_TRUE(dashboard && dashboard->isVisible());
}

TEST_F(DashboardTest, HeaderCheckboxFollowsTheRows) {
    open();
    const QStringList types = DASHBOARD_TYPES();
    // The header stays unchecked until the last of the rows is ticked; unticking any one row, here
    // 순서, unchecks it again.
    for (int i = 0; i < types.size(); ++i) {
        EXPECT_FALSE(dashboard->header_checkbox()->isChecked());
        tick(types[i]);
    }
    EXPECT_TRUE(dashboard->header_checkbox()->isChecked());
    tick("순서");
    EXPECT_FALSE(dashboard->header_checkbox()->isChecked());
    dashboard->header_checkbox()->click();
    // Clicking an unchecked header selects every row; 27 is the full count, since ticking all rows
    // above was what checked the header.
    EXPECT_EQ(dashboard->model().selected_count(), 27);
    EXPECT_TRUE(dashboard->row_checkbox("순서")->isChecked());
    // A second click, with the header checked, clears the whole selection and so disables the
    // reset button.
    dashboard->header_checkbox()->click();
    EXPECT_EQ(dashboard->model().selected_count(), 0);
    EXPECT_FALSE(dashboard->row_checkbox("순서")->isChecked());
    EXPECT_FALSE(dashboard->reset_selected_button()->isEnabled());
}

TEST_F(DashboardTest, BulkPopupWithTheSwitchOffKeepsSwitchesOffAndTheSelection) {
    // 주제 starts switched on with changed levels, so applying a popup whose switch is off must
    // visibly change it.
    write_file(path, R"({"주제paraphrase_enabled": true, "주제difficulty_level": 3, "주제content_change_mode": 2})");
    open();
    // With nothing ticked no popup opens; only a notice is shown.
    dashboard->bulk_button()->click();
    EXPECT_EQ(boxes, QStringList{"info|알림|지문변형 옵션을 적용할 유형을 먼저 선택하세요."});
    boxes.clear();
    tick("주제");
    tick("제목");
    QString popup_title, popup_label;
    bool popup_modal = false;
    // The popup is modal, so the bulk_button click below blocks in its event loop. This zero-delay
    // timer fires inside that loop to inspect and accept the popup; an ASSERT here only leaves the
    // lambda.
    QTimer::singleShot(0, [&] {
        auto* p = top_level<BulkParaphrasePopup>();
        ASSERT_NE(p, nullptr);
        popup_title = p->windowTitle();
        popup_modal = p->isModal();
        popup_label = p->findChildren<QLabel*>().first()->text();
        // The popup's block starts from default TransformValues, not from any selected row's
        // settings.
        EXPECT_EQ(p->block()->values(), TransformValues{});
        // The radio is set in code because the block is disabled while its switch is off. The
        // saved file then shows that with the switch off no content_change_mode key is kept.
        p->block()->radio(0, 3)->setChecked(true);  // changed while off? it is disabled: set through the block
        p->ok_button()->click();
    });
    dashboard->bulk_button()->click();
    EXPECT_EQ(popup_title, "지문변형 일괄 적용");
    EXPECT_TRUE(popup_modal);
    EXPECT_EQ(popup_label, "선택한 2개 유형에 아래 설정을 적용합니다.");
    EXPECT_EQ(boxes, QStringList{"info|완료|선택한 2개 유형에 지문변형 설정을 적용했습니다."});
    const ojson f = read_json(path);
    EXPECT_EQ(f["주제paraphrase_enabled"], false);
    EXPECT_EQ(f["제목paraphrase_enabled"], false);
    EXPECT_TRUE(f["주제content_change_mode"].is_null());
    EXPECT_TRUE(f["제목content_change_mode"].is_null());
    EXPECT_EQ(dashboard->summary_label("주제")->text(), "• 지문 변형: 미사용");
    // Unlike a reset, which unticks the rows it reset, a bulk apply keeps the selection and the
    // row checkboxes.
    EXPECT_EQ(dashboard->model().selected(), (QStringList{"주제", "제목"}));
    EXPECT_TRUE(dashboard->row_checkbox("주제")->isChecked());
}

TEST_F(DashboardTest, CloseAndEscapeSaveTheWindowFrameDoesNot) {
    open();
    // The close button saves: the rewritten file gains explicit defaults such as 빈칸추론hard_max_val
    // 10, and 어휘1단계 gets no content_change_mode key.
    dashboard->close_button()->click();
    QApplication::processEvents();
    ojson f = read_json(path);
    ASSERT_TRUE(f.is_object());
    EXPECT_TRUE(f["어휘1단계content_change_mode"].is_null());
    EXPECT_EQ(f["빈칸추론hard_max_val"], 10);

    // A key with the parenthesised type name plus an unknown key. The badge 수정됨 shows the
    // dashboard reads the parenthesised name.
    write_file(path, R"({"내용일치(한)mode": 2, "foreign": true})");
    open();
    EXPECT_EQ(dashboard->badge("내용일치(한)")->text(), "수정됨");
    EXPECT_TRUE(dashboard->summary_label("내용일치(한)")->text().endsWith("• 정답(일치) 개수: 2개"));
    // QWidget::close goes the same way as the window frame's close button, which does not save, so
    // the unknown key is still in the file afterwards.
    dashboard->close();  // the frame's close
    QApplication::processEvents();
    EXPECT_TRUE(read_json(path).contains("foreign"));

    open();
    // Escape saves like the close button: the rewritten file drops the unknown key and stores the
    // mode under 내용일치한mode, without the parentheses.
    QTest::keyClick(dashboard.data(), Qt::Key_Escape);
    QApplication::processEvents();
    // Either the dashboard deleted itself or it is merely hidden; both count as closed.
    EXPECT_TRUE(!dashboard || !dashboard->isVisible());
    f = read_json(path);
    EXPECT_FALSE(f.contains("foreign"));
    EXPECT_FALSE(f.contains("내용일치(한)mode"));
    EXPECT_EQ(f["내용일치한mode"], 2);
}

TEST_F(DashboardTest, EditDialogFromTheRegistryIsModalThenTheRowIsReloaded) {
    const QString cls = QStringLiteral("QuestionOptions요지");
    int calls = 0;
    bool seen_modal = false;
    // Starts as the real frame so the later check proves the successful call received a null
    // main_frame.
    FrameHost* seen_frame = frame;
    register_option_dialog(cls, [&](const OptionDialogArgs& a) -> QWidget* {
        ++calls;
        // Refusing any call that carries main_frame means the dialog is built only by the
        // dashboard's second call without it, hence two calls in all.
        if (a.main_frame) throw OptionDialogArgumentError("main_frame");
        seen_frame = a.main_frame;
        auto* d = new QDialog(a.parent);
        d->setAttribute(Qt::WA_DeleteOnClose);
        // Fires once the dialog's own loop is running, when modality and visibility can be seen.
        // It writes the file as a real option dialog would, then closes; WA_DeleteOnClose deletes
        // the dialog.
        QTimer::singleShot(0, d, [&, d] {
            seen_modal = d->isModal() && d->isVisible();
            write_file(path, R"({"요지mode": 2})");  // the dialog writes its own keys
            d->close();
        });
        return d;
    });
    open();
    EXPECT_EQ(dashboard->badge("요지")->text(), "기본값");
    dashboard->edit_button("요지")->click();
    // An empty factory unregisters the class, so no later step or test reaches the lambda that
    // captures these locals.
    register_option_dialog(cls, {});
    EXPECT_EQ(calls, 2);  // refused with the main frame, built without it
    EXPECT_EQ(seen_frame, nullptr);
    EXPECT_TRUE(seen_modal);
    EXPECT_EQ(dashboard->badge("요지")->text(), "수정됨");
    // After the dialog closes the row is reloaded from the file: 요지mode 2 now reads as 선지 언어: 영어
    // and the badge turns 수정됨.
    EXPECT_EQ(dashboard->summary_label("요지")->text(), "• 지문 변형: 미사용\n• 선지 언어: 영어");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();

    // not registered; a factory that fails; 동형문제 with the opener not filled yet
    register_option_dialog(QStringLiteral("QuestionOptions주제"),
                           [](const OptionDialogArgs&) -> QWidget* { throw std::runtime_error("boom"); });
    // 순서 has no registered factory, which yields an info box saying its window is still being
    // prepared.
    dashboard->edit_button("순서")->click();
    // A throwing factory yields an error box with the exception text after a blank line.
    dashboard->edit_button("주제")->click();
    register_option_dialog(QStringLiteral("QuestionOptions주제"), {});
    // For 동형문제 the failure only goes to the log; boxes gains no line for it.
    dashboard->edit_button("동형문제")->click();
    EXPECT_EQ(boxes, (QStringList{"info|알림|'순서' 옵션 창은 아직 준비 중입니다.",
                                  "error|옵션 창 오류|'주제' 옵션 창을 여는 중 오류가 발생했습니다.\n\nboom"}));
    EXPECT_TRUE(fx->log.last().contains(QStringLiteral("'동형문제' 옵션 창은 아직 사용할 수 없습니다.")));

    // A dashboard with no frame can't open a type's dialog and reports that the main window isn't
    // ready.
    OptionsDashboard lone(nullptr, QString(), nullptr);
    boxes.clear();
    lone.open_edit_dialog("동형문제");
    EXPECT_EQ(boxes, QStringList{"info|알림|메인 창이 준비되지 않아 '동형문제' 옵션을 열 수 없습니다."});
}

TEST_F(DashboardTest, SavingRecoloursTheMakeQuestionsWindowsOptionButtons) {
    // Gives the frame a saved workbook with a 대기열 sheet before the make-questions window is built
    // from its selection and host.
    const QString wb_path = QDir(home.path()).filePath("수업.xlsx");
    auto wb = xlsx::Workbook::create("대기열");
    wb->sheet("대기열").set_text(1, 1, "P1");
    wb->save_as(wb_path);
    frame->document().adopt_path(wb_path);
    // an existing file without any 요지 key
    write_file(path, R"({"빈칸추론mode": 2, "추론paraphrase_enabled": true})");
    auto* w = new MakeQuestionsWindow(questions_selection(*frame), questions_host(*frame), frame->window());
    auto style_of = [&](QPushButton* b) { return b ? b->styleSheet() : QString(); };
    // The two styles compared below: a modified type's button is filled, a default type's is plain
    // white.
    const QString modified = "background: #DDA15C; color: white;";
    const QString plain = "background: white; color: black;";
    // colours at build
    EXPECT_TRUE(style_of(parts(w).문제option_buttons.value("빈칸추론")).contains(modified));
    EXPECT_TRUE(style_of(parts(w).실모option_buttons.value("추론")).contains(modified));
    EXPECT_TRUE(style_of(parts(w).문제option_buttons.value("요지")).contains(plain));

    open();
    tick("빈칸추론");
    // A button is deleted before the save; afterwards the 실모 map no longer holds it, and the
    // recolour runs without painting it.
    delete parts(w).실모option_buttons.value("요지");  // a destroyed button is skipped
    dashboard->reset_selected_button()->click();
    // Resetting 빈칸추론 turns its button plain with hover #DDA15E; 추론, not reset, keeps the modified
    // fill with hover #CA7900.
    EXPECT_TRUE(style_of(parts(w).문제option_buttons.value("빈칸추론")).contains(plain));
    EXPECT_TRUE(style_of(parts(w).문제option_buttons.value("빈칸추론")).contains(":hover { background: #DDA15E; }"));
    EXPECT_TRUE(style_of(parts(w).문제option_buttons.value("추론")).contains(modified));
    EXPECT_TRUE(style_of(parts(w).문제option_buttons.value("추론")).contains(":hover { background: #CA7900; }"));
    EXPECT_TRUE(style_of(parts(w).문제option_buttons.value("요지")).contains(plain));
    EXPECT_FALSE(parts(w).실모option_buttons.contains("요지"));

    // the make-questions state's entry point, used by the option dialogs
    write_file(path, R"({"요지mode": 2})");
    // The make-questions state repaints one type from the file as it now stands, so 요지mode 2 turns
    // 요지's button modified.
    frame->make_questions().update_option_button_color("요지");
    EXPECT_TRUE(style_of(parts(w).문제option_buttons.value("요지")).contains(modified));
    delete w;
    // With the window deleted this call must do nothing, the test passing as long as it returns
    // without crashing.
    frame->make_questions().update_option_button_color("요지");  // the window is gone: nothing to paint
}

namespace {
// Counts each request to recolour all option buttons, so the test can tell how many saves reached
// it.
class FakeComposer : public QObject, public OptionButtonOwner {
public:
    int recolours = 0;
    void update_all_option_button_colors() override { ++recolours; }
};
}  // namespace

TEST_F(DashboardTest, TheComposerKeptByTheMainFrameRecoloursAfterEverySave) {
    FakeComposer composer;
    // The frame holds a raw pointer to a stack object; it is cleared at the end so the frame never
    // keeps it past this test.
    frame->make_questions().manual_mocktest_popup = &composer;
    open();
    dashboard->reset_all_button()->click();
    // One recolour per save: reset-all saves once, and the close button's save makes the second.
    EXPECT_EQ(composer.recolours, 1);
    dashboard->close_button()->click();
    EXPECT_EQ(composer.recolours, 2);
    frame->make_questions().manual_mocktest_popup = nullptr;
}

// The four variants share every label except the first content-change option and the second
// description; the first description is the same for all.
TEST(TransformOptionsFrameTest, VariantsLabelsAndGreying) {
    struct Case {
        TransformVariant v;
        const char* first;
        const char* second_description;
    };
    const Case cases[] = {
        {TransformVariant::A, "내용 변화 없음", "글의 요지는 유지하되, 세부사항에 변화를 줍니다."},
        {TransformVariant::B, "변화 없음", "글의 요지는 유지하되, 세부 내용(예시, 통계 등)을 변경합니다."},
        {TransformVariant::C, "변화 없음", "요지는 유지하되, 예시/설명 등 세부 사항을 변경합니다."},
        {TransformVariant::D, "변화 없음", "글의 요지는 유지하되, 세부 사항을 변경합니다."},
    };
    for (const Case& c : cases) {
        TransformOptionsFrame f(nullptr, QString(), c.v);
        EXPECT_EQ(f.switch_box()->text(), "지문을 변형하여 출제");
        EXPECT_EQ(f.row_label(0)->text(), "지문 난이도:");
        EXPECT_EQ(f.row_label(1)->text(), "지문 길이:");
        EXPECT_EQ(f.row_label(2)->text(), "내용 변경 방식:");
        EXPECT_EQ(f.radio(0, 1)->text(), "더 쉽게");
        EXPECT_EQ(f.radio(0, 3)->text(), "더 높게");
        EXPECT_EQ(f.radio(1, 2)->text(), "비슷하게");
        EXPECT_EQ(f.radio(2, 0)->text(), c.first);
        EXPECT_EQ(f.radio(2, 3)->text(), "간접연계");
        EXPECT_EQ(TransformOptionsFrame::descriptions(c.v).value(1), c.second_description);
        EXPECT_EQ(TransformOptionsFrame::descriptions(c.v).value(0), "글의 요지 및 세부사항을 그대로 유지합니다.");
    }
    EXPECT_EQ(TransformOptionsFrame::descriptions(TransformVariant::A).value(2), "글의 요지 자체를 바꿉니다");

    TransformOptionsFrame f;
    // Ten radio buttons in all across the three rows; the first field of TransformValues is the
    // switch.
    EXPECT_EQ(f.radios().size(), 10);
    f.set_values({true, 3, 1, 2});
    for (QRadioButton* r : f.radios()) EXPECT_TRUE(r->isEnabled());
    EXPECT_TRUE(f.row_label(0)->styleSheet().contains("color: black"));
    // Turning the switch off disables and greys every radio and label, but values() keeps the
    // three levels and only the switch field becomes false.
    f.switch_box()->click();  // off
    for (QRadioButton* r : f.radios()) EXPECT_FALSE(r->isEnabled());
    EXPECT_TRUE(f.row_label(1)->styleSheet().contains("color: gray"));
    EXPECT_TRUE(f.radio(0, 1)->styleSheet().contains("#d0d0d0"));
    EXPECT_EQ(f.values(), (TransformValues{false, 3, 1, 2}));  // the values stay
    f.switch_box()->click();
    EXPECT_EQ(f.values(), (TransformValues{true, 3, 1, 2}));

    // hover descriptions through an owner's hook
    QStringList hung;
    TransformOptionsFrame d(nullptr, QString(), TransformVariant::C);
    // The hook is called at once for each described radio: four times for variant C, ending with
    // 간접연계.
    d.enable_descriptions([&](QWidget* w, const QString& text) { hung << static_cast<QRadioButton*>(w)->text() + "|" + text; });
    ASSERT_EQ(hung.size(), 4);
    EXPECT_EQ(hung[3], "간접연계|관련 소재로 완전히 새로운 지문을 생성합니다.");
}

// The whole screen with the dashboard over the main window, then the bulk popup and a
// confirmation, for a look by eye (set TOLVEX_SCREENSHOT_DIR and run under a real display).
TEST_F(DashboardTest, ScreenshotOverTheMainWindow) {
    const QString dir = qEnvironmentVariable("TOLVEX_SCREENSHOT_DIR");
    // Runs only when a folder for pictures is given, so ordinary runs skip it.
    if (dir.isEmpty()) GTEST_SKIP() << "TOLVEX_SCREENSHOT_DIR not set";
    write_file(path, R"({"내용일치한mode": 2, "순서paraphrase_enabled": true, "순서difficulty_level": 3,
                        "순서content_change_mode": 1, "영작1_questions_per_passage": 2})");
    frame->build_menu_bar(window->menuBar());
    window->setWindowTitle("Tolvex v3.1.1");
    window->resize(1100, 800);
    window->move(20, 20);
    window->show();
    QTest::qWait(300);
    // Opens the dashboard through the menu, as a user would, then finds it as a visible top-level
    // window.
    testing_support::parts(frame).choose("문제 옵션 관리");
    dashboard = top_level<OptionsDashboard>();
    ASSERT_TRUE(dashboard);
    tick("순서");
    tick("삽입");
    QTest::qWait(500);
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/screen_dashboard.png");
    dashboard->grab().save(dir + "/dashboard.png");
    if (auto* area = dashboard->findChild<QScrollArea*>()) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
    QTest::qWait(200);
    dashboard->grab().save(dir + "/dashboard_middle.png");
    if (auto* area = dashboard->findChild<QScrollArea*>()) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QTest::qWait(200);
    dashboard->grab().save(dir + "/dashboard_end.png");

    // The bulk popup is modal, so this timer runs inside its loop: it toggles the switch for both
    // pictures and cancels, leaving the file unchanged.
    QTimer::singleShot(500, [&] {
        auto* p = top_level<BulkParaphrasePopup>();
        ASSERT_TRUE(p);
        p->block()->switch_box()->click();
        QTest::qWait(200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/screen_bulk.png");
        p->block()->switch_box()->click();
        QTest::qWait(200);
        p->grab().save(dir + "/bulk_off.png");
        p->cancel_button()->click();
    });
    dashboard->bulk_button()->click();

    // With recorded answers off the real confirmation box appears; the timer captures the screen
    // and then closes whatever modal widget is active, to unblock the click.
    fx->answers.active = false;  // the real confirmation, for the picture
    QTimer::singleShot(500, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/screen_confirm.png");
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    dashboard->reset_all_button()->click();
    dashboard->close();
    QTest::qWait(200);

    // the make-questions window's 옵션 buttons in the file's colours
    const QString wb_path = QDir(home.path()).filePath("수업.xlsx");
    auto wb = xlsx::Workbook::create("대기열");
    wb->sheet("대기열").set_text(1, 1, "P1");
    wb->save_as(wb_path);
    frame->document().adopt_path(wb_path);
    write_file(path, R"({"빈칸추론mode": 2, "추론paraphrase_enabled": true})");
    // Builds the make-questions window from the rewritten file so its 옵션 buttons are captured in
    // the modified and plain colours.
    auto* w = new MakeQuestionsWindow(questions_selection(*frame), questions_host(*frame), frame->window());
    w->show();
    QTest::qWait(300);
    w->grab().save(dir + "/make_questions.png");
    delete w;
}
