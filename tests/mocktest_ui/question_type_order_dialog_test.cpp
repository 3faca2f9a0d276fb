// "유형별 정렬" and "유형별 정렬 세팅" on a real main frame: the sort of the shown mock sheet
// with its one undo, the busy refusal, and the dialog's drag, reset and save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>

#include "core/app_state.h"
#include "core/type_tables.h"
#include "mocktest/question_type_order.h"
#include "mocktest/question_type_order_dialog.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support_ui/frame_parts.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/question_type_order_parts.h"

namespace {

using Box = testing_support::RecordedBox;
using testing_support::parts;

// Reads column A of a sheet from the saved file, one entry for each row from 1 to max_row, so the
// tests check what was written to disk. An empty cell still yields an entry, which keeps the blank
// key in its place.
QStringList column_a(const QString& path, const QString& sheet) {
    auto wb = xlsx::Workbook::open(path, {.read_only = true});
    QStringList out;
    const xlsx::Sheet& s = wb->sheet(sheet);
    for (int r = 1; r <= s.max_row(); ++r) out << s.text(r, 1);
    return out;
}

// Builds a main frame whose shown sheet "실전모의고사 1회" has keys[i] in column A and "q<i>" in column B
// of row i+1, alongside a one-cell "대기열" sheet. The file is loaded, picked in the selector and
// chosen through the frame's parts.
class TypeOrder : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<testing_support::MainFrameFixture>(testing_support::MainFrameOptions{
            .size = QSize(), .logged_in = false, .menu_bar = true, .show = false});
        window = fx->window.get();
        frame = fx->frame;
        mocktest::install_type_sort_openers(*frame);
        path = QDir(home.path()).filePath("project.xlsx");
        auto wb = xlsx::Workbook::create("대기열");
        wb->sheet("대기열").set_text(1, 1, "a");
        xlsx::Sheet& m = wb->append_sheet("실전모의고사 1회");
        for (int i = 0; i < keys.size(); ++i) {
            m.set_text(i + 1, 1, keys[i]);
            m.set_text(i + 1, 2, QStringLiteral("q%1").arg(i));
        }
        wb->save_as(path);
        frame->load_file(path);
        frame->document().set_sheet_selector("실전모의고사 1회");
        testing_support::parts(frame).choose_sheet("실전모의고사 1회");
        window->show();
        // Boxes raised while loading are cleared, so the size checks in each test count only that
        // test's own boxes.
        fx->boxes.clear();
    }
    void TearDown() override { fx.reset(); }
    testing_support::TempHome home;
    std::unique_ptr<testing_support::MainFrameFixture> fx;
    QMainWindow* window = nullptr;
    MainFrame* frame = nullptr;
    QString path;
    // The keys mix "x // type_level" entries with an empty key and an untagged "plain", so the
    // sort must place the entries it cannot classify.
    const QStringList keys = {"a // 순서_Normal", "b // 빈칸추론_Hard", "", "c // 빈칸추론_Normal", "plain", "d // 어휘3단계_Normal"};
};

}  // namespace

TEST_F(TypeOrder, SortWithoutSettingsAndOneUndoRestoresTableAndSheet) {
    testing_support::parts(frame).choose_row_entry("유형별 정렬");
    // The expected order is 어휘3단계 first, then the 빈칸추론 rows with Normal ahead of Hard, then 순서.
    // The empty key and "plain" follow at the end in their original order.
    const QStringList sorted = {"d // 어휘3단계_Normal", "c // 빈칸추론_Normal", "b // 빈칸추론_Hard", "a // 순서_Normal", "", "plain"};
    EXPECT_EQ(column_a(path, "실전모의고사 1회"), sorted);
    EXPECT_EQ(frame->document().table().row(0)[0], sorted[0]);
    // Column B moves with column A: "d // …" was in row 6, which held "q5".
    EXPECT_EQ(frame->document().table().row(0)[1], "q5");
    EXPECT_EQ(xlsx::Workbook::open(path, {.read_only = true})->sheet("실전모의고사 1회").column_width(5), 60);
    // One undo restores both the saved sheet and the table, and raises no box.
    testing_support::parts(frame).table().undo();
    EXPECT_EQ(column_a(path, "실전모의고사 1회"), keys);
    EXPECT_EQ(frame->document().table().row(0)[0], keys[0]);
    EXPECT_TRUE(fx->boxes.empty());

    // While processing_flag is set, the sort is refused with a single box and the file keeps its
    // original order.
    state::processing_flag = true;
    testing_support::parts(frame).choose_row_entry("유형별 정렬");
    ASSERT_EQ(fx->boxes.size(), 1u);
    EXPECT_EQ(fx->boxes[0].text, "출제중엔 내용을 수정할 수 없습니다.");
    EXPECT_EQ(column_a(path, "실전모의고사 1회"), keys);
}

TEST_F(TypeOrder, DialogDragsResetsAndSaves) {
    QStringList got;
    auto* d = mocktest::open_question_type_order_settings(window, state::app_data_dir(), QString(), tables::실모rows,
                                                          [&](const QStringList& order) { got = order; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d, testing_support::kPatienceMs));
    EXPECT_EQ(d->windowTitle(), "유형별 정렬 세팅");
    EXPECT_EQ(parts(d).order, tables::실모rows);
    // The helper simulates a drag in three steps: press on the source row, move to the target
    // row's centre, then release. The target is scrolled into view first and events are processed,
    // so the global points map onto visible widgets. Before the release it also checks that the
    // drop highlight is on the target row.
    auto drag = [&](int from, int to) {
        QFrame* target = d->row_frame(to);
        d->list()->ensureWidgetVisible(target);
        QApplication::processEvents();
        d->drag_manager()->on_press(from, d->row_frame(from)->mapToGlobal(QPoint(5, 5)));
        d->drag_manager()->on_motion(target->mapToGlobal(target->rect().center()));
        EXPECT_EQ(d->drag_manager()->highlighted(), to);
        d->drag_manager()->on_release();
        QApplication::processEvents();
    };
    const int vocab = static_cast<int>(tables::실모rows.indexOf("어휘3단계"));
    // Dropped on row 19, 어휘3단계 ends at index 18, while a drop on row 0 puts 동형문제 first.
    drag(vocab, 19);
    EXPECT_EQ(parts(d).order.indexOf("어휘3단계"), 18);
    drag(static_cast<int>(parts(d).order.indexOf("동형문제")), 0);
    EXPECT_EQ(parts(d).order.first(), "동형문제");
    const QStringList before = parts(d).order;
    // Dropping a row on itself must leave the order unchanged.
    drag(3, 3);  // on its own row
    EXPECT_EQ(parts(d).order, before);
    // Resetting brings back tables::실모rows, which is also the order shown when the dialog opens
    // with nothing saved.
    d->reset_to_default();
    EXPECT_EQ(parts(d).order, tables::실모rows);
    drag(0, 19);
    const QStringList mine = parts(d).order;
    // Confirming passes the dragged order to the callback and writes it to the settings file,
    // which load_question_type_order reads back unchanged.
    d->confirm_and_close();
    EXPECT_EQ(got, mine);
    const QString file = mocktest::sort_settings_path(state::app_data_dir());
    EXPECT_EQ(mocktest::load_question_type_order(file, tables::실모rows), mine);
}

// A directory created at the settings file's path makes the save fail. The dialog must then raise
// exactly one error box and stay open, and the QPointer shows whether it was deleted.
TEST_F(TypeOrder, AFailedSaveKeepsTheDialogOpen) {
    // a folder where the settings file should be
    const QString file = mocktest::sort_settings_path(state::app_data_dir());
    ASSERT_TRUE(QDir().mkpath(file));
    auto* d = mocktest::open_question_type_order_settings(window, state::app_data_dir(), QString(), tables::실모rows);
    QPointer<QWidget> guard(d);
    d->confirm_and_close();
    ASSERT_EQ(fx->boxes.size(), 1u);
    EXPECT_TRUE(fx->boxes[0].text.startsWith("설정을 저장하는 중 오류가 발생했습니다: ")) << fx->boxes[0].text.toStdString();
    ASSERT_TRUE(guard);
    EXPECT_TRUE(d->isVisible());
    d->close();
}
