// The composer's per-row options, without widgets. The option dialogs read and write an
// options file; the composer keeps one shared baseline file (manual_mocktest_options.json)
// and each row's own values as a RowOptionOverride ({storage_key, raw}: the keys in which
// the row differs from the baseline). Before a row's dialog opens, the row's values are
// laid over the baseline in the file; when it closes, the difference is taken back into
// the row and the baseline is written back. The colour of a row's "옵션" button says
// whether its effective values differ from the type's built-in defaults.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_store.h"

namespace mocktest {

// The options-file keys a row's dialog may set: the registry's file keys of the storage
// key and its four paraphrase keys.
std::vector<std::string> keys_of_interest(const QString& storage_key);

// _manual_option_context of a dialog opened for a row.
struct RowOptionContext {
    int row_idx = 0;
    QString storage_key;
    ojson baseline = ojson::object();  // the file as read just before the dialog opened
};

// Reads the baseline file (missing or unreadable: {}).
ojson read_options_baseline(const QString& path);
// Writes an options object whole (indent 4, non-ASCII kept); false with a console line on failure.
bool write_options_file(const QString& path, const ojson& object);

// _prepare_option_dialog: none for an empty storage key; else the baseline is read, the
// row's override (when its storage key is this one) laid over a copy and the copy written.
std::optional<RowOptionContext> prepare_option_dialog(const QString& path, int row_idx, const QString& storage_key,
                                                      const std::optional<ojson>& row_override);

// _handle_option_popup_destroy's work: the keys of interest whose value in the file now
// differs from the snapshot become the override (none when nothing differs); the snapshot
// is written back.
std::optional<ojson> take_row_override(const QString& path, const RowOptionContext& ctx);

// The row's effective values under short names (the colour's input).
ojson effective_row_values(const QString& path, const QString& storage_key, const std::optional<ojson>& row_override);
// The built-in defaults of a type for the colour (paraphrase keys included).
ojson row_option_defaults(const QString& type);
// The differ test of the button colour.
bool row_options_differ(const QString& type, const QString& path, const std::optional<ojson>& row_override);

}  // namespace mocktest
