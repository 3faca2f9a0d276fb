// The options file make_questions_options.json and the request objects made from it:
// the `option` object (OptionPayload) of a type, by two builders that differ on purpose
// (the single-request road and the batch road), the `transformation` object
// (TransformationSettings), per-row overrides of a hand-composed mock exam, and the one-time
// migration of the 내용일치 modes.
//
// Keys are UTF-8 std::strings (as the JSON objects hold them); type names are QStrings.
// Nothing is cached: every call reads the file afresh through JsonStore.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json_store.h"

namespace options {

using KeyPairs = std::vector<std::pair<std::string, std::string>>;  // (key in the file, name in the request)

// ---- tables ----------------------------------------------------------------------------
// Built-in defaults, 35 entries (range values as text, the rest as integers).
const ojson& OPTION_DEFAULTS();
// The 24 storage keys that carry paraphrase settings, in order.
const std::vector<std::string>& QUESTION_TYPES_FOR_TRANSFORMATION();
// 27 storage keys with their pairs (130 pairs, the paraphrase pairs included), in order.
const std::vector<std::pair<std::string, KeyPairs>>& OPTION_PAYLOAD_REGISTRY();
// The pairs of one storage key, or nullptr when it is not in the registry.
const KeyPairs* registry_pairs(const std::string& storage_key);
bool in_registry(const QString& storage_key);
const std::vector<std::string>& RANGE_OPTION_TYPES();  // 5
const std::vector<std::string>& STANDARD_TYPES();      // 17

// The four paraphrase suffixes: paraphrase_enabled, difficulty_level, length_level,
// content_change_mode.
const std::vector<std::string>& TRANSFORMATION_SUFFIXES();
// Their defaults, keyed by suffix: false, 2, 2, 0.
const ojson& TRANSFORMATION_DEFAULTS();

inline constexpr const char* MIGRATION_FLAG = "_migration_naeyongilchi_mode_v244_done";

// ~/.my_application_data/make_questions_options.json
QString options_file_path();

// ---- builders ----------------------------------------------------------------------------
// The registry entries of a storage key taken from a parsed file object, keyed by the FILE
// key: the file's value, else (absent or null) the bare request name's, else the default,
// else left out. {} for a storage key outside the registry.
ojson build_option_payload_from_data(const QString& storage_key, const ojson& data,
                                     bool exclude_transformation = false);

// Single-request road: the `option` object for a type name (parentheses allowed, e.g.
// "내용일치(한)"). Reads `file_path` (default: the options file).
ojson load_values_from_json(const QString& type_name, const QString& file_path = {});

// Batch road: the `option` object for a sheet type or type name ({} outside the registry).
ojson get_current_options_for_type(const QString& sheet_type, const QString& file_path = {});

// {storage key: TransformationSettings} for the 24 paraphrase types, read from the options
// file or the given file; defaults (false, 2, 2, 0) for a missing or unreadable file.
ojson load_transformation_settings(const QString& options_file_path = {});

// ---- per-row overrides of a hand-composed mock exam ------------------------------------------
// The entry {storage_key, raw} of a row (1-based) of the selection's
// row_option_overrides_map; nullopt when absent or when storage_key is given and differs.
std::optional<ojson> _get_manual_override_for_row(const ojson& run_selection, int row_num,
                                                  const std::optional<QString>& storage_key = std::nullopt);
// The option object with the override's values laid over it.
ojson _apply_option_override_to_payload(const ojson& payload, const QString& storage_key, const ojson& raw_overrides);
// The paraphrase fields an override sets, cast to their types.
ojson _extract_transformation_override(const QString& storage_key, const ojson& raw_overrides);

// ---- migration ------------------------------------------------------------------------------
// Once per options file: 내용일치mode / 내용일치한mode stored as 1 become 0, and the flag is
// set. Returns true when the file was written.
bool migrate_naeyongilchi_mode_defaults(const QString& file_path = {});

// "2" for 2, "2" for "2": the text a request sends for a stored value.
std::string value_text(const ojson& v);

// The integer of a stored value as int() reads it: booleans 0/1, numbers truncated, text
// of digits (blanks around allowed); nullopt when it does not convert.
std::optional<long long> to_int(const ojson& v);

}  // namespace options
