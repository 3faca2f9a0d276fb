#include "widgets/appearance_widget.h"

#include "core/font_handler.h"
#include "core/support_links.h"
#include "core/ui_theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QUrl>

namespace appearance {

QStringList installed_families() {
    QStringList names = QFontDatabase::families();
    // Qt lists each family under one name, the one in the system's language: under a
    // Korean locale NanumGothic is "나눔고딕", under any other "NanumGothic". A wanted name
    // that the font system knows as another name of an installed family counts as installed
    // too. The UI font is the first wanted name installed, so the names after it are not
    // asked about. The question loads no font: a font load (a fontconfig match and a
    // FreeType face) is a cost the program's start pays for each font it shows.
    for (const QString& wanted : FontHandler::wanted_families()) {
        if (names.contains(wanted)) break;
        if (QFontDatabase::hasFamily(wanted)) {
            names << wanted;
            break;
        }
    }
    return names;
}

void install_desktop_sources() {
    static bool done = false;
    if (done) return;
    done = true;
    font_handler().set_family_source([] { return installed_families(); });
    ui_theme::set_system_dark_probe([] {
        if (!qApp) return false;
        return QApplication::palette().color(QPalette::Window).lightness() < 128;
    });
    support_links::set_url_opener([](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); });
}

QString ui_font_family() {
    install_desktop_sources();
    if (font_handler().default_font().isEmpty()) font_handler().set_default_font();
    return font_handler().default_font();
}

void apply_program_style() {
    if (!qApp) return;
    if (QApplication::style() && QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0)
        return;
    if (QStyle* s = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(s);
}

}  // namespace appearance
