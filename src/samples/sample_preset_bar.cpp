/*
 * Keeps the sample editor's preset bar as plain state over its own library. load_presets reads the
 * file, converts an old flat library and picks the category to show. Every change of category goes
 * through apply_category_selection, which refills the preset list and calls the host's bar_changed
 * so the window redraws its boxes. Saving, deleting and the category operations edit lib_ in
 * memory and then write it with save_presets_to_file. Preset saves and deletes also reload and
 * reselect.
 */
#include "samples/sample_preset_bar.h"

#include "platform/atomic_file.h"
#include "samples/copyquestion_sample.h"

namespace samples {

QString preset_box_placeholder() { return QStringLiteral("불러올 프리셋을 선택하세요"); }

SamplePresetBar::SamplePresetBar(PresetBarHost& host, QString path) : host_(host), path_(std::move(path)) {}

// Always false, so a bool operation can end with return warn(...).
bool SamplePresetBar::warn(const QString& text) {
    host_.box(QStringLiteral("warning"), QStringLiteral("Warning"), text);
    return false;
}

bool SamplePresetBar::category_found(const QString& category) {
    if (category.isEmpty()) return warn(QStringLiteral("카테고리를 먼저 선택해주세요."));
    if (!lib_.has_category(category)) return warn(QStringLiteral("카테고리 '%1'을(를) 찾을 수 없습니다.").arg(category));
    return true;
}

QString SamplePresetBar::current_category() const { return selected_ ? *selected_ : category_text_; }

// ---- the file ----------------------------------------------------------------------------------

bool SamplePresetBar::save_presets_to_file() {
    QString why;
    // On failure the reason from write_presets_file is appended to the error box, and lib_ keeps
    // the unsaved changes.
    if (write_presets_file(path_, lib_.root, &why)) return true;
    host_.box(QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("프리셋을 저장하는 중 오류가 발생했습니다: ") + why);
    return false;
}

void SamplePresetBar::load_presets() {
    const PresetFileRead r = read_presets_file(path_);
    CopyQuestionPresets lib;
    if (r.status == PresetFileRead::Status::Ok) {
        lib.root = r.value;
    } else {
        // Any state other than Ok leaves a library with only an empty '미분류'. Only Unreadable shows
        // the error box; the other failures pass silently.
        if (r.status == PresetFileRead::Status::Unreadable)
            host_.box(QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("프리셋 파일을 불러오는 중 오류가 발생했습니다."));
        lib.categories()[to_u8(unclassified())] = ojson::object();
    }
    lib_.root = std::move(lib.root);  // the same object: a manager open on it sees the new reading
    if (!lib_.has_categories_key()) {
        // an old flat library: kept beside the file, then moved into "미분류"
        const ojson flat = lib_.root;
        // An empty flat root becomes a library with an empty '미분류' and gets no backup. In both
        // branches the new form is saved at once, so the next load skips this block.
        if (flat.empty()) {
            lib_.root = ojson::object();
            lib_.categories()[to_u8(unclassified())] = ojson::object();
        } else {
            QString why;
            // A failed backup only prints a warning, and the migration still goes ahead.
            if (!atomic_file::write(path_ + QStringLiteral(".backup"), dump_presets(flat), atomic_file::Readers::AsBefore, &why))
                console_line(QStringLiteral("Warning: Could not create backup file: ") + why);
            lib_.root = migrate_flat(flat).root;
        }
        save_presets_to_file();
    }
    const QStringList order = editor_category_order(lib_);
    // With no categories, every box is emptied and no category is selected.
    if (order.isEmpty()) {
        category_items_.clear();
        category_text_.clear();
        selected_.reset();
        preset_items_.clear();
        preset_text_.clear();
        host_.bar_changed();
        return;
    }
    QString current = lib_.last_selected_category();
    // A remembered category that no longer exists falls back to '미분류' when present, else to the
    // first in the order. The fallback is stored and saved, so the next start agrees.
    if (!lib_.has_category(current)) {
        current = lib_.has_category(unclassified()) ? unclassified() : order.first();
        lib_.set_last_selected_category(current);
        save_presets_to_file();
    }
    category_items_ = order;
    category_text_ = current;
    apply_category_selection(current, true);
}

// ---- boxes -------------------------------------------------------------------------------------

void SamplePresetBar::apply_category_selection(const std::optional<QString>& category, bool keep_preset) {
    selected_ = category;
    if (!category) {
        preset_items_.clear();
        preset_text_.clear();
    } else {
        preset_items_ = editor_preset_order(lib_, *category);
        // The preset box keeps its text only when keep_preset is set and that text is still one of
        // the category's presets. Otherwise it shows the placeholder, or stays empty when the
        // category has no presets.
        if (!(keep_preset && preset_items_.contains(preset_text_)))
            preset_text_ = preset_items_.isEmpty() ? QString() : preset_box_placeholder();
    }
    host_.bar_changed();
}

// A user's pick resets the preset box and is written to the file as last_selected_category.
void SamplePresetBar::on_category_selected(const QString& category) {
    category_text_ = category;
    apply_category_selection(category, false);
    lib_.set_last_selected_category(category);
    save_presets_to_file();
}

std::optional<PresetRef> SamplePresetBar::find_matching_preset() const {
    const PaneTexts t = host_.pane_texts();
    // Blank 지문, 문제 and 정답 mean there is nothing to match; 해설 is not looked at. When several
    // presets match, the first one returned wins.
    if (t.지문.trimmed().isEmpty() && t.문제.trimmed().isEmpty() && t.정답.trimmed().isEmpty()) return std::nullopt;
    const std::vector<PresetRef> found = matching_presets(lib_.root, t.지문, t.문제, t.정답);
    if (found.empty()) return std::nullopt;
    return found.front();
}

void SamplePresetBar::select_matching_preset() {
    const std::optional<PresetRef> m = find_matching_preset();
    if (!m) return;
    category_text_ = m->category;
    apply_category_selection(m->category, false);
    // The category selection above put the placeholder in the box, and the match's name replaces
    // it. on_preset_selected is not called, so the panes keep their texts.
    preset_text_ = m->name;
    host_.bar_changed();
}

void SamplePresetBar::on_preset_selected(const QString& shown) {
    if (shown.isEmpty() || shown == preset_box_placeholder()) return;
    QString category = current_category();
    QString name = shown;
    // A shown text like '[Grammar] Q1' names its own category. bracketed is 'Grammar', and rest
    // starts two characters after ']', giving 'Q1'. The text is split only when the bracketed part
    // is an existing category and something follows it; otherwise the whole text is a name in the
    // current category.
    if (shown.startsWith(u'[')) {
        const qsizetype close = shown.indexOf(u']');
        if (close > 0) {
            const QString bracketed = shown.mid(1, close - 1);
            const QString rest = shown.mid(close + 2);
            if (lib_.has_category(bracketed) && !rest.isEmpty()) {
                category = bracketed;
                name = rest;
            }
        }
    }
    if (!category_found(category)) return;
    const ojson* p = lib_.preset(category, name);
    // A missing entry, or one that is not a JSON object, gets the not-found warning.
    if (!p || !p->is_object()) {
        warn(QStringLiteral("프리셋 '%1'을(를) 찾을 수 없습니다.").arg(name));
        return;
    }
    const CopyQuestionPreset preset = CopyQuestionPreset::from_json(*p);
    host_.set_pane_texts(pane_texts_of({preset.지문, preset.문제, preset.정답, preset.해설}));
    host_.set_paraphrase({.paraphrase_enabled = preset.transform_enabled,
                          .difficulty_level = preset.difficulty_level,
                          .length_level = preset.length_level});
}

void SamplePresetBar::navigate_preset(int step) {
    const QString category = current_category();
    if (category.isEmpty()) return;
    const QStringList names = editor_preset_order(lib_, category);
    if (names.isEmpty()) return;
    const qsizetype at = names.indexOf(preset_text_);
    qsizetype next;
    // With no current choice (empty, the placeholder, or a name not in the order), a step forward
    // goes to the first preset and a step back to the last. Otherwise the index wraps around: with
    // three presets at index 0, a step of -1 gives (0 - 1 + 3) % 3 = 2.
    if (preset_text_.isEmpty() || preset_text_ == preset_box_placeholder() || at < 0)
        next = step > 0 ? 0 : names.size() - 1;
    else
        next = (at + step + names.size()) % names.size();
    preset_text_ = names[next];
    host_.bar_changed();
    // Stepping also loads the reached preset into the panes.
    on_preset_selected(preset_text_);
}

// ---- save and delete --------------------------------------------------------------------------

void SamplePresetBar::save_preset() {
    const QString name = host_.preset_name_entry().trimmed();
    if (name.isEmpty()) {
        warn(QStringLiteral("프리셋 이름을 입력해주세요."));
        return;
    }
    if (const QString reserved = reserved_preset_name_warning(name); !reserved.isEmpty()) {
        warn(reserved);
        return;
    }
    // The dialog opens on the category box's text. Cancelling ends the save with nothing changed.
    const std::optional<QString> chosen = host_.choose_category(lib_, category_text_);
    if (!chosen) return;
    const QString target = *chosen;
    if (lib_.has_preset(target, name) &&
        !host_.box(QStringLiteral("question"), QStringLiteral("Overwrite"),
                   QStringLiteral("카테고리 '%1'에 프리셋 '%2'이(가) 이미 존재합니다.\n덮어쓰시겠습니까?").arg(target, name)))
        return;
    const PaneTexts t = host_.pane_texts();
    const paraphrase::TransformValues v = host_.paraphrase();
    ojson& cat = lib_.add_category(target);
    if (!cat.is_object()) cat = ojson::object();
    const std::string key = to_u8(name);
    // existed is read before the preset is written, so only a new name is added to _order; an
    // overwritten preset keeps its place.
    const bool existed = cat.contains(key);
    ojson preset = ojson::object();
    preset["지문"] = to_u8(t.지문.trimmed());
    preset["문제"] = to_u8(t.문제.trimmed());
    preset["정답"] = to_u8(t.정답.trimmed());
    preset["해설"] = to_u8(t.해설.trimmed());
    preset["transform_enabled"] = v.paraphrase_enabled;
    preset["difficulty_level"] = v.difficulty_level;
    preset["length_level"] = v.length_level;
    cat[key] = std::move(preset);
    if (!existed) {
        QStringList order = lib_.order(target);
        if (!order.contains(name)) order << name;
        lib_.set_order(target, order);
    }
    // a failed write keeps the preset in memory (reading the file again would drop it)
    if (!save_presets_to_file()) return;
    // After a good write, the reload makes the boxes match the file, and then the saved preset is
    // shown as the choice.
    load_presets();
    category_text_ = target;
    apply_category_selection(target, false);
    preset_text_ = name;
    host_.bar_changed();
    host_.clear_preset_name_entry();
    host_.box(QStringLiteral("info"), QStringLiteral("Success"),
              QStringLiteral("프리셋 '%1'이(가) '%2' 카테고리에 저장되었습니다.").arg(name, target));
}

void SamplePresetBar::delete_preset() {
    const QString name = preset_text_.trimmed();
    // Nothing is deleted while the box is empty or still shows the placeholder.
    if (name.isEmpty() || name == preset_box_placeholder()) {
        warn(QStringLiteral("삭제할 프리셋을 선택해주세요."));
        return;
    }
    const QString category = current_category();
    if (!category_found(category)) return;
    if (!lib_.has_preset(category, name)) {
        warn(QStringLiteral("프리셋 '%1'을(를) 찾을 수 없습니다.").arg(name));
        return;
    }
    if (!host_.box(QStringLiteral("question"), QStringLiteral("Confirm Delete"),
                   QStringLiteral("카테고리 '%1'에서 프리셋 '%2'을(를) 삭제하시겠습니까?").arg(category, name)))
        return;
    // The preset and its _order entry are removed together, so the order does not keep the deleted
    // name.
    lib_.category(category)->erase(to_u8(name));
    lib_.remove_from_order(category, name);
    if (!save_presets_to_file()) return;
    load_presets();
    category_text_ = category;
    // The category is reselected without keeping the preset, so the box shows the placeholder, or
    // is empty when no presets remain.
    apply_category_selection(category, false);
    host_.box(QStringLiteral("info"), QStringLiteral("Deleted"), QStringLiteral("프리셋 '%1'이(가) 삭제되었습니다.").arg(name));
}

// ---- the editor's provider operations -----------------------------------------------------------

bool SamplePresetBar::create_category(const QString& raw) {
    // add_category_checked does the checking and raises its own messages; the lambda hands it the
    // host's message boxes.
    if (!add_category_checked(lib_, raw, [this](const QString& k, const QString& t, const QString& x) {
            return host_.box(k, t, x);
        }))
        return false;
    save_presets_to_file();
    return true;
}

bool SamplePresetBar::rename_category(const QString& old_name, const QString& raw) {
    if (old_name == unclassified()) return warn(QStringLiteral("'미분류' 카테고리는 이름을 변경할 수 없습니다."));
    // The name is trimmed before the checks. Because the checks run in this order, renaming a
    // category to its own name gets the already-exists warning.
    const QString name = raw.trimmed();
    if (name.isEmpty()) return warn(QStringLiteral("새 카테고리 이름을 입력해주세요."));
    if (!lib_.has_category(old_name)) return warn(QStringLiteral("카테고리 '%1'을(를) 찾을 수 없습니다.").arg(old_name));
    if (lib_.has_category(name)) return warn(QStringLiteral("카테고리 '%1'이(가) 이미 존재합니다.").arg(name));
    rename_category_unchecked(lib_, old_name, name);
    save_presets_to_file();
    return true;
}

bool SamplePresetBar::delete_category(const QString& name) {
    if (name == unclassified()) return warn(QStringLiteral("'미분류' 카테고리는 삭제할 수 없습니다."));
    if (!lib_.has_category(name)) return warn(QStringLiteral("카테고리 '%1'을(를) 찾을 수 없습니다.").arg(name));
    // An empty category is deleted without a question. One with presets asks first, and answering
    // no returns false.
    const int count = lib_.preset_count(name);
    if (count > 0 && !host_.box(QStringLiteral("question"), QStringLiteral("Confirm Delete"), delete_category_question(name, count)))
        return false;
    remove_category_into_unclassified(lib_, name);
    save_presets_to_file();
    return true;
}

bool SamplePresetBar::move_preset_to_category(const QString& preset, const QString& from, const QString& to) {
    if (!lib_.has_category(from)) return warn(QStringLiteral("카테고리 '%1'을(를) 찾을 수 없습니다.").arg(from));
    if (!lib_.has_category(to)) return warn(QStringLiteral("카테고리 '%1'을(를) 찾을 수 없습니다.").arg(to));
    if (!lib_.has_preset(from, preset)) return warn(QStringLiteral("프리셋 '%1'을(를) 찾을 수 없습니다.").arg(preset));
    // Moving a preset to its own category is refused without a message, after the existence
    // checks.
    if (from == to) return false;
    if (lib_.has_preset(to, preset) &&
        !host_.box(QStringLiteral("question"), QStringLiteral("Confirm Move"),
                   QStringLiteral("카테고리 '%1'에 이미 '%2' 프리셋이 존재합니다.\n덮어쓰시겠습니까?").arg(to, preset)))
        return false;
    // The target's order is taken before the move. If it was non-empty and lacked the name, it is
    // stored again with the preset at the end; an empty order is left as it is.
    const QStringList target_order = lib_.order(to);
    move_preset_unchecked(lib_, preset, from, to);
    if (!target_order.isEmpty() && !target_order.contains(preset)) lib_.set_order(to, target_order + QStringList{preset});
    save_presets_to_file();
    return true;
}

}  // namespace samples
