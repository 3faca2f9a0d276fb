// The stored tooltip flag: settings.enc in the per-user folder holds one Fernet token
// (process cipher, key.key) whose plaintext is "True" or "False".
#pragma once

#include <QString>

namespace tooltip_settings {

QString settings_file();  // ~/.my_application_data/settings.enc

// True exactly when the token decrypts to "True"; a missing, unreadable or undecryptable
// file gives true. Nothing is reported.
bool load_settings(const QString& path = settings_file());

// Writes a new token of "True" or "False" over the file (owner-only). False on failure.
bool save_settings(bool enabled, const QString& path = settings_file());

}  // namespace tooltip_settings
