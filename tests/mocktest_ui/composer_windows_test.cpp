// The launcher "출제 문항 수 설정", the composer "실전모의고사 수동출제", its passage picker,
// the passage edit dialog and the row drag, offscreen over a temporary workbook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include "core/app_state.h"
#include "generation/run_selection.h"
#include "make_questions/option_openers.h"
#include "make_questions/passage_checkbox_list_widget.h"
#include "make_questions/passage_list_model.h"
#include "make_questions/make_questions_selection.h"
#include "mocktest/composer_files.h"
#include "mocktest/custom_dropdown_widget.h"
#include "mocktest/manual_mocktest_popup.h"
#include "mocktest/passage_edit_dialog.h"
#include "mocktest/question_count_popup.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "support_ui/desktop_screen.h"
#include "core/prompts_dialog.h"

using namespace mocktest;

namespace {

// processEvents alone does not run deleteLater outside an event loop. Sending DeferredDelete makes
// closed windows really go, which the QPointer checks below depend on.
void flush(int ms = 0) {
    if (ms > 0) QTest::qWait(ms);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// With TOLVEX_SHOTS_DIR set, windows are saved there as PNGs for a look by eye (under
// xvfb-run with QT_QPA_PLATFORM=xcb the whole screen too).
void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR");
    if (dir.isEmpty() || !w) return;
    QDir().mkpath(dir);
    // The 50 ms wait lets layout and painting settle before the grab.
    flush(50);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    // Window id 0 grabs the whole screen, and only an xcb screen has that to give.
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        QApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name + QStringLiteral("_screen.png")));
}

// Gives n distinct tokens "w0 w1 …" joined by single spaces, so split(' ') on the result has
// exactly n parts.
QString words(int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("w%1").arg(i);
    return w.join(u' ');
}

// Records what the composer asks of the openers.
class RecordingOpeners : public make_questions::OptionOpeners {
public:
    RecordingOpeners() : make_questions::OptionOpeners(sel_store) {}
    // Each call is recorded as "type|mock-or-dash|passage id|row or dash|level". Returning nullptr
    // means no option window is actually opened.
    QObject* open(const QString& type, const make_questions::OpenerArgs& a) override {
        opened << QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(type, a.실모flag ? QStringLiteral("mock") : QStringLiteral("-"), a.수동출제할지문번호,
                           a.row_idx ? QString::number(*a.row_idx) : QStringLiteral("-"), a.난이도);
        // Keeps the composer passed in, so a test can check that the opener receives the window
        // that called it.
        composer = a.manual_mocktest_popup;
        return nullptr;
    }
    QStringList opened;
    QObject* composer = nullptr;
    make_questions::MakeQuestionsSelection sel_store;
};

class ComposerWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every box prompt's line is collected, so boxes.last() is the message the last action
        // showed.
        answers.on_asked = [this](const prompts::Prompt& p) {
            if (p.is_box()) boxes << p.line();
        };
        // manual_edited_texts() is shared state that outlives a test. Clearing it keeps one test's
        // 수동 keys out of the next.
        manual_edited_texts().clear();
    }
    void TearDown() override {
        // Composers and launchers are created with new and no parent. Closing them and flushing is
        // what disposes of those still open.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        flush();
    }

    // Builds a queue sheet "대기열" whose row i holds id Pi and its text. The file name carries n, so
    // composers with different queue sizes use separate files, and the same n overwrites.
    QString workbook(int n) {
        auto wb = xlsx::Workbook::create("대기열");
        for (int i = 1; i <= n; ++i) {
            wb->sheet("대기열").set_text(i, 1, QStringLiteral("P%1").arg(i));
            wb->sheet("대기열").set_text(i, 2, QStringLiteral("Passage text %1").arg(i));
        }
        const QString path = QDir(home.path()).filePath(QStringLiteral("q%1.xlsx").arg(n));
        wb->save_as(path);
        return path;
    }

    // The hand-off callback records the rows and options file it gets. It returns hand_off_result,
    // so a test can make the hand-off refuse.
    ManualMocktestPopup* composer(int queue, int count, QStringList selected = {}, std::optional<ojson> restore = {}) {
        ComposerContext ctx;
        ctx.excel_file = workbook(queue);
        ctx.count = count;
        ctx.openers = &openers;
        ctx.selected_passages = selected;
        ctx.restore_state_data = restore;
        ctx.options_file_path = QDir(home.app_data()).filePath("manual_mocktest_options.json");
        ctx.sample_file_exists = [] { return true; };
        ctx.process_excel_callback = [this](const HandOffRows& rows, const QString& file) {
            handed.push_back(rows);
            handed_file = file;
            return hand_off_result;
        };
        auto* c = new ManualMocktestPopup(std::move(ctx));
        c->show();
        flush();
        return c;
    }

    testing_support::TempHome home;
    prompts::TestAnswerer answers;
    QStringList boxes;
    // A reference into the answerer: setting it decides the reply to the next yes/no question,
    // such as "Overwrite".
    bool& answer = answers.yes;
    RecordingOpeners openers;
    std::vector<HandOffRows> handed;
    QString handed_file;
    // True by default, so start() succeeds unless a test sets it to false.
    bool hand_off_result = true;
};

QuestionCountPopup* launcher(const QString& path, int count, std::function<void(int, QStringList, std::optional<ojson>)> open) {
    auto* l = new QuestionCountPopup(nullptr, path, count,
                                     [open](int n, const QStringList& s, const std::optional<ojson>& r) { open(n, s, r); });
    l->show();
    flush();
    return l;
}

}  // namespace

TEST_F(ComposerWindowsTest, LauncherChecksTheCountSwitchesModesAndHandsTheTickedIdsInOrder) {
    const QString path = workbook(20);
    std::vector<std::pair<int, QStringList>> opened;
    QPointer<QuestionCountPopup> l = launcher(path, 20, [&](int n, QStringList s, std::optional<ojson>) { opened.push_back({n, s}); });
    EXPECT_EQ(l->windowTitle(), "출제 문항 수 설정");
    // The launcher opens in "number" mode, where the list's sort buttons stay disabled.
    EXPECT_EQ(l->size(), QSize(600, 550));
    EXPECT_EQ(l->mode(), "number");
    EXPECT_FALSE(l->ascending_button()->isEnabled());
    // Zero, a negative, a fraction and an empty entry each give the same warning, and the launcher
    // stays open.
    for (const QString& bad : {QStringLiteral("0"), QStringLiteral("-2"), QStringLiteral("2.5"), QString()}) {
        l->entry()->setText(bad);
        EXPECT_FALSE(l->on_confirm_question_count());
        EXPECT_EQ(boxes.last(), "warning|경고|올바른 숫자를 입력하세요. (1 이상의 정수)");
        EXPECT_TRUE(l);
    }
    // ticking a passage in number mode switches to manual and enables the list buttons
    l->passage_list()->press_row(4, l->passage_list()->checkbox_at(4)->mapToGlobal(QPoint(3, 3)), false);
    l->passage_list()->release_pointer(Qt::NoModifier);
    flush();
    EXPECT_EQ(l->mode(), "manual");
    EXPECT_TRUE(l->ascending_button()->isEnabled());
    EXPECT_FALSE(l->entry()->isEnabled());
    l->list_model()->set_checked(1, true);
    // The count label may update a moment after the model changes, so it is polled rather than
    // read at once.
    EXPECT_TRUE(testing_support::wait_until([&] { return l->count_label()->text() == "선택된 지문 수: 2"; }))
        << l->count_label()->text().toStdString();
    l->descending_button()->click();
    // After the descending sort the ticked ids come out as P5, P2, and this is the order handed
    // on.
    EXPECT_EQ(l->list_model()->get_checked_passages(), (QStringList{"P5", "P2"}));
    // A valid confirm closes the launcher and deletes it, which the null QPointer after flush()
    // shows.
    ASSERT_TRUE(l->on_confirm_question_count());
    flush();
    EXPECT_FALSE(l);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, 2);
    EXPECT_EQ(opened[0].second, (QStringList{"P5", "P2"}));

    // none ticked in manual mode; the toggle
    QPointer<QuestionCountPopup> l2 = launcher(path, 20, [&](int n, QStringList s, std::optional<ojson>) { opened.push_back({n, s}); });
    l2->set_mode("manual");
    EXPECT_FALSE(l2->on_confirm_question_count());
    EXPECT_EQ(boxes.last(), "warning|경고|출제할 지문을 1개 이상 선택하세요.");
    l2->toggle_button()->click();
    EXPECT_EQ(l2->toggle_button()->text(), "전체해제");
    // The toggle ticks all 20 passages and flips its own text.
    EXPECT_EQ(l2->count_label()->text(), "선택된 지문 수: 20");
    // 50 in number mode on a queue of 20: 50 rows, no passages handed over
    l2->set_mode("number");
    l2->entry()->setText("50");
    ASSERT_TRUE(l2->on_confirm_question_count());
    EXPECT_EQ(opened.back().first, 50);
    EXPECT_TRUE(opened.back().second.isEmpty());
    ManualMocktestPopup* c = composer(20, 50);
    EXPECT_EQ(c->row_count(), 50);
    // Rows 1–20 get P1–P20 by default; rows past the queue, like 21, get the placeholder passage.
    EXPECT_EQ(c->model().row(21).passage, kPassagePlaceholder);
}

TEST_F(ComposerWindowsTest, RestoreReadsTheLastStateOrSaysWhyNot) {
    const QString path = workbook(5);
    std::vector<std::optional<ojson>> restored;
    QPointer<QuestionCountPopup> l = launcher(path, 5, [&](int, QStringList, std::optional<ojson> r) { restored.push_back(r); });
    // No file, unreadable JSON and row_count 0 each give their own box and return false, while the
    // launcher stays open.
    EXPECT_FALSE(l->restore_last_mocktest_state());
    EXPECT_EQ(boxes.last(), "info|알림|저장된 모의고사 설정이 없습니다.");
    QDir().mkpath(home.app_data());
    auto write = [](const QByteArray& b) {
        QFile f(last_state_file_path());
        f.open(QIODevice::WriteOnly);
        f.write(b);
    };
    write("{broken");
    EXPECT_FALSE(l->restore_last_mocktest_state());
    EXPECT_EQ(boxes.last(), "error|오류|저장된 설정 파일이 손상되었습니다.");
    write(R"({"row_count": 0, "rows": []})");
    EXPECT_FALSE(l->restore_last_mocktest_state());
    EXPECT_EQ(boxes.last(), "info|알림|저장된 모의고사 설정이 비어있습니다.");
    EXPECT_TRUE(l);

    // a composer left with three rows comes back the same
    ManualMocktestPopup* c = composer(5, 3);
    c->on_waiting_type_change(2, "P5");
    c->on_problem_type_change(3, "빈칸추론");
    c->on_hardness_change(3, "Hard");
    // Cancelling writes the last state, which is why the launcher's restore now succeeds.
    c->cancel();
    flush();
    ASSERT_TRUE(l->restore_last_mocktest_state());
    ASSERT_EQ(restored.size(), 1u);
    // The restored row_count becomes the composer's count, and the state fills in passages, types
    // and levels. Both the model and the menus are checked.
    ManualMocktestPopup* back = composer(5, (*restored[0])["row_count"].get<int>(), {}, restored[0]);
    EXPECT_EQ(back->model().row(2).passage, "P5");
    EXPECT_EQ(back->model().row(3).type, "빈칸추론");
    EXPECT_EQ(back->model().row(3).level, "Hard");
    EXPECT_EQ(back->row_widgets(3).hardness_menu->currentText(), "Hard");
    EXPECT_EQ(back->row_widgets(2).waiting_menu->get(), "P5");
}

TEST_F(ComposerWindowsTest, ComposerLayoutRowsAndStart) {
    const testing_support::DesktopScreen desktop;  // the window's size where the screen has the room
    ManualMocktestPopup* c = composer(4, 3);
    EXPECT_EQ(c->windowTitle(), "실전모의고사 수동출제");
    EXPECT_GE(c->width(), 820);
    auto& r1 = c->row_widgets(1);
    EXPECT_EQ(r1.index_label->text(), "1");
    // A new row starts as 어휘3단계 with the hardness menu disabled and status 자동.
    EXPECT_EQ(r1.problem_menu->currentText(), "어휘3단계");
    EXPECT_FALSE(r1.hardness_menu->isEnabled());
    EXPECT_EQ(r1.current_status_label->text(), "자동");

    // the type rule on the widgets: 주제 Normal only, 추론 offers Hard
    c->on_problem_type_change(1, "주제");
    EXPECT_FALSE(c->row_widgets(1).hardness_menu->isEnabled());
    c->on_problem_type_change(1, "추론");
    EXPECT_TRUE(c->row_widgets(1).hardness_menu->isEnabled());
    EXPECT_EQ(c->row_widgets(1).hardness_menu->currentText(), "Normal");

    // status: a key in manual_edited_texts reads 수동 in red; a call without a row re-reads all
    manual_edited_texts().set("P2 // 어휘3단계_Normal", "marked");
    c->update_current_status_label수동실모(std::nullopt, "ignored");
    EXPECT_EQ(c->row_widgets(2).current_status_label->text(), "수동");
    EXPECT_TRUE(c->row_widgets(2).current_status_label->styleSheet().contains("red"));
    EXPECT_EQ(c->row_widgets(1).current_status_label->text(), "자동");

    // "옵션" calls the type's opener with the row's arguments and the composer
    c->row_widgets(2).option_button->click();
    c->_open_option(1);
    // Row 2 sends its mock flag, passage id, row and level. Row 1's 추론 call sends no flag, id or
    // level.
    EXPECT_EQ(openers.opened, (QStringList{"어휘3단계|mock|P2|2|Normal", "추론|-||1|"}));
    EXPECT_EQ(openers.composer, c);
    // choosing 동형문제 in the menu opens its dialog a moment later
    c->on_problem_type_selected(3, "동형문제");
    // The 동형문제 dialog opens after a delay, so the record is polled for.
    EXPECT_TRUE(testing_support::wait_until([&] { return openers.opened.last() == "동형문제|mock|P3|3|Normal"; }))
        << openers.opened.last().toStdString();

    // start: the 동형문제 row has no sample
    EXPECT_FALSE(c->start());
    EXPECT_EQ(boxes.last(), "warning|경고|3번 문제의 동형문제 샘플이 입력되지 않았습니다.\n'옵션'버튼을 클릭하여 동형으로 제작할 샘플을 입력해 주세요.");
    c->set_copy_question_content(3, QStringLiteral("[Passage]\nS\n[Question]\nQ\n[Answer]\nA"));
    // a refused hand-off (busy) leaves the composer open with its rows
    hand_off_result = false;
    QPointer<ManualMocktestPopup> guard(c);
    // The refused hand-off still reached the callback, which is why handed has two entries after
    // the successful start.
    EXPECT_FALSE(c->start());
    flush();
    ASSERT_TRUE(guard);
    EXPECT_TRUE(c->isVisible());
    hand_off_result = true;
    EXPECT_TRUE(c->start());
    flush();
    EXPECT_FALSE(guard);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1].selected_waiting, (QStringList{"P1", "P2", "P3"}));
    // Types are "type_level" per row, in row order.
    EXPECT_EQ(handed[1].selected_types, (QStringList{"추론_Normal", "어휘3단계_Normal", "동형문제_Normal"}));
    // Samples are keyed by the row number as a string.
    EXPECT_EQ((*handed[1].copy_question_contents)["3"], "[Passage]\nS\n[Question]\nQ\n[Answer]\nA");
    EXPECT_EQ(handed_file, QDir(home.app_data()).filePath("manual_mocktest_options.json"));

    // no rows: the message, and still a last state with row_count 0
    ManualMocktestPopup* e = composer(4, 1);
    e->delete_row(1);
    EXPECT_EQ(e->row_count(), 0);
    EXPECT_FALSE(e->start());
    EXPECT_EQ(boxes.last(), "warning|경고|지문이 없습니다. '+' 버튼을 클릭하여 지문을 1개 이상 추가하세요");
    EXPECT_EQ(read_last_state(last_state_file_path()).status, LastStateRead::Status::Empty);
    // Even with no rows the last state file is written, holding row_count 0.
    EXPECT_EQ(JsonStore(last_state_file_path()).read()["row_count"], 0);
}

TEST_F(ComposerWindowsTest, PickerMarksDuplicatesSizesItsListAndKeepsTheRowsStill) {
    ManualMocktestPopup* c = composer(16, 3);
    c->on_waiting_type_change(3, "P1");
    CustomDropdown* p1 = c->row_widgets(1).waiting_menu;
    CustomDropdown* p2 = c->row_widgets(2).waiting_menu;
    CustomDropdown* p3 = c->row_widgets(3).waiting_menu;
    // Rows 1 and 3 both chose P1, so both faces turn red; row 2's P2 is unique.
    EXPECT_EQ(p1->face_text_color(), "#B22222");
    EXPECT_EQ(p3->face_text_color(), "#B22222");
    EXPECT_EQ(p2->face_text_color(), "#1F2937");
    p2->open_list();
    flush();
    ASSERT_TRUE(p2->list_open());
    EXPECT_EQ(p2->item_color(0), "#B22222");  // P1, chosen in rows 1 and 3
    EXPECT_EQ(p2->item_color(1), "#1F2937");  // P2 is row 2's own
    shot(c, "picker_list_open");
    // Sixteen entries overflow the list, so it is capped at 450 px and scrolls. The three-entry
    // list below is only 94 px.
    EXPECT_EQ(p2->list_area()->height(), 450);
    EXPECT_GT(p2->list_area()->verticalScrollBar()->maximum(), 0);
    // the wheel over the open list moves the list, not the rows
    const int rows_before = c->row_area()->verticalScrollBar()->value();
    // One wheel notch downwards (angle delta -120) sent straight to the list's viewport.
    QWheelEvent wheel(QPointF(5, 5), p2->list_area()->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(p2->list_area()->viewport(), &wheel);
    EXPECT_GT(p2->list_area()->verticalScrollBar()->value(), 0);
    // The row area must not scroll while the open list takes the wheel.
    EXPECT_EQ(c->row_area()->verticalScrollBar()->value(), rows_before);
    p2->select_value("P7");
    flush();
    // Picking a value closes the list and writes the id into the model.
    EXPECT_FALSE(p2->list_open());
    EXPECT_EQ(c->model().row(2).passage, "P7");

    ManualMocktestPopup* small = composer(3, 1);
    small->row_widgets(1).waiting_menu->open_list();
    flush();
    EXPECT_EQ(small->row_widgets(1).waiting_menu->list_area()->height(), 94);
    small->row_widgets(1).waiting_menu->close_list();

    // an edit shows " (수정됨)"; another id drops it, also when the first id comes back
    c->_on_passage_edited(2, "P7", words(60));
    // Leaving P7 for P8 drops the edit, so coming back to P7 shows no mark and no edited text
    // remains.
    EXPECT_TRUE(p2->face_text().startsWith("P7 (수정됨)"));
    c->on_waiting_type_change(2, "P8");
    c->on_waiting_type_change(2, "P7");
    EXPECT_EQ(p2->face_text(), "P7");
    EXPECT_TRUE(c->model().edited_passages().empty());
}

TEST_F(ComposerWindowsTest, AComposerOfManyRowsOpensNumberedAndLaidOutInOrder) {
    // the rows of a large count are laid out together; each keeps its number, its place
    // below the one before, its type and the duplicate marks of the whole list
    const int n = 90;
    // With a queue of 40, rows 41–90 hold the placeholder. Row 90 is set to P1 so the duplicate
    // mark spans the whole list.
    ManualMocktestPopup* c = composer(40, n);
    ASSERT_EQ(c->row_count(), n);
    c->on_waiting_type_change(n, "P1");
    flush();
    int above = -1;
    for (int i = 1; i <= n; ++i) {
        auto& w = c->row_widgets(i);
        EXPECT_EQ(w.index_label->text(), QString::number(i));
        // Each label must sit strictly below the previous one, so no row is stacked on another.
        EXPECT_GT(w.index_label->y(), above) << i;
        above = w.index_label->y();
        EXPECT_EQ(w.problem_menu->currentText(), "어휘3단계") << i;
    }
    EXPECT_EQ(c->row_widgets(1).waiting_menu->face_text_color(), "#B22222");
    EXPECT_EQ(c->row_widgets(n).waiting_menu->face_text_color(), "#B22222");
    EXPECT_EQ(c->row_widgets(2).waiting_menu->face_text_color(), "#1F2937");
    // "+" still adds one row at the end, below the others
    c->findChild<QPushButton*>("add_row")->click();
    flush(50);
    ASSERT_EQ(c->row_count(), n + 1);
    EXPECT_EQ(c->row_widgets(n + 1).index_label->text(), QString::number(n + 1));
    EXPECT_GT(c->row_widgets(n + 1).index_label->y(), above);
}

TEST_F(ComposerWindowsTest, PassageEditDialogCountsWordsAndSavesWithinBounds) {
    QStringList saved;
    auto open = [&](const QString& text) {
        // The callback records "id:word count". split(' ') on the saved text shows how many words
        // arrived.
        auto* d = new PassageEditDialog(nullptr, "P1", text, [&](const QString& id, const QString& t) { saved << id + ":" + QString::number(t.split(' ').size()); });
        d->show();
        flush();
        return QPointer<PassageEditDialog>(d);
    };
    auto d = open(words(49));
    EXPECT_EQ(d->windowTitle(), "지문 수정: P1");
    shot(d, "passage_edit_dialog");
    EXPECT_EQ(d->count_label()->text(), "단어 수: 49/2000 (최소 50)");
    EXPECT_EQ(d->warning_label()->text(), " 최소 50 단어 필요");
    EXPECT_FALSE(d->save_button()->isEnabled());
    // With the save button disabled, neither Ctrl+Return nor Meta+Return saves or closes.
    QTest::keyClick(d->text_box(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(d->text_box(), Qt::Key_Return, Qt::MetaModifier);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(d);
    // the first undo does not empty the box
    d->text_box()->undo();
    EXPECT_EQ(d->text_box()->toPlainText(), words(49));
    d->text_box()->setPlainText(words(2001));
    flush();
    EXPECT_EQ(d->warning_label()->text(), " 최대 2000 단어 초과");
    d->text_box()->setPlainText(words(2000));
    flush();
    EXPECT_TRUE(d->save_button()->isEnabled());
    // At exactly 2000 words saving is allowed; Ctrl+Return saves and closes the dialog.
    QTest::keyClick(d->text_box(), Qt::Key_Return, Qt::ControlModifier);
    flush();
    EXPECT_EQ(saved, QStringList{"P1:2000"});
    EXPECT_FALSE(d);
    // Fifty words plus three spaces would split into 53 parts, so "P1:50" shows the trailing
    // spaces are dropped before the save.
    auto d50 = open(words(50) + "   ");
    d50->save_button()->click();
    EXPECT_EQ(saved.last(), "P1:50");
}

TEST_F(ComposerWindowsTest, DraggingAHandleMovesTheRowBeforeOrAfterTheTarget) {
    auto drag = [&](int from, int to, double fraction, bool onto_plus = false) {
        // Each drag uses a fresh 4-row composer. It is tall enough that every row shows, and row 3
        // has a sample that must follow P3.
        ManualMocktestPopup* c = composer(4, 4);
        c->resize(820, 700);
        flush();
        c->model().row(3).sample = QStringLiteral("sample of C");
        auto* m = c->drag_manager();
        QLabel* handle = c->row_widgets(from).drag_handle;
        // The drag manager counts rows from 0, while row_widgets counts from 1.
        m->_on_start(from - 1, handle->mapToGlobal(handle->rect().center()));
        QPoint target;
        if (onto_plus) {
            target = c->add_button()->mapToGlobal(c->add_button()->rect().center());
        } else {
            QLabel* th = c->row_widgets(to).drag_handle;
            // A point high in the target's handle (0.2) drops before that row; a point low in it
            // (0.8) drops after.
            target = th->mapToGlobal(QPoint(th->width() / 2, static_cast<int>(th->height() * fraction)));
        }
        m->_on_motion(target);
        if (fraction > 0.5 && to == 3) shot(c, "drag_indicator");
        EXPECT_TRUE(m->indicator()->isVisible());
        EXPECT_EQ(m->autoscroll_direction(), 0);  // every row visible: no autoscroll
        m->_on_drop();
        QStringList order;
        for (const auto& r : c->model().rows()) order << r.passage;
        // The new row number of P3 is looked up, to check that its sample and its index label
        // moved with it.
        const int c_row = static_cast<int>(order.indexOf("P3")) + 1;
        EXPECT_EQ(c->model().copy_question_contents().at(c_row), "sample of C");
        EXPECT_EQ(c->row_widgets(c_row).index_label->text(), QString::number(c_row));
        EXPECT_FALSE(m->indicator()->isVisible());
        c->close();
        flush();
        return order.join(' ');
    };
    EXPECT_EQ(drag(1, 3, 0.2), "P2 P1 P3 P4");
    EXPECT_EQ(drag(1, 3, 0.8), "P2 P3 P1 P4");
    EXPECT_EQ(drag(1, 1, 0.2), "P1 P2 P3 P4");
    // Even onto its own handle, the lower part moves row 1 after row 2.
    EXPECT_EQ(drag(1, 1, 0.8), "P2 P1 P3 P4");
    EXPECT_EQ(drag(1, 0, 0, true), "P2 P3 P4 P1");  // the "+" row targets the last row
}

TEST_F(ComposerWindowsTest, PresetsSaveLoadDeleteAndKeepAnUnreadableFileAside) {
    ManualMocktestPopup* c = composer(6, 5);
    c->on_problem_type_change(1, "빈칸추론");
    c->on_problem_type_change(5, "순서");
    // No presets exist yet, so the combo shows no placeholder.
    EXPECT_TRUE(c->preset_combo()->placeholderText().isEmpty());
    c->preset_name_entry()->setText("  다섯  ");
    c->save_preset();
    // The name is trimmed before saving: "  다섯  " is stored as "다섯".
    EXPECT_EQ(boxes.last(), "info|Success|프리셋 '다섯'이(가) 저장되었습니다.");
    EXPECT_EQ(c->preset_combo()->currentText(), "다섯");
    EXPECT_TRUE(c->preset_name_entry()->text().isEmpty());
    // declining "Overwrite" leaves the file byte for byte
    QFile f(presets_file_path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    c->on_problem_type_change(1, "삽입");
    // Answering no to "Overwrite" must leave the presets file unchanged byte for byte.
    answer = false;
    c->preset_name_entry()->setText("다섯");
    c->save_preset();
    EXPECT_EQ(boxes.last(), "question|Overwrite|프리셋 '다섯'을(를) 덮어쓰시겠습니까?");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    answer = true;

    // a 5-row preset in a 3-row composer adds rows 4-5 and leaves passages 1-3
    ManualMocktestPopup* three = composer(6, 3);
    three->on_waiting_type_change(1, "P6");
    // With a preset saved, a new composer shows the placeholder with nothing selected.
    EXPECT_EQ(three->preset_combo()->placeholderText(), "불러올 프리셋 선택");
    EXPECT_EQ(three->preset_combo()->currentIndex(), -1);
    // Deleting with no selection only warns.
    three->delete_preset();
    EXPECT_EQ(boxes.last(), "warning|Warning|삭제할 프리셋을 선택해주세요.");
    // Loading the 5-row preset adds rows 4 and 5 and takes types from it. Row 1 keeps P6 and row 4
    // gets P4.
    three->on_preset_selected("다섯");
    flush(20);
    three->on_problem_type_change(3, "동형문제");
    three->_on_passage_edited(2, "P2", words(60));
    manual_edited_texts().set("P4 // 빈칸추론_Normal", "x");
    three->update_current_status_label수동실모(std::nullopt, {});
    shot(three, "composer_after_preset");
    ASSERT_EQ(three->row_count(), 5);
    EXPECT_EQ(three->model().row(1).passage, "P6");
    EXPECT_EQ(three->model().row(4).passage, "P4");
    EXPECT_EQ(three->model().row(1).type, "빈칸추론");
    EXPECT_EQ(three->row_widgets(5).problem_menu->currentText(), "순서");
    EXPECT_EQ(three->row_widgets(5).index_label->text(), "5");
    // Selecting the only preset and deleting it leaves the combo empty.
    three->preset_combo()->setCurrentIndex(0);
    three->delete_preset();
    EXPECT_EQ(boxes.last(), "info|Deleted|프리셋 '다섯'이(가) 삭제되었습니다.");
    EXPECT_EQ(three->preset_combo()->count(), 0);

    // an unreadable presets file: the load error, no presets, and a copy aside with a WARNING line
    QFile bad(presets_file_path());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{oops");
    bad.close();
    QStringList warnings;
    // The sink is added before the broken composer opens, so the warning written when the file is
    // set aside is caught.
    const int sink = state::app_logger().add_sink([&](const logging::Record& r) {
        if (r.level == logging::Level::Warning) warnings << r.message;
    });
    ManualMocktestPopup* broken = composer(6, 2);
    EXPECT_EQ(boxes.last(), "error|Error|프리셋 파일을 불러오는 중 오류가 발생했습니다.");
    EXPECT_EQ(broken->preset_combo()->count(), 0);
    broken->preset_name_entry()->setText("새");
    // Saving over an unreadable file first keeps the old bytes as ".bak", and the logged warning
    // names that path.
    broken->save_preset();
    state::app_logger().remove_sink(sink);
    QFile kept(presets_file_path() + ".bak");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "{oops");
    EXPECT_TRUE(warnings.join("\n").contains(presets_file_path() + ".bak")) << warnings.join("\n").toStdString();
}
