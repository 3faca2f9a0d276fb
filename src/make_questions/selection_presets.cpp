/*
 * Converts the three type-tab checkbox sets of a selection to a flat JSON object and back, and
 * keeps named records in a JSON object store. kParts pairs each key prefix with a pointer to a
 * KeyFlags member, so building and applying walk the same three sets in the same order.
 */
#include "make_questions/selection_presets.h"

namespace make_questions {

namespace {
struct Part {
    const char* prefix;
    // Pointer to member, so one loop can reach the matching KeyFlags of whichever selection it is
    // applied to.
    KeyFlags MakeQuestionsSelection::*boxes;
};
const Part kParts[] = {{"문제_", &MakeQuestionsSelection::문제checkbox_vars},
                       {"자료_", &MakeQuestionsSelection::자료checkbox_vars},
                       {"교재_", &MakeQuestionsSelection::교재checkbox_vars}};
}  // namespace

ojson build_selection_preset(const MakeQuestionsSelection& sel) {
    ojson preset = ojson::object();
    for (const Part& p : kParts) {
        const KeyFlags& boxes = sel.*(p.boxes);
        // Keys are the prefix plus the box key, in keys() order within each part.
        for (const QString& key : boxes.keys()) preset[p.prefix + key.toStdString()] = boxes.get(key);
    }
    return preset;
}

void apply_selection_preset(MakeQuestionsSelection& sel, const ojson& preset) {
    if (!preset.is_object()) return;
    for (const auto& [k, v] : preset.items()) {
        const QString key = QString::fromStdString(k);
        for (const Part& p : kParts) {
            const QString prefix = QString::fromUtf8(p.prefix);
            if (!key.startsWith(prefix)) continue;
            KeyFlags& boxes = sel.*(p.boxes);
            // The prefix is cut by its QString length, so "자료_커스텀_Normal" gives the box
            // "커스텀_Normal".
            const QString box = key.mid(prefix.size());
            // Only boxes the set already has are touched. A number counts as ticked when nonzero
            // (1 gives true, 0 gives false). Any other non-boolean value, such as a string or
            // null, unticks the box.
            if (boxes.contains(box)) boxes.set(box, v.is_boolean() ? v.get<bool>() : (v.is_number() && v.get<double>() != 0));
        }
    }
}

QStringList preset_names(const ojson& store) {
    QStringList names;
    if (store.is_object())
        for (const auto& [k, v] : store.items()) names << QString::fromStdString(k);
    return names;
}

bool has_preset(const ojson& store, const QString& name) {
    return store.is_object() && store.contains(name.toStdString());
}

bool put_preset(ojson& store, const QString& name, const ojson& record) {
    if (name.isEmpty()) return false;
    // A store that is not an object is replaced by an empty object, so anything it held is
    // dropped.
    if (!store.is_object()) store = ojson::object();
    store[name.toStdString()] = record;
    return true;
}

bool remove_preset(ojson& store, const QString& name) {
    // A missing name, or a store that is not an object, returns false and leaves the store
    // unchanged.
    if (!has_preset(store, name)) return false;
    store.erase(name.toStdString());
    return true;
}

}  // namespace make_questions
