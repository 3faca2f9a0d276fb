// The road from "Make Questions" to the run start on a real main frame (offscreen): the
// pre-open check on the table, the window opening, "출제 시작" handing the RunSelection to
// the main frame's start_run, the custom prompt question opening the editor, a new table
// saved first, and 대기열 written only when the table holds an edit the file lacks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "make_questions/custom_prompt_window.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/remembered_selections.h"
#include "make_questions/submit_selections_dialog.h"
#include "platform/log.h"
#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "account/loginwindowapp.h"
#include "generation/run_state.h"
#include "shell/main_frame.h"
#include "workbook/open_workbook.h"
#include "workbook/project_workbook.h"
#include "support_ui/frame_parts.h"
#include "support/test_support.h"
#include "support_ui/main_frame_fixture.h"

using namespace make_questions;

namespace {

QString words(int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("word%1").arg(i);
    return w.join(u' ');
}

class SubmitRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<testing_support::MainFrameFixture>(
            testing_support::MainFrameOptions{.box_lines = &boxes,
                                              .size = QSize(),
                                              .before_show = [](MainFrame& f) { install_frame_openers(f); },
                                              .show = false});
        window = fx->window.get();
        frame = fx->frame;
    }
    void TearDown() override {
        delete popup();
        fx.reset();
        frame = nullptr;
    }
    QString workbook(const std::vector<std::pair<QString, QString>>& rows) {
        const QString path = QDir(home.path()).filePath("수업.xlsx");
        auto wb = xlsx::Workbook::create("대기열");
        int r = 1;
        for (const auto& [id, text] : rows) {
            wb->sheet("대기열").set_text(r, 1, id);
            wb->sheet("대기열").set_text(r, 2, text);
            ++r;
        }
        wb->save_as(path);
        return path;
    }
    MakeQuestionsWindow* popup() {
        return frame ? qobject_cast<MakeQuestionsWindow*>(questions_selection(*frame).popup.data()) : nullptr;
    }
    static QPushButton* start_button(QWidget* tab) {
        for (QPushButton* b : tab->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("출제 시작")) return b;
        return nullptr;
    }

    testing_support::TempHome home;
    std::unique_ptr<testing_support::MainFrameFixture> fx;
    QMainWindow* window = nullptr;
    MainFrame* frame = nullptr;
    QStringList boxes;
};

}  // namespace

TEST_F(SubmitRoadTest, MakeQuestionsThenStartHandsTheSelectionToTheRun) {
    frame->load_file(workbook({{"P1", words(60)}, {"P2", words(120)}}));
    ASSERT_EQ(frame->document().path(), QDir(home.path()).filePath("수업.xlsx"));
    testing_support::press(testing_support::parts(frame).출제유형_button);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    MakeQuestionsWindow* w = popup();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());

    w->type_box("주제_Normal")->setChecked(true);
    w->type_box("빈칸추론_Hard")->setChecked(true);
    QPushButton* start = start_button(w->tabs()->currentWidget());
    ASSERT_NE(start, nullptr);
    start->click();
    QApplication::processEvents();

    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(popup(), nullptr);  // closed
    const ojson collected = frame->run().collected_data();
    EXPECT_EQ(collected["지문번호모음_문제출제"], ojson({"P1", "P2"}));
    EXPECT_TRUE(collected.contains("transformation_settings"));
    const ojson st = RememberedSelections(questions_selection(*frame)).load_unified_state();
    EXPECT_EQ(st["checkbox_states"]["빈칸추론_Hard"], true);
    EXPECT_EQ(st["passage_numbers"]["입력된지문번호_문제제작"], "P1\nP2");
}

TEST_F(SubmitRoadTest, AFaultyRowIsReportedAndSelected) {
    frame->load_file(workbook({{"P1", words(60)}, {"P2", words(49)}}));
    testing_support::press(testing_support::parts(frame).출제유형_button);
    EXPECT_EQ(boxes, QStringList{"error|오류|오류: 2행 (지문번호: P2)\n지문이 너무 짧습니다 (현재 49단어, 50단어 이상 필요)"});
    EXPECT_EQ(frame->selected_rows(), std::vector<int>{1});
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(fx->log.last().contains(QStringLiteral("문제 검토창")));

    // while a run is busy: refused before the rows are read
    boxes.clear();
    state::processing_flag = true;
    testing_support::press(testing_support::parts(frame).출제유형_button);
    state::processing_flag = false;
    EXPECT_EQ(boxes, QStringList{"error|Error|진행중인 작업이 있습니다. 문제를 출제하려면 'STOP' 버튼을 눌러 기존 작업을 "
                                 "중단하세요."});
}

TEST_F(SubmitRoadTest, CustomPromptQuestionOpensTheEditorAndStops) {
    frame->load_file(workbook({{"P1", words(60)}}));
    testing_support::press(testing_support::parts(frame).출제유형_button);
    MakeQuestionsWindow* w = popup();
    ASSERT_NE(w, nullptr);
    w->tabs()->setCurrentIndex(1);  // 자료제작
    w->type_box("커스텀_Normal")->setChecked(true);
    start_button(w->tabs()->currentWidget())->click();
    QApplication::processEvents();
    EXPECT_EQ(boxes, QStringList{"question3|오류|커스텀 프롬프트가 없습니다. 지금 작성하시겠습니까?"});
    EXPECT_EQ(popup(), w);  // the window stays open
    CustomPromptWindow* editor = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<CustomPromptWindow*>(top); e && e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    editor->close();
}

TEST_F(SubmitRoadTest, ANewTableIsSavedBeforeTheWindowOpens) {
    testing_support::press(testing_support::parts(frame).newfile_button);
    frame->document().table().set_cell(0, 0, "N1");
    frame->document().table().set_cell(0, 1, words(70));
    fx->file_answer = QDir(home.path()).filePath("새 파일.xlsx");
    testing_support::press(testing_support::parts(frame).출제유형_button);
    ASSERT_EQ(boxes.value(0), "info|Info|문제를 출제하기 전에 현재 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 파일을 "
                              "저장합니다.");
    EXPECT_EQ(frame->document().path(), fx->file_answer);
    EXPECT_TRUE(fx->log.messages().contains(QStringLiteral("★[알림] 저장 성공")));
    EXPECT_TRUE(fx->log.messages().contains(QStringLiteral("(파일 경로: ") + fx->file_answer + ")"));
    auto wb = xlsx::Workbook::open(fx->file_answer, {.read_only = true});
    EXPECT_EQ(wb->sheet("대기열").text(1, 1), "N1");
    EXPECT_NE(popup(), nullptr);
}

namespace {

// Another program adds a row to 대기열 (openpyxl).
void add_outside(const QString& path, int row, const QString& id, const QString& text) {
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nws=wb['대기열']\n"
        "ws.cell(int(sys.argv[2]), 1).value=sys.argv[3]\nws.cell(int(sys.argv[2]), 2).value=sys.argv[4]\nwb.save(sys.argv[1])",
        {path, QString::number(row), id, text});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

// Column A of 대기열 as openpyxl reads it, joined by ",".
QString queue_ids_outside(const QString& path) {
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nws=openpyxl.load_workbook(sys.argv[1])['대기열']\n"
        "print(','.join(str(ws.cell(r, 1).value) for r in range(1, ws.max_row + 1) if ws.cell(r, 1).value))",
        {path});
    return QString::fromUtf8(r.out).trimmed();
}

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// "Make Questions" after another program added a passage to 대기열: with no edit in the
// table nothing is asked or written, the table shows 대기열 as the file holds it and the
// window lists the added passage. With an edit whose save the teacher declined, the question
// says what the answers do: "아니오" opens nothing and writes nothing, the edit staying in
// the window, and the log names the way to keep both (the sheet chosen again); "예" writes 대기열 from the table (one line says so) and the
// window opens on what the file then holds.
TEST_F(SubmitRoadTest, MakeQuestionsWritesOnlyTheTablesEditAndListsWhatTheFileHolds) {
    const QString path = workbook({{"P1", words(60)}, {"P2", words(70)}});
    frame->load_file(path);
    add_outside(path, 3, "P3", words(80));
    const QByteArray outside = bytes_of(path);
    testing_support::press(testing_support::parts(frame).출제유형_button);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(questions_selection(*frame).지문번호입력창in문제제작->passage_ids(), (QStringList{"P1", "P2", "P3"}));
    EXPECT_EQ(frame->document().table().cell(2, 0), "P3");
    EXPECT_EQ(bytes_of(path), outside);
    EXPECT_TRUE(fx->log.messages().filter("수정한 내용").isEmpty()) << fx->log.messages().join("\n").toStdString();
    delete popup();

    // an edit the file lacks (the teacher kept another program's change), then another change
    add_outside(path, 4, "P4", words(90));
    fx->box_answer = false;
    frame->document().table().set_cell(0, 1, words(65));
    ASSERT_EQ(frame->document().save_sheet(path, "대기열").outcome, SaveOutcome::ChangedOnDisk);
    add_outside(path, 5, "P5", words(95));
    const QByteArray changed = bytes_of(path);
    boxes.clear();
    fx->log.clear();
    testing_support::press(testing_support::parts(frame).출제유형_button);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("question|파일 변경 확인|")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].endsWith("'예'를 누르면 '대기열' 시트를 지금 표의 내용으로 바꾸고 문제 유형 선택 창을 엽니다. 다른 "
                                  "프로그램이 이 시트에 한 변경은 사라지고, 다른 시트는 지금 파일에 있는 그대로 "
                                  "남습니다.\n'아니오'를 누르면 아무것도 저장하지 않고 문제 유형 선택 창도 열지 않습니다. "
                                  "수정한 내용은 창에 그대로 남습니다."));
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(bytes_of(path), changed);
    EXPECT_EQ(frame->document().table().cell(0, 1), words(65));
    const QStringList kept = fx->log.messages().filter("문제 유형 선택 창을 열지 않았습니다.");
    ASSERT_EQ(kept.size(), 1) << fx->log.messages().join("\n").toStdString();
    EXPECT_TRUE(kept[0].contains("두 변경을 모두 남기려면 시트 목록에서 '대기열' 시트를 다시 골라 파일에 있는 내용을 불러온 "
                                 "뒤(창의 수정은 사라집니다) 같은 수정을 다시 하세요."))
        << kept[0].toStdString();

    fx->box_answer = true;
    fx->log.clear();
    testing_support::press(testing_support::parts(frame).출제유형_button);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(fx->log.count("'대기열' 시트를 표의 내용으로 바꾸어 저장했습니다. 다른 프로그램이 이 시트에 한 변경은 "
                            "사라졌고, 다른 시트는 파일에 있던 그대로입니다. (파일 경로: " +
                            path + ")"),
              1);
    EXPECT_EQ(queue_ids_outside(path), "P1,P2,P3");
    EXPECT_EQ(questions_selection(*frame).지문번호입력창in문제제작->passage_ids(), (QStringList{"P1", "P2", "P3"}));
    auto wb = xlsx::Workbook::open(path, {.read_only = true});
    EXPECT_EQ(wb->sheet("대기열").text(1, 2), words(65));
}

// "Make Questions" when 대기열 cannot be read (the file gone, the sheet gone, the sheet
// damaged): an "오류" box says so in the teacher's words (never the reader's own: "xl/..."),
// naming the sheet once, no window opens, and the table keeps what it showed.
TEST_F(SubmitRoadTest, AQueueThatCannotBeReadIsABoxAndTheTableKeepsWhatItShowed) {
    struct Case {
        const char* name;
        const char* script;  // what happens to the file (argv[1])
        QString cause;       // how the failure's text begins
    };
    const std::vector<Case> cases = {
        {"the file gone", "import os, sys\nos.remove(sys.argv[1])", "파일 접근 오류:\n\n파일을 찾을 수 없습니다: "},
        {"the sheet gone",
         "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열'].title='다른 시트'\nwb.save(sys.argv[1])",
         "파일에 '대기열' 시트가 없습니다."},
        {"the sheet damaged",
         "import sys, zipfile\nz=zipfile.ZipFile(sys.argv[1])\nparts={n: z.read(n) for n in z.namelist()}\nz.close()\n"
         "parts['xl/worksheets/sheet1.xml']=b'<worksheet><sheetData><row r=\"1\"><c r='\n"
         "with zipfile.ZipFile(sys.argv[1], 'w') as out:\n    [out.writestr(n, b) for n, b in parts.items()]",
         "'대기열' 시트를 읽지 못했습니다. 파일이 손상되었거나 다른 프로그램이 파일을 쓰는 중입니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = workbook({{"P1", words(60)}, {"P2", words(70)}});
        frame->load_file(path);
        ASSERT_EQ(frame->document().path(), path);
        const auto r = testing_support::run_python(c.script, {path});
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        boxes.clear();
        testing_support::press(testing_support::parts(frame).출제유형_button);
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        // the sheet named once: by the failure where it names it
        const QString head = QString(c.cause.contains("'대기열'") ? "" : "'대기열' 시트를 읽지 못해 ") +
                             "문제 유형 선택 창을 열지 않았습니다.\n\n";
        EXPECT_TRUE(boxes[0].startsWith("error|오류|" + head + c.cause)) << boxes[0].toStdString();
        EXPECT_EQ(boxes[0].count("'대기열'"), 1) << boxes[0].toStdString();
        EXPECT_FALSE(boxes[0].contains("xl/")) << boxes[0].toStdString();
        EXPECT_EQ(popup(), nullptr);
        EXPECT_EQ(frame->document().table().row_count(), 30);
        EXPECT_EQ(frame->document().table().cell(1, 0), "P2");
        EXPECT_EQ(testing_support::parts(frame).treeview->topLevelItem(1)->text(0), "P2");
        EXPECT_EQ(frame->document().path(), path);
    }
}

// "Make Questions" after another program cut the fifth sheet half-way, with four column
// readers (the fifth sheet is then the calling thread's own share while the others run): the
// program lives on, an "오류" box names the file and the sheet and says what to do in the
// teacher's words (the reader's own words go to the log), no window opens (its lists would
// be empty), and the remembered choices and an edit held in the window stay.
TEST_F(SubmitRoadTest, ASheetCutByAnotherProgramIsABoxAndNothingIsLost) {
    project_workbook::set_column_readers_for_tests(4);
    struct Restore {
        ~Restore() { project_workbook::set_column_readers_for_tests(0); }
    } restore;
    const char* cut =
        "import sys, zipfile\nz=zipfile.ZipFile(sys.argv[1])\nparts={n: z.read(n) for n in z.namelist()}\nz.close()\n"
        "x=parts['xl/worksheets/sheet5.xml']\nparts['xl/worksheets/sheet5.xml']=x[:len(x)//2]\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as out:\n    [out.writestr(n, b) for n, b in parts.items()]";
    for (const bool held_edit : {false, true}) {
        SCOPED_TRACE(held_edit ? "an edit held in another sheet" : "대기열 shown");
        const QString path = workbook({{"P1", words(60)}, {"P2", words(70)}});
        {
            auto wb = xlsx::Workbook::open(path);
            for (int s = 1; s <= 6; ++s) wb->append_sheet(QStringLiteral("유형%1_Normal").arg(s)).set_text(1, 1, "P1");
            wb->save();
        }
        frame->load_file(path);
        ASSERT_EQ(frame->document().path(), path);
        const QByteArray remembered = "{\"passage_numbers\": {\"입력된지문번호_문제제작\": \"P2\"}}";
        {
            QFile state(state::app_file(UNIFIED_STATE_FILE_NAME));
            ASSERT_TRUE(state.open(QIODevice::WriteOnly));
            state.write(remembered);
        }
        if (held_edit) {
            testing_support::parts(frame).choose_sheet("유형1_Normal");
            frame->document().table().set_cell(0, 2, "고친 문제");
            ASSERT_TRUE(frame->document().has_held_edit());
        }
        const auto r = testing_support::run_python(cut, {path});
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        boxes.clear();
        fx->log.clear();
        testing_support::press(testing_support::parts(frame).출제유형_button);
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        EXPECT_EQ(boxes[0].toStdString(), "error|오류|'수업.xlsx' 파일을 읽지 못해 문제 유형 선택 창을 열지 않았습니다.\n\n"
                            "'유형4_Normal' 시트를 읽지 못했습니다. 파일이 손상되었거나 다른 프로그램이 파일을 쓰는 "
                            "중입니다. 손상된 파일이라면 Excel에서 파일을 열어 다시 저장하거나, 상단 메뉴에서 '설정' → "
                            "'백업 파일 보기'를 클릭하여 백업된 파일로 되돌려 주세요.\n\n"
                            "다른 프로그램(동기화 프로그램 등)이 파일을 쓰는 중이었다면, 끝난 뒤에 'Make Questions'를 "
                            "다시 눌러 주세요.");
        // the reader's own words, of both reads, are in the log
        const QString reader = "'유형4_Normal' 시트를 읽지 못했습니다: xl/worksheets/sheet5.xml";
        EXPECT_EQ(fx->log.messages().filter("Failed to normalize passage IDs: " + reader).size(), 1)
            << fx->log.messages().join("\n").toStdString();
        EXPECT_EQ(fx->log.messages().filter("파일을 다시 읽지 못했습니다: " + reader).size(), 1);
        EXPECT_EQ(popup(), nullptr);
        QFile state(state::app_file(UNIFIED_STATE_FILE_NAME));
        ASSERT_TRUE(state.open(QIODevice::ReadOnly));
        EXPECT_EQ(state.readAll(), remembered);
        if (held_edit) {
            EXPECT_TRUE(frame->document().has_held_edit());
            EXPECT_EQ(frame->document().table().cell(0, 2), "고친 문제");
        }
    }
}

// "Make Questions" with an edit held in the window (kept out of another program's change)
// and the workbook moved away: the edit cannot be written, so no window opens with an empty
// passage list; an "오류" box says the file is not there, and the edit stays in the table.
TEST_F(SubmitRoadTest, AHeldEditWhoseWorkbookMovedAwayIsABoxAndNoWindow) {
    const QString path = workbook({{"P1", words(60)}, {"P2", words(70)}});
    frame->load_file(path);
    ASSERT_EQ(frame->document().path(), path);
    const auto outside = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열']['C1']='outside'\nwb.save(sys.argv[1])",
        {path});
    ASSERT_EQ(outside.exit_code, 0) << outside.err.toStdString();
    fx->box_answer = false;
    frame->document().table().set_cell(1, 1, words(65));
    ASSERT_EQ(frame->document().save_sheet(path, "대기열").outcome, SaveOutcome::ChangedOnDisk);
    ASSERT_TRUE(frame->document().has_held_edit());
    ASSERT_TRUE(QFile::rename(path, QDir(home.path()).filePath("옮긴 수업.xlsx")));
    boxes.clear();
    testing_support::press(testing_support::parts(frame).출제유형_button);
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    EXPECT_TRUE(boxes[0].startsWith("error|오류|'대기열' 시트를 저장하지 못했습니다: 파일을 찾을 수 없습니다: " + path))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].endsWith("수정한 내용을 저장하지 못해 문제 유형 선택 창을 열지 않았습니다. 수정한 내용은 창에만 "
                                  "남아 있습니다."))
        << boxes[0].toStdString();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(frame->document().table().cell(1, 1), words(65));
    EXPECT_TRUE(frame->document().has_held_edit());
}
