// The preset manager's logic: ticks with the Shift anchor, sorting, deleting a preset,
// reordering presets and categories by drag and drop (with the hit tests over row
// geometry), and carrying the library between computers (export, import checks, the
// dated backups and their clean-up, merging).
#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "samples/copyquestion_presets.h"

namespace samples {

// ---- ticks -----------------------------------------------------------------------------------

class TickState {
public:
    // A new list of shown presets: nothing ticked, no anchor.
    void reset(const QStringList& shown);
    // A press on a tick box (the box toggles). Without Shift, or with Shift but no shown
    // anchor: the set follows the box and the preset becomes the anchor. With Shift and a
    // shown anchor: every preset from the anchor to the pressed one is ticked.
    void press(const QString& name, bool shift);
    // "전체 선택" / "전체 해제".
    void toggle_all();
    void clear();

    bool is_ticked(const QString& name) const { return ticked_.contains(name); }
    int count() const { return int(ticked_.size()); }
    bool all_ticked() const;  // at least one shown preset and every one ticked
    QString toggle_label() const;  // "전체 해제" when all_ticked(), else "전체 선택"
    QString count_label() const;   // "선택: {n}개"
    const QStringList& shown() const { return shown_; }
    const std::optional<QString>& anchor() const { return anchor_; }
    void remove(const QString& name) { ticked_.remove(name); }

private:
    QStringList shown_;
    QSet<QString> ticked_;
    std::optional<QString> anchor_;
};

// ---- sorting and deleting ---------------------------------------------------------------------

// "정렬▲"/"정렬▼": "미분류" first, the rest by name; stored as _category_order. False when
// the library has no category.
bool sort_categories(CopyQuestionPresets& lib, bool descending);
// "정렬 ▲"/"정렬 ▼": the category's presets by name, stored as its _order.
bool sort_presets(CopyQuestionPresets& lib, const QString& category, bool descending);
// Removes a preset and its name from _order. False when it is not there.
bool delete_preset(CopyQuestionPresets& lib, const QString& category, const QString& name);

// ---- drag and drop -----------------------------------------------------------------------------

struct RowSpan {
    QString name;
    int top = 0;
    int height = 0;
};
struct DropSpot {
    QString name;
    bool after = false;
};
// The first row spanning y (both ends included), before or after by the half.
std::optional<DropSpot> spanning_row(const std::vector<RowSpan>& rows, int y);
// The preset list's indicator while dragging: the spanning row, or after the last row when
// y lies below it.
std::optional<DropSpot> preset_indicator_spot(const std::vector<RowSpan>& rows, int y);
// The preset list's target on release: the spanning row; else after the last row wholly
// above y; else before the first row when y lies above it.
std::optional<DropSpot> preset_release_spot(const std::vector<RowSpan>& rows, int y);
// A point inside a list of that size.
bool inside(int x, int y, int width, int height);
// The dragged presets: every ticked one in shown order when the pressed one is ticked,
// else the pressed one alone.
QStringList dragged_presets(const TickState& ticks, const QString& pressed);
// The ghost's text: "📄 {n}개 항목" or "📄 {name}".
QString preset_ghost_text(const QStringList& dragged);

// Moves the dragged names before or after the target (none: to the end) in the category's
// order and stores it as _order. False without a category.
bool reorder_presets(CopyQuestionPresets& lib, const QString& category, const QStringList& dragged,
                     const std::optional<QString>& target, bool after);
// Moves a category before or after another and stores _category_order ("미분류" first).
// False when the target is the dragged category itself.
bool reorder_categories(CopyQuestionPresets& lib, const QString& dragged, const QString& target, bool after);

// ---- import and export ---------------------------------------------------------------------

inline constexpr int kBackupRetentionDays = 30;

// Copies a file and gives the copy the original's modification time.
bool copy_file_keeping_time(const QString& from, const QString& to, QString* error);

// Checks a chosen file (its exact name, JSON, `categories`): the library, or the error
// text of the "오류" box.
struct ImportRead {
    std::optional<ojson> library;
    QString error;
};
ImportRead read_import_file(const QString& path);

// Copies the library file into the backup folder (made when missing) as
// copyquestion_presets_backup_{yyyyMMdd_HHmmss}.json; a name already taken gets "_2", "_3",
// ... Returns the file name written, or none with the reason.
std::optional<QString> make_import_backup(const QString& library_path, const QString& backup_dir,
                                          const QDateTime& now, QString* error);
// Deletes preset backups of the folder older than `days`; returns how many.
int cleanup_old_backups(const QString& backup_dir, int days, const QDateTime& now);

// Merges an imported library into the current one: new categories whole, new presets and
// _order names added, existing presets kept; _category_order gets the imported names of
// categories that exist.
void merge_presets(CopyQuestionPresets& lib, const ojson& imported);

}  // namespace samples
