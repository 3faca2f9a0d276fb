/*
 * Hands desktop services to Qt for later use: font families from the font database, a dark-system
 * probe and a URL opener, plus a switch of the application to the Fusion style.
 */
#include "shell/appearance_widget.h"

#include "shell/font_handler.h"
#include "shell/support_links.h"
#include "shell/ui_theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QUrl>

namespace appearance {

void install_desktop_sources() {
    // Only the first call installs anything; later calls return at once.
    static bool done = false;
    if (done) return;
    done = true;
    font_handler().set_family_source([] { return QFontDatabase::families(); });
    ui_theme::set_system_dark_probe([] {
        if (!qApp) return false;
        // Lightness runs 0 to 255, so a window colour under 128 counts as a dark system.
        return QApplication::palette().color(QPalette::Window).lightness() < 128;
    });
    support_links::set_url_opener([](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); });
}

void apply_program_style() {
    if (!qApp) return;
    // Fusion already, by a comparison that ignores case: nothing to replace.
    if (QApplication::style() && QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0)
        return;
    if (QStyle* s = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(s);
}

}  // namespace appearance
