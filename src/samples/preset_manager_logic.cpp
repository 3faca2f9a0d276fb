/*
 * Holds the preset manager's window-free logic: tick state with shift-range ticking, sorting,
 * deleting and reordering inside the library, drop positions worked out from row spans, and the
 * import helpers for checking a file, backing up, pruning backups and merging. The drag helpers
 * take a list of RowSpan and a y in the same coordinates and return a DropSpot (a row name and an
 * after flag), which the caller hands to reorder_presets or reorder_categories. TickState must be
 * given the shown names by reset before press or toggle_all, since ranges and "all" are judged
 * against that list.
 */
#include "samples/preset_manager_logic.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/atomic_file.h"

namespace samples {

// ---- ticks -------------------------------------------------------------------------------------

void TickState::reset(const QStringList& shown) {
    // Replacing the list also drops every tick and the anchor, so ticks from one category never
    // carry into the next.
    shown_ = shown;
    clear();
}

void TickState::clear() {
    ticked_.clear();
    anchor_.reset();
}

void TickState::press(const QString& name, bool shift) {
    // A shift press needs an anchor that is still shown; it ticks every name from the anchor to
    // the pressed one inclusive, never unticks, and keeps the anchor. Example: shown [a,b,c,d],
    // anchor d, shift on b ticks b, c and d. A pressed name that is not shown changes nothing.
    if (shift && anchor_ && shown_.contains(*anchor_)) {
        qsizetype a = shown_.indexOf(*anchor_), b = shown_.indexOf(name);
        if (b < 0) return;
        if (a > b) std::swap(a, b);
        for (qsizetype i = a; i <= b; ++i) ticked_.insert(shown_[i]);
        return;
    }
    // A plain press flips one name and makes it the anchor for the next shift press.
    if (ticked_.contains(name))
        ticked_.remove(name);
    else
        ticked_.insert(name);
    anchor_ = name;
}

void TickState::toggle_all() {
    // Clearing removes ticks on names that are not shown as well; ticking adds only the shown
    // names.
    if (all_ticked()) {
        ticked_.clear();
    } else {
        for (const QString& n : shown_) ticked_.insert(n);
    }
}

bool TickState::all_ticked() const {
    // An empty list never counts as all ticked, so the label stays "전체 선택".
    if (shown_.isEmpty()) return false;
    for (const QString& n : shown_)
        if (!ticked_.contains(n)) return false;
    return true;
}

QString TickState::toggle_label() const { return all_ticked() ? QStringLiteral("전체 해제") : QStringLiteral("전체 선택"); }
QString TickState::count_label() const { return QStringLiteral("선택: %1개").arg(count()); }

// ---- sorting and deleting -------------------------------------------------------------------------

bool sort_categories(CopyQuestionPresets& lib, bool descending) {
    const QStringList cats = lib.category_names();
    // Fails only when there are no categories; the unclassified category, when present, is kept
    // first and only the rest are sorted.
    if (cats.isEmpty()) return false;
    const QString u = unclassified();
    QStringList rest;
    for (const QString& c : cats)
        if (c != u) rest << c;
    sort_by_codepoint(rest, descending);
    QStringList order;
    if (lib.has_category(u)) order << u;
    order << rest;
    lib.set_category_order(order);
    return true;
}

bool sort_presets(CopyQuestionPresets& lib, const QString& category, bool descending) {
    if (!lib.has_category(category)) return false;
    QStringList names = lib.preset_keys(category);
    // The sorted key list replaces the stored order outright.
    sort_by_codepoint(names, descending);
    lib.set_order(category, names);
    return true;
}

bool delete_preset(CopyQuestionPresets& lib, const QString& category, const QString& name) {
    if (!lib.has_preset(category, name)) return false;
    // The name leaves the order list too, so the order never names a preset that is gone.
    lib.category(category)->erase(to_u8(name));
    lib.remove_from_order(category, name);
    return true;
}

// ---- drag and drop ------------------------------------------------------------------------------

namespace {
// Both edges count, and a zero height is treated as 1. A spot is after once y reaches the row's
// middle: with top 10 and height 20, y 19 gives 18 < 20 (before), y 20 gives after.
bool spans(const RowSpan& r, int y) { return r.top <= y && y <= r.top + std::max(r.height, 1); }
DropSpot spot_in(const RowSpan& r, int y) { return {r.name, !(2 * (y - r.top) < std::max(r.height, 1))}; }
}  // namespace

std::optional<DropSpot> spanning_row(const std::vector<RowSpan>& rows, int y) {
    for (const RowSpan& r : rows)
        if (spans(r, y)) return spot_in(r, y);
    return std::nullopt;
}

std::optional<DropSpot> preset_indicator_spot(const std::vector<RowSpan>& rows, int y) {
    if (auto s = spanning_row(rows, y)) return s;
    // Below the last row means after the last row; above the first row or matching no row gives
    // nothing.
    if (!rows.empty() && y > rows.back().top + std::max(rows.back().height, 1)) return DropSpot{rows.back().name, true};
    return std::nullopt;
}

std::optional<DropSpot> preset_release_spot(const std::vector<RowSpan>& rows, int y) {
    // A y between rows lands after the last row in list order whose bottom lies above it; above
    // every row it lands before the first.
    const RowSpan* above = nullptr;
    for (const RowSpan& r : rows) {
        if (spans(r, y)) return spot_in(r, y);
        if (y > r.top + std::max(r.height, 1)) above = &r;
    }
    if (above) return DropSpot{above->name, true};
    if (!rows.empty() && y < rows.front().top) return DropSpot{rows.front().name, false};
    return std::nullopt;
}

// All four bounds are inclusive.
bool inside(int x, int y, int width, int height) { return 0 <= x && x <= width && 0 <= y && y <= height; }

QStringList dragged_presets(const TickState& ticks, const QString& pressed) {
    // An unticked press drags only that preset; a ticked one drags every ticked shown preset in
    // shown order.
    if (!ticks.is_ticked(pressed)) return {pressed};
    QStringList out;
    for (const QString& n : ticks.shown())
        if (ticks.is_ticked(n)) out << n;
    return out;
}

QString preset_ghost_text(const QStringList& dragged) {
    if (dragged.size() > 1) return QStringLiteral("📄 %1개 항목").arg(dragged.size());
    return QStringLiteral("📄 ") + (dragged.isEmpty() ? QString() : dragged.first());
}

bool reorder_presets(CopyQuestionPresets& lib, const QString& category, const QStringList& dragged,
                     const std::optional<QString>& target, bool after) {
    if (category.isEmpty() || !lib.has_category(category)) return false;
    QStringList current = lib.order(category);
    // With no stored order, the codepoint-sorted keys stand in as the current order.
    if (current.isEmpty()) {
        current = lib.preset_keys(category);
        sort_by_codepoint(current);
    }
    QStringList fresh;
    for (const QString& n : current)
        if (!dragged.contains(n)) fresh << n;
    // With no target, or a target found in neither list, the dragged names go to the end.
    qsizetype index = fresh.size();
    if (target) {
        if (fresh.contains(*target)) {
            index = fresh.indexOf(*target);
        } else if (current.contains(*target)) {
            const qsizetype pos = current.indexOf(*target);
            qsizetype before = 0;
            for (qsizetype i = 0; i < pos; ++i)
                if (dragged.contains(current[i])) ++before;
            index = std::max<qsizetype>(0, pos - before);
        }
        if (after) ++index;
        index = std::clamp<qsizetype>(index, 0, fresh.size());
    }
    // The dragged names go in together, in the order they were given.
    for (qsizetype i = 0; i < dragged.size(); ++i) fresh.insert(std::min(index + i, fresh.size()), dragged[i]);
    lib.set_order(category, fresh);
    return true;
}

bool reorder_categories(CopyQuestionPresets& lib, const QString& dragged, const QString& target, bool after) {
    QStringList order = manager_category_order(lib);
    // Taking the dragged name out first means a drop on itself finds no target and fails, leaving
    // the order unchanged.
    order.removeAll(dragged);
    if (!order.contains(target)) return false;
    order.insert(order.indexOf(target) + (after ? 1 : 0), dragged);
    const QString u = unclassified();
    // Whatever the drop, unclassified is moved back to the front.
    if (order.contains(u) && order.first() != u) {
        order.removeAll(u);
        order.prepend(u);
    }
    lib.set_category_order(order);
    return true;
}

// ---- import and export ------------------------------------------------------------------------

bool copy_file_keeping_time(const QString& from, const QString& to, QString* error) {
    // A missing source gets its own message before any copy is tried.
    if (!QFileInfo(from).isFile()) {
        if (error) *error = QStringLiteral("파일이 없습니다: '%1'").arg(from);
        return false;
    }
    return atomic_file::copy_file(from, to, error, {.keep_modification_time = true});
}

ImportRead read_import_file(const QString& path) {
    ImportRead out;
    // Only a file with exactly this name is accepted; it must then hold a top-level object whose
    // "categories" is an object, and the whole document is returned.
    if (QFileInfo(path).fileName() != QStringLiteral("copyquestion_presets.json")) {
        out.error = QStringLiteral("copyquestion_presets.json 파일만 가져올 수 있습니다.");
        return out;
    }
    const JsonStore::Loaded l = JsonStore(path).load();
    if (l.status == JsonStore::LoadStatus::ParseError) {
        out.error = QStringLiteral("잘못된 JSON 형식입니다.");
        return out;
    }
    if (l.status != JsonStore::LoadStatus::Ok) {
        out.error = QStringLiteral("파일을 읽는 중 오류가 발생했습니다:\n") +
                    (l.status == JsonStore::LoadStatus::Missing ? QStringLiteral("파일이 없습니다") : l.error);
        return out;
    }
    const auto cats = l.value.is_object() ? l.value.find("categories") : l.value.end();
    if (!l.value.is_object() || cats == l.value.end() || !cats->is_object()) {
        out.error = QStringLiteral("유효하지 않은 프리셋 파일 형식입니다.");
        return out;
    }
    out.library = l.value;
    return out;
}

std::optional<QString> make_import_backup(const QString& library_path, const QString& backup_dir,
                                          const QDateTime& now, QString* error) {
    if (!QDir().mkpath(backup_dir)) {
        if (error) *error = QStringLiteral("폴더를 만들 수 없습니다: '%1'").arg(backup_dir);
        return std::nullopt;
    }
    // The name comes from the time to the second; on a clash it becomes stem_2.json, stem_3.json
    // and so on. The bare file name is returned, not the path.
    const QString stem = QStringLiteral("copyquestion_presets_backup_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString name = stem + QStringLiteral(".json");
    for (int i = 2; QFileInfo::exists(QDir(backup_dir).filePath(name)); ++i)
        name = QStringLiteral("%1_%2.json").arg(stem).arg(i);
    if (!copy_file_keeping_time(library_path, QDir(backup_dir).filePath(name), error)) return std::nullopt;
    return name;
}

int cleanup_old_backups(const QString& backup_dir, int days, const QDateTime& now) {
    // Files last modified before now minus days are removed; a removal that fails is not counted.
    // Hidden files match as well.
    const QDateTime cutoff = now.addDays(-days);
    const QDir dir(backup_dir);
    int deleted = 0;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("copyquestion_presets_backup_*.json")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : files) {
        if (f.lastModified() < cutoff && QFile::remove(f.absoluteFilePath())) ++deleted;
    }
    if (deleted > 0)
        console_line(QStringLiteral("Cleaned up %1 old backup file(s) older than %2 days").arg(deleted).arg(days));
    return deleted;
}

void merge_presets(CopyQuestionPresets& lib, const ojson& imported) {
    // A category the library lacks is copied whole. In an existing one, presets it already has are
    // kept, missing keys are added, and the order list gains the imported names it lacks, after
    // its own. If either side is not an object, that category is skipped.
    auto icats = imported.find("categories");
    if (icats != imported.end() && icats->is_object()) {
        for (auto c = icats->begin(); c != icats->end(); ++c) {
            const QString name = from_u8(c.key());
            ojson* mine = lib.category(name);
            if (!mine) {
                lib.categories()[c.key()] = *c;
                continue;
            }
            if (!mine->is_object() || !c->is_object()) continue;
            for (auto it = c->begin(); it != c->end(); ++it) {
                if (it.key() == kOrderKey) {
                    QStringList order = lib.order(name);
                    if (it->is_array())
                        for (const auto& v : *it)
                            if (v.is_string() && !order.contains(from_u8(v.get<std::string>())))
                                order << from_u8(v.get<std::string>());
                    lib.set_order(name, order);
                } else if (!mine->contains(it.key())) {
                    (*mine)[it.key()] = *it;
                }
            }
        }
    }
    // Imported category names are appended only when that category now exists and is not yet
    // listed; an empty result is not stored.
    QStringList order = lib.category_order().value_or(QStringList{});
    auto iorder = imported.find("_category_order");
    if (iorder != imported.end() && iorder->is_array())
        for (const auto& v : *iorder) {
            if (!v.is_string()) continue;
            const QString n = from_u8(v.get<std::string>());
            if (!order.contains(n) && lib.has_category(n)) order << n;
        }
    if (!order.isEmpty()) lib.set_category_order(order);
}

}  // namespace samples
