// The export launch on a real main frame (offscreen): the refusals before any dialog,
// the save dialog through the frame's seam, closing the export window after a written
// document, and the warnings dialog "편집본 추출 경고".
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "account/loginwindowapp.h"
#include "core/app_state.h"
#include "export_window/export_launch.h"
#include "export_window/export_launch_frame.h"
#include "export_window/export_warnings_dialog.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support/test_support.h"
#include "support_ui/export_warnings_parts.h"
#include "core/prompts_dialog.h"

using testing_support::parts;
using word_export::ExportWarning;

namespace {

class ExportLaunchFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each message box is logged as "box " plus its line and each file dialog as its kind plus
        // the file name of its proposed value, so tests compare the exact sequence of prompts; a
        // save dialog proposing …/output.docx logs "dialog save output.docx".
        answers.on_asked = [this](const prompts::Prompt& p) {
            if (p.is_box()) events << "box " + p.line();
            if (p.is_file_dialog())
                events << QStringLiteral("dialog %1 %2").arg(p.kind_name(), QFileInfo(p.value).fileName());
        };
        window = std::make_unique<QMainWindow>();
        window->resize(1200, 800);
        // The frame gets the window as its parent and then becomes its central widget, so
        // resetting window in TearDown also destroys the frame.
        frame = new MainFrame(window.get(), false);
        window->setCentralWidget(frame);
        // The frame starts logged in so that launch_export gets past its login check;
        // RefusalsComeBeforeAnyDialog logs out to reach that refusal.
        frame->account().set_logged_in(true);
        export_window::install_frame_openers(*frame);
        window->show();
    }
    // The default document writer is restored first, then the window and frame are destroyed, and
    // finally the shared popup pointer is cleared so the next test does not see a popup left over
    // from this one.
    void TearDown() override {
        export_window::reset_document_writer();
        window.reset();
        state::export_popup = nullptr;
    }
    // Writes a one-sheet workbook ("대기열" with "P1" in cell 1,1) into the temporary home and makes
    // it the frame's current document with that sheet selected. That is enough to pass the "Excel
    // file is not loaded" refusal.
    void open_workbook() {
        const QString path = QDir(home.path()).filePath("수업.xlsx");
        auto wb = xlsx::Workbook::create("대기열");
        wb->sheet("대기열").set_text(1, 1, "P1");
        wb->save_as(path);
        frame->document().adopt_path(path);
        frame->document().update_sheet_selector(path);
        frame->document().set_sheet_selector("대기열");
    }

    testing_support::TempHome home;
    std::unique_ptr<QMainWindow> window;
    MainFrame* frame = nullptr;
    prompts::TestAnswerer answers;
    QStringList events;
    // answer is a reference to answers.path, so setting or clearing it changes the reply the next
    // file dialog receives.
    QString& answer = answers.path;
};

}  // namespace

// The workbook check comes before the login check. With neither a workbook nor a logout, only the
// workbook error appears; with a workbook and a logout, only the login error appears. No file
// dialog is logged in either case.
TEST_F(ExportLaunchFrameTest, RefusalsComeBeforeAnyDialog) {
    export_window::launch_export(*frame, nullptr);
    EXPECT_EQ(events, QStringList{"box error|Error|Excel file is not loaded"});
    events.clear();
    open_workbook();
    frame->account().set_logged_in(false);
    export_window::launch_export(*frame, nullptr);
    EXPECT_EQ(events, QStringList{"box error|Error|User is not logged in"});
}

TEST_F(ExportLaunchFrameTest, WrittenDocumentClosesTheExportWindow) {
    open_workbook();
    answer = QDir(home.path()).filePath("시험지.docx");
    int written = 0;
    // For this test the writer counts its calls and checks that it receives the loaded workbook
    // path and the chosen output path. It then sets close_export_popup and returns an empty
    // warning list, which is the outcome that makes the launch close the popup.
    export_window::document_writer() = [&](word_export::ExcelToWordConverter& c, const QString& excel, const QString&,
                                           const QString& out, const export_window::ExportCheckboxState&,
                                           const QStringList&) -> std::optional<std::vector<ExportWarning>> {
        ++written;
        EXPECT_EQ(excel, frame->document().path());
        EXPECT_EQ(out, answer);
        c.close_export_popup = true;
        return std::vector<ExportWarning>{};
    };
    // The popup is a plain widget with WA_DeleteOnClose, so when the launch closes it the widget
    // is scheduled for deletion; guard becomes null once that deletion has run.
    auto* popup = new QWidget;
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->show();
    QPointer<QWidget> guard(popup);
    state::export_popup = popup;
    export_window::launch_export(*frame, popup);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(events, QStringList{"dialog save output.docx"});
    // Deletion on close is deferred, so the event loop has to run briefly before guard can be
    // null.
    QTest::qWait(10);
    EXPECT_TRUE(guard.isNull());

    // cancelled: nothing else
    events.clear();
    // An empty answer cancels the save dialog. The dialog now proposes the name chosen last time
    // ("시험지.docx"), and the writer is not called again, so written stays at 1.
    answer.clear();
    export_window::launch_export(*frame, nullptr);
    EXPECT_EQ(events, QStringList{"dialog save 시험지.docx"});
    EXPECT_EQ(written, 1);
}

// An empty warning list opens nothing and returns nullptr. Otherwise warnings are grouped by sheet
// in order of first appearance: 주제_Normal's passages 3 and 5 come before 제목_Hard's passage 1, and
// all three are counted in the heading.
TEST(ExportWarningsDialog, GroupsBySheetAndClosesOnKeys) {
    QWidget owner;
    owner.resize(900, 700);
    owner.show();
    EXPECT_EQ(export_window::show_export_warnings(&owner, {}), nullptr);

    const std::vector<ExportWarning> w{{"주제_Normal", "3", "문제가 비어 있습니다"},
                                       {"제목_Hard", "1", "Error 결과"},
                                       {"주제_Normal", "5", "지문이 없습니다"}};
    // The same dialog checks run twice, because both Escape and Return must close and delete the
    // dialog.
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        QPointer<ExportWarningsDialog> dlg = export_window::show_export_warnings(&owner, w);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->windowTitle(), "편집본 추출 경고");
        EXPECT_EQ(dlg->size(), QSize(700, 500));
        EXPECT_FALSE(dlg->isModal());
        EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(parts(dlg).heading->text(),
                  "⚠️ 편집본 추출 중 3개의 지문에 문제가 있었습니다.\n다음 지문들이 편집본에 포함되지 않았습니다:");
        EXPECT_TRUE(parts(dlg).heading->styleSheet().contains("#FF6B6B"));
        EXPECT_EQ(parts(dlg).text_box->toPlainText().toStdString(),
                  std::string("\n【주제_Normal】\n  • 지문번호: 3\n    이유: 문제가 비어 있습니다\n\n  • 지문번호: 5\n    이유: 지문이 없습니다\n\n\n"
                  "【제목_Hard】\n  • 지문번호: 1\n    이유: Error 결과\n"));
        const QString html = parts(dlg).text_box->toHtml().toLower();
        EXPECT_TRUE(html.contains("#4a90e2"));
        EXPECT_TRUE(html.contains("#ff8c42"));
        EXPECT_EQ(parts(dlg).ok_button->text(), "확인");
        // Only the Escape pass saves a screenshot, under the build directory.
        if (key == Qt::Key_Escape) {
            const QString shot = QDir(testing_support::binary_dir()).filePath("screenshots/export_warnings_dialog.png");
            QDir().mkpath(QFileInfo(shot).absolutePath());
            dlg->grab().save(shot);
        }
        QTest::keyClick(dlg.data(), Qt::Key(key));
        QTest::qWait(10);
        // The dialog deletes itself after the key press; the QPointer reads null once the deferred
        // deletion has run.
        EXPECT_TRUE(dlg.isNull());
    }
}
