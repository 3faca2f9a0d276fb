// Qt's own Korean texts (standard buttons Yes / No / OK / Cancel, the file dialogs, the
// text-box context menus) for the whole program.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace qt_translations {

// Where qtbase_ko.qm is looked for, in order: "translations" beside the program, then Qt's
// own translations folder.
QStringList search_dirs();

// Loads qtbase_ko into the application; false (and a diagnostic line) when it is missing,
// in which case Qt's English texts stay.
bool install_korean(QCoreApplication& app);

}  // namespace qt_translations
