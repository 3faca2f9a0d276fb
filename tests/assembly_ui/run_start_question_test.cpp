// The question a run's start asks when the shown sheet holds an edit the file lacks and
// another program changed the file, followed through the run's end against the stand-in
// (offscreen): "아니오" starts no run, the edit stays in the window, as the log says, and the
// make-questions window stays open with its choices;
// "예" writes the sheet from the table (one line names it), the run starts, and after its
// end the edit is in the file and in the window beside the run's result.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QPushButton>

#include "assembly/program_assembly_frame.h"
#include "core/app_state.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/submit_selections_dialog.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "support_ui/frame_parts.h"
#include "support_ui/main_frame_fixture.h"
#include "road_helpers.h"

namespace {

// 주제_Normal as openpyxl reads it: "A|C|E|G" of each row, rows joined by " / ".
QString topic_sheet_outside(const QString& path) {
    const auto r = testing_support::run_python(
        "import sys, openpyxl\nws=openpyxl.load_workbook(sys.argv[1])['주제_Normal']\n"
        "print(' / '.join('|'.join(str(ws.cell(r, c).value) for c in (1, 3, 5, 7)) for r in range(1, ws.max_row + 1)))",
        {path});
    return QString::fromUtf8(r.out).trimmed();
}

}  // namespace

TEST(RunStartQuestion, NoStartsNoRunAndKeepsTheEditYesWritesItAndTheRunKeepsIt) {
    road::ProgramRoad program;
    testing_support::MainFrameSeams& seams = program.seams;
    auto app = program.f.start();
    MainFrame* frame = road::sign_in(*app);
    ASSERT_NE(frame, nullptr);

    const QString path = QDir(program.f.home.path()).filePath("수업.xlsx");
    {
        auto wb = xlsx::Workbook::create("대기열");
        for (int i = 1; i <= 2; ++i) {
            wb->sheet("대기열").set_text(i, 1, QStringLiteral("23-0%1").arg(i));
            wb->sheet("대기열").set_text(i, 2, road::readings(80, i));
        }
        xlsx::Sheet& topic = wb->append_sheet("주제_Normal");
        const QStringList row = {"23-01", road::readings(80, 1), "검토한 문제", "②", "처음 해설"};
        for (int c = 0; c < row.size(); ++c) topic.set_text(1, c + 1, row[c]);
        wb->save_as(path);
    }
    frame->load_file(path);
    ASSERT_EQ(frame->document().path(), path);
    testing_support::parts(frame).choose_sheet(QStringLiteral("주제_Normal"));
    ASSERT_EQ(frame->document().treeview_loaded_sheet(), QStringLiteral("주제_Normal"));

    // another program changes the sheet; the teacher's edit of the explanation is then not
    // saved ("아니오" to the teacher's own question)
    const auto outside = testing_support::run_python(
        "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['주제_Normal']['G1']='다른 프로그램'\n"
        "wb.save(sys.argv[1])",
        {path});
    ASSERT_EQ(outside.exit_code, 0) << outside.err.toStdString();
    seams.box_answer = false;
    frame->document().table().set_cell(0, 4, QStringLiteral("고친 해설"));
    ASSERT_EQ(frame->document().save_sheet(path, QStringLiteral("주제_Normal")).outcome, SaveOutcome::ChangedOnDisk);
    const QString before = topic_sheet_outside(path);
    ASSERT_EQ(before, QStringLiteral("23-01|검토한 문제|처음 해설|다른 프로그램"));

    auto start_topic_run = [&] {
        testing_support::press(testing_support::parts(frame).출제유형_button);
        auto* w = qobject_cast<make_questions::MakeQuestionsWindow*>(
            make_questions::questions_selection(*frame).popup.data());
        if (!w) return false;
        w->type_box("주제_Normal")->setChecked(true);
        QPushButton* start = road::start_button(*w);
        if (!start) return false;
        start->click();
        return true;
    };
    auto questions = [&] { return seams.answers.count(prompts::Kind::Question); };

    // "아니오" at the run's start: no run, nothing written, the edit stays, the log says so
    ASSERT_TRUE(start_topic_run()) << program.boxes.join("\n").toStdString();
    EXPECT_EQ(questions(), 2);
    EXPECT_TRUE(seams.answers.asked.back().text.contains(
        "'예'를 누르면 '주제_Normal' 시트를 지금 표의 내용으로 바꾸고 출제를 시작합니다."));
    EXPECT_TRUE(seams.answers.asked.back().text.endsWith(
        "'아니오'를 누르면 아무것도 저장하지 않고 출제도 시작하지 않습니다. 수정한 내용은 창에 그대로 남습니다."));
    const QStringList kept = seams.log.messages().filter(
        "다른 프로그램에서 변경된 파일이라 '주제_Normal' 시트를 저장하지 않았고 출제를 시작하지 않았습니다.");
    ASSERT_EQ(kept.size(), 1) << seams.log.messages().join("\n").toStdString();
    EXPECT_TRUE(kept[0].contains("수정한 내용은 창에만 남아 있습니다. 두 변경을 모두 남기려면 시트 목록에서 '주제_Normal' "
                                 "시트를 다시 골라 파일에 있는 내용을 불러온 뒤(창의 수정은 사라집니다) 같은 수정을 다시 "
                                 "하고 출제를 시작하세요."))
        << kept[0].toStdString();
    EXPECT_FALSE(state::processing_flag.load());
    wait_until([] { return false; }, 1000);  // what a run would have done by now
    EXPECT_FALSE(seams.log.messages().join("\n").contains("작업 시작"));
    EXPECT_TRUE(program.f.server.requests("/process_passage").empty());
    EXPECT_TRUE(program.f.server.requests("/process_batch").empty());
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), QStringLiteral("주제_Normal"));
    EXPECT_EQ(frame->document().table().cell(0, 4), QStringLiteral("고친 해설"));
    EXPECT_EQ(topic_sheet_outside(path), before);
    // the make-questions window stays open with the teacher's choices
    auto* still_open = qobject_cast<make_questions::MakeQuestionsWindow*>(
        make_questions::questions_selection(*frame).popup.data());
    ASSERT_NE(still_open, nullptr);
    EXPECT_TRUE(still_open->isVisible());
    EXPECT_TRUE(still_open->type_box("주제_Normal")->isChecked());

    // "예": the sheet becomes the table (one line names it), the run makes 23-02, and after
    // its end the edit is in the file and in the reloaded table
    seams.box_answer = true;
    ASSERT_TRUE(start_topic_run()) << program.boxes.join("\n").toStdString();
    EXPECT_EQ(questions(), 3);
    EXPECT_EQ(make_questions::questions_selection(*frame).popup.data(), nullptr);  // the run started: it closed
    ASSERT_TRUE(wait_until(
        [&] { return seams.log.messages().contains("★★★작업 완료!★★★") && !state::processing_flag; }, 30000))
        << seams.log.messages().join("\n").toStdString();
    EXPECT_EQ(seams.log.count("'주제_Normal' 시트를 표의 내용으로 바꾸어 저장했습니다. 다른 프로그램이 이 시트에 한 변경은 "
                              "사라졌고, 다른 시트는 파일에 있던 그대로입니다. (파일 경로: " +
                              path + ")"),
              1);
    EXPECT_EQ(seams.log.count("✓ 23-02 (주제_Normal): 완료"), 1);
    const QString after = topic_sheet_outside(path);
    EXPECT_TRUE(after.startsWith("23-01|검토한 문제|고친 해설|None / 23-02|")) << after.toStdString();
    EXPECT_FALSE(after.contains("23-02|None")) << after.toStdString();
    EXPECT_TRUE(wait_until([&] { return frame->document().table().row_count() == 2; }));
    EXPECT_EQ(frame->document().treeview_loaded_sheet(), QStringLiteral("주제_Normal"));
    EXPECT_EQ(frame->document().table().cell(0, 4), QStringLiteral("고친 해설"));
    EXPECT_EQ(frame->document().table().cell(1, 0), QStringLiteral("23-02"));
}
