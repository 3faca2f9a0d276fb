// The hand-composed mock exam, whole, against the stand-in server (offscreen): "수동출제"
// in the make-questions window, the launcher, the composer with three rows, "출제시작";
// the run writes "실전모의고사 1회" in the composer's order with its titles, and
// "기존 모의고사 복원" brings the same rows back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "account/loginwindowapp.h"
#include "assembly/program_assembly_frame.h"
#include "core/app_state.h"
#include "make_questions/make_questions_state.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/submit_selections_dialog.h"
#include "mocktest/custom_dropdown_widget.h"
#include "mocktest/manual_mocktest_popup.h"
#include "mocktest/question_count_popup.h"
#include "platform/json_store.h"
#include "question_options/question_options_dialog.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support_ui/frame_parts.h"
#include "support_ui/login_fixture_helpers.h"
#include "support_ui/main_frame_fixture.h"
#include "road_helpers.h"

using road::shot;

namespace {

// Walks QApplication's top-level list in order and returns the first visible widget whose dynamic
// type is T or a subclass of it, or null if none is shown.
template <typename T>
T* visible_top_level() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

}  // namespace

TEST(MockExamEndToEnd, LauncherComposerStartWritesTheSheetAndRestoreBringsTheRowsBack) {
    road::ProgramRoad program;
    StartupFixture& f = program.f;
    QStringList& boxes = program.boxes;
    testing_support::MainFrameSeams& seams = program.seams;

    // The app has to be started before sign_in, which types into the app's sign-in frame and
    // returns null if the session never signs in.
    auto app = f.start();
    MainFrame* frame = road::sign_in(*app);
    ASSERT_NE(frame, nullptr);

    const QString path = QDir(f.home.path()).filePath("모의.xlsx");
    std::vector<std::pair<QString, QString>> passages;
    // Four passages, P1 to P4, each 80 words, using seeds 1 to 4 so that their texts differ; all
    // go into the sheet 대기열.
    for (int i = 1; i <= 4; ++i) passages.emplace_back(QStringLiteral("P%1").arg(i), road::readings(80, i));
    road::write_passages(path, "대기열", passages);
    frame->load_file(path);
    ASSERT_EQ(frame->document().path(), path);

    // Returns null when the make-questions window did not open. The events are processed so that
    // the count popup is shown before the top-level list is searched for it.
    auto open_launcher = [&]() -> mocktest::QuestionCountPopup* {
        testing_support::press(testing_support::parts(frame).출제유형_button);
        auto* w = qobject_cast<make_questions::MakeQuestionsWindow*>(make_questions::questions_selection(*frame).popup.data());
        if (!w) return nullptr;
        w->open_question_count_popup();
        QApplication::processEvents();
        return visible_top_level<mocktest::QuestionCountPopup>();
    };
    auto* launcher = open_launcher();
    ASSERT_NE(launcher, nullptr) << boxes.join("\n").toStdString();
    EXPECT_EQ(make_questions::questions_selection(*frame).popup.data(), nullptr);  // the make-questions window closed
    launcher->entry()->setText("3");
    shot(launcher, "mock_1_launcher");
    ASSERT_TRUE(launcher->on_confirm_question_count());
    QApplication::processEvents();

    auto* composer = dynamic_cast<mocktest::ManualMocktestPopup*>(frame->make_questions().manual_mocktest_popup.data());
    ASSERT_NE(composer, nullptr);
    ASSERT_EQ(composer->row_count(), 3);
    // rows: (P3 주제), (P2 빈칸추론 Hard), (P3 주제): the repeated pair gets counters
    composer->on_waiting_type_change(1, "P3");
    composer->on_problem_type_change(1, "주제");
    composer->on_problem_type_change(2, "빈칸추론");
    composer->on_hardness_change(2, "Hard");
    composer->on_problem_type_change(3, "주제");
    QApplication::processEvents();
    shot(composer, "mock_2_composer");

    // a row's "옵션" opens the type's dialog on the composer's own file and takes the row's
    // values back when it closes
    composer->on_problem_type_change(2, "요지");
    composer->row_widgets(2).option_button->click();
    QApplication::processEvents();
    auto* dialog = visible_top_level<question_options::QuestionOptionsPopup>();
    ASSERT_NE(dialog, nullptr);
    // The dialog works on the composer's options file and reports back to the composer rather than
    // to the make-questions window.
    EXPECT_EQ(dialog->options_file(), composer->mocktest_options_file_path());
    EXPECT_EQ(dialog->option_override_manager(), composer);
    shot(dialog, "mock_3_row_option_dialog");
    ASSERT_TRUE(dialog->on_confirm());
    QApplication::processEvents();
    ASSERT_TRUE(composer->model().row(2).option_override.has_value());
    EXPECT_EQ((*composer->model().row(2).option_override)["storage_key"], "요지");
    // After the confirm, the row's values are held in the row's override, and the shared options
    // file is again an empty object.
    EXPECT_EQ(JsonStore(composer->mocktest_options_file_path()).read(), ojson::object());  // the baseline again
    composer->on_problem_type_change(2, "빈칸추론");
    composer->on_hardness_change(2, "Hard");
    ASSERT_TRUE(composer->start()) << boxes.join("\n").toStdString();

    // Both conditions are checked, so the workbook is read only after the completion message is
    // logged and the processing flag is down.
    auto done = [&] { return seams.log.messages().join("\n").contains("작업 완료") && !state::processing_flag; };
    ASSERT_TRUE(wait_until(done))
        << seams.log.messages().join("\n").toStdString() << boxes.join("\n").toStdString();
    {
        // The workbook is opened in its own block, so it is destroyed at the closing brace, before
        // the launcher is opened again.
        auto wb = xlsx::Workbook::open(path, {true});
        ASSERT_TRUE(wb->has_sheet("실전모의고사 1회")) << wb->sheet_names().join(",").toStdString();
        auto& s = wb->sheet("실전모의고사 1회");
        ASSERT_EQ(s.max_row(), 3);
        // The title is the passage, then " // ", then type_level; row 2 has no level set and is
        // expected as Normal. Rows 1 and 3 repeat the pair P3/주제, so they get counters (1) and
        // (2), while row 2 is unique and gets none.
        EXPECT_EQ(s.text(1, 1), "P3 (1) // 주제_Normal");
        EXPECT_EQ(s.text(2, 1), "P2 // 빈칸추론_Hard");
        EXPECT_EQ(s.text(3, 1), "P3 (2) // 주제_Normal");
        // Column 3 of every row must have been filled in by the run.
        for (int r = 1; r <= 3; ++r) EXPECT_FALSE(s.text(r, 3).trimmed().isEmpty()) << r;
    }

    // "기존 모의고사 복원" brings the same rows back
    wait_until([] { return false; }, 100);
    auto* again = open_launcher();
    ASSERT_NE(again, nullptr) << boxes.join("\n").toStdString();
    // The rows come from the state saved by the run, not from the composer closed earlier.
    ASSERT_TRUE(again->restore_last_mocktest_state()) << boxes.join("\n").toStdString();
    QApplication::processEvents();
    auto* back = dynamic_cast<mocktest::ManualMocktestPopup*>(frame->make_questions().manual_mocktest_popup.data());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->row_count(), 3);
    EXPECT_EQ(back->model().row(1).passage, "P3");
    EXPECT_EQ(back->model().row(2).type, "빈칸추론");
    EXPECT_EQ(back->model().row(2).level, "Hard");
    // The row's combo box has to show the restored type, not only the model.
    EXPECT_EQ(back->row_widgets(3).problem_menu->currentText(), "주제");
    back->close();
    QApplication::processEvents();

}
