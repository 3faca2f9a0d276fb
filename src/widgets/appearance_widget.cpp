#include "widgets/appearance_widget.h"

#include "core/font_handler.h"
#include "core/support_links.h"
#include "core/ui_theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QUrl>

namespace appearance {

QStringList installed_families() {
    QStringList names = QFontDatabase::families();
    // Qt lists each family under one name, the one in the system's language: under a
    // Korean locale NanumGothic is "나눔고딕", under any other "NanumGothic". A wanted name
    // that the font system resolves to an installed family (and not to its fallback) is
    // that family under another name, so it counts as installed too. The UI font is the
    // first wanted name installed, so the names after it are not probed: each probe loads
    // a font (a fontconfig match), a cost the program's start pays.
    QString fallback;
    for (const QString& wanted : FontHandler::wanted_families()) {
        if (names.contains(wanted)) break;
        if (fallback.isEmpty()) fallback = QFontInfo(QFont(QStringLiteral("__no_such_family__"))).family();
        // a plain font of that name (the family reported is its first font, merging or
        // not), so the font loaded here is the one the windows' 12 pt text takes later
        const QString resolved = QFontInfo(QFont(wanted)).family();
        if (resolved != fallback && names.contains(resolved)) {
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
