// The rows of the hand-composed mock exam's composer, without widgets: which passage, type
// and level each row holds, what belongs to a row (its sample, its option override, its
// passage edit), the rules for adding, deleting and moving rows, the type and level rules,
// the bulk actions, the start checks with the title rule, and the preset and last-state
// forms of the rows.
//
// A row's number is its 1-based position. Everything that belongs to a row is kept in the
// row itself, so adding, deleting and moving rows carries it along: the per-row maps the
// windows and the hand-off read (copy_question_contents, row_option_overrides,
// edited_passages) are always keyed by the current numbers.
#pragma once

#include <QHash>
#include <algorithm>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "mocktest/manual_mocktest.h"
#include "platform/json_store.h"
#include "platform/random.h"

namespace mocktest {

inline const QString kPassagePlaceholder = QStringLiteral("지문을 선택하세요");

struct EditedPassage {
    QString passage_id;  // the id the edit was made for
    QString text;
};

struct ComposerRow {
    QString passage;                       // waiting_var: an id or the placeholder
    QString type;                          // problem_var
    QString level = QStringLiteral("Normal");  // hardness_var
    std::optional<QString> sample;         // copy_question_contents
    std::optional<ojson> option_override;  // RowOptionOverride {storage_key, raw}
    std::optional<EditedPassage> edit;     // edited_passages
};

// The type tables the launcher hands over.
struct ComposerTables {
    QStringList 실모rows;
    QStringList 실모rows_with_hard_level;
    QStringList 문제rows_with_options;
    static ComposerTables defaults();  // the program's shared tables
};

// 대기열's passage ids in sheet order and their texts.
struct WaitingQueue {
    QStringList ids;
    QHash<QString, QString> texts;
};
// Reads 대기열 (columns A and B, from row 1) read-only: no path, no sheet or any failure
// gives an empty queue. Blank ids and the placeholder are skipped; an empty text reads
// "내용이 없습니다."; a repeated id keeps the last text.
WaitingQueue read_waiting_queue(const QString& excel_file);

// A message box to show: kind "warning", "info" or "error".
struct ComposerMessage {
    QString kind;
    QString title;
    QString text;
};

// MocktestItemKey of a row: id " // " type "_" level.
QString composer_item_key(const QString& passage_id, const QString& type, const QString& level);

class ComposerModel {
public:
    ComposerModel(ComposerTables tables, WaitingQueue queue, QStringList selected_passages = {});

    const ComposerTables& tables() const { return tables_; }
    const WaitingQueue& queue() const { return queue_; }
    const QStringList& selected_passages() const { return selected_; }

    int row_count() const { return static_cast<int>(rows_.size()); }
    const std::vector<ComposerRow>& rows() const { return rows_; }
    const ComposerRow& row(int number) const { return rows_.at(static_cast<size_t>(number - 1)); }
    ComposerRow& row(int number) { return rows_.at(static_cast<size_t>(number - 1)); }

    // ---- the row list --------------------------------------------------------------------
    // add_row: the last row's type and level (the first type and Normal for the first
    // row); the k-th ticked passage, else the k-th queue passage, else the placeholder.
    // Returns the new row's number.
    int add_row();
    // Drops the row with everything that belongs to it; later rows move up.
    void delete_row(int number);
    // reorder_rows_and_regrid (0-based positions): false when nothing moved.
    bool move_row(int start, int target, bool after);

    // ---- per-row rules -------------------------------------------------------------------
    bool offers_hard(const QString& type) const { return tables_.실모rows_with_hard_level.contains(type); }
    QStringList level_values(const QString& type) const;
    bool has_options(const QString& type) const { return tables_.문제rows_with_options.contains(type); }
    // The type change rule: an override of another storage key is dropped; the level kept
    // when the type offers it, else Normal.
    void set_type(int number, const QString& type);
    // Sets the level when the row's type offers it (else Normal); false when refused.
    bool set_level(int number, const QString& level);
    // The passage change rule: an edit made for another id is dropped.
    void set_passage(int number, const QString& id);
    // The row's edit when it was made for the row's current passage.
    const EditedPassage* applying_edit(int number) const;
    bool edit_applies_to(int number, const QString& id) const;
    void set_edit(int number, const QString& passage_id, const QString& text);
    // The passage tooltip: the applying edit, else the queue text, else `none_text`.
    QString passage_tooltip(int number, const QString& none_text = QStringLiteral("지문을 선택해주세요")) const;
    QString status_key(int number) const;
    // The ids chosen in every row but `number` (for the pickers' duplicate marks).
    QStringList chosen_passages_except(int number) const;

    // ---- bulk actions --------------------------------------------------------------------
    // Random passages: a warning, an info (more rows than queue passages) or nothing.
    // `changed` gets the numbers of the rows whose passage was set.
    std::optional<ComposerMessage> randomize_waiting_items(rng::Engine& engine, std::vector<int>* changed = nullptr);
    std::optional<ComposerMessage> randomize_problem_types(rng::Engine& engine);
    std::optional<ComposerMessage> apply_first_type_to_all();
    // "All": every Hard-capable row to Hard, or back to Normal when all are Hard already.
    // Returns the numbers of the rows that changed.
    std::vector<int> set_all_hard();

    // ---- per-row maps ----------------------------------------------------------------------
    std::map<int, QString> copy_question_contents() const;
    std::map<int, ojson> row_option_overrides() const;
    std::map<int, EditedPassage> edited_passages() const;
    // _build_option_override_payload: one element per row, a copy of the override or null.
    ojson build_option_override_payload() const;
    // _apply_option_overrides_from_list: every override removed, then the list paired with
    // the rows by position (null, empty, empty storage key or a raw that is no object skipped).
    void apply_option_overrides_from_list(const ojson& list);
    // _clear_override_if_type_changed
    void clear_override_if_type_changed(int number, const QString& storage_key);

    // ---- start ----------------------------------------------------------------------------
    struct StartOutcome {
        std::optional<ComposerMessage> refusal;
        HandOffRows rows;
    };
    // The start checks in order, then the hand-off rows with the titles of the title rule.
    StartOutcome start(bool sample_file_exists) const;

    // ---- presets and last state ---------------------------------------------------------------
    ojson build_preset() const;
    // Loads a preset (rows added or deleted to its length; passages stay; samples and edits
    // replaced by the preset's).
    void apply_preset(const ojson& preset);
    ojson build_last_state() const;
    // Applies a last state over rows already created (their count is the saved row_count).
    void apply_last_state(const ojson& state);

private:
    ComposerTables tables_;
    WaitingQueue queue_;
    QStringList selected_;
    std::vector<ComposerRow> rows_;
};

// The move rule of reorder_rows_and_regrid on any list (0-based positions): nothing when
// start equals target without `after` or start is no position; the target clamped; the
// element taken out and put at the target (less one when it lay above it, plus one for
// `after`), clamped to the remaining list. False when nothing moved.
template <class T>
bool move_element(std::vector<T>& v, int start, int target, bool after) {
    const int n = static_cast<int>(v.size());
    if (start < 0 || start >= n) return false;
    if (start == target && !after) return false;
    target = std::clamp(target, 0, n - 1);
    T moved = std::move(v[static_cast<size_t>(start)]);
    v.erase(v.begin() + start);
    int insert = target;
    if (target > start) insert -= 1;
    if (after) insert += 1;
    insert = std::clamp(insert, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + insert, std::move(moved));
    return true;
}

// {"<n>": {passage_id, text}} of the files and the hand-off, and back (keys that are no
// row number are skipped).
ojson edited_passages_to_json(const std::map<int, EditedPassage>& edits);
std::map<int, EditedPassage> edited_passages_from_json(const ojson& j);

}  // namespace mocktest
