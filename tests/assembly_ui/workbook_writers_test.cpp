// Every road of ours that writes the open workbook tells it what it wrote, in the whole
// program against the stand-in (offscreen): after each road (the teacher's save, a run, the
// review window's saves, the id cleaning, each tool, each import, the passage editor, a mock
// exam, renaming) the teacher's next save asks nothing, and a save by another program
// (openpyxl) after it is still asked about.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "core/app_state.h"
#include "library/excel_cache.h"
#include "library/excel_merger_window.h"
#include "library/exam_import_dialog.h"
#include "library/passage_delete_window.h"
#include "library/past_exam_import_dialog.h"
#include "library/sheet_sorting_window.h"
#include "library/sheet_tools_window.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/submit_selections_dialog.h"
#include "mocktest/manual_mocktest_popup.h"
#include "mocktest/question_count_popup.h"
#include "passage_editor/editor_host_frame.h"
#include "passage_editor/editor_window.h"
#include "platform/xlsx/workbook.h"
#include "review/review_state.h"
#include "review/review_window.h"
#include "shell/main_frame.h"
#include "shell/main_window.h"
#include "support/test_support.h"
#include "support_ui/editor_parts.h"
#include "support_ui/exam_import_dialog_parts.h"
#include "support_ui/frame_parts.h"
#include "support_ui/past_exam_dialog_parts.h"
#include "workbook/table_editing.h"
#include "road_helpers.h"

namespace {

using testing_support::parts;
using testing_support::press;
namespace wt = workbook_tools;

// Returns the first top-level widget whose dynamic type is T and that is visible, or nullptr when
// none is; a hidden window of the same type left over from an earlier road is skipped, so after a
// menu choice this finds the window that the choice just showed.
template <typename T>
T* shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

// Reads the whole file, or gives an empty array when it cannot be opened; the loop compares these
// bytes from before and after a road to tell whether the road changed the file.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the teacher does on one road, in the program as it stands.
struct Road {
    // Printed by SCOPED_TRACE, so a failed expectation names the road it came from.
    const char* name;
    // Acts on whatever workbook open_fresh has just loaded; an ASSERT inside it only returns from
    // this lambda, so the loop's checks after it still run.
    std::function<void()> take;
    // The byte comparison expects this value; only the renaming road sets it false.
    bool writes = true;  // renaming only moves the file
};

}  // namespace

TEST(WorkbookWriters, EveryRoadOfOursTellsTheOpenWorkbookWhatItWrote) {
    road::ProgramRoad program;
    testing_support::MainFrameSeams& seams = program.seams;
    // The library cache is cleared before the program starts, so this run does not begin with
    // entries that another test left in it.
    library::clear_cache();
    auto app = program.f.start();
    MainFrame* frame = road::sign_in(*app);
    ASSERT_NE(frame, nullptr);
    // This has to happen before the road that chooses "대기열 제외 모두 삭제" further down.
    frame->set_admin_entry(true);  // "대기열 제외 모두 삭제"
    OpenWorkbook& doc = frame->document();
    const QString home = program.f.home.path();
    const QString base = program.f.server.base_url();
    // Counts the prompts of kind Question plus those of kind YesNoCancel that the seams record;
    // the loop clears the record and then expects 0 after the plain save and exactly 1 after the
    // outside save.
    auto questions = [&] { return seams.answers.count(prompts::Kind::Question) + seams.answers.count(prompts::Kind::YesNoCancel); };
    // Waits until both kinds of background work have stopped, the processing flag and the review
    // state's server action, so no write is still running when the file's bytes are read.
    auto idle = [&] { return wait_until([&] { return !state::processing_flag && !frame->review().server_action_running; }); };

    // a fresh workbook for each road, opened as the teacher opens it
    int n = 0;
    // Each road gets a new file with its own number, for example "수업 3.xlsx" for the third road,
    // so no road starts from what another wrote; the renaming and merger roads reuse n to name
    // their files.
    auto open_fresh = [&] {
        const QString path = QDir(home).filePath(QStringLiteral("수업 %1.xlsx").arg(++n));
        auto wb = xlsx::Workbook::create("대기열");
        // Appends the sheet the first time it is named, then writes the cells left to right from
        // column 1, so {"a","b"} at row 2 lands in columns 1 and 2.
        auto put = [&](const QString& sheet, int r, const QStringList& cells) {
            if (!wb->has_sheet(sheet)) wb->append_sheet(sheet);
            for (int c = 0; c < cells.size(); ++c) wb->sheet(sheet).set_text(r, c + 1, cells[c]);
        };
        for (int i = 1; i <= 4; ++i)  // the last id as a paste leaves it, for the id cleaning
            put("대기열", i, {i == 4 ? QStringLiteral(" 23-04\n") : QStringLiteral("23-0%1").arg(i), road::readings(80, i)});
        put("주제_Normal", 1, {"23-02", road::readings(80, 2), "주제 문제", "②", "주제 해설"});
        put("한줄해석연습", 1, {"23-01", road::readings(80, 1), "해석 문제", "", "해석 해설"});
        // The mock-exam rows carry ids in the form "<id> // <sheet>"; the "유형별 정렬" road sorts this
        // sheet, and the mock exam road expects a "실전모의고사 2회" to appear beside it.
        put("실전모의고사 1회", 1, {"23-02 // 주제_Normal", road::readings(80, 2), "문제", "②", "해설"});
        put("실전모의고사 1회", 2, {"23-01 // 빈칸추론_Normal", road::readings(80, 1), "문제", "③", "해설"});
        put("메모", 1, {"memo"});
        // The file is saved before load_file, so the bytes that the loop records as "before" are
        // exactly what the program opened.
        wb->save_as(path);
        frame->load_file(path);
        return path;
    };
    // Shows the sheet and double-clicks the row; gives nullptr when the double click fails or when
    // the frame's review popup is not a ReviewWindow.
    auto review_window = [&](const QString& sheet, int row) -> review::ReviewWindow* {
        parts(frame).choose_sheet(sheet);
        if (!parts(frame).double_click_row(row)) return nullptr;
        return dynamic_cast<review::ReviewWindow*>(frame->review().review_popup.data());
    };
    // The window is always opened from 대기열; the result is nullptr when the popup that
    // questions_selection holds is not a MakeQuestionsWindow.
    auto make_questions_window = [&]() -> make_questions::MakeQuestionsWindow* {
        parts(frame).choose_sheet("대기열");
        press(parts(frame).출제유형_button);
        return qobject_cast<make_questions::MakeQuestionsWindow*>(make_questions::questions_selection(*frame).popup.data());
    };
    auto run_done = [&] {
        // The roads that use this wait clear the log first, so a "작업 완료" left by an earlier run
        // cannot end the wait early.
        return wait_until([&] { return seams.log.messages().join("\n").contains("작업 완료") && !state::processing_flag; });
    };

    // An import dialog: its first listed item into the open workbook, and the dialog gone.
    auto import_first = [&](auto* d) {
        // d has a generic type, so the same steps drive all three import dialogs; each `if
        // constexpr (requires ...)` uses whichever member that dialog class has.
        d->show();
        // The dialog may be busy right after it is shown, so the fetch waits for it to finish.
        ASSERT_TRUE(wait_until([d] { return !d->busy(); }));
        auto p = parts(d);
        if constexpr (requires { p.existing_radio; }) p.existing_radio->click();  // the variants' default is a new file
        p.fetch_button->click();
        ASSERT_TRUE(wait_until([d] { return !d->busy(); }));
        QTreeWidget* listed = nullptr;
        // The dialog's listing is left_list where the class has one and left_tree otherwise; at
        // least one item must be listed, or the road stops here.
        if constexpr (requires { p.left_list; })
            listed = p.left_list;
        else
            listed = p.left_tree;
        ASSERT_GT(listed->topLevelItemCount(), 0);
        listed->topLevelItem(0)->setSelected(true);
        p.copy_selected_button->click();
        // The guard becomes null once the dialog is destroyed; the wait below holds the road until
        // the action has closed and deleted the dialog, and d is not used again after this point.
        QPointer<QWidget> guard(d);
        if constexpr (requires { p.action_button; })
            p.action_button->click();
        else
            p.generate_button->click();
        ASSERT_TRUE(wait_until([&] { return !guard; }));
    };

    // Every road runs in order inside the one program and its one frame; what each road leaves
    // open is closed at the end of the loop body.
    const std::vector<Road> roads = {
        {"the teacher's save",
         [&] {
             doc.table().set_cell(1, 1, road::readings(81, 2));
             // An edit followed by a save of 대기열 to the workbook's own path must report Wrote.
             EXPECT_EQ(doc.save_sheet(doc.path(), "대기열").outcome, SaveOutcome::Wrote);
         }},
        {"a run",
         [&] {
             seams.log.clear();
             auto* w = make_questions_window();
             ASSERT_NE(w, nullptr) << program.boxes.join("\n").toStdString();
             // Only 주제_Normal is checked, so the run has a single type to make.
             w->type_box("주제_Normal")->setChecked(true);
             QPushButton* start = road::start_button(*w);
             ASSERT_NE(start, nullptr);
             start->click();
             ASSERT_TRUE(run_done()) << seams.log.messages().join("\n").toStdString();
         }},
        {"the review window's \"저장 후 닫기\"",
         [&] {
             review::ReviewWindow* w = review_window("대기열", 0);
             ASSERT_NE(w, nullptr) << program.boxes.join("\n").toStdString();
             w->set_text(review::Box::Passage, road::readings(82, 1));
             // After events are processed, the review state's popup pointer must read null,
             // showing that the window closed.
             w->button(review::Button::SaveAndClose)->click();
             QApplication::processEvents();
             EXPECT_EQ(frame->review().review_popup.data(), nullptr);
         }},
        {"the review window's server action (its translation sheet)",
         [&] {
             review::ReviewWindow* w = review_window("한줄해석연습", 0);
             ASSERT_NE(w, nullptr) << program.boxes.join("\n").toStdString();
             // Regenerate starts the server action, and idle waits for it to end; a 한글해석 sheet is
             // expected to have been added.
             w->button(review::Button::Regenerate)->click();
             ASSERT_TRUE(idle());
             EXPECT_TRUE(doc.sheet_selector_values().contains("한글해석"));
             w->close();
             QApplication::processEvents();
         }},
        {"the id cleaning", [&] { doc.normalize_passage_ids_in_excel(doc.path()); }},
        {"the id sort of the shown sheet",
         [&] {
             parts(frame).choose("지문번호 정렬 툴");
             ASSERT_NE(shown<wt::CombinedSortingApp>(), nullptr);
             // Sorts only the sheet that is shown; the next road sorts every sheet.
             shown<wt::CombinedSortingApp>()->execute_sorting_current();
         }},
        {"the id sort of every sheet",
         [&] {
             parts(frame).choose("지문번호 정렬 툴");
             ASSERT_NE(shown<wt::CombinedSortingApp>(), nullptr);
             shown<wt::CombinedSortingApp>()->execute_sorting_all();
         }},
        {"the sheet order",
         [&] {
             parts(frame).choose("유형순서 정렬 툴");
             ASSERT_NE(shown<wt::ExcelSheetSortingApp>(), nullptr);
             shown<wt::ExcelSheetSortingApp>()->execute_sheet_sorting();
         }},
        {"the merger into the open workbook",
         [&] {
             // The second file holds one passage, 24-01. The queued OpenFiles answer feeds
             // add_files, and the file answer points the output at the open workbook, so the merge
             // writes into it; 24-01 is then expected in the first cell of the table.
             const QString other = QDir(home).filePath(QStringLiteral("합칠 파일 %1.xlsx").arg(n));
             road::write_passages(other, "대기열", {{"24-01", road::readings(80, 5)}});
             parts(frame).choose("엑셀파일 합치기");
             auto* merger = shown<wt::ExcelMergerApp>();
             ASSERT_NE(merger, nullptr);
             seams.answers.queue(prompts::Answer{prompts::Reply::Yes, {other}}, prompts::Kind::OpenFiles);
             merger->add_files();
             seams.file_answer = doc.path();
             seams.box_answer = true;
             merger->select_output_and_merge();
             EXPECT_EQ(doc.table().cell(0, 0), "24-01");
             merger->close();
         }},
        {"the passage deletion",
         [&] {
             parts(frame).choose("특정 지문 전체 삭제 툴");
             auto* tool = shown<wt::ExcelDeleteAppCurrent>();
             ASSERT_NE(tool, nullptr);
             // 23-03 is one of the four 대기열 ids, and box_answer answers yes to the confirmation.
             tool->typed_box()->setPlainText("23-03");
             seams.box_answer = true;
             tool->execute_delete();
         }},
        {"the sheet delete",
         [&] {
             // 메모 is shown first so that it is the sheet the tool deletes.
             parts(frame).choose_sheet("메모");
             parts(frame).choose("현재 유형(시트) 삭제 툴");
             ASSERT_NE(shown<wt::ExcelSheetDeleteApp>(), nullptr);
             shown<wt::ExcelSheetDeleteApp>()->delete_sheet();
         }},
        {"the sheet create",
         [&] {
             parts(frame).choose("새로운 시트 생성 툴");
             auto* tool = shown<wt::ExcelSheetCreateApp>();
             ASSERT_NE(tool, nullptr);
             tool->entry()->setText("새 시트");
             tool->create_sheet();
         }},
        {"the sheet rename",
         [&] {
             // 메모 is shown first, so the rename turns 메모 into 메모2.
             parts(frame).choose_sheet("메모");
             parts(frame).choose("시트 이름 변경 툴");
             auto* tool = shown<wt::ExcelSheetRenameApp>();
             ASSERT_NE(tool, nullptr);
             tool->entry()->setText("메모2");
             tool->rename_sheet();
         }},
        {"\"대기열 제외 모두 삭제\"",
         [&] {
             // The answer is set before the choice so that the confirmation is answered yes;
             // afterwards only 대기열 is left in the selector.
             seams.box_answer = true;
             parts(frame).choose("대기열 제외 모두 삭제");
             EXPECT_EQ(doc.sheet_selector_values(), QStringList{"대기열"});
         }},
        {"\"유형별 정렬\" of a mock exam",
         [&] {
             parts(frame).choose_sheet("실전모의고사 1회");
             parts(frame).choose_row_entry("유형별 정렬");
         }},
        {"the table's sort",
         [&] {
             // The sort uses the table's own undo manager and must report Sorted.
             EXPECT_EQ(table_editing::sort_descend(parts(frame).table(), parts(frame).table().undo_manager()),
                       table_editing::SortOutcome::Sorted);
         }},
        {"find and replace over every sheet",
         [&] {
             table_editing::FindReplaceRequest r;
             r.find = "해설";
             r.replace = "풀이";
             // With all_types set, the replace reaches 주제_Normal, 한줄해석연습 and 실전모의고사 1회, which all
             // hold "해설".
             r.all_types = true;
             EXPECT_TRUE(table_editing::on_find_replace_confirm(parts(frame).table(), r).has_value());
         }},
        {"the passage-id edit",
         [&] {
             EXPECT_TRUE(table_editing::on_number_edit_confirm(parts(frame).table(), {"X-", true, true}).has_value());
         }},
        {"the passage import", [&] { import_first(new library::LoadQuestionsPopup(*frame, doc.path(), base)); }},
        {"the variant import", [&] { import_first(new library::LoadQuestions_변형문제(*frame, doc.path(), base)); }},
        {"the past-exam import", [&] { import_first(new library::DragDropDialogTK(*frame, doc.path(), base)); }},
        {"the passage editor",
         [&] {
             // A new passage, 23-09, is typed in, classified and saved; the editor is then
             // expected to be closed, and the message boxes are printed if it is not.
             press(parts(frame).editor_button);
             passage_editor::EditorApp* e = passage_editor::open_editor(*frame);
             ASSERT_NE(e, nullptr);
             parts(e).edit_box->setPlainText("23-09\n" + road::readings(70, 9));
             parts(e).classify().run_button->click();
             parts(e).classify().save_button->click();
             QApplication::processEvents();
             EXPECT_EQ(passage_editor::open_editor(*frame), nullptr) << program.boxes.join("\n").toStdString();
         }},
        {"a mock exam",
         [&] {
             seams.log.clear();
             auto* w = make_questions_window();
             ASSERT_NE(w, nullptr) << program.boxes.join("\n").toStdString();
             // One question is requested, and its slot gets 23-01 from the waiting list with type
             // 주제; start must succeed and the run must finish before the new mock-exam sheet is
             // checked.
             w->open_question_count_popup();
             QApplication::processEvents();
             auto* launcher = shown<mocktest::QuestionCountPopup>();
             ASSERT_NE(launcher, nullptr);
             launcher->entry()->setText("1");
             ASSERT_TRUE(launcher->on_confirm_question_count());
             QApplication::processEvents();
             auto* composer =
                 dynamic_cast<mocktest::ManualMocktestPopup*>(frame->make_questions().manual_mocktest_popup.data());
             ASSERT_NE(composer, nullptr);
             composer->on_waiting_type_change(1, "23-01");
             composer->on_problem_type_change(1, "주제");
             ASSERT_TRUE(composer->start()) << program.boxes.join("\n").toStdString();
             ASSERT_TRUE(run_done()) << seams.log.messages().join("\n").toStdString();
             EXPECT_TRUE(doc.sheet_selector_values().contains("실전모의고사 2회"));
         }},
        {"renaming",
         [&] {
             // The queued value answers the name prompt of 파일명 변경; the file's bytes are unchanged
             // after the move, which is why writes is false.
             seams.answers.queue_value(QStringLiteral("새 이름 %1").arg(n));
             parts(frame).choose("파일명 변경");
             EXPECT_EQ(QFileInfo(doc.path()).fileName(), QStringLiteral("새 이름 %1.xlsx").arg(n));
         },
         false},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const QString opened = open_fresh();
        // The fresh file must have become the open workbook before the road runs.
        ASSERT_EQ(doc.path(), opened);
        const QByteArray before = bytes_of(opened);
        road.take();
        QApplication::processEvents();
        ASSERT_TRUE(idle());
        // The path and sheet are read after the road, because renaming moves the path and the
        // tools may change which sheet is shown.
        const QString path = doc.path(), sheet = doc.treeview_loaded_sheet();
        EXPECT_EQ(bytes_of(path) != before, road.writes);  // the road wrote the open workbook
        // An edit still held here would be carried into the save below and would blur what that
        // save shows.
        ASSERT_FALSE(doc.has_held_edit());

        // the teacher's next save asks nothing
        seams.answers.asked.clear();
        // The edit gives the save something to write; Wrote with no prompt shows that the program
        // already knew the bytes the road had written.
        doc.table().set_cell(0, 4, "after the road");
        EXPECT_EQ(doc.save_sheet(path, sheet).outcome, SaveOutcome::Wrote);
        EXPECT_EQ(questions(), 0) << seams.answers.lines().join("\n").toStdString();

        // another program's save after it is asked about
        const auto outside = testing_support::run_python(
            "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb[sys.argv[2]]['Z1']='outside'\n"
            "wb.save(sys.argv[1])",
            {path, sheet});
        // The script sets Z1 of the shown sheet to 'outside' through openpyxl and saves in place;
        // it must exit with 0, or the remaining checks would test nothing.
        ASSERT_EQ(outside.exit_code, 0) << outside.err.toStdString();
        // Declining the box keeps the outside change, so the save must report ChangedOnDisk after
        // asking exactly one question.
        seams.box_answer = false;
        doc.table().set_cell(0, 4, "after another program");
        EXPECT_EQ(doc.save_sheet(path, sheet).outcome, SaveOutcome::ChangedOnDisk);
        EXPECT_EQ(questions(), 1);
        parts(frame).choose_sheet(sheet);  // the file's version: no edit held into the next road
        // Every tool window is closed so that the next road's lookup finds only the window its own
        // choice opens.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<wt::ToolWindow*>(w)) w->close();
        QApplication::processEvents();
    }
}
