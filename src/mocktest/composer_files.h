// The composer's two per-user files and the launcher's small rules: named presets of
// question types (manual_mocktest_presets.json, indent 4), the last state of the composer
// (manual_mocktest_last_state.json, indent 2), the reading of the last state for
// "기존 모의고사 복원", and the count the launcher accepts.
#pragma once

#include <QString>
#include <optional>

#include "platform/json_store.h"

namespace mocktest {

inline constexpr const char* PRESETS_FILE = "manual_mocktest_presets.json";
inline constexpr const char* LAST_STATE_FILE = "manual_mocktest_last_state.json";

QString presets_file_path();     // in the per-user folder
QString last_state_file_path();  // in the per-user folder

// The presets, name -> preset in the file's order. `error`: the load failed (the file is
// no JSON or could not be read); a missing file is no error.
struct PresetsLoad {
    ojson presets = ojson::object();
    bool error = false;
    QString reason;
};
PresetsLoad load_presets(const QString& path);

// Writes the whole map (indent 4, non-ASCII kept). An unreadable file is first copied to
// "<name>.bak" by the store, with one WARNING; `backed_up` then holds the copy's path.
bool save_presets_to_file(const QString& path, const ojson& presets, QString* error = nullptr,
                          QString* backed_up = nullptr);

// Writes the last state (indent 2, non-ASCII kept); a failure is printed on standard output.
bool save_last_state(const QString& path, const ojson& state);

// What "기존 모의고사 복원" finds.
struct LastStateRead {
    enum class Status { Ok, Missing, Corrupt, Failed, Empty };
    Status status = Status::Missing;
    ojson state;    // the whole object when Ok
    QString error;  // the failure's text (Failed)
    int row_count = 0;
};
LastStateRead read_last_state(const QString& path);
// The box for a refused restore: kind, title, text (nothing for Ok).
struct RestoreMessage {
    QString kind, title, text;
};
std::optional<RestoreMessage> restore_message(const LastStateRead& read);

// The launcher's count: a whole number of at least 1 (blanks around allowed), else none.
std::optional<int> parse_question_count(const QString& text);

}  // namespace mocktest
