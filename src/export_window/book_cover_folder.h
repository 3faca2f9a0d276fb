// The rules of the cover folder and of the cover gallery that need no widget: which files
// are covers, the display order from the three-digit prefixes, the insertion slot and
// target of a drop, and the two-phase rename that writes a new order into the file names.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class LayoutOptionsOwner;

namespace book_covers {

inline constexpr int kColumns = 5;
inline constexpr int kThumbWidth = 140;
inline constexpr int kThumbHeight = 200;
inline constexpr int kCellPadX = 10;
inline constexpr int kCellPadY = 10;
inline constexpr int kMarkerWidth = 6;
inline const char* const kNoButtonClicked = "No button clicked";

// "001_" at the start of a stem (exactly three digits and "_"): its number, else none.
std::optional<int> order_prefix(const QString& stem);
// The stem without such a prefix.
QString strip_order_prefix(const QString& stem);
// The stem a cover gets at a 0-based position: "NNN_" + the stem without its prefix.
QString ordered_stem(int index, const QString& stem);

// The display order of thumbnail paths: prefixed stems by their number, then by the whole
// stem; all other stems after them, by the whole stem (character codes).
QStringList sorted_thumbnails(QStringList paths);

// The cover document of a thumbnail (same folder and stem, ".docx") and back.
QString docx_for_thumbnail(const QString& png_path);
QString thumbnail_for_docx(const QString& docx_path);

// Whether a file name is a cover document: suffix ".docx" in any letter case, not an
// office suite's lock file ("~$...").
bool is_cover_document(const QString& file_name);
// The thumbnails that exist beside the covers of `folder`, in the folder's listing order.
QStringList existing_thumbnails(const QString& folder);

// The file name of a cover path without its order prefix; none for an empty path and for
// "No button clicked".
std::optional<QString> normalized_cover_name(const QString& path);

// Temporary name of a file during a reorder.
QString temp_name(const QString& token, const QString& final_name);
// A fresh token: a random version-4 UUID as 32 lowercase hex digits.
QString new_token();

// ---- drops ------------------------------------------------------------------------------

// Where the thumbnails stand: the first thumbnail's top-left in the inner frame and the
// grid pitch.
struct GridGeometry {
    int x0 = 0, y0 = 0;
    int pitch_w = kThumbWidth + kCellPadX;
    int pitch_h = kThumbHeight + kCellPadY;
};

// Pointer over thumbnail `index` whose left edge and width are given: the slot before or
// after it by the horizontal centre.
int slot_over_thumbnail(int index, double pointer_x, double left, double width);
// Pointer in the gaps or outside the thumbnails (in inner-frame coordinates).
int slot_in_grid(QPoint pointer, const GridGeometry& g, int count);
// The index the dragged cover goes to for a slot, or none when nothing moves.
std::optional<int> drop_target(int source, int slot, int count);
// Top-left of the drop marker for a slot.
QPoint drop_marker_position(int slot, const GridGeometry& g);

template <class T>
void move_item(std::vector<T>& v, int from, int to) {
    T item = std::move(v[from]);
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, std::move(item));
}

// ---- the rename -------------------------------------------------------------------------

// Renames a file; never replaces an existing one. False with the error text on failure.
using RenameFn = std::function<bool(const QString& from, const QString& to, QString* error)>;
RenameFn file_rename();
using TokenFn = std::function<QString()>;

struct SaveOrderResult {
    QStringList docx_paths;  // where each cover's document is now, in display order
    QStringList console;     // the lines written to standard output
};

// Gives every cover whose position-prefixed name differs from its current one that name,
// document and thumbnail together, in two phases (every renamed file leaves its old name
// before any takes its new one). A pair whose rename fails goes back to its old names;
// when even that fails, its entry holds the path the document has now. Lines about
// failures go to standard output (and into the result).
SaveOrderResult save_order(const QStringList& docx_paths, const RenameFn& rename = file_rename(),
                           const TokenFn& token = new_token);

// ---- the owner after a reorder -----------------------------------------------------------

// The moved cover becomes the owner's selection, is highlighted and stored in its remembered
// state. Errors are ignored.
void select_moved_cover(LayoutOptionsOwner& owner, const QString& docx_path);
// The owner's selection, first cover and remembered state follow the renamed covers.
void sync_selection_state(LayoutOptionsOwner& owner, const QStringList& docx_paths);

}  // namespace book_covers
