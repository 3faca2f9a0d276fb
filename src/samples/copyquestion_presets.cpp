/*
 * Keeps the preset library as one JSON object: "categories" maps category names to objects of
 * presets plus the reserved "_order" array, next to an optional "_category_order" and
 * "last_selected_category". Reading checks that the top level and "categories" are objects, and a
 * library without "categories" is migrated into "미분류". Writing replaces the whole file, after
 * first copying an existing file that fails those checks to "<path>.bak". The manager_* order
 * functions reconcile stored orders with the real keys and write back any difference, while the
 * editor_* ones only compute. FilePresetProvider owns one library, runs the checked edit helpers
 * on it and saves the whole file after each successful change, reporting problems through its box
 * callback.
 */
#include "samples/copyquestion_presets.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/json_bounds.h"
#include "platform/numbers.h"

namespace samples {

QString unclassified() { return QStringLiteral("미분류"); }

QString copyquestion_presets_path() { return state::app_file(QStringLiteral("copyquestion_presets.json")); }

std::string to_u8(const QString& s) { return s.toUtf8().toStdString(); }
// The explicit size keeps any embedded zero bytes instead of stopping at the first one.
QString from_u8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// UTF-8 bytes sort in code point order
bool codepoint_less(const QString& a, const QString& b) { return to_u8(a) < to_u8(b); }

// A stable sort keeps equal names in their input order, and descending swaps the arguments.
// Example: "B" (0x42) sorts before "a" (0x61), and "가" sorts after every ASCII name.
void sort_by_codepoint(QStringList& names, bool descending) {
    std::stable_sort(names.begin(), names.end(), [descending](const QString& a, const QString& b) {
        return descending ? codepoint_less(b, a) : codepoint_less(a, b);
    });
}

namespace {
// Gives an empty string for a non-object, a missing key or a value of any other JSON type, so a
// bad entry never throws here.
QString text_of(const ojson& obj, const char* key) {
    if (!obj.is_object()) return {};
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return {};
    return from_u8(it->get<std::string>());
}
// Falls back to 2 when the key is missing, is not an integer, or numbers::narrowed yields no
// value.
int level_of(const ojson& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number_integer()) return 2;
    return numbers::narrowed<int>(it->get<long long>()).value_or(2);
}
}  // namespace

CopyQuestionPreset CopyQuestionPreset::from_json(const ojson& value) {
    CopyQuestionPreset p;
    // A non-object gives the defaults: empty texts, the switch off and both levels 2.
    if (!value.is_object()) return p;
    p.지문 = text_of(value, "지문");
    p.문제 = text_of(value, "문제");
    p.정답 = text_of(value, "정답");
    p.해설 = text_of(value, "해설");
    auto it = value.find("transform_enabled");
    // Only a real JSON true turns the switch on; the string "true" or the number 1 leaves it off.
    p.transform_enabled = it != value.end() && it->is_boolean() && it->get<bool>();
    p.difficulty_level = level_of(value, "difficulty_level");
    p.length_level = level_of(value, "length_level");
    return p;
}

// ---- the library -------------------------------------------------------------------------

CopyQuestionPresets CopyQuestionPresets::defaults() {
    CopyQuestionPresets lib;
    lib.root["categories"] = ojson::object();
    lib.root["categories"][to_u8(unclassified())] = ojson::object();
    lib.root["last_selected_category"] = to_u8(unclassified());
    return lib;
}

bool CopyQuestionPresets::has_categories_key() const { return root.is_object() && root.contains("categories"); }

// A non-object root or "categories" is replaced by an empty object, and what it held is lost. Use
// has_categories_key or category_names to look without changing anything.
ojson& CopyQuestionPresets::categories() {
    if (!root.is_object()) root = ojson::object();
    ojson& c = root["categories"];
    if (!c.is_object()) c = ojson::object();
    return c;
}

QStringList CopyQuestionPresets::category_names() const {
    QStringList out;
    if (!root.is_object()) return out;
    auto it = root.find("categories");
    if (it == root.end() || !it->is_object()) return out;
    for (auto c = it->begin(); c != it->end(); ++c) out << from_u8(c.key());
    return out;
}

bool CopyQuestionPresets::has_category(const QString& name) const { return category(name) != nullptr; }

// Reuses the const lookup; the const_cast only removes the const added on this same line, because
// the object itself is non-const.
ojson* CopyQuestionPresets::category(const QString& name) {
    return const_cast<ojson*>(static_cast<const CopyQuestionPresets*>(this)->category(name));
}

const ojson* CopyQuestionPresets::category(const QString& name) const {
    if (!root.is_object()) return nullptr;
    auto it = root.find("categories");
    if (it == root.end() || !it->is_object()) return nullptr;
    auto c = it->find(to_u8(name));
    // The value found can be any JSON type, so callers check is_object before using it as a
    // category.
    if (c == it->end()) return nullptr;
    return &*c;
}

ojson& CopyQuestionPresets::add_category(const QString& name) {
    ojson& cats = categories();
    const std::string key = to_u8(name);
    // An existing category is returned unchanged, so adding twice keeps its presets.
    if (!cats.contains(key)) cats[key] = ojson::object();
    return cats[key];
}

// Only "_order" is left out. Other keys starting with "_" and values that are not objects are
// still counted, unlike in matching_presets.
QStringList CopyQuestionPresets::preset_keys(const QString& cat) const {
    QStringList out;
    const ojson* c = category(cat);
    if (!c || !c->is_object()) return out;
    for (auto it = c->begin(); it != c->end(); ++it)
        if (it.key() != kOrderKey) out << from_u8(it.key());
    return out;
}

int CopyQuestionPresets::preset_count(const QString& cat) const { return int(preset_keys(cat).size()); }

bool CopyQuestionPresets::has_preset(const QString& cat, const QString& name) const {
    return name != QLatin1String(kOrderKey) && preset(cat, name) != nullptr;
}

const ojson* CopyQuestionPresets::preset(const QString& cat, const QString& name) const {
    const ojson* c = category(cat);
    // "_order" is a key of the category but never counts as a preset name.
    if (!c || !c->is_object() || name == QLatin1String(kOrderKey)) return nullptr;
    auto it = c->find(to_u8(name));
    return it == c->end() ? nullptr : &*it;
}

QStringList CopyQuestionPresets::order(const QString& cat) const {
    QStringList out;
    const ojson* c = category(cat);
    if (!c || !c->is_object()) return out;
    auto it = c->find(kOrderKey);
    if (it == c->end() || !it->is_array()) return out;
    for (const auto& v : *it)
        if (v.is_string()) out << from_u8(v.get<std::string>());
    return out;
}

bool CopyQuestionPresets::has_order(const QString& cat) const {
    const ojson* c = category(cat);
    return c && c->is_object() && c->contains(kOrderKey);
}

// Creates a missing category, and replaces a non-object category with an empty object before
// writing "_order".
void CopyQuestionPresets::set_order(const QString& cat, const QStringList& names) {
    ojson* c = category(cat);
    if (!c) c = &add_category(cat);
    if (!c->is_object()) *c = ojson::object();
    ojson arr = ojson::array();
    for (const QString& n : names) arr.push_back(to_u8(n));
    (*c)[kOrderKey] = std::move(arr);
}

// False when the category has no "_order" or the name is not in it; every copy of the name is
// removed.
bool CopyQuestionPresets::remove_from_order(const QString& cat, const QString& name) {
    if (!has_order(cat)) return false;
    QStringList o = order(cat);
    if (!o.contains(name)) return false;
    o.removeAll(name);
    set_order(cat, o);
    return true;
}

// nullopt means the key is absent or not an array, and an empty list means an empty array; callers
// treat these two cases apart.
std::optional<QStringList> CopyQuestionPresets::category_order() const {
    if (!root.is_object()) return std::nullopt;
    auto it = root.find("_category_order");
    if (it == root.end() || !it->is_array()) return std::nullopt;
    QStringList out;
    for (const auto& v : *it)
        if (v.is_string()) out << from_u8(v.get<std::string>());
    return out;
}

void CopyQuestionPresets::set_category_order(const QStringList& names) {
    ojson arr = ojson::array();
    for (const QString& n : names) arr.push_back(to_u8(n));
    if (!root.is_object()) root = ojson::object();
    root["_category_order"] = std::move(arr);
}

QString CopyQuestionPresets::last_selected_category() const { return text_of(root, "last_selected_category"); }

void CopyQuestionPresets::set_last_selected_category(const QString& name) {
    if (!root.is_object()) root = ojson::object();
    root["last_selected_category"] = to_u8(name);
}

// ---- the file --------------------------------------------------------------------------------

QByteArray dump_presets(const ojson& root) {
    JsonWriteOptions opts;
    opts.indent = 4;
    opts.ensure_ascii = false;
    return JsonStore::dump(root, opts);
}

namespace {
// Why bytes are no library we could read, or empty when they are one.
QString unreadable_reason(const QByteArray& bytes, ojson* out) {
    ojson v;
    try {
        v = json_bounds::parse<ojson>(std::string_view(bytes.constData(), bytes.size()));
    } catch (const std::exception& e) {
        return QString::fromStdString(json_bounds::cut(e.what()));
    }
    if (!v.is_object()) return QStringLiteral("파일에 JSON 객체가 없습니다");
    auto it = v.find("categories");
    // A missing "categories" is accepted here, because a flat library is still readable; only a
    // "categories" of the wrong type is rejected.
    if (it != v.end() && !it->is_object()) return QStringLiteral("'categories' 항목이 JSON 객체가 아닙니다");
    // out is filled only when the bytes pass both checks.
    if (out) *out = std::move(v);
    return {};
}
}  // namespace

bool write_presets_file(const QString& path, const ojson& root, QString* error) {
    const QFileInfo info(path);
    // Creates the folder so the first save into an empty data directory can succeed.
    QDir().mkpath(info.absolutePath());
    if (info.exists() && info.isFile()) {
        bool ok = false;
        const QByteArray old = atomic_file::read(path, &ok);
        // A backup is kept only when the old file was read and fails the checks. Example: a file
        // holding [1,2] gives "파일에 JSON 객체가 없습니다" and is copied to path.bak. A valid library is
        // overwritten without a copy, and a failed read skips the backup.
        if (ok && !unreadable_reason(old, nullptr).isEmpty()) {
            const QString bak = path + QStringLiteral(".bak");
            QString why;
            // If the backup cannot be written, the original is left untouched and error gets
            // "<bak>: reason".
            if (!atomic_file::write(bak, old, atomic_file::Readers::AsBefore, &why)) {
                if (error) *error = QStringLiteral("%1: %2").arg(bak, why);
                return false;
            }
            state::log_unreadable_presets_kept(bak);
        }
    }
    return atomic_file::write(path, dump_presets(root), atomic_file::Readers::AsBefore, error);
}

// Uses the same two shape checks as unreadable_reason, on JsonStore's loaded value. Both IoError
// and ParseError become Unreadable and keep JsonStore's error text.
PresetFileRead read_presets_file(const QString& path) {
    PresetFileRead out;
    const JsonStore::Loaded l = JsonStore(path).load();
    switch (l.status) {
    case JsonStore::LoadStatus::Missing:
        out.status = PresetFileRead::Status::Missing;
        return out;
    case JsonStore::LoadStatus::IoError:
    case JsonStore::LoadStatus::ParseError:
        out.status = PresetFileRead::Status::Unreadable;
        out.error = l.error;
        return out;
    case JsonStore::LoadStatus::Ok:
        break;
    }
    if (!l.value.is_object()) {
        out.status = PresetFileRead::Status::Unreadable;
        out.error = QStringLiteral("파일에 JSON 객체가 없습니다");
        return out;
    }
    auto it = l.value.find("categories");
    if (it != l.value.end() && !it->is_object()) {
        out.status = PresetFileRead::Status::Unreadable;
        out.error = QStringLiteral("'categories' 항목이 JSON 객체가 아닙니다");
        return out;
    }
    // A file without "categories" still reads as Ok; load_presets_builtin migrates it.
    out.status = PresetFileRead::Status::Ok;
    out.value = l.value;
    return out;
}

CopyQuestionPresets migrate_flat(const ojson& flat) {
    CopyQuestionPresets lib;
    lib.root["categories"] = ojson::object();
    // The whole flat object, including any "_"-prefixed keys, becomes the contents of "미분류". No
    // "_category_order" is set.
    lib.root["categories"][to_u8(unclassified())] = flat.is_object() ? flat : ojson::object();
    lib.root["last_selected_category"] = to_u8(unclassified());
    return lib;
}

void console_line(const QString& text) {
    const QByteArray line = text.toUtf8() + '\n';
    // Writes the UTF-8 bytes as they are and flushes, so each line shows at once.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// ---- orders -----------------------------------------------------------------------------------

namespace {
// Keeps the first copy of each name: ["b","a","b"] gives ["b","a"].
QStringList unique(const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        if (!out.contains(n)) out << n;
    return out;
}
void move_front(QStringList& list, const QString& name) {
    // No change when the name is absent or already first; all of its copies are moved as one.
    if (list.contains(name) && list.first() != name) {
        list.removeAll(name);
        list.prepend(name);
    }
}
QStringList sorted_others(const CopyQuestionPresets& lib, const QStringList& except) {
    QStringList out;
    for (const QString& c : lib.category_names())
        if (!except.contains(c)) out << c;
    sort_by_codepoint(out);
    return out;
}
QStringList unclassified_first_then_sorted(const CopyQuestionPresets& lib) {
    const QString u = unclassified();
    QStringList out;
    if (lib.has_category(u)) out << u;
    out << sorted_others(lib, {u});
    return out;
}
}  // namespace

// Example: saved ["X","미분류","Z","X"], with Z deleted, and categories 미분류, X, Y, W. move_front
// gives ["미분류","X","Z","X"], unique and the existence check give valid ["미분류","X"], and fresh is
// ["W","Y"]. The result is 미분류, W, Y, X, which differs from saved, so it is stored.
QStringList manager_category_order(CopyQuestionPresets& lib, bool* stored) {
    if (stored) *stored = false;
    const QString u = unclassified();
    const std::optional<QStringList> saved = lib.category_order();
    // A missing or empty saved order gives the default order and stores nothing.
    if (!saved || saved->isEmpty()) return unclassified_first_then_sorted(lib);
    QStringList order = *saved;
    move_front(order, u);
    QStringList valid;
    for (const QString& n : unique(order))
        if (lib.has_category(n)) valid << n;
    const QStringList fresh = sorted_others(lib, valid);
    QStringList result;
    if (valid.contains(u)) {
        // New categories go right after "미분류", before the ones already ordered.
        result << u << fresh;
        for (const QString& n : valid)
            if (n != u) result << n;
    } else {
        result << valid << fresh;
    }
    // When "미분류" was not in the saved order, it sits inside the sorted fresh names, and this lifts
    // it to the front.
    if (lib.has_category(u)) move_front(result, u);
    // Compared with the raw saved list, so dropping duplicates or stale names also triggers a
    // store.
    if (result != *saved) {
        lib.set_category_order(result);
        if (stored) *stored = true;
    }
    return result;
}

QStringList manager_preset_order(CopyQuestionPresets& lib, const QString& category, bool* stored) {
    if (stored) *stored = false;
    const QStringList keys = lib.preset_keys(category);
    const QStringList saved = lib.order(category);
    // An empty or absent "_order" gives the keys by code point and stores nothing.
    if (saved.isEmpty()) {
        QStringList all = keys;
        sort_by_codepoint(all);
        return all;
    }
    // Example: keys c, a, b and saved [b, x] give b, a, c, which differs from saved and is stored.
    QStringList result;
    for (const QString& n : unique(saved))
        if (keys.contains(n)) result << n;
    QStringList rest;
    for (const QString& k : keys)
        if (!result.contains(k)) rest << k;
    sort_by_codepoint(rest);
    result << rest;
    if (result != saved) {
        lib.set_order(category, result);
        if (stored) *stored = true;
    }
    return result;
}

QStringList editor_category_order(const CopyQuestionPresets& lib) {
    const QString u = unclassified();
    const QStringList cats = lib.category_names();
    // No categories gives an empty list, even when "_category_order" still has names.
    if (cats.isEmpty()) return {};
    const std::optional<QStringList> saved = lib.category_order();
    if (!saved || saved->isEmpty()) return unclassified_first_then_sorted(lib);
    QStringList valid;
    for (const QString& n : unique(*saved))
        if (lib.has_category(n)) valid << n;
    const QStringList fresh = sorted_others(lib, valid);
    QStringList result;
    if (valid.contains(u)) {
        // For the same saved ["X","미분류","Z","X"] as above, valid is ["X","미분류"] and this gives X,
        // W, Y, 미분류; move_front then gives 미분류, X, W, Y. The manager order puts W and Y before X
        // instead.
        result << valid.first() << fresh << valid.mid(1);
    } else {
        result << valid << fresh;
    }
    move_front(result, u);
    return result;
}

// Keeps only object entries: first the "_order" names that exist, then the others in the file's
// key order, unsorted, unlike manager_preset_order.
QStringList editor_preset_order(const CopyQuestionPresets& lib, const QString& category) {
    const ojson* c = lib.category(category);
    if (!c || !c->is_object()) return {};
    QStringList result;
    for (const QString& n : unique(lib.order(category))) {
        const ojson* p = lib.preset(category, n);
        if (p && p->is_object()) result << n;
    }
    for (auto it = c->begin(); it != c->end(); ++it) {
        const QString k = from_u8(it.key());
        // Only the exact "_order" key is skipped, so another "_"-prefixed object entry is listed.
        if (it.key() == kOrderKey || !it->is_object() || result.contains(k)) continue;
        result << k;
    }
    return result;
}

// ---- matching ------------------------------------------------------------------------------

std::vector<PresetRef> matching_presets(const ojson& root, const QString& passage, const QString& question,
                                        const QString& answer) {
    std::vector<PresetRef> out;
    if (!root.is_object()) return out;
    auto cats = root.find("categories");
    if (cats == root.end() || !cats->is_object()) return out;
    const QString p = passage.trimmed(), q = question.trimmed(), a = answer.trimmed();
    for (auto c = cats->begin(); c != cats->end(); ++c) {
        if (!c->is_object()) continue;
        for (auto it = c->begin(); it != c->end(); ++it) {
            // rfind at position 0 tests for a "_" prefix; those keys and non-object values are
            // skipped.
            if (it.key().rfind('_', 0) == 0 || !it->is_object()) continue;
            // The explanation and the paraphrase settings are not compared.
            if (text_of(*it, "지문").trimmed() == p && text_of(*it, "문제").trimmed() == q &&
                text_of(*it, "정답").trimmed() == a)
                out.push_back({from_u8(c.key()), from_u8(it.key())});
        }
    }
    return out;
}

// Reads the file on each call, not a library in memory. Only names are returned, so a name matched
// in two categories appears twice.
QStringList matching_preset_names_in_file(const QString& passage, const QString& question, const QString& answer) {
    const PresetFileRead r = read_presets_file(copyquestion_presets_path());
    QStringList names;
    if (r.status != PresetFileRead::Status::Ok) return names;
    for (const PresetRef& ref : matching_presets(r.value, passage, question, answer)) names << ref.name;
    return names;
}

// ---- the built-in provider ------------------------------------------------------------------

QString reserved_preset_name_warning(const QString& name) {
    // Only a leading "_" is refused; an empty name gets no warning here.
    if (!name.startsWith(u'_')) return {};
    return QStringLiteral("'_'로 시작하는 이름은 프리셋 이름으로 사용할 수 없습니다.");
}

QString free_preset_name(const CopyQuestionPresets& lib, const QString& category, const QString& name) {
    if (!lib.has_preset(category, name)) return name;
    // Example: with "A" and "A (2)" taken, this returns "A (3)".
    for (int i = 2;; ++i) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(i);
        if (!lib.has_preset(category, candidate)) return candidate;
    }
}

CopyQuestionPresets load_presets_builtin(const QString& path, QString* write_error) {
    const PresetFileRead r = read_presets_file(path);
    if (r.status == PresetFileRead::Status::Missing) return CopyQuestionPresets::defaults();
    // The default library is returned without writing. On a later write, write_presets_file checks
    // the old bytes again and keeps a .bak copy if they still fail its checks.
    if (r.status == PresetFileRead::Status::Unreadable) {
        console_line(QStringLiteral("Error loading presets: ") + r.error);
        return CopyQuestionPresets::defaults();
    }
    // No "categories" means the flat format: it is migrated and written at once. A failed write is
    // reported, but the migrated library is still returned.
    if (!r.value.contains("categories")) {
        CopyQuestionPresets lib = migrate_flat(r.value);
        QString why;
        if (!write_presets_file(path, lib.root, &why)) {
            console_line(QStringLiteral("Error saving presets: ") + why);
            if (write_error) *write_error = why;
        }
        return lib;
    }
    CopyQuestionPresets lib;
    lib.root = r.value;
    return lib;
}

FilePresetProvider::FilePresetProvider(QString path, PresetBoxFn box) : path_(std::move(path)), box_(std::move(box)) {}

bool FilePresetProvider::box(const QString& kind, const QString& title, const QString& text) const {
    // With no callback the answer is false, which reads as "No", so delete_category then refuses
    // to delete a non-empty category.
    return box_ ? box_(kind, title, text) : false;
}

bool FilePresetProvider::save_presets_to_file() {
    QString why;
    if (write_presets_file(path_, lib_.root, &why)) return true;
    console_line(QStringLiteral("Error saving presets: ") + why);
    box(QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("프리셋을 저장하는 중 오류가 발생했습니다: ") + why);
    return false;
}

void FilePresetProvider::load_presets() {
    QString why;
    // Only the root is replaced, so references from presets() stay valid. why is set only by a
    // failed migration write.
    lib_.root = load_presets_builtin(path_, &why).root;
    if (!why.isEmpty())
        box(QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("프리셋을 저장하는 중 오류가 발생했습니다: ") + why);
}

bool add_category_checked(CopyQuestionPresets& lib, const QString& raw, const PresetBoxFn& box) {
    const QString name = raw.trimmed();
    if (name.isEmpty()) {
        if (box) box(QStringLiteral("warning"), QStringLiteral("Warning"), QStringLiteral("카테고리 이름을 입력해주세요."));
        return false;
    }
    if (lib.has_category(name)) {
        if (box)
            box(QStringLiteral("warning"), QStringLiteral("Warning"),
                QStringLiteral("카테고리 '%1'이(가) 이미 존재합니다.").arg(name));
        return false;
    }
    lib.add_category(name);
    // An absent order counts as empty. Example: order ["X"] with "미분류" present becomes
    // ["미분류","X"], and a new "N" is inserted at 1 to give ["미분류","N","X"]. Without "미분류", the new
    // name is appended.
    QStringList order = lib.category_order().value_or(QStringList{});
    const QString u = unclassified();
    if (lib.has_category(u) && !order.contains(u)) order.prepend(u);
    if (!order.contains(name)) {
        if (order.contains(u))
            order.insert(1, name);
        else
            order << name;
    }
    lib.set_category_order(order);
    return true;
}

void rename_category_unchecked(CopyQuestionPresets& lib, const QString& old_name, const QString& name) {
    ojson& cats = lib.categories();
    // The caller must make sure old_name exists and name is free. Erasing and re-adding puts the
    // renamed category last in key order, and only the first copy in the category order is
    // renamed.
    ojson moved = std::move(cats[to_u8(old_name)]);
    cats.erase(to_u8(old_name));
    cats[to_u8(name)] = std::move(moved);
    if (std::optional<QStringList> order = lib.category_order(); order && order->contains(old_name)) {
        (*order)[order->indexOf(old_name)] = name;
        lib.set_category_order(*order);
    }
}

void remove_category_into_unclassified(CopyQuestionPresets& lib, const QString& name) {
    const QString u = unclassified();
    const QStringList keys = lib.preset_keys(name);
    if (!keys.isEmpty()) {
        lib.add_category(u);
        ojson& dst = *lib.category(u);
        if (!dst.is_object()) dst = ojson::object();
        // source is a copy of the category, taken before any preset is written into "미분류".
        const ojson source = *lib.category(name);
        for (const QString& k : keys) {
            // a name already in "미분류" keeps its preset: the moved one takes a free name
            const QString target = free_preset_name(lib, u, k);
            // free_preset_name looks at "미분류", which already holds the earlier moved presets, so
            // two clashes get separate suffixes. Moved presets are not added to its "_order", so
            // the manager lists them with the sorted rest.
            dst[to_u8(target)] = source.at(to_u8(k));
        }
    }
    // The removed category's own "_order" goes with it.
    lib.categories().erase(to_u8(name));
    QStringList order = lib.category_order().value_or(QStringList{});
    order.removeAll(name);
    if (lib.has_category(u) && !order.contains(u)) order.prepend(u);
    lib.set_category_order(order);
}

QString delete_category_question(const QString& name, int count) {
    return QStringLiteral("카테고리 '%1'에 %2개의 프리셋이 있습니다.\n카테고리를 삭제하면 모든 프리셋이 "
                          "'미분류'로 이동됩니다.\n계속하시겠습니까?")
        .arg(name)
        .arg(count);
}

void move_preset_unchecked(CopyQuestionPresets& lib, const QString& preset, const QString& from, const QString& to) {
    ojson* src = lib.category(from);
    // A preset moved into the same category ends up last. When the target already has that name it
    // is overwritten; the provider checks for that first.
    ojson value = (*src)[to_u8(preset)];
    src->erase(to_u8(preset));
    lib.remove_from_order(from, preset);
    ojson* dst = lib.category(to);
    if (!dst->is_object()) *dst = ojson::object();
    (*dst)[to_u8(preset)] = std::move(value);
}

bool FilePresetProvider::create_category(const QString& raw) {
    // The file is written only when the name was accepted.
    if (!add_category_checked(lib_, raw, box_)) return false;
    return save_presets_to_file();
}

bool FilePresetProvider::rename_category(const QString& old_name, const QString& raw) {
    const QString warn = QStringLiteral("warning"), title = QStringLiteral("Warning");
    if (old_name == unclassified()) {
        box(warn, title, QStringLiteral("'미분류' 카테고리는 이름을 변경할 수 없습니다."));
        return false;
    }
    const QString name = raw.trimmed();
    if (name.isEmpty()) {
        box(warn, title, QStringLiteral("새 카테고리 이름을 입력해주세요."));
        return false;
    }
    // A missing old category is refused without a box. Renaming to the same name gets the "already
    // exists" warning, because the name is taken.
    if (!lib_.has_category(old_name)) return false;
    if (lib_.has_category(name)) {
        box(warn, title, QStringLiteral("카테고리 '%1'이(가) 이미 존재합니다.").arg(name));
        return false;
    }
    rename_category_unchecked(lib_, old_name, name);
    return save_presets_to_file();
}

bool FilePresetProvider::delete_category(const QString& name) {
    if (name == unclassified()) {
        box(QStringLiteral("warning"), QStringLiteral("Warning"), QStringLiteral("'미분류' 카테고리는 삭제할 수 없습니다."));
        return false;
    }
    if (!lib_.has_category(name)) return false;
    const int count = lib_.preset_count(name);
    // An empty category is deleted without asking; a non-empty one needs a true answer from the
    // box.
    if (count > 0 && !box(QStringLiteral("question"), QStringLiteral("Confirm Delete"), delete_category_question(name, count)))
        return false;
    remove_category_into_unclassified(lib_, name);
    return save_presets_to_file();
}

bool FilePresetProvider::move_preset_to_category(const QString& preset, const QString& from, const QString& to) {
    if (!lib_.has_category(from) || !lib_.has_category(to) || !lib_.has_preset(from, preset)) return false;
    // Also refuses from == to, since the preset is then already in the target.
    if (lib_.has_preset(to, preset)) {
        box(QStringLiteral("warning"), QStringLiteral("경고"),
            QStringLiteral("'%1' 프리셋이 대상 카테고리에 이미 존재합니다.").arg(preset));
        return false;
    }
    move_preset_unchecked(lib_, preset, from, to);
    return save_presets_to_file();
}

}  // namespace samples
