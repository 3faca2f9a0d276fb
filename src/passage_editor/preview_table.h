// The passage editor's preview table without its widget: rows with identities that undo
// keeps, their stripe and error marks, the hand edits (insert, delete, edit a cell), and
// the table's own undo history `UndoManager1`, separate from the main table's.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "passage_editor/passage_classification.h"

namespace passage_editor {

struct PreviewItem {
    std::uint64_t identity = 0;
    QString id;
    QString text;
    bool error = false;  // the red mark of the last check
};

class PreviewTable {
public:
    inline static const QString kEvenColor = QStringLiteral("#F5F5F5");
    inline static const QString kOddColor = QStringLiteral("#FAFAFA");
    inline static const QString kErrorColor = QStringLiteral("red");

    const std::vector<PreviewItem>& items() const { return items_; }
    int row_count() const { return static_cast<int>(items_.size()); }
    const PreviewItem& at(int row) const { return items_.at(static_cast<size_t>(row)); }
    // The rows as (id, text) pairs, in order.
    std::vector<PreviewRow> rows() const;
    int index_of(std::uint64_t identity) const;  // -1 when absent

    // Replaces every row by new rows with fresh identities (the classification's fill;
    // no snapshot), then checks them.
    void fill(const std::vector<PreviewRow>& rows);
    // Replaces every row by these, identities kept, marks cleared (undo's restore).
    void restore(const std::vector<PreviewItem>& items);
    std::uint64_t insert_blank(int position);
    void remove(int row);
    // column 0: id, 1: text
    void set_cell(int row, int column, const QString& text);
    QString cell(int row, int column) const;

    // The check of every row (validate_and_highlight_errors): sets or clears the red mark.
    void validate_and_highlight_errors();

    // "evenrow" / "oddrow" by position from 0.
    static QString stripe_tag(int row);
    static QString stripe_color(int row) { return row % 2 ? kOddColor : kEvenColor; }

    // Called after a fill, a restore and a check, which end every change (the window
    // redraws); insert_blank, remove and set_cell alone do not call it.
    void set_listener(std::function<void()> listener) { listener_ = std::move(listener); }
    void changed() const {
        if (listener_) listener_();
    }

private:
    std::vector<PreviewItem> items_;
    std::uint64_t next_identity_ = 1;
    std::function<void()> listener_;
};

// Undo and redo snapshots of the whole preview (ordered rows with identities and texts).
// Unbounded; lives as long as the editor window.
class UndoManager1 {
public:
    using Snapshot = std::vector<PreviewItem>;
    explicit UndoManager1(std::function<void()> on_change = {}) : on_change_(std::move(on_change)) {}

    void save_state(const PreviewTable& table);
    void undo(PreviewTable& table);
    void redo(PreviewTable& table);
    void _restore_state(PreviewTable& table, const Snapshot& snapshot);

    bool can_undo() const { return !undo_stack_.empty(); }
    bool can_redo() const { return !redo_stack_.empty(); }
    size_t undo_depth() const { return undo_stack_.size(); }

private:
    static Snapshot snapshot_of(const PreviewTable& table);
    std::vector<Snapshot> undo_stack_, redo_stack_;
    std::function<void()> on_change_;
};

// The hand edits: a snapshot, the change, then the check (the listener redraws and
// restripes). `selected` are row positions.
void insert_row_above(PreviewTable& table, UndoManager1& undo, const std::vector<int>& selected);
void insert_row_below(PreviewTable& table, UndoManager1& undo, const std::vector<int>& selected);
void delete_rows(PreviewTable& table, UndoManager1& undo, const std::vector<int>& selected);
// The "Edit Cell" save: `edited` is the box's text; its final line break is dropped. A text
// equal to the cell's takes no snapshot and changes nothing. Returns whether it changed.
bool apply_cell_edit(PreviewTable& table, UndoManager1& undo, int row, int column, QString edited);

// The guard of the cell popup: a double-click within 0.3 s of the last accepted one is
// ignored (the recorded time stays).
class DoubleClickGuard {
public:
    static constexpr double kMinInterval = 0.3;
    bool accept(double now_seconds);
    double last_accepted() const { return last_; }

private:
    double last_ = 0;
};

}  // namespace passage_editor
