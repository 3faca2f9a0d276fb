/*
 * Reads and writes the tooltip flag as one encrypted token. Loading falls back to true on any
 * missing file, failed read, failed decryption or exception, while saving reports failure as
 * false.
 */
#include "shell/tooltip_settings.h"

#include "platform/atomic_file.h"
#include "platform/fernet.h"
#include "core/app_state.h"

#include <QFileInfo>

namespace tooltip_settings {

QString settings_file() { return state::app_file(QStringLiteral("settings.enc")); }

bool load_settings(const QString& path) {
    try {
        if (!QFileInfo::exists(path)) return true;
        bool ok = false;
        const QByteArray token = atomic_file::read(path, &ok);
        if (!ok) return true;
        // Surrounding whitespace around the token is trimmed before decryption.
        const auto plain = state::cipher_suite().decrypt(token.trimmed());
        if (!plain) return true;
        // Only the exact text "True" gives true here; "true" or "False" give false.
        return QString::fromUtf8(*plain) == QStringLiteral("True");
    } catch (...) {
        return true;
    }
}

bool save_settings(bool enabled, const QString& path) {
    try {
        const QByteArray token =
            state::cipher_suite().encrypt(enabled ? QByteArrayLiteral("True") : QByteArrayLiteral("False"));
        // The token replaces the file through atomic_file, readable by its owner only.
        return atomic_file::write(path, token, atomic_file::Readers::OwnerOnly);
    } catch (...) {
        return false;
    }
}

}  // namespace tooltip_settings
