// Small file helpers of the export window's logic tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "platform/json_store.h"

namespace export_files {

// Creates the parent folders. Returns false when the file cannot be opened or fewer bytes than
// given were written.
inline bool write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns an empty array for a file that cannot be opened, so a missing file reads the same as an
// empty one.
inline QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns inline JSON text in a test into the ojson value that the stores and layout state take.
inline ojson J(const char* text) { return ojson::parse(text); }

}  // namespace export_files
