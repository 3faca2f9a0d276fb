// What the whole program shares before any window exists: the process-wide values and
// flags, the constants, the per-user paths, the key file and its cipher, the loggers and
// the build settings. One copy per process.
#pragma once

#include <QPointer>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>

#include "platform/log.h"

class Fernet;

namespace state {

// A value written and read whole from several threads.
template <class T>
class Shared {
public:
    T get() const {
        std::lock_guard lock(m_);
        return v_;
    }
    void set(T v) {
        std::lock_guard lock(m_);
        v_ = std::move(v);
    }

private:
    mutable std::mutex m_;
    T v_{};
};

// ---- process-wide values (start values as at load) -------------------------------
// (The open workbook's path and its save-as flag belong to OpenWorkbook, workbook/open_workbook.h.)
inline Shared<QString> sheet_name;  // the sheet an operation last chose; empty = none
inline std::atomic<bool> abort_flag{false};
inline std::atomic<bool> processing_flag{false};
inline std::atomic<bool> 작업중단flag{false};
inline std::atomic<bool> unsaved_changes_edit{false};
inline QPointer<QObject> export_popup;                  // UI thread only
inline QPointer<QObject> global_text_input_to_extract;  // UI thread only
inline const QString currentappver = QStringLiteral("v3.1.1");

// The window title, made from the version.
QString app_title();

// ---- constants ------------------------------------------------------------------
inline constexpr int MAX_BACKUPS = 15;
inline constexpr int BACKUP_RETENTION_DAYS = 7;
inline constexpr int LAST_BACKUP_RETENTION_DAYS = 90;
// U+0000-U+0008, U+000B, U+000C, U+000E-U+001F, U+007F-U+009F, U+FFFE, U+FFFF
const QRegularExpression& ILLEGAL_CHARACTERS_RE();
QString remove_illegal_characters(const QString& text);

// ---- paths ----------------------------------------------------------------------
QString app_data_dir();     // ~/.my_application_data
QString backup_data_dir();  // ~/.my_application_data/backups
QString app_file(const QString& name);  // a file in app_data_dir
QString key_file();
QString credentials_file();
QString notice_data_file();
QString OPTIONS_FILE();     // app_options.json
QString base_path();        // folder of the read-only assets' parent (the program's folder)
QString assets_dir();
QString bookcovers_dir();
QString images_dir();

// ---- key file and cipher --------------------------------------------------------
// The process-wide cipher made from key.key at load.
const Fernet& cipher_suite();

// ---- loggers --------------------------------------------------------------------
logging::Logger& app_logger();
// The one line logged for a window or step that is not available (its opener not filled).
void log_not_available(const QString& what);
// The one WARNING logged when an unreadable presets file was copied to `backup` before
// the file was replaced.
void log_unreadable_presets_kept(const QString& backup);

// ---- build settings -------------------------------------------------------------
QString base_url();  // generation server; the environment variable TOLVEX_BASE_URL wins
QString account_base_url();  // account site; TOLVEX_ACCOUNT_URL wins
QString speech_api_url();    // text-to-speech service; TOLVEX_SPEECH_URL wins
QString plantuml_server();   // public diagram server; TOLVEX_PLANTUML_URL wins
QStringList word_limit_exempt_accounts();
bool is_word_limit_exempt(const QString& username);  // exact, case-sensitive
bool is_packaged();  // TOLVEX_PACKAGED=1 marks the packaged program

// The per-user folder and its backups folder made where they are missing, the user's alone
// (0700; existing ones tightened to that), never the home folder above them: the start's
// step 7, and a backup's when they went away while the program runs. Returns why they are
// not there, in Korean, naming the folder; empty when they are.
QString make_user_folders();

// ---- loading ---------------------------------------------------------------------
// Steps 2-8 of the start: logging, packaged-mode output redirection, base_path, the
// per-user folder and its backups folder (0700), the key file (a file that holds no valid
// key is moved to key.key.bak and replaced, with one WARNING) and the cipher. Safe to call
// again (tests re-run it under another HOME): it re-reads the folders and the key.
void load(const QString& program_dir = QString());

// Resets the flags and values to their start values (tests).
void reset_values();

}  // namespace state
