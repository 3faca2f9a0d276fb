// The options dashboard's logic: the 27 types it lists, the dialog class of each, every
// type's baseline (taken from the options file's defaults), the current values read from
// make_questions_options.json, the badge and the summary lines of a row, the selection,
// the resets, the bulk paraphrase apply and the canonical save of the whole file.
// Widget-free; the window (options_dashboard_window.h) only shows this state.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/paraphrase_settings.h"
#include "platform/json_store.h"

namespace make_questions {

// ---- tables ------------------------------------------------------------------------------
// The dashboard's 27 types in display order.
const QStringList& DASHBOARD_TYPES();
// Type name -> class name of its option dialog (26 rows; 동형문제 has none).
const std::vector<std::pair<QString, QString>>& QUESTION_TYPE_CLASS_MAP();
QString option_dialog_class(const QString& type);  // empty when the type has no row
const QStringList& TYPES_WITH_COUNTS();             // 추론, 내용일치, 빈칸추론, 추론불가, 내용일치(한)
const QStringList& TYPES_WITH_BLANK_MODE();         // 영작1, 영작2
struct CountDefaults {
    int normal_min = 0, normal_max = 0, hard_min = 0, hard_max = 0;
};
// The answer-length ranges of a count type, as integers of OPTION_DEFAULTS.
std::optional<CountDefaults> COUNT_DEFAULTS(const QString& type);

// The truth of a stored switch: null, false, 0 and empty texts are off, anything else on.
bool stored_truth(const ojson& v);

// The values of one type: an object of suffix -> value ("paraphrase_enabled" a boolean,
// every other suffix an integer: difficulty_level, length_level, content_change_mode, then
// the type's own keys such as "normal_min_val", "mode", "_blank_mode", "vocab_level"), in
// baseline order. A file key is the storage key followed by the suffix.
using TypeValues = ojson;

// The defaults of a type: the four paraphrase defaults and its own keys of OPTION_DEFAULTS.
TypeValues baseline_for(const QString& type);
// The type's values in a parsed options object: each read under storage key + suffix, else
// type name (with parentheses) + suffix, else the baseline; the switch by truth, the rest as
// integers (a value that does not convert gives the baseline). While the switch is off the
// three paraphrase levels are their baselines.
TypeValues current_values(const QString& type, const TypeValues& baseline, const ojson& data);
// "수정됨" when any baseline key differs, else "기본값" (the three levels count only while
// the switch is on).
bool differs_from_baseline(const TypeValues& current, const TypeValues& baseline);
// The row's summary: one "• " line per item, joined by "\n".
QString summary_text(const QString& type, const TypeValues& values);

paraphrase::TransformValues transform_of(const TypeValues& values);
void set_transform(TypeValues& values, const paraphrase::TransformValues& t);

// The whole options file in the dashboard's form: every type's keys in list order (integers;
// content_change_mode null while the switch is off), then the old object's keys that begin
// with "_" with their old values. Every other old key is dropped.
ojson canonical_options_object(const std::vector<std::pair<QString, TypeValues>>& values, const ojson& old);

// The dashboard's state: the parsed file, each type's baseline and current values, and the
// selection. Writes go through JsonStore; a failed write is logged as an ERROR of "app".
class OptionsDashboardModel {
public:
    // Reads `path` (the options file when empty); a missing or unparsable file leaves every
    // type at its baseline.
    explicit OptionsDashboardModel(QString path = {});

    const QString& path() const { return path_; }
    const ojson& data() const { return data_; }
    const TypeValues& baseline(const QString& type) const;
    const TypeValues& current(const QString& type) const;
    TypeValues& current(const QString& type);
    bool is_modified(const QString& type) const;
    QString summary(const QString& type) const;

    // ---- selection (display order) ----
    void set_selected(const QString& type, bool on);
    void select_all(bool on);
    bool is_selected(const QString& type) const { return selected_.contains(type); }
    QStringList selected() const;
    int selected_count() const { return static_cast<int>(selected_.size()); }
    bool all_selected() const { return selected_count() == DASHBOARD_TYPES().size(); }

    // Re-reads the whole file and recomputes that type's current values.
    void reload_state_for(const QString& type);

    // Rewrites the whole file in canonical form (creating the per-user folder when missing).
    // False, with the reason, when the write failed; the state is kept either way.
    bool save_all_options(QString* error = nullptr);

    // The types take their baselines and leave the selection.
    void reset_types(const QStringList& types);
    void reset_all();  // all 27, selection cleared
    // The selected types' paraphrase settings take `t`; the selection stays.
    void apply_transform(const QStringList& types, const paraphrase::TransformValues& t);

private:
    int index_of(const QString& type) const;
    QString path_;
    ojson data_ = ojson::object();
    std::vector<TypeValues> baselines_;
    std::vector<TypeValues> currents_;
    QStringList selected_;
};

}  // namespace make_questions
