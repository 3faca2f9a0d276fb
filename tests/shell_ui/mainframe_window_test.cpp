// The main frame in a plain main window: panel texts, menus, context menus, the refusals
// while a run is busy, the drop road, the path label, settings.enc at start and exit, and
// the workbook roads (open → rename → save, new workbook, broken file).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTextBlock>
#include <QTreeWidget>
#include <QUrl>
#include <functional>

#include "platform/fernet.h"
#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "core/prompts_dialog.h"
#include "widgets/appearance_widget.h"
#include "shell/log_pane_widget.h"
#include "shell/main_frame.h"
#include "widgets/notice_window_widget.h"
#include "account/version_policy.h"
#include "workbook/project_workbook.h"
#include "core/support_links.h"
#include "shell/tooltip_settings.h"
#include "widgets/tooltip_widget.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "support_ui/frame_parts.h"

namespace {

// One message box as the test answerer reported it: the kind's name, the title and the text. Tests
// compare these in the order the boxes were asked, so an extra or missing box shifts every index
// after it.
struct Box {
    QString kind, title, text;
};

// Reads the whole file, or returns an empty array when it cannot be opened. A missing file and an
// empty file therefore compare equal. Tests take a copy before an action and compare after it to
// show the file was left byte for byte as it was.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lets the event loop run once to its end, as when the program quits: the exit handlers run.
void run_event_loop_to_exit() {
    // The zero-delay timer has to be queued before exec(), because exec() blocks until quit is
    // called. It fires only after the events already pending have been handled, and then exec()
    // returns control to the test.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// settings.enc as an independent Fernet reader sees it ("" when it cannot be read).
QString settings_plaintext() {
    // The key file and settings.enc are passed as argv[1] and argv[2] to a Python script that uses
    // the cryptography package's Fernet. The check therefore does not go through the program's own
    // decryption. strip() drops trailing whitespace from both files, and the trimmed stdout is the
    // plaintext.
    const auto r = testing_support::run_python(
        "import sys\nfrom cryptography.fernet import Fernet\n"
        "key=open(sys.argv[1],'rb').read().strip()\n"
        "print(Fernet(key).decrypt(open(sys.argv[2],'rb').read().strip()).decode())",
        {state::app_file("key.key"), tooltip_settings::settings_file()});
    return QString::fromUtf8(r.out).trimmed();
}

// Each test gets a fresh temporary home and a TestAnswerer whose on_asked hook records boxes.
// Tests build the frame themselves through make(), so each test can set up files and settings
// before the frame starts.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // boxes survives between a test's own calls to make(), so it is emptied only here, at the
        // start of each test.
        boxes.clear();
        answers.on_asked = [this](const prompts::Prompt& p) {
            // Only prompts for which is_box() holds are kept. Text, file and yes/no/cancel prompts
            // are checked through answers.asked and answers.count instead.
            if (p.is_box()) boxes.push_back({p.kind_name(), p.title, p.text});
        };
    }
    MainFrame* make(bool edit = false) {
        // Assigning a new window destroys the previous one, and with it the previous frame, which
        // setCentralWidget made its child. Tests that call make() in a loop rely on this to start
        // each case clean; frame is a non-owning pointer into the window.
        window = std::make_unique<QMainWindow>();
        frame = new MainFrame(window.get(), edit);
        window->setCentralWidget(frame);
        // The menu bar is built after the frame is the central widget. Tests reach the menus
        // through window->menuBar(), so those are empty until this call.
        frame->build_menu_bar(window->menuBar());
        return frame;
    }
    static QStringList entries(QMenu* m) {
        QStringList out;
        // Separators become "-" so the expected lists also fix where each separator stands.
        for (QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // An edit of 대기열!B1 held in the window: its save declined over another program's change.
    void hold_edit(const QString& path) {
        // Row 0, column 1 of the table is B1 of 대기열. With answer_yes false the answerer declines
        // writing over the other program's change, so the save must report ChangedOnDisk. Callers
        // run change_outside first. A failed ASSERT here ends only this helper, not the calling
        // test.
        frame->document().table().set_cell(0, 1, "edited");
        answer_yes = false;
        ASSERT_EQ(frame->document().save_sheet(path, "대기열").outcome, SaveOutcome::ChangedOnDisk);
        QCoreApplication::processEvents();  // its log line in the pane now, before a test clears it
    }
    QString make_workbook(const QString& name, const QString& first_sheet = "Sheet1", int rows = 12) {
        // The workbook lies in the temporary home, so each test starts without files from other
        // tests.
        const QString path = QDir(home.path()).filePath(name);
        auto wb = xlsx::Workbook::create(first_sheet);
        // Rows are 1-based here: rows = 12 writes id-1 … id-12 in column 1 and "passage 1" …
        // "passage 12" in column 2. The table reads these back 0-based, so table cell(0, 1) is
        // "passage 1".
        for (int r = 1; r <= rows; ++r) {
            wb->sheet(first_sheet).set_text(r, 1, QStringLiteral("id-%1").arg(r));
            wb->sheet(first_sheet).set_text(r, 2, QStringLiteral("passage %1").arg(r));
        }
        // A second sheet with one row. After loading, the selector therefore lists two sheets, and
        // choosing this sheet shows exactly one row.
        wb->append_sheet("빈칸추론_Normal").set_text(1, 1, "id-1");
        wb->save_as(path);
        return path;
    }

    testing_support::TempHome home;
    std::unique_ptr<QMainWindow> window;
    MainFrame* frame = nullptr;
    prompts::TestAnswerer answers;
    std::vector<Box> boxes;
    // These references bind to answers' members. They must be declared after answers, which
    // members are initialised in declaration order. Setting answer_yes or dialog_answer writes
    // answers.yes or answers.path directly.
    bool& answer_yes = answers.yes;
    QString& dialog_answer = answers.path;
};

}  // namespace

TEST_F(MainFrameTest, PanelTextsMenusAndContextMenus) {
    make();
    QStringList buttons;
    // The seven panel buttons in their on-screen order. The expected list pins both their labels
    // and that order.
    for (QPushButton* b : {testing_support::parts(frame).newfile_button, testing_support::parts(frame).openfile_button, testing_support::parts(frame).loadfrom_button, testing_support::parts(frame).editor_button,
                           testing_support::parts(frame).출제유형_button, testing_support::parts(frame).추출유형_button, testing_support::parts(frame).abort_button})
        buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{"New File", "Open File", "Load from", "Editor", "Make Questions", "Export Questions", "STOP"}));
    EXPECT_EQ(testing_support::parts(frame).progress_status_label->text(), "대기");
    EXPECT_EQ(frame->document().get_sheetname(), "대기열");
    EXPECT_EQ(frame->document().sheet_selector_values().size(), 0);
    // With no workbook the table still shows 30 rows, the same padding a short 대기열 gets.
    EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItemCount(), 30);
    EXPECT_EQ(testing_support::parts(frame).treeview->headerItem()->text(1), "지문");
    EXPECT_EQ(testing_support::parts(frame).edit_mode_label, nullptr);
    EXPECT_TRUE(testing_support::parts(frame).출제유형_button->isEnabled());  // until the first run-button refresh
    EXPECT_FALSE(testing_support::parts(frame).abort_button->isEnabled());     // nothing runs yet
    // endsWith, because the label may carry a row-count prefix such as "[총 12행]" when a workbook
    // is open.
    EXPECT_TRUE(testing_support::parts(frame).filepath_label->text().endsWith("현재 파일 경로: 없음"));

    QStringList menus;
    for (QAction* a : window->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"파일", "편집", "정렬", "설정", "도움말"}));
    // The File menu is action 0 of the menu bar and the Help menu action 4, following the order
    // checked just above.
    EXPECT_EQ(entries(window->menuBar()->actions()[0]->menu()),
              (QStringList{"새 열기", "파일 열기", "최근 파일", "파일명 변경", "-", "엑셀파일 합치기", "-", "로그아웃"}));
    EXPECT_EQ(entries(testing_support::parts(frame).edit_menu),
              (QStringList{"실행 취소", "재실행", "-", "찾아 바꾸기", "지문번호 일괄수정 툴", "-", "현재 유형(시트) 삭제 툴",
                           "새로운 시트 생성 툴", "시트 이름 변경 툴", "-", "특정 지문 전체 삭제 툴"}));
    EXPECT_EQ(entries(window->menuBar()->actions()[4]->menu()),
              (QStringList{"공지사항 보기", "기본 사용법 보기", "Tolvex 전체 매뉴얼", "-", "관리자에게 현재 파일 보내기"}));
    EXPECT_EQ(entries(testing_support::parts(frame).context_menu),
              (QStringList{"위로 이동", "아래로 이동", "-", "행 삽입 (위)", "행 삽입 (아래)", "행 삭제", "-", "행 복사하기",
                           "행 잘라내기", "행 붙여넣기", "-", "오름차순 정렬", "내림차순 정렬"}));
    EXPECT_EQ(entries(testing_support::parts(frame).empty_area_menu), (QStringList{"행 추가"}));

    // the administrators' entry: at position 8, once however often it is set
    frame->set_admin_entry(true);
    // The entry is set twice to show a repeat adds no second copy. The edit menu without it has
    // "시트 이름 변경 툴" at index 8; with it, the admin entry takes index 8 and that tool moves to 9.
    // value(8) gives an empty string rather than failing when the list is shorter.
    frame->set_admin_entry(true);
    EXPECT_EQ(entries(testing_support::parts(frame).edit_menu).value(8), "대기열 제외 모두 삭제");
    EXPECT_EQ(entries(testing_support::parts(frame).edit_menu).count("대기열 제외 모두 삭제"), 1);
    frame->set_admin_entry(false);
    EXPECT_FALSE(entries(testing_support::parts(frame).edit_menu).contains("대기열 제외 모두 삭제"));

    // user label and run buttons
    EXPECT_EQ(MainFrame::user_label_text("abcdefghijklmno"), "abcdefghijkl...");
    EXPECT_EQ(MainFrame::user_label_text(""), "");
    // After the refresh, with no workbook and nothing running, both run buttons are off. This
    // differs from the enabled state asserted before the first refresh.
    frame->update_run_button_state();
    EXPECT_FALSE(testing_support::parts(frame).출제유형_button->isEnabled());
    EXPECT_FALSE(testing_support::parts(frame).abort_button->isEnabled());
}

TEST_F(MainFrameTest, EditModePanel) {
    // Edit mode gives the 편집모드 label and turns off both Load from and Make Questions.
    make(true);
    ASSERT_NE(testing_support::parts(frame).edit_mode_label, nullptr);
    EXPECT_EQ(testing_support::parts(frame).edit_mode_label->text(), "편집모드");
    EXPECT_FALSE(testing_support::parts(frame).loadfrom_button->isEnabled());
    EXPECT_FALSE(testing_support::parts(frame).출제유형_button->isEnabled());
    // Pressing Load from in edit mode is expected to give exactly one box, titled 편집모드.
    testing_support::press(testing_support::parts(frame).loadfrom_button);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "편집모드");
}

TEST_F(MainFrameTest, RefusalsWhileARunIsBusy) {
    make();
    // processing_flag is shared program state. It is set back to false before the first ASSERT, so
    // a failing assert cannot leave it on for the tests that follow.
    state::processing_flag = true;
    testing_support::press(testing_support::parts(frame).newfile_button);
    frame->load_file();
    testing_support::parts(frame).drop("/tmp/x.xlsx");
    frame->document().load_file_from_server("/tmp/x.xlsx", {});
    testing_support::press(testing_support::parts(frame).editor_button);
    state::processing_flag = false;
    // Five refusals, one per call above in that order: new file, the open dialog, a drop, the
    // server load, and the editor. The three open-type calls share one text.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text, "출제중엔 새 파일을 만들 수 없습니다.");
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(boxes[size_t(i)].text, "출제중엔 다른 파일을 열 수 없습니다.");
    EXPECT_TRUE(boxes[4].text.startsWith("진행중인 작업이 있습니다."));
    EXPECT_TRUE(testing_support::parts(frame).menubutton_tooltip(0)->is_bound());  // rebound after the refusal
    // None of the refused calls opened anything, so no workbook path is set.
    EXPECT_TRUE(frame->document().path().isEmpty());
}

TEST_F(MainFrameTest, DropAcceptsOnlyAnExistingXlsx) {
    make();
    const QString doc = QDir(home.path()).filePath("notes.docx");
    QFile(doc).open(QIODevice::WriteOnly);
    // The order of the expected boxes follows these drops: a .docx is refused by type, a braced
    // path to a missing file is invalid, and two braced paths at once are invalid too.
    testing_support::parts(frame).drop(doc);
    testing_support::parts(frame).drop("{" + QDir(home.path()).filePath("no such file.xlsx") + "}");
    testing_support::parts(frame).drop("{/a b.xlsx} {/c d.xlsx}");  // several files at once
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Excel 파일(.xlsx)만 드래그앤드롭 할 수 있습니다.");
    EXPECT_EQ(boxes[1].text, "유효하지 않은 파일 경로입니다.");
    EXPECT_EQ(boxes[2].text, "유효하지 않은 파일 경로입니다.");

    // a braced path with a blank opens without the braces
    boxes.clear();
    const QString path = make_workbook("내 파일.xlsx");
    // The blanks around the braces and the braces themselves are removed, leaving the real path,
    // which holds a blank. The workbook opens with no box.
    testing_support::parts(frame).drop(" {" + path + "} ");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(frame->document().path(), path);
}

TEST_F(MainFrameTest, OpenRenameFirstSheetThenRenameFileAndSave) {
    make();
    const QString path = make_workbook("과제.xlsx", "Sheet1", 12);
    // Loading renames the first sheet, Sheet1, to 대기열. The block below checks that the rename is
    // already in the file.
    frame->load_file(path);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(frame->document().path(), path);
    EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItemCount(), 30);  // 12 rows padded to 30
    EXPECT_EQ(frame->document().sheet_selector_values().size(), 2);
    EXPECT_EQ(frame->document().get_sheetname(), "대기열");
    // The label opens with the number of real rows (12), not the 30 shown.
    EXPECT_TRUE(testing_support::parts(frame).filepath_label->text().startsWith("[총 12행]"));
    {
        // The braces close this read-only workbook before the test writes to the same file.
        auto wb = xlsx::Workbook::open(path, {.read_only = true});
        EXPECT_EQ(wb->sheet_names().first(), "대기열");  // renamed on disk at once
    }
    // another sheet through the selector shows exactly its rows
    testing_support::parts(frame).choose_sheet("빈칸추론_Normal");
    EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItemCount(), 1);
    testing_support::parts(frame).choose_sheet("대기열");

    // rename the file
    answers.queue_value("  ");  // empty: warned, the dialog stays
    // The second queued name has blanks around it. The expected file name 과제2.xlsx shows they are
    // trimmed.
    answers.queue_value(" 과제2 ");
    frame->document().table().set_cell(0, 1, "edited passage");
    // The edit is saved before renaming. The ASSERT needs SaveOutcome::Wrote, so the rename starts
    // from a file that holds the edit.
    ASSERT_EQ(frame->document().save_sheet(path, "대기열").outcome, SaveOutcome::Wrote);
    testing_support::parts(frame).choose("파일명 변경");
    // Two name prompts, one for the blank answer and one for " 과제2 ". Both are prefilled with the
    // current name without its extension.
    EXPECT_EQ(answers.count(prompts::Kind::Text), 2);
    for (const prompts::Prompt& p : answers.asked) {
        if (p.kind == prompts::Kind::Text) {
            EXPECT_EQ(p.value, "과제");
        }
    }
    const QString renamed = QDir(home.path()).filePath("과제2.xlsx");
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(QFile::exists(renamed));
    EXPECT_EQ(frame->document().path(), renamed);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes.front().text, "파일명을 입력하세요.");
    EXPECT_EQ(boxes.back().text, "파일명이 '과제2.xlsx'으로 변경되었습니다.");
    // openpyxl reads the renamed file back independently: 대기열 must still be the first sheet, and
    // B1 must hold the edit saved before the rename.
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nprint(wb.sheetnames[0], wb['대기열']['B1'].value)",
        {renamed});
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "대기열 edited passage") << r.err.toStdString();
}

// A table filled for another workbook or another sheet shows its first rows with no row
// selected, wherever the teacher had scrolled before (the widget's rows are reused); the shown
// sheet read again (a run's result, a sort) keeps her place.
TEST_F(MainFrameTest, ATableFilledForAnotherWorkbookOrSheetShowsItsFirstRows) {
    make();
    // A 400-high window shows far fewer than 300 rows, so the table can scroll and the scroll
    // checks mean something.
    window->resize(900, 400);  // far fewer rows in sight than the 30 of a short 대기열
    window->show();
    // Builds a workbook whose first sheet is already 대기열, with queue_rows ids, plus a result sheet
    // with result_rows ids.
    auto workbook = [&](const QString& name, int queue_rows, int result_rows) {
        const QString path = QDir(home.path()).filePath(name);
        auto wb = xlsx::Workbook::create("대기열");
        for (int r = 1; r <= queue_rows; ++r) wb->sheet("대기열").set_text(r, 1, QStringLiteral("id-%1").arg(r));
        auto& result = wb->append_sheet("빈칸추론_Normal");
        for (int r = 1; r <= result_rows; ++r) result.set_text(r, 1, QStringLiteral("id-%1").arg(r));
        wb->save_as(path);
        return path;
    };
    // 300 queue rows are needed to scroll far; the four-row workbook gives the other-workbook
    // case.
    const QString project = workbook("프로젝트.xlsx", 300, 100);
    const QString four = workbook("네 지문.xlsx", 4, 1);
    QTreeWidget* table = testing_support::parts(frame).treeview;
    // the view scrolled to its end with row 20 selected
    auto scroll_down = [&] {
        QApplication::processEvents();
        frame->select_rows({20}, 20);
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        QApplication::processEvents();
        ASSERT_GT(table->verticalScrollBar()->value(), 0);
    };
    // The top-left viewport point must fall on item 0 and the scrollbar must be at 0. Both
    // together show the first rows, not just a reused row at the top.
    auto first_row_in_sight = [&] {
        QApplication::processEvents();
        return table->itemAt(QPoint(1, 1)) == table->topLevelItem(0) && table->verticalScrollBar()->value() == 0;
    };
    struct Case {
        const char* what;
        std::function<void()> fill;
        bool first_rows;
    };
    const Case cases[] = {
        {"another workbook", [&] { frame->load_file(four); }, true},
        {"another sheet", [&] { testing_support::parts(frame).choose_sheet("빈칸추론_Normal"); }, true},
        {"the shown sheet read again", [&] { frame->load_excel_into_treeview(project, "대기열"); }, false},
    };
    // Each case starts from the 300-row project, scrolled down with row 20 selected, so every fill
    // is measured from the same place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->load_file(project);
        // 300 rows are more than 30, so no padding is added and the count is the sheet's own.
        ASSERT_EQ(table->topLevelItemCount(), 300);
        scroll_down();
        const int was = table->verticalScrollBar()->value();
        c.fill();
        if (c.first_rows) {
            EXPECT_TRUE(first_row_in_sight());
            EXPECT_TRUE(table->selectedItems().isEmpty());
        } else {
            QApplication::processEvents();
            EXPECT_EQ(table->verticalScrollBar()->value(), was);
            EXPECT_EQ(frame->selected_rows(), std::vector<int>{20});
        }
    }
    frame->load_file(four);
    // The label's row count follows the workbook last loaded: four rows gives "[총 4행]".
    EXPECT_TRUE(testing_support::parts(frame).filepath_label->text().startsWith("[총 4행]"));
}

TEST_F(MainFrameTest, NewWorkbookThroughTheSavePrompt) {
    make();
    // answer_yes is set before New File, so any yes/no question New File asks is answered yes.
    answer_yes = true;
    testing_support::press(testing_support::parts(frame).newfile_button);
    EXPECT_TRUE(frame->document().path().isEmpty());
    EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItemCount(), 30);
    // An empty dialog answer stands for a cancelled save dialog. The frame then stays unsaved, as
    // the next check shows.
    dialog_answer.clear();
    frame->new_새파일저장묻기();
    EXPECT_FALSE(frame->document().get_current_file_saved());  // cancelled

    dialog_answer = QDir(home.path()).filePath("새 파일.xlsx");
    // Row 0, columns 0 and 1 become A1 and B1 of 대기열 in the saved file.
    frame->document().table().set_cell(0, 0, "1-1");
    frame->document().table().set_cell(0, 1, "A passage.");
    frame->new_새파일저장묻기();
    EXPECT_TRUE(frame->document().get_current_file_saved());
    EXPECT_EQ(frame->document().path(), dialog_answer);
    // The printed sheet list, ['대기열'], shows the new workbook holds only that one sheet.
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nprint(wb.sheetnames, wb['대기열']['A1'].value)",
        {dialog_answer});
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "['대기열'] 1-1") << r.err.toStdString();
}

// After "New File" the table belongs to no workbook. Rows pasted into it are asked about
// before closing, opening a workbook or "New File" empties it or leaves it: "예" takes the
// save-as of a new workbook (the rows read back from its 대기열) and the road goes on, a
// cancelled save dialog keeps the rows and the road stays, "아니오" drops them (the table
// empties at once: at closing nothing is left for the end to keep) and the road goes on,
// "취소" (the default) keeps them and the road stays. An empty table asks nothing.
TEST_F(MainFrameTest, TheTableOfNoWorkbookIsNotDroppedUnasked) {
    testing_support::LogCapture log;
    const QString other = make_workbook("다른 수업.xlsx", "대기열");
    // goes, stays and stayed are the road-specific phrases spliced into the question and the log
    // lines. take returns whether the road went on, each road judging that in its own way.
    struct Road {
        const char* name;
        QString goes, stays, stayed;
        std::function<bool(MainFrame&)> take;  // true: the road went on
    };
    const std::vector<Road> roads = {
        {"closing", "프로그램을 닫습니다", "프로그램을 닫지 않습니다", "프로그램을 닫지 않았습니다",
         [](MainFrame& f) { return f.may_close(); }},
        {"opening a workbook", "고른 파일을 엽니다", "파일을 열지 않습니다", "고른 파일을 열지 않았습니다",
         [&](MainFrame& f) {
             // One OpenFile answer is queued: Yes with the other workbook's path. The road went on
             // only if that workbook became the open one.
             answers.queue({prompts::Reply::Yes, {other}}, prompts::Kind::OpenFile);
             testing_support::press(testing_support::parts(f).openfile_button);
             return f.document().path() == other;
         }},
        {"New File", "새 파일을 시작합니다", "새 파일을 시작하지 않습니다", "새 파일을 시작하지 않았습니다",
         [](MainFrame& f) {
             testing_support::press(testing_support::parts(f).newfile_button);
             // New File went on when no path is open and nothing is left unsaved.
             return f.document().path().isEmpty() && f.document().unsaved_rows() == OpenWorkbook::Unsaved::None;
         }},
    };
    enum class Answer { Save, SaveCancelled, Discard, Stay };
    const std::vector<std::pair<Answer, const char*>> replies = {
        {Answer::Save, "예"}, {Answer::SaveCancelled, "예, then the save dialog cancelled"},
        {Answer::Discard, "아니오"}, {Answer::Stay, "취소"}};
    // n numbers the save targets, "새 수업 1.xlsx" through "새 수업 12.xlsx" over 3 roads × 4 replies,
    // so no case finds a file left by another.
    int n = 0;
    for (const Road& road : roads) {
        for (const auto& [reply, reply_name] : replies) {
            SCOPED_TRACE(std::string(road.name) + ", " + reply_name);
            // A fresh frame per case, so one case's rows or answers cannot carry into the next.
            make();
            testing_support::press(testing_support::parts(frame).newfile_button);
            // nothing typed: nothing asked
            EXPECT_EQ(frame->document().unsaved_rows(), OpenWorkbook::Unsaved::None);
            answers.asked.clear();
            // Two tab-separated rows pasted at row 0: row 1, column 1 then holds "Second
            // passage.", the cell later checked.
            QApplication::clipboard()->setText("1-1\tFirst passage.\n1-2\tSecond passage.");
            frame->select_rows({0}, 0);
            testing_support::parts(frame).table().paste_row();
            ASSERT_EQ(frame->document().unsaved_rows(), OpenWorkbook::Unsaved::TableOfNoWorkbook);
            // Pasting alone must ask nothing; the only question comes from the road.
            ASSERT_TRUE(answers.asked.empty());

            const QString saved = QDir(home.path()).filePath(QStringLiteral("새 수업 %1.xlsx").arg(++n));
            // Discard maps to No and Stay to Cancel. Save and SaveCancelled both answer Yes and
            // differ only in the SaveFile answer queued below: a path, or an empty list for a
            // cancelled dialog.
            answers.yes_no_cancel = reply == Answer::Discard ? prompts::Reply::No
                                    : reply == Answer::Stay  ? prompts::Reply::Cancel
                                                             : prompts::Reply::Yes;
            if (reply == Answer::Save) answers.queue({prompts::Reply::Yes, {saved}}, prompts::Kind::SaveFile);
            if (reply == Answer::SaveCancelled) answers.queue({prompts::Reply::Yes, {}}, prompts::Kind::SaveFile);
            log.clear();
            const bool went_on = road.take(*frame);
            QCoreApplication::processEvents();
            // No queued answer is left over. On the Save cases this shows the save dialog was
            // indeed asked.
            EXPECT_EQ(answers.queued(), 0u);

            // Only yes/no/cancel prompts are joined as "title|text". The expected one-element list
            // shows exactly one question was asked, worded for this road.
            QStringList questions;
            for (const prompts::Prompt& p : answers.asked)
                if (p.kind == prompts::Kind::YesNoCancel) questions << p.title + u'|' + p.text;
            EXPECT_EQ(questions, QStringList{"새 파일 저장 확인|표에 입력한 내용이 아직 어느 엑셀 파일에도 저장되지 "
                                             "않았습니다.\n\n'예'를 누르면 저장할 곳을 골라 새 엑셀 파일로 저장하고 " +
                                             road.goes + ".\n'아니오'를 누르면 아무것도 저장하지 않고 " + road.goes +
                                             ". 표에 입력한 내용은 사라집니다.\n'취소'를 누르면 " + road.stays +
                                             ". 입력한 내용은 표에 그대로 남습니다."});
            // The road stays for a cancelled save dialog and for 취소, and goes on for the other
            // two.
            const bool stays = reply == Answer::SaveCancelled || reply == Answer::Stay;
            EXPECT_EQ(went_on, !stays);
            if (stays) {
                EXPECT_TRUE(frame->document().path().isEmpty());
                EXPECT_EQ(frame->document().table().cell(1, 1), "Second passage.");
                // A cancelled save dialog puts its own phrase before the road's "stayed" text; 취소
                // logs the road's text alone.
                EXPECT_TRUE(log.messages().contains(
                    (reply == Answer::SaveCancelled ? "새 엑셀 파일로 저장하지 않아 " + road.stayed : road.stayed) +
                    ". 입력한 내용은 표에 그대로 남아 있습니다."))
                    << log.messages().join("\n").toStdString();
            }
            if (reply == Answer::Save) {
                // openpyxl reads column A and B2 of the new workbook's 대기열 to show both pasted
                // rows were saved.
                const auto r = testing_support::run_python(
                    "import sys, openpyxl\nws=openpyxl.load_workbook(sys.argv[1])['대기열']\n"
                    "print([c.value for c in ws['A']], ws['B2'].value)",
                    {saved});
                EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "['1-1', '1-2'] Second passage.") << r.err.toStdString();
                EXPECT_TRUE(log.messages().contains("표에 입력한 내용을 새 엑셀 파일에 저장했습니다. (파일 경로: " + saved + ")"))
                    << log.messages().join("\n").toStdString();
            } else {
                // No reply but Save may leave a file at the save target.
                EXPECT_FALSE(QFile::exists(saved));
            }
            if (reply == Answer::Discard) {
                EXPECT_TRUE(log.messages().contains("표에 입력한 내용을 저장하지 않고 " + road.goes + "."))
                    << log.messages().join("\n").toStdString();
                // After 아니오 nothing is unsaved, and the pasted row is gone from the table.
                EXPECT_EQ(frame->document().unsaved_rows(), OpenWorkbook::Unsaved::None);
                EXPECT_NE(frame->document().table().cell(1, 1), "Second passage.");
            }
        }
    }
}

// The roads that fill the table only from the open workbook's file leave a table of no
// workbook as it stands, unasked: logging out (the sign-in frame only stands over the main
// frame) and "Load from" (whose import into a new set asks itself, and whose other imports
// save the table into the workbook they make first).
TEST_F(MainFrameTest, RoadsThatLeaveATableOfNoWorkbookAsItStandsAskNothing) {
    make();
    testing_support::press(testing_support::parts(frame).newfile_button);
    frame->document().table().set_cell(0, 1, "typed");
    // Both roads run one after the other on the same table. Each must ask no yes/no/cancel
    // question and leave the typed cell as it was.
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"logging out", [&] { testing_support::parts(frame).choose("로그아웃"); }},
        {"Load from", [&] { testing_support::press(testing_support::parts(frame).loadfrom_button); }},
    };
    for (const auto& [name, take] : roads) {
        SCOPED_TRACE(name);
        answers.asked.clear();
        take();
        EXPECT_EQ(answers.count(prompts::Kind::YesNoCancel), 0);
        EXPECT_EQ(frame->document().unsaved_rows(), OpenWorkbook::Unsaved::TableOfNoWorkbook);
        EXPECT_EQ(frame->document().table().cell(0, 1), "typed");
    }
}

// "New File" shows the basic-usage window over the main window until its box is ticked;
// "확인" stores the box, and the help menu's entry shows it whatever the box says.
TEST_F(MainFrameTest, NewFileShowsTheBasicUsageWindowUntilItIsDismissed) {
    make();
    window->show();
    // Counts visible notice windows that are children of the main window, so a hidden one left
    // over does not count.
    auto open_windows = [this] {
        QList<NoticeWindow*> out;
        for (NoticeWindow* w : window->findChildren<NoticeWindow*>())
            if (w->isVisible()) out << w;
        return out;
    };
    testing_support::press(testing_support::parts(frame).newfile_button);
    auto shown = open_windows();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->windowTitle(), "알림");
    EXPECT_FALSE(shown[0]->isModal());
    EXPECT_TRUE(shown[0]->shown_text().startsWith("[기본 사용법]"));
    ASSERT_NE(shown[0]->checkbox(), nullptr);
    EXPECT_FALSE(shown[0]->checkbox()->isChecked());
    // pressed again: the one window stands anew, not a second one
    testing_support::press(testing_support::parts(frame).newfile_button);
    QApplication::processEvents();
    shown = open_windows();
    ASSERT_EQ(shown.size(), 1);
    // Ticking the box and pressing 확인 must store the dismissal through version_policy.
    shown[0]->checkbox()->setChecked(true);
    shown[0]->ok_button()->click();
    EXPECT_TRUE(version_policy::basic_usage_dismissed());
    QApplication::processEvents();
    // Once dismissed, New File opens no notice window.
    testing_support::press(testing_support::parts(frame).newfile_button);
    EXPECT_TRUE(open_windows().isEmpty());
    // The Help entry shows the window even after dismissal, with its box shown ticked.
    testing_support::parts(frame).choose("기본 사용법 보기");
    shown = open_windows();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0]->checkbox()->isChecked());
    shown[0]->close();
}

TEST_F(MainFrameTest, BrokenFileGetsItsBoxAndNothingChanges) {
    make();
    const QString good = make_workbook("good.xlsx");
    // A good workbook is opened first so the test can show the failed open falls back to it.
    frame->load_file(good);
    const QString broken = QDir(home.path()).filePath("broken.xlsx");
    {
        QFile f(broken);
        f.open(QIODevice::WriteOnly);
        f.write("this is not a zip");
    }
    // The broken file's bytes before the failed open. The end of the test compares against them to
    // show the open wrote nothing.
    const QByteArray before = [&] { QFile f(broken); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    boxes.clear();
    frame->load_file(broken);
    ASSERT_FALSE(boxes.empty());
    // back(), since the failed open may raise more than one box; the last is the invalid-file
    // notice.
    EXPECT_EQ(boxes.back().text, "The selected file is not a valid Excel file or is corrupted.");
    EXPECT_EQ(frame->document().path(), good);  // back to the workbook held before
    QFile f(broken);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(MainFrameTest, ReopensTheLastWorkbookAtStartAndStoresTheTooltipFlag) {
    const QString path = make_workbook("last.xlsx", "대기열", 5);
    // The last-saved path and the tooltip flag are written before make(), so the frame reads both
    // while it is built.
    project_workbook::write_last_saved_file(path);
    ASSERT_TRUE(tooltip_settings::save_settings(false));
    make();
    EXPECT_EQ(frame->document().path(), path);
    // Five real rows are shown padded to 30.
    EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItemCount(), 30);
    EXPECT_TRUE(testing_support::parts(frame).출제유형_button->isEnabled());
    EXPECT_FALSE(testing_support::parts(frame).tooltip_enabled_var);
    // the cell tooltip still shows
    testing_support::parts(frame).tooltip->show_tip("cell", 0, 0);
    EXPECT_TRUE(testing_support::parts(frame).tooltip->is_shown());
    testing_support::parts(frame).tooltip->hide_tip();
    // at exit the flag is written back
    QFile::remove(tooltip_settings::settings_file());
    testing_support::parts(frame).save_settings();
    EXPECT_FALSE(tooltip_settings::load_settings());
}

TEST_F(MainFrameTest, OpenersCheckForAWorkbookFirst) {
    make();
    // With no workbook open, these five calls are expected to raise three boxes in all, in the
    // order listed below.
    testing_support::parts(frame).choose("새로운 시트 생성 툴");
    testing_support::parts(frame).menus();
    frame->set_admin_entry(true);  // the administrators' entry
    testing_support::parts(frame).choose("대기열 제외 모두 삭제");
    testing_support::press(testing_support::parts(frame).추출유형_button);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "현재 작업중인 엑셀 파일이 없습니다. 액셀 파일을 불러오세요.");
    EXPECT_EQ(boxes[1].text, "현재 작업중인 엑셀 파일이 없습니다. 액셀 파일을 불러오세요.");
    EXPECT_EQ(boxes[2].text, "파일이 없습니다.");
    // The menu-button tooltip at index 5 is expected to be bound again after the refusals.
    EXPECT_TRUE(testing_support::parts(frame).menubutton_tooltip(5)->is_bound());
}

TEST_F(MainFrameTest, SaveWritesTheShownSheetAndRefusesAnother) {
    make();
    const QString path = make_workbook("저장.xlsx", "Sheet1", 12);
    frame->load_file(path);
    // The blanks around the text are expected to be trimmed on save: B1 reads back as 'edited
    // passage'.
    frame->document().table().set_cell(0, 1, "  edited passage  ");
    // Row index 12 is the thirteenth row, A13. The workbook had 12 rows, so A14 reads back as
    // None.
    frame->document().table().set_cell(12, 0, "id-13");
    frame->document().save_sheet(path, frame->document().get_sheetname());
    EXPECT_TRUE(boxes.empty());
    // A successful save also records the path as the recent file.
    EXPECT_EQ(project_workbook::load_recent_file_info().value_or(""), path);
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nws=wb['대기열']\n"
        "print(wb.sheetnames[0], repr(ws['B1'].value), ws['A12'].value, ws['A13'].value, ws['A14'].value)",
        {path});
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "대기열 'edited passage' id-12 id-13 None") << r.err.toStdString();

    // the table shows another sheet: a save into 대기열 is refused and writes nothing
    testing_support::parts(frame).choose_sheet("빈칸추론_Normal");
    // The bytes are taken after switching sheets, so the comparison shows the refused save itself
    // wrote nothing.
    const QByteArray before = file_bytes(path);
    frame->document().save_sheet(path, "대기열");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    // The refusal names both the sheet asked for and the sheet the table shows.
    EXPECT_EQ(boxes[0].text, "WARNING: Attempting to save sheet '대기열' but treeview contains data from '빈칸추론_Normal'");
    EXPECT_EQ(file_bytes(path), before);
}

TEST_F(MainFrameTest, FilesDroppedOnTheTableTakeTheDropRoad) {
    make();
    // A drag-enter is sent to the table's viewport, and must be accepted, before the drop itself.
    // processEvents lets anything the drop posted run before the checks.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        QWidget* vp = testing_support::parts(frame).treeview->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent ev(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &ev);
        QCoreApplication::processEvents();
    };
    const QString doc = QDir(home.path()).filePath("수업 자료.docx");
    QFile(doc).open(QIODevice::WriteOnly);
    drop({QUrl::fromLocalFile(doc)});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Excel 파일(.xlsx)만 드래그앤드롭 할 수 있습니다.");

    const QString a = make_workbook("첫 파일.xlsx"), b = make_workbook("둘째 파일.xlsx");
    // Two workbooks dropped at once are refused as an invalid path, and neither opens.
    drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});  // two at once
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "유효하지 않은 파일 경로입니다.");
    EXPECT_TRUE(frame->document().path().isEmpty());

    // A single workbook whose name holds a blank opens, and its first sheet becomes 대기열.
    drop({QUrl::fromLocalFile(a)});  // one workbook whose path holds a blank
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(frame->document().path(), a);
    EXPECT_EQ(frame->document().get_sheetname(), "대기열");
}

TEST_F(MainFrameTest, RefusalsWhileBusyKeepTheOpenWorkbook) {
    make();
    const QString path = make_workbook("작업중.xlsx");
    const QString other = make_workbook("다른 파일.xlsx");
    frame->load_file(path);
    // Row 0 is selected before the refusals so a later check can show the table kept its rows.
    testing_support::parts(frame).treeview->topLevelItem(0)->setSelected(true);
    const QByteArray before = file_bytes(path), other_before = file_bytes(other);
    state::processing_flag = true;
    frame->load_file(other);
    testing_support::parts(frame).drop(other);
    testing_support::press(testing_support::parts(frame).newfile_button);
    frame->edit_cell_main();
    // renaming too: the run's next save would make the workbook again under the old name
    answers.queue_value("새 이름");
    testing_support::parts(frame).choose("파일명 변경");
    state::processing_flag = false;
    // Five refusals, one per call above. Index 3 is the cell edit and index 4 the rename, which
    // carries the title "Error".
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[3].text, "출제중엔 내용을 수정할 수 없습니다.");
    EXPECT_EQ(boxes[4].title, "Error");
    EXPECT_EQ(boxes[4].text, "출제중엔 파일명을 변경할 수 없습니다.");
    EXPECT_EQ(answers.count(prompts::Kind::Text), 0);  // no name asked
    EXPECT_FALSE(QFile::exists(QDir(home.path()).filePath("새 이름.xlsx")));
    EXPECT_EQ(frame->document().path(), path);
    EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItem(0)->text(0), "id-1");
    EXPECT_EQ(frame->document().sheet_selector_values().size(), 2);
    EXPECT_EQ(file_bytes(path), before);  // not even the save made before another opens
    EXPECT_EQ(file_bytes(other), other_before);
}

TEST_F(MainFrameTest, FailedOpenLogsOneRedLineInThePane) {
    make();
    const QString broken = QDir(home.path()).filePath("깨진 파일.xlsx");
    {
        QFile f(broken);
        f.open(QIODevice::WriteOnly);
        f.write("PK\x03\x04 not really a zip");
    }
    // The pane is cleared first so the count below sees only this open's lines.
    testing_support::parts(frame).log_pane->clear_pane();
    frame->load_file(broken);
    QCoreApplication::processEvents();
    const QString text = testing_support::parts(frame).log_pane->toPlainText();
    // The failure line must appear exactly once, so a second logging of the same failure is
    // caught.
    EXPECT_EQ(text.count("파일을 불러오는데 실패했습니다."), 1) << text.toStdString();
    // The first block must be the failure line and red, as error-level lines are in the pane.
    const QTextBlock line = testing_support::parts(frame).log_pane->document()->findBlockByNumber(0);
    EXPECT_EQ(line.begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(frame->document().path().isEmpty());
}

// "아니오" to the changed-file question: the log pane tells the teacher that the edit is only
// in the window and how to keep both; the file stays as the other program left it.
TEST_F(MainFrameTest, KeepingAChangedFileTellsInThePaneHowToKeepBoth) {
    make();
    const QString path = make_workbook("수업.xlsx", "대기열");
    frame->load_file(path);
    ASSERT_EQ(frame->document().path(), path);
    // openpyxl rewrites the open workbook with C1 = 'outside', standing in for another program's
    // save.
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열']['C1']='outside'\nwb.save(sys.argv[1])",
        {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QByteArray outside = file_bytes(path);
    frame->document().table().set_cell(0, 1, "edited");
    // Declining the question makes save_sheet report ChangedOnDisk without writing.
    answer_yes = false;
    testing_support::parts(frame).log_pane->clear_pane();
    EXPECT_EQ(frame->document().save_sheet(path, "대기열").outcome, SaveOutcome::ChangedOnDisk);
    QCoreApplication::processEvents();
    const QString pane = testing_support::parts(frame).log_pane->toPlainText();
    EXPECT_TRUE(pane.contains("수정한 내용은 창에만 남아 있습니다. 두 변경을 모두 남기려면 시트 목록에서 '대기열' 시트를 "
                              "다시 골라 파일에 있는 내용을 불러온 뒤(창의 수정은 사라집니다) 같은 수정을 다시 하세요."))
        << pane.toStdString();
    // The file still holds exactly the other program's bytes, and the edit remains only in the
    // table's rows.
    EXPECT_EQ(file_bytes(path), outside);
    EXPECT_EQ(frame->document().table().rows()[0][1], "edited");
}

namespace {
// Another program writes 대기열!C1 of the workbook.
void change_outside(const QString& path) {
    // ASSERT inside a void helper: a failure ends only this helper, and the test continues.
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열']['C1']='outside'\nwb.save(sys.argv[1])",
        {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

// The shared closing sentence of the log for a kept edit. Several tests check it is appended after
// their own line.
const QString kBothChanges = "수정한 내용은 창에만 남아 있습니다. 두 변경을 모두 남기려면 시트 목록에서 '대기열' 시트를 "
                             "다시 골라 파일에 있는 내용을 불러온 뒤(창의 수정은 사라집니다) 같은 수정을 다시 하세요.";
}  // namespace

// Opening a workbook while the table holds an edit and another program changed the open
// one, on every road (the open dialog, the same workbook again, a recent file, a drop):
// the question says what each answer does, and each does it. "예" writes the edit over the
// other program's change and opens; "아니오" writes nothing and opens (the edit gone);
// "취소" opens nothing and keeps the edit, the log naming the way to keep both, which works.
TEST_F(MainFrameTest, OpeningOverAnotherProgramsChangeDoesWhatTheAnswerSays) {
    make();
    struct Road {
        const char* name;
        // When same is true, the target is the workbook already open, so opening it again reads
        // the file the other program changed.
        bool same;  // the workbook open now, again
        std::function<void(const QString& target)> open;
    };
    const std::vector<Road> roads = {
        {"the open dialog", false,
         [&](const QString& target) {
             dialog_answer = target;
             testing_support::press(testing_support::parts(frame).openfile_button);
         }},
        {"the same workbook again", true,
         [&](const QString& target) {
             dialog_answer = target;
             // The File menu's "파일 열기" uses dialog_answer too. Here it picks the open workbook
             // itself.
             testing_support::parts(frame).choose("파일 열기");
         }},
        {"a recent file", false, [&](const QString& target) { testing_support::parts(frame).choose(QFileInfo(target).fileName()); }},
        {"a drop", false, [&](const QString& target) { testing_support::parts(frame).drop(target); }},
    };
    int n = 0;
    for (const Road& road : roads) {
        for (const prompts::Reply reply : {prompts::Reply::Yes, prompts::Reply::No, prompts::Reply::Cancel}) {
            // n makes every case's file names unique over the 4 roads × 3 replies.
            ++n;
            SCOPED_TRACE(std::string(road.name) + " " + std::to_string(static_cast<int>(reply)));
            const QString open = make_workbook(QStringLiteral("열린 파일 %1.xlsx").arg(n), "대기열", 2);
            const QString target = road.same ? open : make_workbook(QStringLiteral("고른 파일 %1.xlsx").arg(n), "대기열", 2);
            // Loading the target and then the open workbook leaves the target in the recent list
            // and the open workbook current.
            frame->load_file(target);  // a recent file from now on
            frame->load_file(open);
            ASSERT_EQ(frame->document().path(), open);
            change_outside(open);
            const QByteArray outside = file_bytes(open);
            // change_outside runs before hold_edit, so the save inside hold_edit meets the other
            // program's change and is declined.
            hold_edit(open);
            boxes.clear();
            answers.yes_no_cancel = reply;
            testing_support::parts(frame).log_pane->clear_pane();

            road.open(target);
            QCoreApplication::processEvents();
            const QString pane = testing_support::parts(frame).log_pane->toPlainText();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].kind, "question3");
            EXPECT_EQ(boxes[0].title, "파일 변경 확인");
            EXPECT_EQ(boxes[0].text,
                      "엑셀 파일이 불러온 뒤에 다른 프로그램에서 변경되었습니다.\n(파일 경로: " + open +
                          ")\n\n'예'를 누르면 '대기열' 시트를 지금 표의 내용으로 바꾸고 고른 파일을 엽니다. 다른 프로그램이 "
                          "이 시트에 한 변경은 사라지고, 다른 시트는 지금 파일에 있는 그대로 남습니다.\n'아니오'를 누르면 "
                          "아무것도 저장하지 않고 고른 파일을 엽니다. 표에서 수정한 내용은 사라집니다.\n'취소'를 누르면 "
                          "파일을 열지 않습니다. 수정한 내용은 창에 그대로 남습니다.");
            switch (reply) {
            case prompts::Reply::Yes:
                EXPECT_EQ(frame->document().path(), target);
                // "id-1|edited|None": 대기열 was rewritten from the table, so B1 holds the edit and
                // the other program's C1 is gone.
                EXPECT_EQ(testing_support::first_queue_row_outside(open), "id-1|edited|None");
                // The same road reopens the file just written, which holds the edit. Another road
                // shows the target's own first passage.
                EXPECT_EQ(frame->document().table().cell(0, 1), road.same ? "edited" : "passage 1");
                break;
            case prompts::Reply::No:
                EXPECT_EQ(frame->document().path(), target);
                EXPECT_EQ(file_bytes(open), outside);
                EXPECT_EQ(frame->document().table().cell(0, 1), "passage 1");
                // After 아니오 the other program's C1 survives in the file. The same road reloads it
                // into column 2; another road shows the target, which has no C1.
                EXPECT_EQ(frame->document().table().cell(0, 2), road.same ? "outside" : "");
                EXPECT_TRUE(pane.contains("다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았습니다. 표에서 "
                                          "수정한 내용 대신 파일에 있는 내용이 남습니다. (파일 경로: " +
                                          open + ")"))
                    << pane.toStdString();
                break;
            case prompts::Reply::Cancel:
                EXPECT_EQ(frame->document().path(), open);
                EXPECT_EQ(file_bytes(open), outside);
                EXPECT_EQ(frame->document().table().cell(0, 1), "edited");
                EXPECT_TRUE(pane.contains("다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았고 고른 파일을 "
                                          "열지 않았습니다. (파일 경로: " +
                                          open + ")\n" + kBothChanges))
                    << pane.toStdString();
                // the way the log names: the sheet chosen again shows the file's version ("예"
                // to its question)
                answer_yes = true;
                testing_support::parts(frame).choose_sheet("대기열");
                ASSERT_EQ(boxes.size(), 2u);
                EXPECT_EQ(boxes[1].title, "다시 불러오기 확인");
                EXPECT_EQ(frame->document().table().cell(0, 1), "passage 1");
                EXPECT_EQ(frame->document().table().cell(0, 2), "outside");
                EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItem(0)->text(2), "outside");
                break;
            }
        }
    }
}

// "아니오" to opening drops what the window holds only once the chosen file opens: a file that
// is not a workbook opens nothing and leaves all as it was (the workbook open before, or
// none, and what she typed in the table), the log saying the file did not open, never that
// her rows went. Both cases of unsaved rows: an edit held over another program's change
// ("파일 변경 확인") and rows pasted after "New File" ("새 파일 저장 확인"); the same file
// that opens drops them and says so.
TEST_F(MainFrameTest, NoToOpeningKeepsWhatSheTypedWhereTheFileDoesNotOpen) {
    const QString broken = QDir(home.path()).filePath("망가진 파일.xlsx");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    const QString open = make_workbook("열린 파일.xlsx", "대기열", 2);
    const QString other = make_workbook("다른 파일.xlsx", "대기열", 3);
    struct Case {
        const char* name;
        bool held_edit;  // else rows pasted into the table of no workbook
        QString question, dropped, stayed;
    };
    const std::vector<Case> cases = {
        {"an edit held over another program's change", true, "파일 변경 확인",
         "다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았습니다. 표에서 수정한 내용 대신 파일에 있는 "
         "내용이 남습니다. (파일 경로: " + open + ")",
         "다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았고 고른 파일을 열지 않았습니다. (파일 경로: " +
             open + ")\n" + kBothChanges},
        {"rows pasted after New File", false, "새 파일 저장 확인", "표에 입력한 내용을 저장하지 않고 고른 파일을 엽니다.",
         "고른 파일을 열지 않았습니다. 입력한 내용은 표에 그대로 남아 있습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        if (c.held_edit) {
            frame->load_file(open);
            change_outside(open);
            hold_edit(open);
        } else {
            testing_support::press(testing_support::parts(frame).newfile_button);
            // One row typed into the table after New File leaves rows that belong to no workbook.
            frame->document().table().set_rows({TableRow{"1-1", "edited"}});
        }
        const QString was = frame->document().path();
        const QByteArray outside = file_bytes(open);
        answers.yes_no_cancel = prompts::Reply::No;
        // The broken file comes first: it must leave the rows in place so the second target, which
        // opens, still finds them to drop. The loop breaks once a file opens.
        for (const QString& target : {broken, other}) {
            SCOPED_TRACE(target.toStdString());
            boxes.clear();
            testing_support::LogCapture log;
            frame->load_file(target);
            QCoreApplication::processEvents();
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes[0].title, c.question);
            // Only the good workbook opens. Its case must log the dropped line, and the broken
            // case the stayed line.
            const bool opened = target == other;
            EXPECT_EQ(log.messages().contains(c.dropped), opened) << log.messages().join("\n").toStdString();
            EXPECT_EQ(log.messages().contains(c.stayed), !opened) << log.messages().join("\n").toStdString();
            EXPECT_EQ(file_bytes(open), outside);
            if (opened) {
                EXPECT_EQ(frame->document().path(), other);
                EXPECT_EQ(frame->document().unsaved_rows(), OpenWorkbook::Unsaved::None);
                EXPECT_EQ(frame->document().table().cell(2, 1), "passage 3");
                break;
            }
            // The question, then the invalid-file box. The rows must still be unsaved in the same
            // way as before.
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1].text, "The selected file is not a valid Excel file or is corrupted.");
            // all as it was: the workbook (or none), the rows she typed, on screen too
            EXPECT_EQ(frame->document().path(), was);
            EXPECT_EQ(frame->document().unsaved_rows(),
                      c.held_edit ? OpenWorkbook::Unsaved::HeldEdit : OpenWorkbook::Unsaved::TableOfNoWorkbook);
            EXPECT_EQ(frame->document().table().cell(0, 1), "edited");
            // The typed row must still be visible in the table's first item, not only held in the
            // document.
            EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItem(0)->text(1), "edited");
        }
    }
}

// A rename the system refuses (a name too long for the file system, a folder that is not
// there) is told in Korean, not in the toolkit's English, and nothing is renamed.
TEST_F(MainFrameTest, ARenameTheSystemRefusesIsToldInKorean) {
    make();
    const QString path = make_workbook("수업.xlsx", "대기열");
    frame->load_file(path);
    struct Case {
        QString name, why;
    };
    // 90 Hangul syllables take 3 bytes each in UTF-8, so 270 bytes plus ".xlsx" exceed the
    // 255-byte name limit common to Linux file systems. The slash in the second name points into a
    // folder that does not exist.
    for (const Case& c : {Case{QString(90, u'가'), "파일 이름이나 경로가 너무 깁니다"},
                          Case{"없는 폴더/새 이름", "파일이나 폴더가 없습니다"}}) {
        SCOPED_TRACE(c.why.toStdString());
        boxes.clear();
        answers.queue_value(c.name);
        testing_support::parts(frame).choose("파일명 변경");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "오류");
        // The box gives a Korean lead, the file's current name and the system's reason, and the
        // workbook stays at its old path.
        EXPECT_EQ(boxes[0].text, "파일명 변경 중 오류가 발생했습니다:\n'수업.xlsx' 파일의 이름을 바꾸지 못했습니다: " + c.why);
        EXPECT_EQ(frame->document().path(), path);
        EXPECT_TRUE(QFile::exists(path));
    }
}

// Renaming the file over an edit kept out of another program's change follows the same
// rule as opening, said in the question: "아니오" renames without writing the edit, which
// stays in the window; "취소" renames nothing and closes the dialog without a notice.
TEST_F(MainFrameTest, RenamingOverAnotherProgramsChangeFollowsTheOpeningRule) {
    make();
    const QString path = make_workbook("수업.xlsx", "대기열", 2);
    frame->load_file(path);
    // Cancel runs first because it keeps the path. The No case then starts from the same file,
    // changed again and edited again.
    for (const prompts::Reply reply : {prompts::Reply::Cancel, prompts::Reply::No}) {
        SCOPED_TRACE(static_cast<int>(reply));
        const QString from = frame->document().path();
        // Each reply gets a fresh outside change and held edit, since the previous iteration may
        // have reloaded or renamed the file.
        change_outside(from);
        const QByteArray outside = file_bytes(from);
        hold_edit(from);
        boxes.clear();
        answers.asked.clear();
        answers.yes_no_cancel = reply;
        answers.queue_value("새 이름");
        testing_support::parts(frame).log_pane->clear_pane();
        testing_support::parts(frame).choose("파일명 변경");
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.count(prompts::Kind::Text), 1);  // the dialog asked once, then closed
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, "question3");
        EXPECT_TRUE(boxes[0].text.endsWith("'아니오'를 누르면 아무것도 저장하지 않고 파일명을 변경합니다. 수정한 내용은 창에 "
                                           "그대로 남습니다.\n'취소'를 누르면 파일명을 변경하지 않습니다. 수정한 내용은 "
                                           "창에 그대로 남습니다."))
            << boxes[0].text.toStdString();
        const QString renamed = QDir(home.path()).filePath("새 이름.xlsx");
        const QString pane = testing_support::parts(frame).log_pane->toPlainText();
        if (reply == prompts::Reply::Cancel) {
            // After 취소 only the question was shown, with no rename notice.
            EXPECT_EQ(boxes.size(), 1u);  // no notice
            EXPECT_EQ(frame->document().path(), from);
            EXPECT_FALSE(QFile::exists(renamed));
            EXPECT_EQ(file_bytes(from), outside);
            EXPECT_TRUE(pane.contains("파일명을 변경하지 않았습니다. (파일 경로: " + from + ")\n" + kBothChanges))
                << pane.toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1].text, "파일명이 '새 이름.xlsx'으로 변경되었습니다.");
            EXPECT_EQ(frame->document().path(), renamed);
            EXPECT_FALSE(QFile::exists(from));
            // The renamed file holds exactly the other program's bytes, so the rename moved the
            // file without writing the edit.
            EXPECT_EQ(file_bytes(renamed), outside);
            EXPECT_TRUE(pane.contains("다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았습니다.\n" +
                                      kBothChanges))
                << pane.toStdString();
            // After a rename the log line names no old path, since the file no longer lives there.
            EXPECT_FALSE(pane.contains(from)) << pane.toStdString();
        }
        EXPECT_EQ(frame->document().table().cell(0, 1), "edited");
    }
}

TEST_F(MainFrameTest, DamagedLastWorkbookAtStartOpensNothing) {
    const QString path = QDir(home.path()).filePath("last.xlsx");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("damaged");
    }
    // A damaged file is recorded as the last saved workbook, so make() tries to reopen it at
    // start.
    project_workbook::write_last_saved_file(path);
    make();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "파일 오류");
    EXPECT_TRUE(boxes[0].text.startsWith("Excel 파일(" + path + ")이 손상되었거나 유효하지 않습니다."));
    // The failed start-up reopen removes the record, so the next start does not try the damaged
    // file again.
    EXPECT_FALSE(QFile::exists(project_workbook::last_saved_file_path()));
    EXPECT_TRUE(frame->document().path().isEmpty());
    EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItemCount(), 30);
    EXPECT_TRUE(testing_support::parts(frame).filepath_label->text().endsWith("현재 파일 경로: 없음"));
    // The damaged file itself is left untouched.
    EXPECT_EQ(file_bytes(path), QByteArray("damaged"));
}

TEST_F(MainFrameTest, TooltipFlagReadAtStartAndWrittenAtExit) {
    struct Case {
        const char* name;
        QByteArray stored;  // empty: no settings.enc
        bool flag;
        const char* written;
    };
    // Encrypted with the program's own cipher, so it reads back as "False". The foreign token
    // cannot be read under this key, and the flag falls back to True.
    const QByteArray false_token = state::cipher_suite().encrypt("False");
    const QByteArray foreign_token = "gAAAAABk" + QByteArray(120, 'A');  // made under another key
    const std::vector<Case> cases = {
        {"missing", {}, true, "True"},
        {"False", false_token, false, "False"},
        {"another key", foreign_token, true, "True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(tooltip_settings::settings_file());
        // An empty stored value means no settings.enc is written at all, the "missing" case.
        if (!c.stored.isEmpty()) {
            QFile f(tooltip_settings::settings_file());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.stored);
        }
        make();
        EXPECT_EQ(testing_support::parts(frame).tooltip_enabled_var, c.flag);
        testing_support::parts(frame).tooltip->show_tip("cell", 0, 0);  // the cell tooltip shows whatever the flag
        EXPECT_TRUE(testing_support::parts(frame).tooltip->is_shown());
        testing_support::parts(frame).tooltip->hide_tip();
        testing_support::parts(frame).log_pane->clear_pane();
        // The settings are expected to be written as the event loop ends, and are then read back
        // independently.
        run_event_loop_to_exit();
        EXPECT_EQ(settings_plaintext(), c.written);
        QCoreApplication::processEvents();
        EXPECT_FALSE(testing_support::parts(frame).log_pane->toPlainText().contains("Caffeinate"));  // no run: nothing to end
        // The frame is destroyed before the next case, so no exit handler of this window runs into
        // the next case.
        window.reset();
    }
}

TEST_F(MainFrameTest, UiFontIsNanumGothicWhereInstalled) {
    const QStringList qt_families = QFontDatabase::families();
    // Skips where the font is absent under either its Latin or Korean family name.
    if (!qt_families.contains("NanumGothic") && !qt_families.contains("나눔고딕"))
        GTEST_SKIP() << "fonts-nanum is not installed";
    // the family is found under its Korean name whatever the locale's name for it
    EXPECT_TRUE(appearance::installed_families().contains("나눔고딕"));
    EXPECT_FALSE(appearance::installed_families().contains("굴림"));
    make();
    EXPECT_EQ(testing_support::parts(frame).default_font, "나눔고딕");
    for (QWidget* w : std::initializer_list<QWidget*>{testing_support::parts(frame).newfile_button, testing_support::parts(frame).treeview, testing_support::parts(frame).log_pane,
                                                      testing_support::parts(frame).filepath_label, testing_support::parts(frame).sheet_selector}) {
        const QString family = QFontInfo(w->font()).family();
        EXPECT_TRUE(family == "NanumGothic" || family == "나눔고딕") << family.toStdString();
    }
    // The panel buttons use a 13-pixel bold font.
    EXPECT_EQ(testing_support::parts(frame).newfile_button->font().pixelSize(), 13);
    EXPECT_TRUE(testing_support::parts(frame).newfile_button->font().bold());
}

TEST_F(MainFrameTest, PathLabelClickOpensTheWorkbookFolder) {
    std::vector<std::pair<QString, QStringList>> started;
    // The process starter is replaced by a recorder that reports success, so a click starts
    // nothing real and the test can see what would be started.
    support_links::set_process_starter([&](const QString& program, const QStringList& args) {
        started.emplace_back(program, args);
        return true;
    });
    make();
    auto click = [&] {
        // Only a left-button release is sent, at (5, 5) in the label's coordinates.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(testing_support::parts(frame).filepath_label, &release);
    };
    click();  // no workbook: nothing
    EXPECT_TRUE(started.empty());
    const QString path = make_workbook("폴더 열기.xlsx");
    frame->load_file(path);
    click();
    // The default starter is restored before the ASSERT. A failure then cannot leave a recorder
    // that refers to this test's local list.
    support_links::set_process_starter({});
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, "xdg-open");
    // The folder opened is the workbook's folder, the temporary home, in its cleaned form.
    EXPECT_EQ(started[0].second, QStringList{QDir::cleanPath(home.path())});
}
