// Shared by the fuzz targets: a private scratch folder and file helpers.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz {

// One scratch folder per fuzzing process (the fork mode runs several at once); HOME points
// there too, so code that reads per-user files reads none of the developer's.
inline const QString& scratch() {
    static const QString dir = [] {
        char templ[] = "/tmp/tolvex-fuzz-XXXXXX";
        const char* made = mkdtemp(templ);
        if (!made) std::abort();
        setenv("HOME", made, 1);
        return QString::fromLocal8Bit(made);
    }();
    return dir;
}

inline QString scratch_file(const char* name) { return scratch() + u'/' + QString::fromLatin1(name); }

inline void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(bytes);
}

inline void ensure_core_app() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

}  // namespace fuzz
