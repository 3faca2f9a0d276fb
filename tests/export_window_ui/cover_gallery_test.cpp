// The cover gallery on a real folder of .docx / .png pairs, driven through the layout window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include "export_window/cover_files.h"
#include "export_window/export_layout_state.h"
#include "export_window/scrollable_image_frame.h"
#include "export_window/thumbnail_popup_window.h"
#include "platform/docx/document.h"
#include "platform/json_store.h"
#include "core/prompts_dialog.h"
#include "support_ui/layout_window_parts.h"

using testing_support::parts;

namespace {

// Builds a temporary folder of cover documents with matching PNG pictures, opens a
// ThumbnailPopupWindow on it and drives its gallery through the drag callbacks, the context menu
// and clicks. Each test checks both the thumbnail order and the files on disk, because a reorder
// in manage mode renames each .docx and its .png together under a three-digit order prefix. Box
// prompts are collected in `boxes` and questions get `answer`, so no dialog blocks. The remembered
// selection is read back from the JSON state file in the temporary root. kSel is the foreground
// colour a selected thumbnail carries.
const QString kSel = QStringLiteral("#BB6C25");

class CoverGalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The state file sits in the same temporary root that host() passes as data_dir, so
        // remembered() reads what the window saves.
        folder = dir.filePath("assets/bookcovers");
        QDir().mkpath(folder);
        state_file = dir.filePath("export_options_presets_last_state.json");
        answers.on_asked = [this](const prompts::Prompt& p) {
            // Only message boxes are kept, as "title: text", so a test can compare the last one
            // shown with a single string.
            if (p.is_box()) boxes << p.title + ": " + p.text;
        };
        // no office suite: documents without a picture get a placeholder at once
        book_covers::set_converter_for_tests(dir.filePath("no-such-soffice"));
    }
    void TearDown() override {
        // The hooks are set through the class rather than an instance, so clearing them here keeps
        // a rename interceptor or converter path from one test out of the next.
        ScrollableImageFrame::set_rename_for_tests({});
        book_covers::set_converter_for_tests({});
    }

    // Writes an empty document and, unless with_png is false, a 60 x 80 picture whose hue is the
    // stem's hash modulo 360, so pairs differ in colour. A failed ASSERT_TRUE here only leaves
    // this helper; the calling test goes on.
    void add_cover(const QString& stem, bool with_png = true) {
        auto doc = docx::Document::create();
        doc->save(QDir(folder).filePath(stem + ".docx"));
        if (!with_png) return;
        QImage img(60, 80, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(int(qHash(stem) % 360), 120, 220));
        ASSERT_TRUE(img.save(QDir(folder).filePath(stem + ".png"), "PNG"));
    }
    // WA_DeleteOnClose is turned off so the returned unique_ptr stays the only owner; a test ends
    // one window by letting it go out of scope before opening another.
    std::unique_ptr<ThumbnailPopupWindow> host() {
        ThumbnailPopupWindow::Args a;
        a.margins = &layout;
        a.docx_folder = folder;
        a.data_dir = dir.path();
        a.resource_root = dir.path();
        auto h = std::make_unique<ThumbnailPopupWindow>(a);
        h->setAttribute(Qt::WA_DeleteOnClose, false);
        h->show();
        return h;
    }
    // Files sorted by name; the expectations depend on this order, for example '001_b.docx' before
    // '001_b.png'.
    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    // Base names in display order, taken from each thumbnail's document path; completeBaseName
    // keeps everything before the last dot, so '001_b.docx' gives '001_b'.
    static QStringList stems(ScrollableImageFrame* g) {
        QStringList out;
        for (auto* b : g->thumbnails()) out << QFileInfo(b->docx_path()).completeBaseName();
        return out;
    }
    // drags thumbnail `from` onto thumbnail `onto`, at `x_in` pixels from its left edge
    static void drag(ScrollableImageFrame* g, int from, int onto, int x_in) {
        // The three drag callbacks are called directly with global points, so no real mouse events
        // or timing are involved; the release uses the point of the last motion, so the drop lands
        // where the marker was.
        CoverThumbnail* src = g->thumbnails()[from];
        CoverThumbnail* dst = g->thumbnails()[onto];
        g->_on_drag_start(src, src->mapToGlobal(QPoint(30, 30)));
        g->_on_drag_motion(dst->mapToGlobal(QPoint(x_in, 100)));
        g->_on_drag_release(dst->mapToGlobal(QPoint(x_in, 100)));
    }
    QString remembered() const {
        // Reads the key straight from the file, giving an empty string when it is absent, so it
        // shows what was saved rather than what the window holds.
        const ojson s = JsonStore(state_file).read();
        return QString::fromStdString(s.value("last_clicked_button", std::string()));
    }

    QTemporaryDir dir;
    QString folder, state_file;
    ExportLayoutState layout;
    QStringList boxes;
    prompts::TestAnswerer answers;
    // A reference into the answerer: setting `answer = false` in a test changes the reply to every
    // later question.
    bool& answer = answers.yes;  // to every question box
};

TEST_F(CoverGalleryTest, ReorderWritesPrefixesIntoBothFilesAndSelectsTheMovedCover) {
    // With no saved state, the first of the unprefixed covers a, b, c, d is both first_button and
    // the highlighted thumbnail.
    for (const char* s : {"a", "b", "c", "d"}) add_cover(s);
    auto h = host();
    ScrollableImageFrame* g = parts(*h).gallery;
    ASSERT_EQ(stems(g), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(h->first_button(), QDir(folder).filePath("a.docx"));
    EXPECT_EQ(g->thumbnails()[0]->fg_color(), kSel);

    // Manage mode changes the fourth bar button's label and gives thumbnails the move cursor; all
    // drags below happen in it.
    h->toggle_manage_mode();
    EXPECT_EQ(parts(*h).cover_bar_buttons[3]->text(), "관리 완료");
    EXPECT_EQ(g->thumbnails()[0]->cursor().shape(), Qt::SizeAllCursor);
    // while dragging: the grey source, the floating preview, the marker after c
    CoverThumbnail* a = g->thumbnails()[0];
    CoverThumbnail* c = g->thumbnails()[2];
    // Dragging a and hovering 100 px into c: that is past c's middle, so the hover slot is 3,
    // after c, and the marker is a 6-pixel bar centred on c's right edge, at x + 150 - 3 for a
    // 150-pixel-wide thumbnail.
    g->_on_drag_start(a, a->mapToGlobal(QPoint(30, 30)));
    EXPECT_EQ(a->fg_color(), "#8D9397");
    ASSERT_TRUE(g->drag_preview());
    EXPECT_NEAR(g->drag_preview()->windowOpacity(), 0.85, 0.01);
    g->_on_drag_motion(c->mapToGlobal(QPoint(100, 100)));
    EXPECT_EQ(g->drag_hover_index(), 3);
    ASSERT_TRUE(g->drop_indicator());
    EXPECT_EQ(g->drop_indicator()->geometry(), QRect(c->x() + 150 - 3, c->y(), 6, 200));
    g->_on_drag_release(c->mapToGlobal(QPoint(100, 100)));
    EXPECT_FALSE(g->drag_preview());
    EXPECT_FALSE(g->drop_indicator());

    // Slot 3 gives the order b, c, a, d; each pair is renamed with its new 1-based position as a
    // three-digit prefix, and the .png follows its .docx.
    EXPECT_EQ(files(), (QStringList{"001_b.docx", "001_b.png", "002_c.docx", "002_c.png", "003_a.docx", "003_a.png",
                                    "004_d.docx", "004_d.png"}));
    EXPECT_EQ(stems(g), (QStringList{"001_b", "002_c", "003_a", "004_d"}));
    const QString moved = QDir(folder).filePath("003_a.docx");
    // Unlike a plain click, a reorder saves the moved cover as the selection to the state file at
    // once.
    EXPECT_EQ(h->last_clicked_button(), moved);
    EXPECT_EQ(remembered(), moved);
    for (auto* b : g->thumbnails()) EXPECT_EQ(b->fg_color(), b->docx_path() == moved ? kSel : "transparent");
    // first_button follows the new first thumbnail.
    EXPECT_EQ(h->first_button(), QDir(folder).filePath("001_b.docx"));

    // "Delete Cover" asks about the current name (answered no: nothing goes)
    answer = false;
    // The confirmation names '003_a.docx', so the thumbnail's path was updated by the reorder.
    // Answered no, all eight files stay.
    g->on_right_click(g->thumbnails()[2]->mapToGlobal(QPoint(5, 5)), g->thumbnails()[2]);
    ASSERT_TRUE(g->context_menu());
    ASSERT_EQ(g->context_menu()->actions().size(), 1);
    EXPECT_EQ(g->context_menu()->actions()[0]->text(), "Delete Cover");
    g->context_menu()->actions()[0]->trigger();
    EXPECT_EQ(boxes.last(), "Confirm Delete: Are you sure you want to delete '003_a.docx'?");
    EXPECT_EQ(files().size(), 8);

    // a later reorder: 003_a to the front; 004_d keeps its place and is not touched
    QStringList renamed;
    // Wraps the real rename to log each source name while still renaming, so the test can see
    // which files were touched.
    ScrollableImageFrame::set_rename_for_tests([&](const QString& from, const QString& to, QString* err) {
        renamed << QFileInfo(from).fileName();
        return book_covers::file_rename()(from, to, err);
    });
    // 003_a dropped 20 px into the first thumbnail goes to slot 0, giving a, b, c, d. Only the
    // first three change place; 004_d's name already matches its slot, so no rename is issued for
    // it.
    drag(g, 2, 0, 20);
    EXPECT_EQ(files(), (QStringList{"001_a.docx", "001_a.png", "002_b.docx", "002_b.png", "003_c.docx", "003_c.png",
                                    "004_d.docx", "004_d.png"}));
    for (const QString& r : renamed) EXPECT_FALSE(r.contains("004_d")) << r.toStdString();
    EXPECT_EQ(remembered(), QDir(folder).filePath("001_a.docx"));

    // dropping on itself or beside itself renames nothing
    renamed.clear();
    // Onto itself at 20 gives slot 1, onto index 0 at 100 gives slot 1, and onto index 2 at 20
    // gives slot 2, just after itself. None of these changes the order.
    drag(g, 1, 1, 20);
    drag(g, 1, 0, 100);
    drag(g, 1, 2, 20);
    EXPECT_TRUE(renamed.isEmpty());

    // a new gallery reads the order from the names
    h->refresh_book_covers();
    EXPECT_EQ(stems(parts(*h).gallery), (QStringList{"001_a", "002_b", "003_c", "004_d"}));
}

TEST_F(CoverGalleryTest, UnprefixedNumbersSortLastAndKeepTheirDigits) {
    // A four-digit leading number is not taken as an order prefix: 2024_notes sorts after 001_x.
    // Moved to the front, it gets '001_' before its whole stem, and 001_x loses its prefix and
    // becomes 002_x.
    add_cover("2024_notes");
    add_cover("001_x");
    auto h = host();
    ScrollableImageFrame* g = parts(*h).gallery;
    ASSERT_EQ(stems(g), (QStringList{"001_x", "2024_notes"}));
    h->toggle_manage_mode();
    drag(g, 1, 0, 10);
    EXPECT_EQ(files(), (QStringList{"001_2024_notes.docx", "001_2024_notes.png", "002_x.docx", "002_x.png"}));
}

TEST_F(CoverGalleryTest, FailedStagingKeepsThePairUnderItsOldNames) {
    for (const char* s : {"a", "b", "c"}) add_cover(s);
    auto h = host();
    h->toggle_manage_mode();
    // Staging fails for b.png alone, yet the error names b.docx and both files keep their old
    // names, so a pair is staged as one unit.
    ScrollableImageFrame::set_rename_for_tests([](const QString& from, const QString& to, QString* err) {
        if (QFileInfo(from).fileName() == "b.png") {
            *err = "refused";
            return false;
        }
        return book_covers::file_rename()(from, to, err);
    });
    ::testing::internal::CaptureStdout();
    // a dropped past the middle of the last thumbnail goes to the end, giving b, c, a.
    drag(parts(*h).gallery, 0, 2, 100);  // a to the end
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error staging rename for b.docx: refused"), std::string::npos) << out;
    EXPECT_EQ(files(), (QStringList{"002_c.docx", "002_c.png", "003_a.docx", "003_a.png", "b.docx", "b.png"}));
    // The gallery keeps the new order with b first under its unprefixed name; c and a got their
    // prefixes, and every thumbnail path still exists.
    EXPECT_EQ(stems(parts(*h).gallery), (QStringList{"b", "002_c", "003_a"}));
    for (auto* t : parts(*h).gallery->thumbnails()) EXPECT_TRUE(QFileInfo::exists(t->docx_path())) << t->docx_path().toStdString();
}

TEST_F(CoverGalleryTest, FailedFinishGoesBackAndAStrandedCoverStaysReachable) {
    for (const char* s : {"a", "b", "c"}) add_cover(s);
    auto h = host();
    h->toggle_manage_mode();
    // the finish of b fails: b is back under its old names
    ScrollableImageFrame::set_rename_for_tests([](const QString& from, const QString& to, QString* err) {
        // The finish step (from the staged name to the prefixed one) fails for b alone.
        if (QFileInfo(to).fileName() == "003_b.docx") {
            *err = "refused";
            return false;
        }
        return book_covers::file_rename()(from, to, err);
    });
    ::testing::internal::CaptureStdout();
    // b to the end gives a, c, b. a and c end up as 001_a and 002_c, while b goes back to b.docx
    // and b.png.
    drag(parts(*h).gallery, 1, 2, 100);  // b to the end
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error finalizing rename for 003_b.docx: refused"), std::string::npos) << out;
    EXPECT_EQ(files(), (QStringList{"001_a.docx", "001_a.png", "002_c.docx", "002_c.png", "b.docx", "b.png"}));

    // the finish and the way back fail: the thumbnail points at where the document is
    ScrollableImageFrame::set_rename_for_tests([](const QString& from, const QString& to, QString* err) {
        // Now both the finish to 001_b.docx and the return to b.docx fail, so b's document stays
        // under its staged name.
        const QString t = QFileInfo(to).fileName();
        if (t == "001_b.docx" || t == "b.docx") {
            *err = "refused";
            return false;
        }
        return book_covers::file_rename()(from, to, err);
    });
    ::testing::internal::CaptureStdout();
    // From 001_a, 002_c, b, the gallery's index 2 is b; at 10 px into the first thumbnail it goes
    // to the front.
    drag(parts(*h).gallery, 2, 0, 10);  // b to the front
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error restoring b.docx"), std::string::npos) << out;
    CoverThumbnail* b = parts(*h).gallery->thumbnails()[0];
    EXPECT_TRUE(QFileInfo::exists(b->docx_path())) << b->docx_path().toStdString();
    // The stranded document keeps its '__tmp__' name, and its thumbnail points there, so it can
    // still be clicked, selected and offered for deletion under that name.
    EXPECT_TRUE(QFileInfo(b->docx_path()).fileName().startsWith("__tmp__"));
    parts(*h).gallery->thumbnails()[0]->click();
    EXPECT_EQ(h->last_clicked_button(), b->docx_path());
    answer = false;
    parts(*h).gallery->delete_book_cover_from_menu(b->docx_path(), b->thumbnail_path());
    EXPECT_EQ(boxes.last(), QStringLiteral("Confirm Delete: Are you sure you want to delete '%1'?")
                                .arg(QFileInfo(b->docx_path()).fileName()));
}

TEST_F(CoverGalleryTest, EmptyFolderAndUnreadableThumbnail) {
    {
        auto h = host();
        // An empty folder gives no thumbnails, and both first_button and last_clicked_button are
        // empty strings.
        EXPECT_TRUE(parts(*h).gallery->thumbnails().empty());
        EXPECT_TRUE(h->first_button().isEmpty());
        EXPECT_TRUE(h->last_clicked_button().isEmpty());
    }
    add_cover("good");
    add_cover("broken");
    QFile f(QDir(folder).filePath("broken.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Text in place of broken.png makes loading fail, so the thumbnail becomes a placeholder.
    f.write("not an image");
    f.close();
    auto h = host();
    ScrollableImageFrame* g = parts(*h).gallery;
    // 'broken' sorts before 'good' by name.
    ASSERT_EQ(stems(g), (QStringList{"broken", "good"}));
    EXPECT_TRUE(g->thumbnails()[0]->is_placeholder());
    g->thumbnails()[1]->click();
    g->thumbnails()[0]->click();
    EXPECT_EQ(h->last_clicked_button(), QDir(folder).filePath("broken.docx"));
    EXPECT_EQ(g->thumbnails()[0]->fg_color(), kSel);
    EXPECT_EQ(remembered(), "");  // a click alone does not write the state
}

TEST_F(CoverGalleryTest, RemembersTheCoverAcrossARename) {
    for (const char* s : {"a", "b"}) add_cover(s);
    // The saved path points at b.docx. After the reorder it is 001_b, and outside the window it is
    // then renamed to 007_b.
    JsonStore(state_file).write(ojson{{"last_clicked_button", QDir(folder).filePath("b.docx").toStdString()}});
    {
        auto h = host();
        EXPECT_EQ(h->last_clicked_button(), QDir(folder).filePath("b.docx"));
        EXPECT_EQ(parts(*h).gallery->thumbnails()[1]->fg_color(), kSel);
        h->toggle_manage_mode();
        // b dropped to the front becomes 001_b; the block closes the window before the files are
        // renamed behind it.
        drag(parts(*h).gallery, 1, 0, 10);
    }
    QFile::rename(QDir(folder).filePath("001_b.docx"), QDir(folder).filePath("007_b.docx"));
    QFile::rename(QDir(folder).filePath("001_b.png"), QDir(folder).filePath("007_b.png"));
    auto h = host();
    // The new window still finds the remembered cover under its new prefix and writes the new path
    // back to the state file.
    EXPECT_EQ(h->last_clicked_button(), QDir(folder).filePath("007_b.docx"));
    EXPECT_EQ(remembered(), QDir(folder).filePath("007_b.docx"));

    QFile bad(state_file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A state file that is not valid JSON gives exactly one error box when the next window opens.
    bad.write("{broken");
    bad.close();
    boxes.clear();
    auto h2 = host();
    EXPECT_EQ(boxes, QStringList{"Error: Failed to decode presets file. Please check the file format."});
}

}  // namespace
