/*
 * Reads the run's selection record and keeps the texts of passages marked by hand. The free
 * functions each take one RunSelection or LiveSelection and read it defensively, giving an empty
 * result for any missing or mistyped key. ManualEditedTexts takes its mutex in every method, and
 * manual_edited_texts hands out the one process-wide instance.
 */
#include "generation/run_selection.h"

QStringList get_passage_ids(const RunSelection& selection, const char* key) {
    QStringList out;
    if (!selection.is_object() || !selection.contains(key) || !selection[key].is_array()) return out;
    for (const ojson& v : selection[key]) {
        // A non-string id becomes its JSON text and null becomes empty, so [" A1 ", 12, null, ""]
        // gives ["A1", "12"].
        QString id = v.is_string() ? QString::fromStdString(v.get<std::string>())
                                   : (v.is_null() ? QString() : QString::fromStdString(v.dump()));
        id = id.trimmed();
        if (!id.isEmpty()) out << id;
    }
    return out;
}

CheckboxStates get_combined_state(const LiveSelection& live) {
    CheckboxStates out;
    // A tab's keys are appended only when that tab is checked, in this fixed order; keys repeated
    // across tabs are kept.
    if (live.문제checked_var) out.insert(out.end(), live.문제checkbox_vars.begin(), live.문제checkbox_vars.end());
    if (live.자료checked_var) out.insert(out.end(), live.자료checkbox_vars.begin(), live.자료checkbox_vars.end());
    if (live.교재checked_var) out.insert(out.end(), live.교재checkbox_vars.begin(), live.교재checkbox_vars.end());
    return out;
}

ojson transformation_settings_of(const RunSelection& selection) {
    if (!selection.is_object()) return ojson::object();
    auto it = selection.find("transformation_settings");
    return it != selection.end() && it->is_object() ? *it : ojson::object();
}

ojson transformation_for(const RunSelection& selection, const QString& storage_key) {
    if (!selection.is_object() || !selection.contains("transformation_settings")) return ojson::object();
    const ojson& all = selection["transformation_settings"];
    const std::string k = storage_key.toStdString();
    if (!all.is_object() || !all.contains(k) || !all[k].is_object()) return ojson::object();
    return all[k];
}

void ManualEditedTexts::set(const QString& key, const QString& text) {
    std::lock_guard lock(m_);
    // insert replaces the text of a key that is already present.
    texts_.insert(key, text);
}
bool ManualEditedTexts::contains(const QString& key) const {
    std::lock_guard lock(m_);
    return texts_.contains(key);
}
QString ManualEditedTexts::value(const QString& key) const {
    std::lock_guard lock(m_);
    return texts_.value(key);
}
bool ManualEditedTexts::remove(const QString& key) {
    std::lock_guard lock(m_);
    return texts_.remove(key) > 0;
}
void ManualEditedTexts::clear() {
    std::lock_guard lock(m_);
    texts_.clear();
}
QMap<QString, QString> ManualEditedTexts::all() const {
    std::lock_guard lock(m_);
    // Returns a copy, so the caller can iterate it without holding the lock.
    return texts_;
}

QString manual_text_key(const QString& passage_id, const QString& type, const QString& level) {
    // Example: ("P1", "T", "Hard") gives "P1 // T_Hard", and an empty level gives "P1 // T".
    QString key = passage_id + QStringLiteral(" // ") + type;
    if (!level.isEmpty()) key += QStringLiteral("_") + level;
    return key;
}

ManualEditedTexts& manual_edited_texts() {
    // Allocated once and never deleted, so the store stays usable during program exit after other
    // statics are gone.
    static auto& texts = *new ManualEditedTexts();
    return texts;
}
