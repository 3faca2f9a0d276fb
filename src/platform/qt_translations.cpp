/*
 * Installs Qt's Korean base translation, trying the folders from search_dirs in order and
 * installing the first qtbase_ko that loads.
 */
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace qt_translations {

QStringList search_dirs() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool install_korean(QCoreApplication& app) {
    // Parented to app, so an installed translator lives as long as the application.
    auto* translator = new QTranslator(&app);
    for (const QString& dir : search_dirs()) {
        if (translator->load(QStringLiteral("qtbase_ko"), dir)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    // Found in no folder: the unused translator goes at once, and only stderr says so.
    delete translator;
    std::fprintf(stderr, "WARNING:app:qtbase_ko.qm not found (install qt6-translations-l10n); Qt's standard texts stay English\n");
    return false;
}

}  // namespace qt_translations
