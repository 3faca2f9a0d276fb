/*
 * Gives the platform's name in each form: fixed names on Windows and macOS, elsewhere derived from
 * the kernel type at run time.
 */
#include "core/platform_names.h"

#include <QSysInfo>

namespace platform_names {

namespace {
// "linux" -> "Linux", "freebsd" -> "Freebsd"
QString kernel_name() {
    const QString k = QSysInfo::kernelType();
    // An empty kernel type falls back to the product type, returned without capitalization.
    if (k.isEmpty()) return QSysInfo::productType();
    return k.left(1).toUpper() + k.mid(1);
}
}  // namespace

QString system_name() {
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("MacOS");
#else
    return kernel_name();
#endif
}

QString platform_identifier() {
#if defined(Q_OS_WIN)
    return QStringLiteral("win32");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("darwin");
#else
    return kernel_name().toLower();
#endif
}

QString mail_system_name() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("Mac");
#else
    return system_name();
#endif
}

}  // namespace platform_names
