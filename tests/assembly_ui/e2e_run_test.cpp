// The teacher's main road, whole, against the stand-in server (offscreen): start, sign in,
// open a workbook with passages, "Make Questions", tick a type, "출제 시작"; the run writes
// the rows, the table shows them and a double click opens the review window on one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QTabWidget>

#include "support_ui/login_fixture_helpers.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/submit_selections_dialog.h"
#include "core/app_state.h"
#include "account/loginwindowapp.h"
#include "review/review_state.h"
#include "review/review_window.h"
#include "shell/main_frame.h"
#include "assembly/program_assembly_frame.h"
#include "support_ui/main_frame_fixture.h"
#include "support_ui/frame_parts.h"
#include "road_helpers.h"

using road::shot;

TEST(EndToEnd, SignInOpenMakeQuestionsAndRunWritesRowsTheTableShows) {
    road::ProgramRoad program;
    StartupFixture& f = program.f;
    QStringList& boxes = program.boxes;
    testing_support::MainFrameSeams& seams = program.seams;
    seams.answers.yes_no_cancel = prompts::Reply::Yes;

    auto app = f.start();
    ASSERT_TRUE(app->has_frame(MainApp::Frame::Login));
    wait_until([] { return false; }, 200);
    shot(app.get(), QStringLiteral("e2e_1_signin"));
    LoginWindowApp* login = app->login_frame();
    login->login_entry()->setText("demo");
    login->pw_entry()->setText("demo1234");
    login->login_button()->click();
    ASSERT_TRUE(wait_until([&] { return app->session()->is_logged_in(); }));

    auto* frame = dynamic_cast<MainFrame*>(app->main_frame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->is_logged_in());
    EXPECT_EQ(&frame->account(), app->session().get());  // the frame reads the one session

    const QString path = QDir(f.home.path()).filePath("수업.xlsx");
    road::write_passages(path, "Sheet1", {{"23-01", road::readings(80, 1)}, {"23-02", road::readings(90, 2)}});
    frame->load_file(path);
    ASSERT_EQ(frame->document().path(), path);

    testing_support::press(testing_support::parts(frame).출제유형_button);
    auto* w = qobject_cast<make_questions::MakeQuestionsWindow*>(
        make_questions::questions_selection(*frame).popup.data());
    ASSERT_NE(w, nullptr) << boxes.join("\n").toStdString();
    w->type_box("주제_Normal")->setChecked(true);
    shot(w, QStringLiteral("e2e_2_make_questions"));
    QPushButton* start = road::start_button(*w);
    ASSERT_NE(start, nullptr);
    start->click();

    auto done = [&] { return seams.log.messages().contains("★★★작업 완료!★★★") && !state::processing_flag; };
    ASSERT_TRUE(wait_until(done))
        << seams.log.messages().join("\n").toStdString();
    EXPECT_EQ(seams.log.count("✓ 23-01 (주제_Normal): 완료"), 1);
    EXPECT_EQ(seams.log.count("✓ 23-02 (주제_Normal): 완료"), 1);
    EXPECT_TRUE(wait_until([&] { return !testing_support::parts(frame).abort_button->isEnabled(); }));
    shot(app.get(), QStringLiteral("e2e_3_after_run"));

    // the rows are in the workbook and the table shows them
    testing_support::parts(frame).choose_sheet(QStringLiteral("주제_Normal"));
    ASSERT_EQ(frame->document().treeview_loaded_sheet(), QStringLiteral("주제_Normal"));
    ASSERT_GE(frame->document().table().row_count(), 2);
    EXPECT_EQ(frame->document().table().cell(0, 0), "23-01");
    EXPECT_EQ(frame->document().table().cell(1, 0), "23-02");
    EXPECT_FALSE(frame->document().table().cell(0, 2).isEmpty());
    // a signed-in user runs in batch mode: both passages went in one batch request
    EXPECT_EQ(f.server.requests("/process_batch").size(), 1u);
    EXPECT_EQ(f.server.requests("/process_passage").size(), 0u);

    // a double click on a generated row opens the review window on it
    frame->document().set_sheet_selector(QStringLiteral("주제_Normal"));
    ASSERT_EQ(frame->document().get_sheetname(), QStringLiteral("주제_Normal"));
    frame->select_rows({1}, 1);
    emit testing_support::parts(frame).treeview->itemDoubleClicked(testing_support::parts(frame).treeview->topLevelItem(1), 0);
    auto* review = dynamic_cast<review::ReviewWindow*>(frame->review().review_popup.data());
    ASSERT_NE(review, nullptr) << boxes.join("\n").toStdString();
    EXPECT_EQ(review->text(review::Box::Id), "23-02");
    EXPECT_EQ(review->text(review::Box::Question), frame->document().table().cell(1, 2));
    EXPECT_EQ(review->type_field(), QStringLiteral("주제_Normal"));
    review->close();
}
