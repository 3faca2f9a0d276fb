// A past-exam set end to end: the chart item 24-11-고1-25 imported from the stand-in's bank
// through "모의고사 원본문제 불러오기" into 기출문제세트1, then printed by the Word export's
// past-exam pages, which fetch its picture from the stand-in's /get_image/.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "core/app_state.h"
#include "library/excel_cache.h"
#include "library/past_exam_import_dialog.h"
#include "platform/docx/document.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "support/standin.h"
#include "support_ui/login_fixture_helpers.h"
#include "support_ui/past_exam_dialog_parts.h"
#include "support/test_support.h"
#include "word_export/answer_sections.h"
#include "word_export/converter.h"
#include "core/prompts_dialog.h"

using testing_support::parts;

// The server object and `env` live until the test ends, so the program keeps pointing at the
// server for both the import and the export.
TEST(PastExamEndToEnd, AnImportedChartItemExportsWithItsPicture) {
    testing_support::TempHome home;
    testing_support::StandinServer server;
    ASSERT_TRUE(server.running());
    auto env = server.point_program_here();
    // The library cache is cleared here and again at the end, so no data cached by another test
    // feeds the import and none of this test's data is left behind.
    library::clear_cache();
    QStringList boxes;
    prompts::TestAnswerer answers;
    answers.on_asked = [&](const prompts::Prompt& p) { boxes << p.title + ": " + p.text; };
    const QString path = home.path() + "/세트.xlsx";
    xlsx::Workbook::create("대기열")->save_as(path);
    {
        QMainWindow window;
        auto* frame = new MainFrame(&window, false);
        window.setCentralWidget(frame);
        window.show();
        frame->document().load_file_from_server(path, {});
        // The dialog's first load has to finish before the type is chosen, and the listing for 도표
        // has to hold exactly one item before it is copied.
        auto* d = new library::DragDropDialogTK(*frame, path, server.base_url());
        d->show();
        ASSERT_TRUE(wait_until([d] { return !d->busy(); }));
        parts(d).type_radio->click();
        parts(d).type_menu->setCurrentText("도표");
        ASSERT_TRUE(wait_until([d] { return !d->busy() && parts(d).left_tree->topLevelItemCount() == 1; }));
        parts(d).copy_all_button->click();
        // The guard becomes null once the dialog is deleted, so waiting for that waits for the
        // import to finish and the dialog to close.
        QPointer<library::DragDropDialogTK> guard(d);
        parts(d).generate_button->click();
        ASSERT_TRUE(wait_until([&] { return !guard; }));
        EXPECT_EQ(frame->document().treeview_loaded_sheet(), "기출문제세트1");
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();

    word_export::ExportContext context;
    context.base_path = home.path();
    const QString out = home.path() + "/세트.docx";
    {
        word_export::ExcelToWordConverter converter(word_export::LayoutOptions(), context);
        // An image fetch is bounded at 5 seconds, so a slow server fails the test instead of
        // hanging it.
        converter.image_timeout_seconds = 5;
        word_export::SectionsDict sections;
        auto wb = xlsx::Workbook::open(path, {.read_only = true});
        auto doc = docx::Document::create();
        converter.define_styles(*doc);
        // The 1 passed here shows up as the "1. " prefix of the section this call records for the
        // sheet.
        converter.handle_past_test_문제지(*wb, "기출문제세트1", *doc, 1, sections);
        doc->save(out);
        EXPECT_TRUE(sections.find("1. 기출문제세트1"));
    }
    const auto seen = server.requests("/get_image/");
    // Exactly one picture request is expected, since the set holds one chart item.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["target"], "/get_image/24-11-1-25.png");
    // python-docx reads the saved file and prints the number of inline pictures and whether any
    // paragraph names the question; the expected output is "1" and "True".
    const auto r = testing_support::run_python(R"(
import sys, docx
d = docx.Document(sys.argv[1])
print(len(d.inline_shapes))
print(any("Question of 24-11-고1-25" in p.text for p in d.paragraphs))
)",
                                               {out});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "1\nTrue");
    library::clear_cache();
}
