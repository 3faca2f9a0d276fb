// Pictures of the gallery and the four dialogs for a look by eye: set LAYOUT_SCREENSHOT to a
// folder (and run under xvfb-run with QT_QPA_PLATFORM=xcb for the real fonts).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "core/font_handler.h"
#include "export_window/cover_files.h"
#include "export_window/export_layout_state.h"
#include "export_window/gyojae_options_dialog.h"
#include "export_window/margin_options_dialog.h"
#include "export_window/scrollable_image_frame.h"
#include "export_window/searchable_font_combo_box_widget.h"
#include "export_window/thumbnail_popup_window.h"
#include "platform/docx/document.h"
#include "platform/qt_translations.h"
#include "support_ui/layout_dialog_parts.h"
#include "support_ui/layout_window_parts.h"
#include "widgets/appearance_widget.h"

using testing_support::parts;

TEST(LayoutScreenshots, Pictures) {
    // Both tests return early through GTEST_SKIP when LAYOUT_SCREENSHOT is empty, so ordinary runs
    // write no pictures; mkpath also creates any missing parent folders.
    const QString out = qEnvironmentVariable("LAYOUT_SCREENSHOT");
    if (out.isEmpty()) GTEST_SKIP() << "LAYOUT_SCREENSHOT not set";
    QDir().mkpath(out);
    // Translations, style and the default font are installed before any widget exists, so every
    // grab shows the translated texts and the program font; set_default_font must run before
    // default_font() is read on the next lines.
    qt_translations::install_korean(*QCoreApplication::instance());
    appearance::install_desktop_sources();
    appearance::apply_program_style();
    font_handler().set_default_font();
    QApplication::setFont(QFont(font_handler().default_font()));
    QTemporaryDir dir;
    const QString folder = dir.filePath("assets/bookcovers");
    QDir().mkpath(folder);
    // "d" gets only a .docx because of the continue below, and the .png written for "c" is
    // overwritten with one byte further down, so the gallery meets one cover without a picture and
    // one whose picture cannot be decoded.
    const QStringList names{"default_bookcover01", "002_blue", "spring_exam", "2024_notes", "b", "c", "d"};
    for (int i = 0; i < names.size(); ++i) {
        docx::Document::create()->save(QDir(folder).filePath(names[i] + ".docx"));
        if (names[i] == "d") continue;  // no picture: a placeholder is made
        QImage img(600, 800, QImage::Format_RGB32);
        // Hue steps of 40 give each cover its own colour: i = 0 gives 0 and i = 6 gives 240, all
        // inside the 0 to 359 hue range.
        img.fill(QColor::fromHsv(40 * i, 90, 230));
        QPainter p(&img);
        QFont f(font_handler().default_font());
        f.setPixelSize(70);
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, names[i]);
        p.end();
        img.save(QDir(folder).filePath(names[i] + ".png"));
    }
    // This replaces the valid c.png saved in the loop with a one-byte file.
    QFile bad(QDir(folder).filePath("c.png"));
    bad.open(QIODevice::WriteOnly);
    bad.write("x");
    bad.close();
    ExportLayoutState layout;
    // The converter points at a program that does not exist inside the temporary folder; the empty
    // value at the end of the gallery pictures sets it back before the dialogs are shown.
    book_covers::set_converter_for_tests(dir.filePath("no-such-soffice"));
    QWidget master;
    master.resize(1200, 800);
    master.show();
    ThumbnailPopupWindow::Args args;
    args.master = &master;
    args.margins = &layout;
    args.docx_folder = folder;
    args.data_dir = dir.path();
    args.resource_root = dir.path();
    ThumbnailPopupWindow host(args);
    // host lives on the stack, so a close must not also delete it; with WA_DeleteOnClose set, Qt
    // would delete an object that is destroyed again when the test returns.
    host.setAttribute(Qt::WA_DeleteOnClose, false);
    host.show();
    // Manage mode is switched on for the first two pictures and switched off again after the drag,
    // before gallery.png is taken.
    host.toggle_manage_mode();
    auto* g = parts(host).gallery;
    QApplication::processEvents();
    host.grab().save(out + "/gallery_manage.png");
    // The drag handlers take global positions: the drag starts inside thumbnail 0 and moves over
    // thumbnail 2, so gallery_drag.png shows the drag in progress, and the release at the same
    // point ends it.
    g->_on_drag_start(g->thumbnails()[0], g->thumbnails()[0]->mapToGlobal(QPoint(30, 30)));
    g->_on_drag_motion(g->thumbnails()[2]->mapToGlobal(QPoint(100, 50)));
    QApplication::processEvents();
    host.grab().save(out + "/gallery_drag.png");
    g->_on_drag_release(g->thumbnails()[2]->mapToGlobal(QPoint(100, 50)));
    host.toggle_manage_mode();
    QApplication::processEvents();
    host.grab().save(out + "/gallery.png");
    book_covers::set_converter_for_tests({});

    // Pending layout and paint events are processed and the test waits 100 ms before each grab, so
    // the picture is taken after the dialog has been drawn.
    auto shot = [&](QDialog* d, const QString& name) {
        QApplication::processEvents();
        QTest::qWait(100);
        d->grab().save(out + "/" + name + ".png");
    };
    // The right-hand option is 1 for the "gyojae" picture and 0 for "gyojae_off"; the dialog is
    // closed with on_ok and opened again so that it is built with the new value.
    host.option_vars().jimun_analysis_interpretation_right_var = 1;
    auto* gy = static_cast<GyojaeOptionsDialog*>(host.open_gyojae_options_dialog());
    shot(gy, "gyojae");
    // The fourth help mark's text is read from its "help_text" property, and the tooltip widget is
    // grabbed on its own.
    gy->show_custom_tooltip(parts(gy).help_marks[3], parts(gy).help_marks[3]->property("help_text").toString());
    QApplication::processEvents();
    parts(gy).tooltip->grab().save(out + "/gyojae_help.png");
    gy->on_ok();
    host.option_vars().jimun_analysis_interpretation_right_var = 0;
    gy = static_cast<GyojaeOptionsDialog*>(host.open_gyojae_options_dialog());
    shot(gy, "gyojae_off");
    gy->on_ok();
    auto* m = host.open_munje_options_dialog();
    shot(m, "munje");
    static_cast<LayoutOptionDialog*>(m)->on_ok();
    auto* n = host.open_naeji_seosik_options_dialog();
    shot(n, "naeji");
    static_cast<LayoutOptionDialog*>(n)->on_ok();
    auto* mg = static_cast<MarginOptionsDialog*>(host.open_margin_options_dialog());
    shot(mg, "margin");
    // the whole screen: the dialog stands over its owner
    QGuiApplication::primaryScreen()->grabWindow(0).save(out + "/screen_margin.png");
    // Clicking the mirror checkbox changes the dialog before the second margin picture.
    parts(mg).mirror_checkbox->click();
    shot(mg, "margin_mirror");
    // a real warning box, for its Korean standard button
    QTimer::singleShot(300, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                box->grab().save(out + "/margin_box.png");
                box->accept();
            }
    });
    // The entry and the shared layout state are both set to "9", so the check sees the same value
    // in both places.
    parts(mg).top_entry->setText("9");
    layout.margin_top = QStringLiteral("9");
    mg->validate_inputs();
    // on_cancel closes the margin dialog.
    mg->on_cancel();
}

TEST(LayoutScreenshots, LayoutWindowAndFontList) {
    const QString out = qEnvironmentVariable("LAYOUT_SCREENSHOT");
    if (out.isEmpty()) GTEST_SKIP() << "LAYOUT_SCREENSHOT not set";
    QDir().mkpath(out);
    qt_translations::install_korean(*QCoreApplication::instance());
    appearance::install_desktop_sources();
    appearance::apply_program_style();
    font_handler().set_default_font();
    QApplication::setFont(QFont(font_handler().default_font()));
    QTemporaryDir dir;
    const QString folder = dir.filePath("bookcovers");
    QDir().mkpath(folder);
    QDir().mkpath(dir.filePath("data"));
    // Six covers, each with a picture and a number prefix, so this window shows no placeholder.
    const QStringList names{"001_default_bookcover01", "002_blue", "003_spring", "004_summer", "005_fall", "006_winter"};
    for (int i = 0; i < names.size(); ++i) {
        docx::Document::create()->save(QDir(folder).filePath(names[i] + ".docx"));
        QImage img(600, 800, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(40 * i, 90, 230));
        QPainter p(&img);
        QFont f(font_handler().default_font());
        f.setPixelSize(70);
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, names[i]);
        p.end();
        img.save(QDir(folder).filePath(names[i] + ".png"));
    }
    QWidget master;
    master.setWindowTitle("Tolvex v3.1.1");
    master.resize(1200, 800);
    master.show();
    ExportLayoutState layout;
    ThumbnailPopupWindow::Args a;
    a.master = &master;
    a.margins = &layout;
    a.docx_folder = folder;
    a.data_dir = dir.filePath("data");
    // The QPointer becomes null if the window is deleted, which the ASSERT and the delete at the
    // end depend on.
    QPointer<ThumbnailPopupWindow> w = layout_window::open_layout_window(a);
    ASSERT_TRUE(w);
    QApplication::processEvents();
    QTest::qWait(200);
    w->grab().save(out + "/layout_window.png");
    // grabWindow(0) captures the whole primary screen, showing the window over its owner.
    QGuiApplication::primaryScreen()->grabWindow(0).save(out + "/screen_layout_window.png");
    // The dropdown is placed in global coordinates below the picker, so whole-screen grabs are
    // used to show the list.
    SearchableFontComboBox* p = parts(w).font_pickers[2];
    p->open_dropdown();
    QApplication::processEvents();
    QTest::qWait(200);
    QGuiApplication::primaryScreen()->grabWindow(0).save(out + "/screen_font_list.png");
    // Clearing the entry and typing "d" filters the open list for the third list picture.
    p->entry()->clear();
    QTest::keyClicks(p->entry(), "d");
    QApplication::processEvents();
    QTest::qWait(200);
    QGuiApplication::primaryScreen()->grabWindow(0).save(out + "/screen_font_list_filtered.png");
    // The list is closed before the gyojae dialog opens its own font list.
    p->close_dropdown();
    w->option_vars().jimun_analysis_interpretation_right_var = 1;
    auto* gy = static_cast<GyojaeOptionsDialog*>(w->open_gyojae_options_dialog());
    static_cast<SearchableFontComboBox*>(parts(gy).haesuk_font)->open_dropdown();
    QApplication::processEvents();
    QTest::qWait(200);
    QGuiApplication::primaryScreen()->grabWindow(0).save(out + "/screen_gyojae_font_list.png");
    gy->on_ok();
    // The window is not owned by anything in the test, so it is deleted here through the QPointer.
    delete w.data();
}
