// Whole-file writes that never leave a torn file: the data goes to a temporary file in
// the same folder, which is then renamed over the target.
#pragma once

#include <QByteArray>
#include <QString>

namespace atomic_file {

// owner_only: the file is created readable and writable by its owner alone (0600), for
// secrets. Returns false (and leaves any old file whole) on failure; error gets the reason.
bool write(const QString& path, const QByteArray& data, bool owner_only = false, QString* error = nullptr);

// Reads a whole file; nullopt-like empty + ok=false when it cannot be read.
QByteArray read(const QString& path, bool* ok = nullptr);

// Copies a whole file to a new path (an existing target is replaced); the kernel copies
// the bytes where it can. Returns false with the reason; a failed copy removes its target.
bool copy_file(const QString& from, const QString& to, QString* error = nullptr);

}  // namespace atomic_file
