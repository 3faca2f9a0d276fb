// The workbook tool windows on a real main frame: opened through the frame's menus and
// keys, each writes the file once and brings the selector and the table up to date;
// every tool that writes the open workbook refuses while a run is busy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/app_state.h"
#include "library/excel_merger_window.h"
#include "library/passage_delete_window.h"
#include "library/sheet_sorting_window.h"
#include "library/sheet_tools_window.h"
#include "library/workbook_tools_frame.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/frame_parts.h"
#include "support_ui/excel_merger_parts.h"

namespace wt = workbook_tools;

namespace {

using Box = testing_support::RecordedBox;
using testing_support::parts;

// Reads the whole file as raw bytes, or returns an empty array when it cannot be opened. The tests
// compare bytes before and after an action to prove nothing was written, so an unreadable file and
// an empty one look the same here.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the file read-only on every call, so it reports what is on disk rather than what the frame
// holds in memory.
QStringList sheet_names(const QString& path) { return xlsx::Workbook::open(path, {.read_only = true})->sheet_names(); }
// Collects the column-1 text of each used row, in the order used_rows yields them. The tests use
// this to check row order after a sort or a merge.
QStringList column_a(const QString& path, const QString& sheet) {
    auto wb = xlsx::Workbook::open(path, {.read_only = true});
    QStringList out;
    for (int r : wb->sheet(sheet).used_rows()) out << wb->sheet(sheet).text(r, 1);
    return out;
}

// Each test gets a fresh temporary home containing project.xlsx with four sheets. The queue sheet
// 대기열 holds P1 to P6 in column A, 빈칸추론_Normal holds P1 and P2, ABC holds only P1, and 메모 has no
// cells. The frame loads this file before the test body runs.
class WorkbookToolWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame starts logged out, with its menu bar, and hidden. It is shown only after the
        // workbook is loaded, at 1000x700.
        fx = std::make_unique<testing_support::MainFrameFixture>(testing_support::MainFrameOptions{
            .size = QSize(), .logged_in = false, .menu_bar = true, .show = false});
        window = fx->window.get();
        frame = fx->frame;
        wt::install_frame_openers(*frame);
        path = QDir(home.path()).filePath("project.xlsx");
        auto wb = xlsx::Workbook::create("대기열");
        const QStringList queue = {"P1", "P2", "P3", "P4", "P5", "P6"};
        // Rows are 1-based: r = 0 writes P1 into row 1, and r = 5 writes P6 into row 6.
        for (int r = 0; r < queue.size(); ++r) wb->sheet("대기열").set_text(r + 1, 1, queue[r]);
        wb->append_sheet("빈칸추론_Normal").set_text(1, 1, "P1");
        wb->sheet("빈칸추론_Normal").set_text(2, 1, "P2");
        wb->append_sheet("ABC").set_text(1, 1, "P1");
        // 메모 is left without any cell. The sorting and passage tests expect it to be dropped as an
        // empty sheet.
        wb->append_sheet("메모");
        wb->save_as(path);
        frame->load_file(path);
        window->resize(1000, 700);
        window->show();
        // Messages raised while loading are discarded, because the tests assert exact message
        // counts such as 1 and 8.
        fx->boxes.clear();
    }
    // Tool windows are separate top-level widgets, so resetting the fixture does not remove them.
    // A visible one left behind would be found by open_tool in the next test.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<wt::ToolWindow*>(w)) delete w;
        fx.reset();
    }
    // Returns the first visible top-level widget of type T, or nullptr. A closed or hidden window
    // counts as absent, which the tests use to check that a tool closed itself after success.
    template <typename T>
    T* open_tool() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
        return nullptr;
    }
    // Sets the document's selector and also picks the sheet through the frame's parts, so both the
    // document's current sheet and the table follow the given name.
    void show_sheet(const QString& name) {
        frame->document().set_sheet_selector(name);
        testing_support::parts(frame).choose_sheet(name);
    }
    // Returns an empty string when no message was recorded.
    QString last_text() const { return fx->boxes.empty() ? QString() : fx->boxes.back().text; }

    // Declared before fx, so members are destroyed in reverse order: the fixture and frame go
    // first, and the temporary directory goes after them.
    testing_support::TempHome home;
    std::unique_ptr<testing_support::MainFrameFixture> fx;
    QMainWindow* window = nullptr;
    MainFrame* frame = nullptr;
    QString path;
};

}  // namespace

TEST_F(WorkbookToolWindows, SheetDeleteRefusesTheQueueAndShowsTheQueueAfterwards) {
    // The window must be active, or the key click below may not reach the tree view.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, testing_support::kPatienceMs));
    testing_support::parts(frame).treeview->setFocus();
    // Ctrl+Shift+Delete on the tree while the queue sheet is current gives exactly one refusal
    // message and opens no delete tool.
    QTest::keyClick(testing_support::parts(frame).treeview, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(fx->boxes.size(), 1u);
    EXPECT_EQ(fx->boxes[0].text, "대기열은 삭제할 수 없습니다.");
    EXPECT_EQ(open_tool<wt::ExcelSheetDeleteApp>(), nullptr);

    show_sheet("ABC");
    testing_support::parts(frame).choose("현재 유형(시트) 삭제 툴");
    auto* tool = open_tool<wt::ExcelSheetDeleteApp>();
    ASSERT_NE(tool, nullptr);
    // Choosing the same entry again must not create a second window. The count below checks that
    // exactly one is visible.
    testing_support::parts(frame).choose("현재 유형(시트) 삭제 툴");  // raised, not a second one
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) count += dynamic_cast<wt::ExcelSheetDeleteApp*>(w) && w->isVisible();
    EXPECT_EQ(count, 1);
    fx->boxes.clear();
    // Deleting ABC removes it from the file and moves both the selector and the tree back to the
    // queue sheet.
    tool->delete_sheet();
    EXPECT_EQ(last_text(), "'ABC' 유형이 성공적으로 삭제되었습니다. '대기열' 화면으로 전환합니다.");
    EXPECT_FALSE(sheet_names(path).contains("ABC"));
    EXPECT_EQ(frame->document().get_sheetname(), "대기열");
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), "대기열");
}

TEST_F(WorkbookToolWindows, CreateAndRenameCheckNamesAndShowTheSheet) {
    testing_support::parts(frame).choose("새로운 시트 생성 툴");
    auto* create = open_tool<wt::ExcelSheetCreateApp>();
    ASSERT_NE(create, nullptr);
    // " abc " is trimmed and matches the existing "ABC", so the existence check ignores
    // surrounding spaces and letter case. The message quotes the trimmed name.
    create->entry()->setText(" abc ");
    create->create_sheet();
    EXPECT_EQ(last_text(), "시트 'abc'이(가) 이미 존재합니다.");
    const QByteArray before = file_bytes(path);
    // A name the workbook rejects produces an error message, leaves the file byte-for-byte
    // unchanged, and keeps the window open.
    create->entry()->setText("a:b");
    create->create_sheet();
    EXPECT_TRUE(last_text().startsWith("시트 생성 중 오류가 발생했습니다: ")) << last_text().toStdString();
    EXPECT_EQ(file_bytes(path), before);
    EXPECT_TRUE(create->isVisible());  // open for another name
    create->entry()->setText("  새 시트 ");
    create->create_sheet();
    EXPECT_EQ(last_text(), "시트 '새 시트'이(가) 성공적으로 생성되었습니다.");
    EXPECT_EQ(sheet_names(path).last(), "새 시트");
    EXPECT_EQ(frame->document().get_sheetname(), "새 시트");
    // A new sheet comes with 30 rows, both in the table and in the saved file.
    EXPECT_EQ(frame->document().table().row_count(), 30);
    EXPECT_EQ(xlsx::Workbook::open(path, {.read_only = true})->sheet("새 시트").max_row(), 30);

    show_sheet("ABC");
    testing_support::parts(frame).choose("시트 이름 변경 툴");
    auto* rename = open_tool<wt::ExcelSheetRenameApp>();
    ASSERT_NE(rename, nullptr);
    // The rename entry starts with the current sheet name, fully selected.
    EXPECT_EQ(rename->entry()->text(), "ABC");
    EXPECT_EQ(rename->entry()->selectedText(), "ABC");
    // Keeping the sheet's own name is reported as an existing name, not as a rename.
    rename->rename_sheet();  // its own name
    EXPECT_EQ(last_text(), "시트 'ABC'이(가) 이미 존재합니다.");
    rename->entry()->setText("메모");
    rename->rename_sheet();
    EXPECT_EQ(last_text(), "시트 '메모'이(가) 이미 존재합니다.");
    rename->entry()->setText("어법");
    rename->rename_sheet();
    EXPECT_EQ(last_text(), "시트 이름이 'ABC'에서 '어법'으로 성공적으로 변경되었습니다.");
    // The renamed sheet keeps its third position, and the sheet created above stays last.
    EXPECT_EQ(sheet_names(path), (QStringList{"대기열", "빈칸추론_Normal", "어법", "메모", "새 시트"}));
    EXPECT_EQ(frame->document().get_sheetname(), "어법");
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), "어법");
}

TEST_F(WorkbookToolWindows, ABusyRunRefusesEveryToolThatWritesTheWorkbook) {
    // All six tools are opened while ABC is shown, before the busy flag is set.
    show_sheet("ABC");
    testing_support::parts(frame).choose("현재 유형(시트) 삭제 툴");
    testing_support::parts(frame).choose("새로운 시트 생성 툴");
    testing_support::parts(frame).choose("시트 이름 변경 툴");
    testing_support::parts(frame).choose("특정 지문 전체 삭제 툴");
    testing_support::parts(frame).choose("지문번호 정렬 툴");
    testing_support::parts(frame).choose("유형순서 정렬 툴");
    // Any confirmation would be accepted, so the refusals below can only come from the busy flag.
    fx->box_answer = true;  // the deletion's "경고": 확인
    const QByteArray before = file_bytes(path);
    state::processing_flag = true;
    fx->boxes.clear();
    // Seven tool calls plus the administrators' menu entry make the eight refusals counted below,
    // one each.
    open_tool<wt::ExcelSheetDeleteApp>()->delete_sheet();
    open_tool<wt::ExcelSheetCreateApp>()->entry()->setText("new");
    open_tool<wt::ExcelSheetCreateApp>()->create_sheet();
    open_tool<wt::ExcelSheetRenameApp>()->entry()->setText("new");
    open_tool<wt::ExcelSheetRenameApp>()->rename_sheet();
    open_tool<wt::ExcelDeleteAppCurrent>()->typed_box()->setPlainText("P1");
    open_tool<wt::ExcelDeleteAppCurrent>()->execute_delete();
    open_tool<wt::CombinedSortingApp>()->execute_sorting_current();
    open_tool<wt::CombinedSortingApp>()->execute_sorting_all();
    open_tool<wt::ExcelSheetSortingApp>()->execute_sheet_sorting();
    testing_support::parts(frame).menus();
    frame->set_admin_entry(true);  // the administrators' entry
    testing_support::parts(frame).choose("대기열 제외 모두 삭제");
    ASSERT_EQ(fx->boxes.size(), 8u);
    for (const Box& b : fx->boxes) {
        EXPECT_EQ(b.title, "Error");
        EXPECT_EQ(b.text, "출제중엔 내용을 수정할 수 없습니다.");
    }
    // None of the eight refused actions touched the file.
    EXPECT_EQ(file_bytes(path), before);
    EXPECT_NE(open_tool<wt::ExcelSheetSortingApp>(), nullptr);  // the windows stay open
    EXPECT_NE(open_tool<wt::ExcelSheetDeleteApp>(), nullptr);
}

TEST_F(WorkbookToolWindows, SortersRefreshTheFrame) {
    testing_support::parts(frame).choose("지문번호 정렬 툴");
    auto* rows = open_tool<wt::CombinedSortingApp>();
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->current_button()->isEnabled());
    rows->set_method(3);
    EXPECT_FALSE(rows->current_button()->isEnabled());
    rows->execute_sorting_current();  // run all the same
    EXPECT_EQ(last_text(), "'대기열' 정렬은 현재 유형만 실행할 수 없습니다.");
    rows->set_method(2);
    // With method 2 the queue comes out P6 down to P1 on disk, and the table's first row is
    // reloaded to match.
    rows->execute_sorting_all();
    EXPECT_EQ(last_text(), "실행이 완료되었습니다.");
    EXPECT_EQ(column_a(path, "대기열"), (QStringList{"P6", "P5", "P4", "P3", "P2", "P1"}));
    EXPECT_EQ(frame->document().table().row(0)[0], "P6");

    testing_support::parts(frame).choose("유형순서 정렬 툴");
    auto* order = open_tool<wt::ExcelSheetSortingApp>();
    ASSERT_NE(order, nullptr);
    show_sheet("ABC");
    // Sorting the sheet order while ABC is shown drops the empty 메모, keeps the other sheets in
    // order, moves the frame to the queue sheet, and closes the tool.
    order->execute_sheet_sorting();
    EXPECT_EQ(fx->boxes.back().title, "Success");
    EXPECT_EQ(last_text(), "실행이 완료되었습니다.\n빈 시트 삭제됨: 메모");
    EXPECT_EQ(sheet_names(path), (QStringList{"대기열", "빈칸추론_Normal", "ABC"}));
    EXPECT_EQ(frame->document().get_sheetname(), "대기열");
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), "대기열");
    EXPECT_EQ(open_tool<wt::ExcelSheetSortingApp>(), nullptr);
}

TEST_F(WorkbookToolWindows, PassageDeletionTicksRangesAndRemovesEverywhere) {
    show_sheet("ABC");
    testing_support::parts(frame).choose("특정 지문 전체 삭제 툴");
    auto* tool = open_tool<wt::ExcelDeleteAppCurrent>();
    ASSERT_NE(tool, nullptr);
    // There is one box per queue id, six in all.
    EXPECT_EQ(tool->boxes().size(), 6u);
    // The header shows the file path. A path longer than 50 characters is shortened to
    // "/.../project.xlsx".
    EXPECT_TRUE(tool->header_text().endsWith("(현재 파일 경로: " + (path.size() > 50 ? "/.../project.xlsx" : path) + ")"));
    // Shift on box 5 after box 2 gives 2-5 box 5's state
    tool->boxes()[1]->click();
    // A plain click on box 2 (index 1) ticks it and serves as the anchor for the shift click that
    // follows.
    tool->on_checkbox_click(1, false);
    tool->boxes()[4]->setChecked(true);
    // A shift click on box 5 sets boxes 2 through 5 to box 5's state, so P2 to P5 end up ticked.
    tool->on_checkbox_click(4, true);
    QStringList ticked;
    for (QCheckBox* b : tool->boxes())
        if (b->isChecked()) ticked << b->text();
    EXPECT_EQ(ticked, (QStringList{"P2", "P3", "P4", "P5"}));
    tool->select_none();

    fx->box_answer = false;  // the deletion's "경고": 취소
    // With nothing ticked and nothing typed, the tool asks for input and shows no confirmation.
    tool->execute_delete();
    EXPECT_EQ(last_text(), "삭제할 지문번호를 선택하거나 입력하세요.");
    // The typed line is trimmed, and P1 is also ticked, so the confirmation's last line reads "P1
    // / P1".
    tool->typed_box()->setPlainText(" P1 \n");
    tool->boxes()[0]->setChecked(true);
    const QByteArray before = file_bytes(path);
    tool->execute_delete();  // "취소"
    ASSERT_EQ(fx->answers.asked.back().kind, prompts::Kind::Confirm);
    const QString asked = fx->answers.asked.back().text;
    EXPECT_TRUE(asked.endsWith("\n\nP1 / P1"));
    // Answering 취소 (cancel) leaves the file unchanged.
    EXPECT_EQ(file_bytes(path), before);
    fx->box_answer = true;
    // Once confirmed, P1 is removed from every sheet. ABC held only P1, so it is emptied and
    // removed, 메모 is removed as empty, 빈칸추론_Normal keeps P2, the frame falls back to the queue
    // sheet, and the tool closes.
    tool->execute_delete();
    EXPECT_EQ(fx->boxes.back().title, "Success");
    EXPECT_EQ(last_text(), "성공적으로 삭제되었습니다.");
    EXPECT_EQ(sheet_names(path), (QStringList{"대기열", "빈칸추론_Normal"}));  // 메모 held no value
    EXPECT_EQ(column_a(path, "빈칸추론_Normal"), (QStringList() << "P2"));
    EXPECT_EQ(frame->document().get_sheetname(), "대기열");  // ABC was emptied and removed
    EXPECT_EQ(open_tool<wt::ExcelDeleteAppCurrent>(), nullptr);
}

TEST_F(WorkbookToolWindows, MergerChecksTheOutputAndKeepsTheListOrder) {
    const QString other = QDir(home.path()).filePath("other.xlsx");
    {
        auto wb = xlsx::Workbook::create("대기열");
        wb->sheet("대기열").set_text(1, 1, "Q1");
        wb->save_as(other);
    }
    // output is a reference to the fake file dialog's answer. It starts empty, so the first merge
    // behaves as a cancelled dialog and shows nothing.
    QString& output = fx->file_answer;  // the output file dialog
    testing_support::parts(frame).choose("엑셀파일 합치기");
    auto* merger = open_tool<wt::ExcelMergerApp>();
    ASSERT_NE(merger, nullptr);
    merger->select_output_and_merge();  // cancelled
    EXPECT_TRUE(fx->boxes.empty());
    // A name without an extension is accepted. The successful merge below writes out.xlsx.
    output = QDir(home.path()).filePath("out");
    merger->select_output_and_merge();
    EXPECT_EQ(last_text(), "병합하기 전에 파일을 추가해주세요.");
    // The queued open-files answer adds other first and then path.
    fx->answers.queue(prompts::Answer{prompts::Reply::Yes, {other, path}}, prompts::Kind::OpenFiles);
    merger->add_files();
    EXPECT_EQ(merger->file_list()->count(), 2);
    merger->file_list()->setCurrentRow(1);
    // Moving row 1 up swaps the two files, and the selection follows the moved file to row 0.
    merger->move_up();
    EXPECT_EQ(parts(merger).excel_files, (QStringList{path, other}));
    EXPECT_EQ(merger->file_list()->currentRow(), 0);
    // PROJECT.XLSX differs from an input file only in letter case, yet it is refused, so the name
    // comparison ignores case.
    output = QDir(home.path()).filePath("PROJECT.XLSX");
    merger->select_output_and_merge();
    EXPECT_EQ(last_text(), "입력 파일과 동일한 이름으로 병합 파일을 저장할 수 없습니다. 다른 이름을 선택해주세요.");
    output = QDir(home.path()).filePath("out");
    merger->select_output_and_merge();
    EXPECT_EQ(last_text(), "파일이 성공적으로 통합되었습니다.");
    // The queue rows follow the list order: path's P1 to P6, then other's Q1.
    EXPECT_EQ(column_a(QDir(home.path()).filePath("out.xlsx"), "대기열"),
              (QStringList{"P1", "P2", "P3", "P4", "P5", "P6", "Q1"}));
    fx->box_answer = false;  // "파일 존재": No
    fx->boxes.clear();
    // out.xlsx now exists. Answering No to the existence prompt shows only that prompt, with no
    // success message, and the window stays open.
    merger->select_output_and_merge();
    ASSERT_EQ(fx->boxes.size(), 1u);
    EXPECT_EQ(fx->boxes[0].title, "파일 존재");
    EXPECT_TRUE(merger->isVisible());
}

// The open workbook chosen as the merger's output: the table and the selector show the merged
// file, so the teacher's next edit saves into it instead of writing the old rows back over it.
TEST_F(WorkbookToolWindows, MergingIntoTheOpenWorkbookShowsTheMergedFile) {
    const QString first = QDir(home.path()).filePath("first.xlsx"), second = QDir(home.path()).filePath("second.xlsx");
    // Each source file gets a queue row and a 순서_Normal sheet holding the same id.
    for (const auto& [file, id] : {std::pair{first, QStringLiteral("Q1")}, std::pair{second, QStringLiteral("R1")}}) {
        auto wb = xlsx::Workbook::create("대기열");
        wb->sheet("대기열").set_text(1, 1, id);
        wb->sheet("대기열").set_text(1, 2, "text of " + id);
        wb->append_sheet("순서_Normal").set_text(1, 1, id);
        wb->save_as(file);
    }
    testing_support::parts(frame).choose("엑셀파일 합치기");
    auto* merger = open_tool<wt::ExcelMergerApp>();
    ASSERT_NE(merger, nullptr);
    fx->answers.queue(prompts::Answer{prompts::Reply::Yes, {first, second}}, prompts::Kind::OpenFiles);
    merger->add_files();
    // The output is the workbook the frame has open, and the overwrite is confirmed.
    fx->file_answer = path;  // the open workbook, overwrite confirmed
    fx->box_answer = true;
    merger->select_output_and_merge();
    ASSERT_EQ(last_text(), "파일이 성공적으로 통합되었습니다.");
    // The table now shows the merged queue rows Q1 and R1, not project.xlsx's P rows.
    EXPECT_EQ(frame->document().table().cell(0, 0), "Q1");
    EXPECT_EQ(frame->document().table().cell(1, 0), "R1");
    EXPECT_EQ(frame->document().sheet_selector_values(), (QStringList{"대기열", "순서_Normal"}));
    // the teacher's next save of the queue keeps the merged rows
    frame->document().table().set_cell(0, 1, "edited");
    // The edit went into column 2, so column A still holding Q1 and R1 proves the table held the
    // merged rows when it was saved.
    frame->document().save_sheet(path, "대기열");
    EXPECT_EQ(column_a(path, "대기열"), (QStringList{"Q1", "R1"}));
}

// A tool window stays open while the teacher opens another workbook: it still works on the file
// it was opened for, and the main window keeps showing the workbook now open (the tool's sheet
// loaded into the table was saved over the other workbook's sheet of that name).
TEST_F(WorkbookToolWindows, AToolOpenedForAnEarlierWorkbookLeavesTheOpenOneAlone) {
    const QString other = QDir(home.path()).filePath("other.xlsx");
    {
        auto wb = xlsx::Workbook::create("대기열");
        wb->sheet("대기열").set_text(1, 1, "Q1");
        wb->sheet("대기열").set_text(2, 1, "Q2");
        wb->save_as(other);
    }
    // Both tools are opened while project.xlsx is current, before other.xlsx replaces it in the
    // frame.
    testing_support::parts(frame).choose("지문번호 정렬 툴");
    auto* rows = open_tool<wt::CombinedSortingApp>();
    ASSERT_NE(rows, nullptr);
    testing_support::parts(frame).choose("새로운 시트 생성 툴");
    auto* create = open_tool<wt::ExcelSheetCreateApp>();
    ASSERT_NE(create, nullptr);
    frame->load_file(other);
    ASSERT_EQ(frame->document().path(), other);

    rows->set_method(2);
    // The sort writes to project.xlsx, the file the tool was opened for, while the table keeps
    // showing other.xlsx's Q1.
    rows->execute_sorting_all();
    EXPECT_EQ(last_text(), "실행이 완료되었습니다.");
    EXPECT_EQ(column_a(path, "대기열"), (QStringList{"P6", "P5", "P4", "P3", "P2", "P1"}));
    EXPECT_EQ(frame->document().table().cell(0, 0), "Q1");
    create->entry()->setText("새 시트");
    // The new sheet is added to project.xlsx, and other.xlsx keeps its single sheet.
    create->create_sheet();
    EXPECT_EQ(sheet_names(path).last(), "새 시트");
    EXPECT_EQ(sheet_names(other), QStringList{"대기열"});

    EXPECT_EQ(frame->document().table().cell(0, 0), "Q1");
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), "대기열");
    frame->document().table().set_cell(0, 1, "edited");
    // Saving the table into other.xlsx keeps Q1 and Q2, so the table still held other.xlsx's
    // queue.
    frame->document().save_sheet(other, "대기열");
    EXPECT_EQ(column_a(other, "대기열"), (QStringList{"Q1", "Q2"}));
}
