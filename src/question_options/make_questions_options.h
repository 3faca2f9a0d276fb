// The options files of the per-type option dialogs and the read and write of one dialog's
// keys. Two files in the per-user folder, one flat object each: the global
// make_questions_options.json, and the mock-exam composer's manual_mocktest_options.json
// for a dialog opened from one of its rows. Every save goes through options::OptionsStore,
// the one writer of these files.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "generation/options_store.h"
#include "platform/json_store.h"

namespace question_options {

inline constexpr const char* GLOBAL_OPTIONS_FILE = "make_questions_options.json";
inline constexpr const char* MOCKTEST_OPTIONS_FILE = "manual_mocktest_options.json";

// The per-user folder (home folder joined with ".my_application_data").
QString app_data_dir();
// `app_data_dir` joined with the file name, as text.
QString get_default_options_file_path(const QString& app_data_dir);
QString get_mocktest_options_file_path(const QString& app_data_dir);
// A dialog's options file: `options_file_path` when not empty, else the global file.
QString choose_options_file(const QString& options_file_path);

// How a dialog writes a key: range bounds and the word count as trimmed text, modes and
// levels as integers, the paraphrase switch as a boolean.
enum class OptionKind { Text, Integer, Boolean };

struct DialogKey {
    std::string key;  // storage key + suffix
    OptionKind kind = OptionKind::Integer;
    ojson absent;     // the value when the key is absent
};
// A dialog's keys in its table order (the order missing keys are appended in).
using DialogKeyTable = std::vector<DialogKey>;

// The four paraphrase keys of a storage key: paraphrase_enabled (false), difficulty_level
// (2), length_level (2), content_change_mode (0).
DialogKeyTable transformation_keys(const std::string& storage_key);
// A range dialog's nine keys: the four bounds and the mode (their OPTION_DEFAULTS), then the
// paraphrase keys. For 빈칸추론, 내용일치, 내용일치한, 추론, 추론불가.
DialogKeyTable range_dialog_keys(const std::string& storage_key);

// The dialog's values read from its options file, one per key in table order:
//  - Text: a stored text as it is, a stored number as its decimal text;
//  - Integer: a number, or a text of digits; a stored null gives 0 for content_change_mode
//    and the absent value for the others; a value that is no whole number gives null (the
//    dialog shows no selection in that row);
//  - Boolean: a stored boolean, or a number other than 0;
//  - absent: the table's value.
// A missing, unreadable or unparsable file gives every table value (the read's status says
// which, for the log).
ojson load_dialog_values(const QString& options_file, const DialogKeyTable& table,
                         options::OptionsRead::Status* status = nullptr);

// Writes the dialog's values (an object keyed like the table; texts trimmed, the others
// cast to their kind, an Integer without a value as the table's value) into the options file through the store: keys present keep their
// places, missing ones are appended in table order, every other key stays. False with the
// reason when the file could not be read (nothing written) or written.
bool save_dialog_values(const options::OptionsStore& store, const DialogKeyTable& table, const ojson& values,
                        QString* error = nullptr);

}  // namespace question_options
