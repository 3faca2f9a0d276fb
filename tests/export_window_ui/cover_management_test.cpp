// Cover management in the layout window on a temporary resource root: thumbnails through
// stand-in office suites (shell scripts first in line) and one real LibreOffice, adding,
// deleting, the factory reset, manage mode and opening the folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <string_view>

#include "core/support_links.h"
#include "export_window/book_cover_folder.h"
#include "export_window/cover_files.h"
#include "export_window/export_layout_state.h"
#include "export_window/scrollable_image_frame.h"
#include "export_window/thumbnail_popup_window.h"
#include "platform/docx/document.h"
#include "support/test_support.h"
#include "core/prompts_dialog.h"
#include "support_ui/layout_window_parts.h"

using testing_support::parts;

namespace {

// Tests adding, deleting, the factory reset, manage mode and folder opening in
// ThumbnailPopupWindow, and the making of first-page thumbnails. Thumbnails come from an office
// converter. SetUp points it at small shell scripts that log their arguments and working folder,
// then copy a fixture PDF, fail, write nothing or hang; one test runs an installed LibreOffice
// instead. Message boxes go to boxes and file dialogs to dialogs, while chosen and answer supply
// the replies. The window is held by the fixture and destroyed in TearDown before the test hooks
// are cleared. kSel is the selection colour.
const QString kSel = QStringLiteral("#BB6C25");

class CoverManagementTest : public ::testing::Test {
protected:
    void SetUp() override {
        covers = dir.filePath("assets/bookcovers");
        factory = dir.filePath("assets/bookcovers_default");
        QDir().mkpath(covers);
        QDir().mkpath(dir.filePath("bin"));
        QDir().mkpath(dir.filePath("data"));
        answers.on_asked = [this](const prompts::Prompt& p) {
            if (p.is_box()) boxes << p.title + ": " + p.text;
            if (p.kind == prompts::Kind::OpenFile) dialogs << p.title + " | " + p.text;
        };
        // a red 2 x 3 inch page: 400 x 600 pixels at 200 dpi
        fixture_pdf = dir.filePath("page.pdf");
        QPdfWriter w(fixture_pdf);
        w.setPageSize(QPageSize(QSizeF(2, 3), QPageSize::Inch));
        // Zero margins let fillRect cover the whole page, so the centre pixel of the converted
        // image is pure red.
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        p.fillRect(QRect(0, 0, w.width(), w.height()), Qt::red);
        p.end();
        // Every test starts with the 'good' converter, which is why imports in later tests produce
        // 400 x 600 thumbnails.
        use_converter("good");
    }
    void TearDown() override {
        // The window goes first, so it is gone before the hooks are cleared.
        window.reset();
        book_covers::set_converter_for_tests({});
        book_covers::set_converter_timeout_ms(0);
        ThumbnailPopupWindow::set_reset_copy_for_tests({});
        support_links::set_process_starter({});
    }

    // A stand-in office suite: "good" writes the fixture PDF into its working folder,
    // "fail" exits 1, "silent" writes nothing, "hang" sleeps for ten minutes. Each logs its
    // arguments.
    void use_converter(const QString& kind) {
        const QString path = dir.filePath("bin/soffice-" + kind);
        // Each script writes its arguments one per line to args.log and its working folder to
        // cwd.log before anything else, so the failing kinds leave logs too. The 'good' kind takes
        // the third argument, the document, strips '.docx' and copies the fixture PDF to
        // ./<base>.pdf, so the PDF appears in the folder the caller started it in. 'silent' adds
        // nothing and exits normally.
        QString body = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\npwd > '%2'\n")
                           .arg(dir.filePath("args.log"), dir.filePath("cwd.log"));
        if (kind == "good")
            body += QStringLiteral("base=$(basename \"$3\" .docx)\ncp '%1' \"./$base.pdf\"\n").arg(fixture_pdf);
        else if (kind == "fail")
            body += "exit 1\n";
        else if (kind == "hang")
            body += "exec sleep 600\n";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body.toUtf8());
        f.close();
        // Owner execute permission lets the script run as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        book_covers::set_converter_for_tests(path);
    }
    // Takes the target folder and creates it, so the same helper fills the covers, the factory
    // folder and the import sources.
    void add_cover(const QString& folder, const QString& stem, bool with_png = true) {
        QDir().mkpath(folder);
        docx::Document::create()->save(QDir(folder).filePath(stem + ".docx"));
        if (!with_png) return;
        QImage img(60, 80, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        ASSERT_TRUE(img.save(QDir(folder).filePath(stem + ".png"), "PNG"));
    }
    ThumbnailPopupWindow* open() {
        ThumbnailPopupWindow::Args a;
        a.margins = &layout;
        a.docx_folder = covers;
        a.data_dir = dir.filePath("data");
        a.resource_root = dir.path();
        // Replaces any window opened earlier in the same test.
        window = std::make_unique<ThumbnailPopupWindow>(a);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window.get();
    }
    QStringList stems() const {
        QStringList out;
        for (auto* b : parts(*window).gallery->thumbnails()) out << QFileInfo(b->docx_path()).completeBaseName();
        return out;
    }
    int visible_x_buttons() const {
        // Deferred deletions are flushed first, so 'delete_x' buttons dropped by a gallery rebuild
        // no longer count; each visible one adds 1.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int n = 0;
        for (auto* b : window->findChildren<QPushButton*>(QStringLiteral("delete_x"))) n += b->isVisible();
        return n;
    }
    QString selected_stem() const { return QFileInfo(window->last_clicked_button()).completeBaseName(); }
    // Returns an empty array if the file cannot be opened.
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // A placeholder is recognised by its 600 x 800 size and a white pixel near the top-left
    // corner.
    static bool is_placeholder(const QImage& img) {
        return img.size() == QSize(600, 800) && img.pixelColor(5, 5) == Qt::white;
    }

    QTemporaryDir dir;
    QString covers, factory, fixture_pdf;
    ExportLayoutState layout;
    std::unique_ptr<ThumbnailPopupWindow> window;
    prompts::TestAnswerer answers;
    QStringList boxes, dialogs;
    // References into the answerer: setting chosen picks the path the file dialog returns.
    QString& chosen = answers.path;  // the file dialog's answer
    bool& answer = answers.yes;
};

TEST_F(CoverManagementTest, ThumbnailsThroughStandInConverters) {
    // The working folder is saved to check at the end that conversion leaves the process where it
    // was.
    const QString cwd = QDir::currentPath();
    const QString font = QStringLiteral("/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
    struct Case {
        const char* converter;
        const char* stem;
        // stale_pdf puts an earlier PDF beside the document before conversion, to show it is not
        // taken as output.
        bool stale_pdf;
        bool converted;
    } cases[] = {
        {"good", "-x", false, true},   // a name beginning with "-" converts
        {"fail", "failing", false, false},
        {"silent", "silent", true, false},  // an old PDF beside it is never taken
        {"hang", "hanging", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.converter);
        use_converter(c.converter);
        // the hanging one is given up after half a second; the others end by themselves, as slowly
        // as a busy machine starts them, within the patience
        const bool hangs = std::string_view(c.converter) == "hang";
        // The 'hang' script replaces itself with sleep 600, so only the 500 ms timeout ends the
        // wait. The others get the full patience, so a slow start is not mistaken for a failure.
        book_covers::set_converter_timeout_ms(hangs ? 500 : testing_support::kPatienceMs);
        add_cover(covers, c.stem, false);
        const QString docx = QDir(covers).filePath(QString::fromUtf8(c.stem) + ".docx");
        const QString png = book_covers::thumbnail_for_docx(docx);
        // The stale PDF is placed after the thumbnail path is derived but before the conversion
        // runs.
        if (c.stale_pdf) QFile::copy(fixture_pdf, book_covers::pdf_for_docx(docx));
        QElapsedTimer t;
        t.start();
        // 200 is the resolution: the 2 x 3 inch fixture page gives 400 x 600 pixels.
        ThumbnailPopupWindow::docx_first_page_to_image(docx, png, 200, font);
        EXPECT_LT(t.elapsed(), testing_support::kPatienceMs);  // the hanging one long before its own end
        const QImage img(png);
        if (c.converted) {
            EXPECT_EQ(img.size(), QSize(400, 600));
            EXPECT_EQ(img.pixelColor(200, 300).red(), 255);
            const QStringList args = QString::fromUtf8(bytes(dir.filePath("args.log"))).split('\n', Qt::SkipEmptyParts);
            // The converter gets '--convert-to pdf <docx> --headless' in that order, and its
            // working folder must be the covers folder, compared by canonical path.
            EXPECT_EQ(args, (QStringList{"--convert-to", "pdf", docx, "--headless"}));
            EXPECT_EQ(QString::fromUtf8(bytes(dir.filePath("cwd.log"))).trimmed(), QFileInfo(covers).canonicalFilePath());
        } else {
            // In the failed cases the placeholder must show dark ink (lightness under 100)
            // somewhere across rows 380 to 419, where the stem is drawn.
            EXPECT_TRUE(is_placeholder(img)) << img.width() << "x" << img.height();
            // the stem in black somewhere around the middle row
            bool ink = false;
            for (int x = 0; x < 600 && !ink; ++x)
                for (int y = 380; y < 420 && !ink; ++y) ink = img.pixelColor(x, y).lightness() < 100;
            EXPECT_TRUE(ink);
        }
    }
    EXPECT_EQ(QDir::currentPath(), cwd);

    // no office suite at all: placeholders; an existing thumbnail is never made again
    book_covers::set_converter_for_tests(dir.filePath("bin/none"));
    add_cover(covers, "fresh", false);
    const QByteArray kept = bytes(QDir(covers).filePath("-x.png"));
    // Works over the whole folder: fresh.docx has no picture and gets a placeholder, while -x.png
    // from the first case stays byte for byte the same.
    ThumbnailPopupWindow::generate_thumbnails_for_docx(covers, font);
    EXPECT_TRUE(is_placeholder(QImage(QDir(covers).filePath("fresh.png"))));
    EXPECT_EQ(bytes(QDir(covers).filePath("-x.png")), kept);
}

TEST_F(CoverManagementTest, ARealConversionOfTheFactoryCover) {
    // Clearing the test converter makes find_converter look for the installed one.
    testing_support::TempHome home;  // LibreOffice keeps its profile there
    book_covers::set_converter_for_tests({});
    ASSERT_FALSE(book_covers::find_converter().isEmpty()) << "LibreOffice (soffice) is not installed";
    const QString docx = QDir(covers).filePath("default_bookcover01.docx");
    ASSERT_TRUE(QFile::copy(testing_support::source_dir() + "/assets/bookcovers_default/default_bookcover01.docx", docx));
    ThumbnailPopupWindow::docx_first_page_to_image(docx, book_covers::thumbnail_for_docx(docx));
    const QImage img(book_covers::thumbnail_for_docx(docx));
    // its A4 page (21 x 29.7 cm) at 200 dpi
    EXPECT_EQ(img.size(), QSize(1654, 2339));
    EXPECT_TRUE(QFileInfo::exists(book_covers::pdf_for_docx(docx)));
}

TEST_F(CoverManagementTest, ImportChecksReplacesAndKeepsTheSelection) {
    add_cover(covers, "001_first");
    add_cover(covers, "002_second");
    open();
    parts(*window).gallery->thumbnails()[1]->click();
    ASSERT_EQ(selected_stem(), "002_second");

    const QString outside = dir.filePath("in");
    add_cover(outside, "school", false);
    chosen = outside + "/old.doc";
    // A '.doc' path fails the extension check. This first attempt goes through the bar's first
    // button to show that it opens the file dialog with the .docx filter.
    parts(*window).cover_bar_buttons[0]->click();
    EXPECT_EQ(dialogs.last(), "Select Book Cover Document (.docx only) | Word Documents (*.docx)");
    EXPECT_EQ(boxes.last(), "Invalid File Type: Only .docx files are allowed. Please select a Word document.");
    chosen = outside + "/a|b.docx";
    window->import_book_cover();
    // '|' is among the characters refused in a file name.
    EXPECT_EQ(boxes.last(), "Invalid Filename: Filename contains invalid characters: <>:\"|?*");

    // a new cover: converted, shown after the prefixed ones, the selection stays
    chosen = outside + "/school.docx";
    window->import_book_cover();
    EXPECT_EQ(boxes.last(), "Success: Book cover 'school.docx' has been added.");
    // 'school' has no prefix, so it sorts after 001_ and 002_; an import leaves the selection
    // where it was.
    EXPECT_EQ(stems(), (QStringList{"001_first", "002_second", "school"}));
    EXPECT_EQ(QImage(QDir(covers).filePath("school.png")).size(), QSize(400, 600));
    EXPECT_EQ(selected_stem(), "002_second");
    EXPECT_EQ(parts(*window).gallery->thumbnails()[1]->fg_color(), kSel);

    // the same name again: asked; no changes nothing, yes replaces and remakes the picture
    QFile::remove(QDir(covers).filePath("school.png"));
    // The picture is swapped for a 60 x 80 one and the source is changed, so a replace shows up
    // both in the bytes and in a remade 400 x 600 thumbnail.
    QImage(60, 80, QImage::Format_RGB32).save(QDir(covers).filePath("school.png"));
    {
        QFile f(outside + "/school.docx");
        f.open(QIODevice::Append);
        f.write("changed");
    }
    answer = false;
    window->import_book_cover();
    EXPECT_EQ(boxes.last(), "File Exists: 'school.docx' already exists. Do you want to replace it?");
    EXPECT_NE(bytes(QDir(covers).filePath("school.docx")), bytes(outside + "/school.docx"));
    answer = true;
    window->import_book_cover();
    EXPECT_EQ(bytes(QDir(covers).filePath("school.docx")), bytes(outside + "/school.docx"));
    EXPECT_EQ(QImage(QDir(covers).filePath("school.png")).size(), QSize(400, 600));

    // no thumbnail can be written: the copy goes again
    add_cover(outside, "broken", false);
    // A folder named broken.png blocks writing the thumbnail; the import then removes the copied
    // document, so no document is left without a picture.
    QDir().mkpath(QDir(covers).filePath("broken.png"));  // a folder where the picture goes
    chosen = outside + "/broken.docx";
    window->import_book_cover();
    EXPECT_EQ(boxes.last(), "Error: Failed to generate thumbnail. The file may be corrupted or incompatible.");
    EXPECT_FALSE(QFileInfo::exists(QDir(covers).filePath("broken.docx")));
}

TEST_F(CoverManagementTest, DeleteAsksRemovesAllThreeAndSelectsTheFirstLeft) {
    for (const char* s : {"001_a", "002_b", "003_c"}) add_cover(covers, s);
    // The extra PDF gives the delete a document, a picture and a converted PDF to remove.
    QFile::copy(fixture_pdf, QDir(covers).filePath("002_b.pdf"));
    open();
    parts(*window).gallery->thumbnails()[1]->click();
    answer = false;
    window->delete_book_cover(QDir(covers).filePath("002_b.docx"), QDir(covers).filePath("002_b.png"));
    EXPECT_EQ(boxes.last(), "Confirm Delete: Are you sure you want to delete '002_b.docx'?");
    // Answered no, all three covers stay.
    EXPECT_EQ(stems().size(), 3);
    answer = true;
    // Answered yes through the context menu, the delete removes the .docx, .png and .pdf. The
    // deleted cover was selected, so the selection moves to the first one left.
    parts(*window).gallery->on_right_click(parts(*window).gallery->thumbnails()[1]->mapToGlobal(QPoint(5, 5)),
                                      parts(*window).gallery->thumbnails()[1]);
    parts(*window).gallery->context_menu()->actions()[0]->trigger();
    EXPECT_EQ(boxes.last(), "Success: Book cover '002_b.docx' has been deleted.");
    EXPECT_EQ(QDir(covers).entryList(QDir::Files, QDir::Name),
              (QStringList{"001_a.docx", "001_a.png", "003_c.docx", "003_c.png"}));
    EXPECT_EQ(stems(), (QStringList{"001_a", "003_c"}));
    EXPECT_EQ(selected_stem(), "001_a");
    EXPECT_EQ(parts(*window).gallery->thumbnails()[0]->fg_color(), kSel);
}

TEST_F(CoverManagementTest, FactoryResetOrNothing) {
    add_cover(covers, "001_mine");
    add_cover(factory, "default_bookcover01");
    open();
    const QByteArray mine = bytes(QDir(covers).filePath("001_mine.docx"));
    // The hook refuses the copy, so the reset fails after it is confirmed: the confirmation is the
    // second-to-last box, the error the last, and the user's cover keeps its exact bytes.
    ThumbnailPopupWindow::set_reset_copy_for_tests([](const QString&, const QString&, QString* e) {
        *e = "refused";
        return false;
    });
    parts(*window).cover_bar_buttons[2]->click();
    EXPECT_EQ(boxes[boxes.size() - 2],
              "초기화 확인: 모든 표지를 초기값으로 되돌립니다 (사용자가 추가하거나 수정한 모든 표지가 삭제됩니다.)\n"
              "실행하시겠습니까?");
    EXPECT_TRUE(boxes.last().startsWith("오류: 표지를 초기값으로 되돌리지 못했습니다: ")) << boxes.last().toStdString();
    EXPECT_EQ(QDir(covers).entryList(QDir::Files, QDir::Name), (QStringList{"001_mine.docx", "001_mine.png"}));
    EXPECT_EQ(bytes(QDir(covers).filePath("001_mine.docx")), mine);

    // With the hook cleared, the real copy replaces the folder's contents with the factory covers
    // and selects the only one.
    ThumbnailPopupWindow::set_reset_copy_for_tests({});
    window->reset_covers();
    EXPECT_EQ(boxes.last(), "완료: 표지가 초기값으로 복원되었습니다.");
    EXPECT_EQ(QDir(covers).entryList(QDir::Files, QDir::Name),
              (QStringList{"default_bookcover01.docx", "default_bookcover01.png"}));
    EXPECT_EQ(stems(), QStringList{"default_bookcover01"});
    EXPECT_EQ(selected_stem(), "default_bookcover01");
}

TEST_F(CoverManagementTest, ManageModeButtonsSurviveARebuildAndLeaveNothingBehind) {
    for (const char* s : {"001_a", "002_b"}) add_cover(covers, s);
    open();
    QPushButton* manage = parts(*window).cover_bar_buttons[3];
    // Manage mode gives the fourth bar button the selection colour, turns on drag mode and shows a
    // 25 x 25 'X' delete button for each thumbnail.
    manage->click();
    EXPECT_EQ(manage->text(), "관리 완료");
    EXPECT_TRUE(manage->styleSheet().contains(kSel));
    EXPECT_TRUE(parts(*window).gallery->drag_mode());
    EXPECT_EQ(visible_x_buttons(), 2);
    auto* x = window->delete_buttons().front();
    EXPECT_EQ(x->size(), QSize(25, 25));
    EXPECT_EQ(x->text(), "X");

    // adding a cover rebuilds the gallery: every thumbnail has its "X", the new one too
    add_cover(dir.filePath("in"), "added", false);
    chosen = dir.filePath("in/added.docx");
    // The import rebuilds the gallery while still in manage mode; drag mode and the X buttons are
    // applied again, now three of them.
    window->import_book_cover();
    EXPECT_EQ(stems().size(), 3);
    EXPECT_TRUE(parts(*window).gallery->drag_mode());
    EXPECT_EQ(visible_x_buttons(), 3);

    // an "X" deletes its cover
    answer = true;
    // The last X belongs to 'added', which sorts after the prefixed covers.
    window->delete_buttons().back()->click();
    EXPECT_EQ(boxes.last(), "Success: Book cover 'added.docx' has been deleted.");
    EXPECT_EQ(visible_x_buttons(), 2);

    // Leaving manage mode greys the button, ends drag mode and hides every X.
    manage->click();
    EXPECT_EQ(manage->text(), "관리 모드");
    EXPECT_TRUE(manage->styleSheet().contains("#8D9397"));
    EXPECT_FALSE(parts(*window).gallery->drag_mode());
    EXPECT_EQ(visible_x_buttons(), 0);
}

TEST_F(CoverManagementTest, OpenFolderStartsTheFileManagerOrSaysWhy) {
    add_cover(covers, "001_a");
    open();
    QStringList started;
    bool ok = true;
    // The starter is replaced so no file manager runs; the single command it gets must end with
    // the cleaned covers path. When the starter reports failure, an error box appears instead.
    support_links::set_process_starter([&](const QString& program, const QStringList& args) {
        started << program + " " + args.join(' ');
        return ok;
    });
    parts(*window).cover_bar_buttons[1]->click();
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started[0].endsWith(QDir::cleanPath(covers))) << started[0].toStdString();
    EXPECT_TRUE(boxes.isEmpty());
    ok = false;
    window->open_covers_folder();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().startsWith("오류: 폴더를 열 수 없습니다:\n")) << boxes.last().toStdString();
}

}  // namespace
