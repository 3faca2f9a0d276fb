/*
 * Stores the make-questions window's choices across runs in a per-user JSON state file with five
 * top-level sections, plus two preset files. Each read goes back to the file. Each save reloads
 * the file, overlays its changes and writes the whole object, so sections a save does not name are
 * kept. RememberedSelections moves values between that file and the MakeQuestionsSelection it
 * holds by reference. The sync methods copy one tab's list and remember flag to the others while
 * sync_enabled is on. migrate_old_state_files_once folds four older files into the unified file
 * while that file does not exist.
 */
#include "make_questions/remembered_selections.h"

#include "platform/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdio>
#include <cstring>
#include <iconv.h>

#include "platform/atomic_file.h"
#include "platform/json_bounds.h"
#include "core/app_state.h"

namespace make_questions {

namespace {

// ojson stores std::string, so these convert to and from QString through UTF-8.
std::string s(const QString& q) { return q.toStdString(); }
QString q(const std::string& s) { return QString::fromStdString(s); }

const JsonWriteOptions kStateWrite{2, false};
const JsonWriteOptions kPresetWrite{-1, false};

// Loose truth test for stored flags: a boolean as stored, a non-zero number, or a non-empty
// string. Null, arrays and objects are false. Example: "0" is true because it is a non-empty
// string, while the number 0 is false.
bool truthy(const ojson& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return false;
}

// Reads an object file; a file that does not parse or holds no object gives `def`, with
// one WARNING line.
ojson read_object_file(const QString& path, const ojson& def) {
    // Only an Unreadable status or a non-object value falls back to def. A file that parses to an
    // array, for example, is replaced by def.
    JsonStore store(path);
    JsonStore::ReadStatus status;
    ojson v = store.read(def, &status);
    if (status == JsonStore::ReadStatus::Unreadable || !v.is_object()) {
        state::app_logger().warning(QStringLiteral("%1을(를) 읽을 수 없어 기본값을 사용합니다 (이 파일은 다음 저장 때 "
                                                   "%1.bak으로 보관됩니다).")
                                        .arg(QFileInfo(path).fileName()));
        return def;
    }
    return v;
}

// On failure the reason is logged and, when error is non-null, also passed to the caller. A null
// pointer is allowed.
bool write_file(const QString& path, const ojson& value, const JsonWriteOptions& opts, QString* error) {
    QString err;
    if (JsonStore(path).write(value, opts, &err)) return true;
    state::app_logger().error(QStringLiteral("%1을(를) 저장하지 못했습니다: %2").arg(QFileInfo(path).fileName(), err));
    if (error) *error = err;
    return false;
}

}  // namespace

// The paths are rebuilt on every call from state::app_file, so they follow whatever folder it
// returns at that moment.
QString UNIFIED_STATE_FILE() { return state::app_file(UNIFIED_STATE_FILE_NAME); }
QString MAKE_QUESTIONS_PRESETS_FILE() { return state::app_file(MAKE_QUESTIONS_PRESETS_FILE_NAME); }
QString MOCKTEST_PRESETS_FILE() { return state::app_file(MOCKTEST_PRESETS_FILE_NAME); }

ojson default_mocktest_state() {
    ojson m = ojson::object();
    m["checkbox_vars"] = ojson::object();
    m["entry_vars"] = ojson::object();
    m["총문항수"] = "15";
    m["지문번호입력창"] = "";
    return m;
}

// The five sections a state file starts with. load_unified_state returns this object when the file
// cannot be read or holds no object.
ojson default_unified_state() {
    ojson st = ojson::object();
    st["last_tab"] = s(kTab문제출제);
    st["checkbox_states"] = ojson::object();
    st["passage_numbers"] = ojson::object();
    st["mocktest"] = default_mocktest_state();
    st["action_buttons"] = ojson::object();
    return st;
}

// Any name not matched, kTab문제출제 included, maps to create_questions. passage_ids_key below follows
// the same rule.
QString remember_flag_key(const QString& tab) {
    if (tab == kTab자료제작) return QStringLiteral("create_data");
    if (tab == kTab교재제작) return QStringLiteral("create_textbook");
    if (tab == kTab실전모의) return QStringLiteral("create_mocktest");
    return QStringLiteral("create_questions");
}

QString passage_ids_key(const QString& tab) {
    if (tab == kTab자료제작) return QStringLiteral("입력된지문번호_자료제작");
    if (tab == kTab교재제작) return QStringLiteral("입력된지문번호_교재제작");
    if (tab == kTab실전모의) return QStringLiteral("입력된지문번호_실모");
    return QStringLiteral("입력된지문번호_문제제작");
}

// ---- unified state ---------------------------------------------------------------

ojson RememberedSelections::load_unified_state() const {
    return read_object_file(UNIFIED_STATE_FILE(), default_unified_state());
}

// Shallow merge: each top-level key replaces the whole stored value. Saving {"mocktest": m}
// therefore drops any mocktest fields m lacks.
bool RememberedSelections::save_unified_state(const ojson& changes, QString* error) const {
    ojson st = load_unified_state();
    for (const auto& [k, v] : changes.items()) st[k] = v;
    return write_file(UNIFIED_STATE_FILE(), st, kStateWrite, error);
}

// A missing section, or one that is not an object, reads as an empty object, so callers can use
// find() without type checks.
ojson RememberedSelections::read_section(const char* key) const {
    const ojson st = load_unified_state();
    auto it = st.find(key);
    if (it == st.end() || !it->is_object()) return ojson::object();
    return *it;
}

// Merges one level deeper than save_unified_state. Example: stored {a:1, b:2} merged with {b:3}
// gives {a:1, b:3}. A stored section that is not an object is discarded and rebuilt from changes
// alone.
bool RememberedSelections::merge_section(const char* key, const ojson& changes, QString* error) const {
    ojson st = load_unified_state();
    ojson section = st.contains(key) && st[key].is_object() ? st[key] : ojson::object();
    for (const auto& [k, v] : changes.items()) section[k] = v;
    st[key] = section;
    return write_file(UNIFIED_STATE_FILE(), st, kStateWrite, error);
}

ojson RememberedSelections::load_last_state() const { return read_section("checkbox_states"); }

bool RememberedSelections::save_last_state(const ojson& states, QString* error) const {
    return merge_section("checkbox_states", states, error);
}

// A missing or non-string value gives an empty QString.
QString RememberedSelections::get_last_tts_folder() const {
    const ojson cs = load_last_state();
    auto it = cs.find("last_tts_folder");
    if (it == cs.end() || !it->is_string()) return {};
    return q(it->get<std::string>());
}

bool RememberedSelections::set_last_tts_folder(const QString& folder, QString* error) const {
    return save_last_state(ojson{{"last_tts_folder", s(folder)}}, error);
}

// Unlike read_section, a missing or non-object mocktest section falls back to the full default
// mocktest state, not to an empty object.
ojson RememberedSelections::load_last_state실모() const {
    const ojson st = load_unified_state();
    auto it = st.find("mocktest");
    if (it == st.end() || !it->is_object()) return default_mocktest_state();
    return *it;
}

bool RememberedSelections::save_last_state실모(const ojson& m, QString* error) const {
    return save_unified_state(ojson{{"mocktest", m}}, error);
}

// The stored tab is kept only if tab_names() lists it. Anything else, a non-string included, gives
// kTab문제출제.
QString RememberedSelections::load_last_tab() const {
    const ojson st = load_unified_state();
    auto it = st.find("last_tab");
    if (it != st.end() && it->is_string()) {
        const QString tab = q(it->get<std::string>());
        if (tab_names().contains(tab)) return tab;
    }
    return kTab문제출제;
}

bool RememberedSelections::save_last_tab(const QString& tab, QString* error) const {
    return save_unified_state(ojson{{"last_tab", s(tab)}}, error);
}

// Writes all four flags as one object, replacing the whole action_buttons section.
bool RememberedSelections::save_checkbox_states(QString* error) const {
    ojson ab = ojson::object();
    ab["문제"] = sel_.문제checked_var;
    ab["자료"] = sel_.자료checked_var;
    ab["교재"] = sel_.교재checked_var;
    ab["실모"] = sel_.실모checked_var;
    return save_unified_state(ojson{{"action_buttons", ab}}, error);
}

// A missing flag takes its default (문제 on, the rest off), and a present one goes through truthy.
// The flag of the last tab is then forced on even if it was stored off.
void RememberedSelections::load_checkbox_states() const {
    const ojson ab = read_section("action_buttons");
    auto flag = [&](const char* key, bool def) {
        auto it = ab.find(key);
        return it == ab.end() ? def : truthy(*it);
    };
    sel_.문제checked_var = flag("문제", true);
    sel_.자료checked_var = flag("자료", false);
    sel_.교재checked_var = flag("교재", false);
    sel_.실모checked_var = flag("실모", false);
    sel_.category_flag(load_last_tab()) = true;
}

// ---- per tab -------------------------------------------------------------------------

bool RememberedSelections::save_remember_flag(const QString& tab, QString* error) const {
    ojson ch = ojson::object();
    ch[s(remember_flag_key(tab))] = sel_.remember_flag(tab);
    const bool ok = merge_section("passage_numbers", ch, error);
    // The sync runs even when the merge failed, and its own write does not affect the returned
    // result.
    sync_지문번호기억_checkboxes(tab);
    return ok;
}

void RememberedSelections::load_remember_flag(const QString& tab) const {
    const ojson pn = read_section("passage_numbers");
    auto it = pn.find(s(remember_flag_key(tab)));
    // A missing key or a falsy value leaves the flag off.
    sel_.remember_flag(tab) = it != pn.end() && truthy(*it);
}

bool RememberedSelections::save_passage_ids(const QString& tab, QString* error) const {
    const PassageListModel* list = sel_.list_for(tab);
    ojson ch = ojson::object();
    // A tab without a list stores an empty string. The list's text is trimmed before it is saved.
    ch[s(passage_ids_key(tab))] = s(list ? list->get().trimmed() : QString());
    return merge_section("passage_numbers", ch, error);
}

void RememberedSelections::load_passage_ids(const QString& tab) const {
    PassageListModel* list = sel_.list_for(tab);
    if (!list) return;
    const ojson pn = read_section("passage_numbers");
    auto it = pn.find(s(passage_ids_key(tab)));
    const QString text = it != pn.end() && it->is_string() ? q(it->get<std::string>()) : QString();
    // The mock-test list is cleared and refilled with the saved text. The other tabs keep their
    // entries and only have the saved ids checked.
    if (tab == kTab실전모의) {
        list->delete_();
        list->insert(text);
    } else {
        list->set_checked_passages(text);
    }
}

bool RememberedSelections::save_지문번호동기화_state(QString* error) const {
    return merge_section("passage_numbers", ojson{{"sync_enabled", sel_.지문번호동기화_var}}, error);
}

bool RememberedSelections::load_지문번호동기화_state() const {
    const ojson pn = read_section("passage_numbers");
    auto it = pn.find("sync_enabled");
    sel_.지문번호동기화_var = it != pn.end() && truthy(*it);
    return sel_.지문번호동기화_var;
}

// ---- keeping the tabs in step -------------------------------------------------------

void RememberedSelections::sync_지문번호입력창(const PassageListModel* source) const {
    // Does nothing when sync is off, when a sync is already running (so a target's change cannot
    // re-enter and copy back), when one of the three lists is missing, or when there is no source.
    if (!sel_.지문번호동기화_var || sel_._syncing || !sel_.three_lists_exist() || !source) return;
    // Sets _syncing for the whole copy and clears it on every exit from the scope.
    struct Guard {
        bool& b;
        explicit Guard(bool& x) : b(x) { b = true; }
        ~Guard() { b = false; }
    } guard(sel_._syncing);
    const QString text = source->get();
    // Only the three lists of 문제출제, 자료제작 and 교재제작 take part; the mock-test list is never a target.
    // The source is skipped by pointer comparison.
    for (PassageListModel* target :
         {sel_.지문번호입력창in문제제작.get(), sel_.지문번호입력창in자료제작.get(), sel_.지문번호입력창in교재제작.get()}) {
        if (target == source) continue;
        // Clearing first makes each target end with exactly the source's text.
        target->delete_();
        target->insert(text);
    }
}

// Copies the source tab's flag to every other tab in memory and stores them in one merge,
// discarding any write error. The source's own flag is not written here.
void RememberedSelections::sync_지문번호기억_checkboxes(const QString& source_tab) const {
    if (!sel_.지문번호동기화_var) return;
    const bool value = sel_.remember_flag(source_tab);
    ojson ch = ojson::object();
    for (const QString& tab : tab_names()) {
        if (tab == source_tab) continue;
        sel_.remember_flag(tab) = value;
        ch[s(remember_flag_key(tab))] = value;
    }
    merge_section("passage_numbers", ch, nullptr);
}

void RememberedSelections::on_sync_checkbox_changed(const QString& current_tab) const {
    save_지문번호동기화_state();
    // The flag is stored in every case. Copying happens only when sync is on and the current tab
    // is one of the three synced tabs.
    if (!sel_.지문번호동기화_var || !sel_.three_lists_exist()) return;
    if (current_tab != kTab문제출제 && current_tab != kTab자료제작 && current_tab != kTab교재제작) return;
    sync_지문번호입력창(sel_.list_for(current_tab));
    sync_지문번호기억_checkboxes(current_tab);
}

// ---- presets ----------------------------------------------------------------------------

ojson RememberedSelections::MAKE_QUESTIONS_load_presets_from_file() const {
    // A presets file that cannot be read, or holds no object, reads as an empty object, with a
    // warning logged.
    return read_object_file(MAKE_QUESTIONS_PRESETS_FILE(), ojson::object());
}

bool RememberedSelections::MAKE_QUESTIONS_save_presets_to_file(const ojson& presets, QString* error) const {
    return write_file(MAKE_QUESTIONS_PRESETS_FILE(), presets, kPresetWrite, error);
}

ojson RememberedSelections::load_실모presets_from_file() const {
    return read_object_file(MOCKTEST_PRESETS_FILE(), ojson::object());
}

bool RememberedSelections::save_실모presets_to_file(const ojson& presets, QString* error) const {
    return write_file(MOCKTEST_PRESETS_FILE(), presets, kPresetWrite, error);
}

// The temporary RememberedSelections only refers to sel. Both preset objects in sel are replaced.
void load_presets_into(MakeQuestionsSelection& sel) {
    RememberedSelections r(sel);
    sel.MAKE_QUESTIONS_presets = r.MAKE_QUESTIONS_load_presets_from_file();
    sel.실모presets = r.load_실모presets_from_file();
}

// ---- migration -----------------------------------------------------------------------------

namespace {

// Migration progress goes to stdout and is flushed line by line; it is not written to the app log.
void out(const QString& line) {
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

std::optional<QString> decode(const QByteArray& bytes, const char* encoding) {
    return text_codec::decode_strict(bytes, encoding);
}

// Any exception from json_bounds::parse becomes none, with the shortened message placed in error.
std::optional<ojson> parse_object(const QString& text, QString* error) {
    try {
        ojson v = json_bounds::parse<ojson>(text.toStdString());
        return v;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromStdString(json_bounds::cut(e.what()));
        return std::nullopt;
    }
}

}  // namespace

void migrate_old_state_files_once() {
    // Once a migration writes the unified file, later calls stop here. If nothing was folded, no
    // file is written and the check repeats at the next start.
    if (QFileInfo::exists(UNIFIED_STATE_FILE())) return;
    ojson st = ojson::object();
    st["last_tab"] = s(kTab문제출제);
    st["checkbox_states"] = ojson::object();
    st["passage_numbers"] = ojson::object();
    // mocktest starts empty, unlike in default_unified_state. It is then filled from the old file,
    // or with the default state when that file fails.
    st["mocktest"] = ojson::object();
    st["action_buttons"] = ojson::object();

    struct Old {
        QString name;
        const char* section;
        QList<const char*> encodings;
        bool default_on_failure;
    };
    // Only passagenum.json is tried in more than one encoding, and only the mocktest file gets
    // defaults when it fails.
    const QList<Old> olds = {
        {QStringLiteral("make_questions_last_checkbox_state.json"), "checkbox_states", {"utf-8"}, false},
        {QStringLiteral("passagenum.json"), "passage_numbers", {"utf-8", "CP949", "EUC-KR"}, false},
        {QStringLiteral("MOCKTEST_last_state.json"), "mocktest", {"utf-8"}, true},
        {QStringLiteral("checked_var_states.json"), "action_buttons", {"utf-8"}, false},
    };
    QStringList folded;
    for (const Old& old : olds) {
        const QString path = state::app_file(old.name);
        if (!QFileInfo::exists(path)) continue;
        bool ok = false;
        const QByteArray bytes = atomic_file::read(path, &ok);
        // error keeps the latest reason, so a file that fails every encoding reports its last
        // attempt.
        QString error = ok ? QString() : QStringLiteral("cannot read the file");
        std::optional<ojson> value;
        QString used;
        // Encodings are tried in order and the first that both decodes and parses wins. Example:
        // bytes that are not valid UTF-8 move on to CP949 and, if they parse, are logged with
        // encoding cp949.
        for (const char* enc : old.encodings) {
            // A failed read ends the loop at once, and the file counts as not migrated.
            if (!ok) break;
            auto text = decode(bytes, enc);
            if (!text) {
                error = QStringLiteral("cannot decode as %1").arg(QString::fromLatin1(enc));
                continue;
            }
            value = parse_object(*text, &error);
            if (value) {
                used = QString::fromLatin1(enc).toLower();
                break;
            }
        }
        if (!value) {
            out(QStringLiteral("[ERROR] Error migrating %1: %2").arg(old.name, error));
            // A failed old file is neither added to folded nor deleted later.
            if (old.default_on_failure) st[old.section] = default_mocktest_state();
            continue;
        }
        st[old.section] = *value;
        folded << path;
        if (old.encodings.size() > 1)
            out(QStringLiteral("[OK] Migrated: %1 (encoding: %2)").arg(old.name, used));
        else
            out(QStringLiteral("[OK] Migrated: %1").arg(old.name));
    }
    // Nothing is written when every old file was missing or failed, even if the mocktest default
    // was set.
    if (folded.isEmpty()) return;
    QString err;
    // Old files are deleted only after the unified file is written. If the write fails, they all
    // stay in place.
    if (!JsonStore(UNIFIED_STATE_FILE()).write(st, kStateWrite, &err)) {
        out(QStringLiteral("[ERROR] Error saving unified state file: %1").arg(err));
        return;
    }
    out(QStringLiteral("[OK] Created unified state file: %1").arg(UNIFIED_STATE_FILE_NAME));
    for (const QString& path : folded) {
        QFile f(path);
        // A file that cannot be deleted is reported, yet the final success line still prints.
        if (f.remove())
            out(QStringLiteral("[OK] Deleted old file: %1").arg(QFileInfo(path).fileName()));
        else
            out(QStringLiteral("[ERROR] Could not delete %1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    }
    out(QStringLiteral("[OK] Migration completed successfully!"));
}

}  // namespace make_questions
