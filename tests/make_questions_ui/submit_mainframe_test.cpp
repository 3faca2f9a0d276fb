// The road from "Make Questions" to the run start on a real main frame (offscreen): the
// pre-open check on the table, the window opening, "출제 시작" handing the RunSelection to
// the main frame's start_run, the custom prompt question opening the editor, and a new
// table saved first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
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
