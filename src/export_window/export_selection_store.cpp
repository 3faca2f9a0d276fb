/*
 * Persists the export window's choices under one data folder. Each write first passes the optional
 * test gate, and a failed write becomes a StoreError whose kind comes from checking the file's and
 * folder's permissions. Most values live in one bundle that write_bundle changes by read, modify
 * and write, so saving one key keeps the others. Each loader reads the bundle first and falls back
 * to an older separate file. Readers rely on JsonStore's default value and on type checks, so a
 * missing or malformed file gives an empty or default result rather than an error.
 */
#include "export_window/export_selection_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/app_state.h"
#include "platform/atomic_file.h"

namespace export_window {

namespace {

// Empty unless set_write_gate_for_tests sets it, and shared by every store instance.
ExportSelectionStore::WriteGate g_gate;

const char* kStates = "checkbox_states";
const char* kRowsOrder = "rows_order";
const char* kPassageOrder = "passage_order";
const char* kChecked = "checked_passages";
const char* kRemember = "remember_passage_selection";

JsonWriteOptions compact() {
    JsonWriteOptions o;
    o.indent = -1;
    o.ensure_ascii = false;
    return o;
}

// Why a write failed: a folder or file that refuses writing is a permission failure.
StoreError::Kind classify(const QString& path) {
    const QFileInfo fi(path);
    const QFileInfo dir(fi.absolutePath());
    // The kind is Permission only when the path or its parent folder exists and refuses writing; a
    // missing folder and every other failure are Other, and Encoding is never produced here.
    if ((fi.exists() && !fi.isWritable()) || (dir.exists() && !dir.isWritable())) return StoreError::Kind::Permission;
    return StoreError::Kind::Other;
}

// The failed write of `path`, with the writer's reason (a text of our own when it gave none).
[[noreturn]] void write_failed(const QString& path, const QString& error) {
    // An empty message from the writer is replaced with a message that names the path.
    throw StoreError(classify(path), error.isEmpty() ? QStringLiteral("파일을 쓸 수 없습니다: %1").arg(path) : error);
}

void gate(const QString& path) {
    if (!g_gate) return;
    // The gate runs before anything is written or created, so a test can stage a failure with no
    // side effect.
    if (auto e = g_gate(path)) throw *e;
}

QStringList non_empty_trimmed_lines(const QString& text) {
    QStringList out;
    // Trimming also removes the carriage return of CRLF lines, and blank lines are skipped.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

}  // namespace

void ExportSelectionStore::set_write_gate_for_tests(WriteGate g) { g_gate = std::move(g); }

ExportSelectionStore::ExportSelectionStore(QString data_dir)
    : dir_(data_dir.isEmpty() ? state::app_data_dir() : std::move(data_dir)) {}

QString ExportSelectionStore::file(const QString& name) const { return QDir(dir_).filePath(name); }

void ExportSelectionStore::ensure_data_dir() const {
    // mkpath also returns true when the folder already exists.
    if (QDir().mkpath(dir_)) return;
    throw StoreError(classify(dir_), QStringLiteral("폴더를 만들 수 없습니다: %1").arg(dir_));
}

void ExportSelectionStore::write_json(const QString& path, const ojson& value) const {
    gate(path);
    // The mkpath result is not checked; a missing folder shows up as the write's own failure.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!JsonStore(path).write(value, compact(), &error)) write_failed(path, error);
}

// ---- the bundle --------------------------------------------------------------------------

ojson ExportSelectionStore::_load_export_checkbox_bundle() const {
    const ojson v = JsonStore(file(QStringLiteral("export_questions_last_checkbox_state.json"))).read(ojson());
    if (!v.is_object()) return ojson::object();
    // When neither modern key is present, the whole file is taken as the tick map of the older
    // flat form.
    if (!v.contains(kStates) && !v.contains(kRowsOrder)) {
        // the older flat form: the whole object is the ticks
        ojson b = ojson::object();
        b[kStates] = v;
        return b;
    }
    ojson b = v;
    // A bundle whose states value is not an object gets an empty one, so readers can always index
    // it.
    if (!b[kStates].is_object()) b[kStates] = ojson::object();
    return b;
}

void ExportSelectionStore::write_bundle(const std::function<void(ojson&)>& change) const {
    // The file is read again on every write, not cached, so keys other code wrote in the meantime
    // are kept.
    ojson b = _load_export_checkbox_bundle();
    if (!b.contains(kStates) || !b[kStates].is_object()) b[kStates] = ojson::object();
    change(b);
    write_json(file(QStringLiteral("export_questions_last_checkbox_state.json")), b);
}

ExportCheckboxState ExportSelectionStore::EXPORT_QUESTIONS_load_last_state() const {
    return checkbox_state_from_json(_load_export_checkbox_bundle()[kStates]);
}

void ExportSelectionStore::EXPORT_QUESTIONS_save_last_checkbox_state(const ExportCheckboxState& s,
                                                                     const std::optional<QStringList>& rows) const {
    write_bundle([&](ojson& b) {
        b[kStates] = state_to_json(s);
        // Without rows, the stored row order is left as it was.
        if (rows) b[kRowsOrder] = list_to_json(*rows);
    });
}

void ExportSelectionStore::save_last_rows_order(const QStringList& rows) const {
    // rows_order.json is written first: if that fails, StoreError is thrown and the bundle is not
    // touched.
    write_json(file(QStringLiteral("rows_order.json")), list_to_json(rows));
    write_bundle([&](ojson& b) { b[kRowsOrder] = list_to_json(rows); });
}

QStringList ExportSelectionStore::load_last_rows_order() const {
    const ojson b = _load_export_checkbox_bundle();
    // A bundle key that holds no array falls through to rows_order.json.
    if (b.contains(kRowsOrder))
        if (auto l = string_list_from_json(b[kRowsOrder])) return *l;
    if (auto l = string_list_from_json(JsonStore(file(QStringLiteral("rows_order.json"))).read(ojson()))) return *l;
    return {};
}

void ExportSelectionStore::save_passage_order(const QStringList& ids) const {
    write_bundle([&](ojson& b) { b[kPassageOrder] = list_to_json(ids); });
}

QStringList ExportSelectionStore::load_passage_order() const {
    const ojson b = _load_export_checkbox_bundle();
    if (b.contains(kPassageOrder))
        if (auto l = string_list_from_json(b[kPassageOrder])) return *l;
    // passage_order.json is only read here, as a fallback; nothing in this class writes it.
    if (auto l = string_list_from_json(JsonStore(file(QStringLiteral("passage_order.json"))).read(ojson())))
        return *l;
    return {};
}

void ExportSelectionStore::save_checked_passages(const QStringList& ids) const {
    write_bundle([&](ojson& b) { b[kChecked] = list_to_json(ids); });
}

void ExportSelectionStore::save_checked_passages(const QString& text) const {
    // Empty text gives an empty list instead of one empty id. Otherwise lines are kept untrimmed
    // and blank ones stay, unlike the fallback reader below.
    save_checked_passages(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
}

QStringList ExportSelectionStore::load_checked_passages() const {
    const ojson b = _load_export_checkbox_bundle();
    if (b.contains(kChecked))
        if (auto l = string_list_from_json(b[kChecked])) return *l;
    QFile f(file(QStringLiteral("text_input_data.txt")));
    // The fallback is the last export's passage text, one id per trimmed line that is not blank.
    if (f.open(QIODevice::ReadOnly)) return non_empty_trimmed_lines(QString::fromUtf8(f.readAll()));
    return {};
}

void ExportSelectionStore::save_remember_passage_selection(bool flag) const {
    write_bundle([&](ojson& b) { b[kRemember] = flag; });
}

bool ExportSelectionStore::load_remember_passage_selection() const {
    const ojson b = _load_export_checkbox_bundle();
    auto it = b.find(kRemember);
    // A present, non-null value decides the result even when it is an array or object, which reads
    // as false, and the legacy file is then not read.
    if (it != b.end() && !it->is_null()) {
        if (it->is_boolean()) return it->get<bool>();
        if (it->is_number()) return it->get<double>() != 0.0;
        if (it->is_string()) return !it->get<std::string>().empty();
        return false;
    }
    const ojson legacy = JsonStore(file(QStringLiteral("extract_window_remember.json"))).read(ojson());
    if (legacy.is_object()) {
        // The legacy flag counts only as a boolean or number; any other value gives false.
        auto r = legacy.find("remember");
        if (r != legacy.end()) {
            if (r->is_boolean()) return r->get<bool>();
            if (r->is_number()) return r->get<double>() != 0.0;
        }
    }
    return false;
}

// ---- presets ----------------------------------------------------------------------------

ojson ExportSelectionStore::EXPORT_QUESTIONS_load_presets_from_file() const {
    const ojson v = JsonStore(file(QStringLiteral("checkbox_presets_export_questions.json"))).read(ojson::object());
    // JsonStore's default covers a missing file, and the type check covers a file that holds an
    // array or a scalar.
    return v.is_object() ? v : ojson::object();
}

void ExportSelectionStore::EXPORT_QUESTIONS_save_presets_to_file(const ojson& presets) const {
    write_json(file(QStringLiteral("checkbox_presets_export_questions.json")), presets);
}

ojson ExportSelectionStore::load_row_order_presets_from_file() const {
    const ojson v = JsonStore(file(QStringLiteral("row_order_presets.json"))).read(ojson::object());
    return v.is_object() ? v : ojson::object();
}

void ExportSelectionStore::save_row_order_presets_to_file(const ojson& presets) const {
    write_json(file(QStringLiteral("row_order_presets.json")), presets);
}

// ---- "옵션 적용" and text_input_data.txt ---------------------------------------------------

void ExportSelectionStore::save_applyoption_state(const QString& value) const {
    ojson o = ojson::object();
    o["applyoption"] = value.toStdString();
    write_json(file(QStringLiteral("applyoption_state.json")), o);
}

QString ExportSelectionStore::load_applyoption_state() const {
    const ojson v = JsonStore(file(QStringLiteral("applyoption_state.json"))).read(ojson());
    if (v.is_object()) {
        auto it = v.find("applyoption");
        if (it != v.end()) {
            // Only the exact text "1" or the integer 1 read as on; "true", a boolean true or 1.0
            // all give "0".
            if (it->is_string()) return QString::fromStdString(it->get<std::string>()) == QStringLiteral("1")
                                            ? QStringLiteral("1")
                                            : QStringLiteral("0");
            if (it->is_number_integer() && it->get<long long>() == 1) return QStringLiteral("1");
        }
    }
    return QStringLiteral("0");
}

void ExportSelectionStore::write_text_input_data(const QString& text) const {
    const QString path = file(QStringLiteral("text_input_data.txt"));
    gate(path);
    // Makes the data folder itself, because the file lies directly in it.
    QDir().mkpath(dir_);
    QString error;
    // Written through atomic_file as UTF-8 bytes rather than through JsonStore, because this file
    // is plain text.
    if (!atomic_file::write(path, text.toUtf8(), atomic_file::Readers::AsBefore, &error)) write_failed(path, error);
}

}  // namespace export_window
