/*
 * Implements the composer's row model: it reads the 대기열 sheet into a waiting queue, keeps the rows
 * in `rows_`, applies the type, level, passage and edit rules, runs the bulk actions and start
 * checks, and converts rows to and from the preset and last-state JSON. Rows are addressed by
 * 1-based number through `row()`, which uses `vector::at` and throws on a bad number. `set_type`
 * and `set_passage` are where stale overrides and edits are dropped, so the bulk actions and both
 * `apply_*` loaders go through them. `apply_last_state` needs the rows to exist already, while
 * `apply_preset` adds or deletes rows itself.
 */
#include "mocktest/composer_model.h"

#include <algorithm>
#include <set>

#include "core/type_tables.h"
#include "platform/xlsx/workbook.h"

namespace mocktest {

namespace {

// Any non-string value, including null or a missing key's default, reads as an empty string.
QString str(const ojson& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }
std::string s8(const QString& s) { return s.toStdString(); }

// Builds the row list used in refusal texts, e.g. {2, 5} becomes "2, 5".
QString join_numbers(const std::vector<int>& rows) {
    QStringList parts;
    for (int r : rows) parts << QString::number(r);
    return parts.join(QStringLiteral(", "));
}

}  // namespace

ComposerTables ComposerTables::defaults() {
    return {tables::실모rows, tables::실모rows_with_hard_level, tables::문제rows_with_options};
}

WaitingQueue read_waiting_queue(const QString& excel_file) {
    WaitingQueue q;
    // An empty path returns an empty queue without opening anything.
    if (excel_file.isEmpty()) return q;
    try {
        xlsx::OpenOptions opts;
        opts.read_only = true;
        auto wb = xlsx::Workbook::open(excel_file, opts);
        if (!wb->has_sheet(QStringLiteral("대기열"))) return q;
        const auto rows = wb->sheet(QStringLiteral("대기열")).rows(2);
        for (const auto& r : rows) {
            // Column A is the id. A row with no cells gives an empty id and is skipped below.
            const QString a = r.empty() ? QString() : r[0].to_text().trimmed();
            if (a.isEmpty() || a == kPassagePlaceholder) continue;
            const QString b = r.size() > 1 ? r[1].to_text().trimmed() : QString();
            // `ids` keeps the first-seen order, and a repeated id is not listed twice. Its text is
            // still overwritten on the next line, so the last text wins: (P1,"a") then (P1,"")
            // leaves ids [P1] and the text "내용이 없습니다.".
            if (!q.texts.contains(a)) q.ids << a;
            q.texts[a] = b.isEmpty() ? QStringLiteral("내용이 없습니다.") : b;
        }
    } catch (const std::exception&) {
        // Any exception throws away what was already read, so the caller never gets a half-filled
        // queue.
        return {};
    }
    return q;
}

// For example, ("P3", "빈칸", "Hard") gives "P3 // 빈칸_Hard".
QString composer_item_key(const QString& passage_id, const QString& type, const QString& level) {
    return passage_id + QStringLiteral(" // ") + type + QStringLiteral("_") + level;
}

ComposerModel::ComposerModel(ComposerTables tables, WaitingQueue queue, QStringList selected_passages)
    : tables_(std::move(tables)), queue_(std::move(queue)), selected_(std::move(selected_passages)) {}

// ---- the row list ----------------------------------------------------------------------------

int ComposerModel::add_row() {
    ComposerRow r;
    // k is the number the new row will get.
    const int k = row_count() + 1;
    // The first row takes the first 실모 type, which is empty when that table is empty, plus Normal.
    // Later rows copy the previous row's type and level.
    if (rows_.empty()) {
        r.type = tables_.실모rows.value(0);
        r.level = QStringLiteral("Normal");
    } else {
        r.type = rows_.back().type;
        r.level = rows_.back().level;
    }
    // The passage is chosen by position, not by what is still unused. With 2 ticked passages and 5
    // queue ids, row 3 gets queue_.ids[2]. Row 6 gets the placeholder.
    if (k <= selected_.size())
        r.passage = selected_[k - 1];
    else if (k <= queue_.ids.size())
        r.passage = queue_.ids[k - 1];
    else
        r.passage = kPassagePlaceholder;
    // A copied level that the type does not offer, such as Hard after an empty type, drops back to
    // Normal.
    if (!level_values(r.type).contains(r.level)) r.level = QStringLiteral("Normal");
    rows_.push_back(std::move(r));
    return k;
}

void ComposerModel::delete_row(int number) {
    // Out-of-range numbers are ignored here, whereas `row()` would throw.
    if (number < 1 || number > row_count()) return;
    // Erasing the row also drops its sample, override and edit, and later rows renumber by one.
    rows_.erase(rows_.begin() + (number - 1));
}

// Unlike the other row methods, this one takes 0-based positions.
bool ComposerModel::move_row(int start, int target, bool after) { return move_element(rows_, start, target, after); }

// ---- per-row rules ---------------------------------------------------------------------------

QStringList ComposerModel::level_values(const QString& type) const {
    if (offers_hard(type)) return {QStringLiteral("Normal"), QStringLiteral("Hard")};
    return {QStringLiteral("Normal")};
}

void ComposerModel::set_type(int number, const QString& type) {
    ComposerRow& r = row(number);
    // Runs before the type is assigned. An override whose storage key differs from the new type's
    // normalized key is dropped.
    clear_override_if_type_changed(number, tables::_normalize_storage_key(type));
    r.type = type;
    // The level survives only when the new type offers it.
    if (!level_values(type).contains(r.level)) r.level = QStringLiteral("Normal");
}

bool ComposerModel::set_level(int number, const QString& level) {
    ComposerRow& r = row(number);
    // A refused level is not ignored: the row is forced to Normal and false is returned.
    if (level_values(r.type).contains(level)) {
        r.level = level;
        return true;
    }
    r.level = QStringLiteral("Normal");
    return false;
}

void ComposerModel::set_passage(int number, const QString& id) {
    ComposerRow& r = row(number);
    r.passage = id;
    // The edit is reset rather than kept hidden, so switching to another id and back does not
    // bring it back.
    if (r.edit && r.edit->passage_id != id) r.edit.reset();
}

const EditedPassage* ComposerModel::applying_edit(int number) const {
    const ComposerRow& r = row(number);
    // Points into `rows_`; adding, deleting or moving rows can invalidate the pointer.
    if (r.edit && r.edit->passage_id == r.passage) return &*r.edit;
    return nullptr;
}

bool ComposerModel::edit_applies_to(int number, const QString& id) const {
    // Range-checked, so a bad number returns false instead of throwing. An empty id never matches.
    if (number < 1 || number > row_count()) return false;
    const ComposerRow& r = row(number);
    return r.edit && !id.isEmpty() && r.edit->passage_id == id;
}

void ComposerModel::set_edit(int number, const QString& passage_id, const QString& text) {
    // Stored without comparing it to the row's passage; `applying_edit` decides whether it shows.
    row(number).edit = EditedPassage{passage_id, text};
}

QString ComposerModel::passage_tooltip(int number, const QString& none_text) const {
    if (const EditedPassage* e = applying_edit(number)) return e->text;
    const QString id = row(number).passage;
    // The queue text is found even for ids that came from the ticked list, as long as the queue
    // holds them.
    if (queue_.texts.contains(id)) return queue_.texts.value(id);
    return none_text;
}

QString ComposerModel::status_key(int number) const {
    const ComposerRow& r = row(number);
    return composer_item_key(r.passage, r.type, r.level);
}

QStringList ComposerModel::chosen_passages_except(int number) const {
    QStringList out;
    for (int i = 1; i <= row_count(); ++i)
        if (i != number) out << row(i).passage;
    return out;
}

// ---- bulk actions ----------------------------------------------------------------------------

std::optional<ComposerMessage> ComposerModel::randomize_waiting_items(rng::Engine& engine, std::vector<int>* changed) {
    if (queue_.ids.isEmpty())
        return ComposerMessage{QStringLiteral("warning"), QStringLiteral("Warning"), QStringLiteral("대기열에 지문이 없습니다.")};
    if (rows_.empty())
        return ComposerMessage{QStringLiteral("warning"), QStringLiteral("Warning"), QStringLiteral("추가된 문제가 없습니다.")};
    // A shuffled copy of the queue, so each changed row gets a different id.
    QStringList available = queue_.ids;
    std::shuffle(available.begin(), available.end(), engine);
    // With 3 queue ids and 5 rows, only rows 1 to 3 change; rows 4 and 5 keep their passages and
    // the info message follows.
    const int m = std::min(static_cast<int>(available.size()), row_count());
    for (int i = 0; i < m; ++i) {
        // Goes through `set_passage`, so edits made for the old id are dropped.
        set_passage(i + 1, available[i]);
        if (changed) changed->push_back(i + 1);
    }
    if (row_count() > available.size()) {
        // The same count fills both placeholders of the message.
        const QString n = QString::number(available.size());
        return ComposerMessage{QStringLiteral("info"), QStringLiteral("Info"),
                               QStringLiteral("대기열에 %1개의 지문만 있어서 처음 %2개 문제만 랜덤 배치되었습니다.").arg(n, n)};
    }
    return std::nullopt;
}

std::optional<ComposerMessage> ComposerModel::randomize_problem_types(rng::Engine& engine) {
    if (tables_.실모rows.isEmpty())
        return ComposerMessage{QStringLiteral("warning"), QStringLiteral("Warning"),
                               QStringLiteral("실모 문제유형 목록이 비어있습니다.")};
    // Each row draws independently, so types can repeat. `set_type` may drop a Hard level or an
    // override for another storage key.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(tables_.실모rows.size()) - 1);
    for (int i = 1; i <= row_count(); ++i) set_type(i, tables_.실모rows[pick(engine)]);
    return std::nullopt;
}

std::optional<ComposerMessage> ComposerModel::apply_first_type_to_all() {
    if (rows_.empty())
        return ComposerMessage{QStringLiteral("warning"), QStringLiteral("Warning"), QStringLiteral("추가된 문제가 없습니다.")};
    const QString first = rows_.front().type;
    if (first.isEmpty())
        return ComposerMessage{QStringLiteral("warning"), QStringLiteral("Warning"),
                               QStringLiteral("1번 문제의 유형이 선택되지 않았습니다.")};
    // Through `set_type`, so the levels and overrides of the other rows follow the type rule.
    for (int i = 1; i <= row_count(); ++i) set_type(i, first);
    return std::nullopt;
}

std::vector<int> ComposerModel::set_all_hard() {
    // Only rows whose type offers Hard take part in both the check and the change. With no such
    // rows, `to` becomes Normal and nothing changes.
    bool all_hard = true;
    for (const ComposerRow& r : rows_)
        if (offers_hard(r.type) && r.level != QStringLiteral("Hard")) all_hard = false;
    // Example: levels Hard and Normal, both Hard-capable, turn Hard and return [2]. A second call
    // finds all Hard and returns both rows [1, 2] set to Normal.
    const QString to = all_hard ? QStringLiteral("Normal") : QStringLiteral("Hard");
    std::vector<int> changed;
    for (int i = 1; i <= row_count(); ++i) {
        ComposerRow& r = row(i);
        if (!offers_hard(r.type)) continue;
        if (r.level != to) changed.push_back(i);
        r.level = to;
    }
    return changed;
}

// ---- per-row maps ----------------------------------------------------------------------------

std::map<int, QString> ComposerModel::copy_question_contents() const {
    std::map<int, QString> out;
    for (int i = 1; i <= row_count(); ++i)
        if (row(i).sample) out[i] = *row(i).sample;
    return out;
}

std::map<int, ojson> ComposerModel::row_option_overrides() const {
    std::map<int, ojson> out;
    for (int i = 1; i <= row_count(); ++i)
        if (row(i).option_override) out[i] = *row(i).option_override;
    return out;
}

std::map<int, EditedPassage> ComposerModel::edited_passages() const {
    std::map<int, EditedPassage> out;
    for (int i = 1; i <= row_count(); ++i)
        if (row(i).edit) out[i] = *row(i).edit;
    return out;
}

ojson ComposerModel::build_option_override_payload() const {
    ojson out = ojson::array();
    // One entry per row, in row order, so entry i belongs to row i+1.
    for (const ComposerRow& r : rows_) out.push_back(r.option_override ? *r.option_override : ojson(nullptr));
    return out;
}

void ComposerModel::apply_option_overrides_from_list(const ojson& list) {
    // All overrides are cleared first, so a list that is not an array clears them all.
    for (ComposerRow& r : rows_) r.option_override.reset();
    if (!list.is_array()) return;
    // Entries beyond the row count are ignored. A shorter list leaves the remaining rows without
    // an override.
    for (size_t i = 0; i < list.size() && i < rows_.size(); ++i) {
        const ojson& e = list[i];
        if (!e.is_object() || e.empty()) continue;
        // The key is normalized before storing, so later comparisons against `set_type`'s
        // normalized key can match.
        const QString key = tables::_normalize_storage_key(str(e.value("storage_key", ojson())));
        const auto raw = e.find("raw");
        if (key.isEmpty() || raw == e.end() || !raw->is_object()) continue;
        // The stored override keeps only `storage_key` and `raw`; any other fields of the entry
        // are dropped.
        ojson o = ojson::object();
        o["storage_key"] = s8(key);
        o["raw"] = *raw;
        rows_[i].option_override = o;
    }
}

void ComposerModel::clear_override_if_type_changed(int number, const QString& storage_key) {
    ComposerRow& r = row(number);
    // An override without a `storage_key` reads as empty and is dropped for any non-empty key.
    if (r.option_override && str(r.option_override->value("storage_key", ojson())) != storage_key)
        r.option_override.reset();
}

// ---- start ---------------------------------------------------------------------------------------

ComposerModel::StartOutcome ComposerModel::start(bool sample_file_exists) const {
    StartOutcome out;
    std::vector<int> missing_samples;
    bool any_copy = false;
    for (int i = 1; i <= row_count(); ++i) {
        const ComposerRow& r = row(i);
        // Only the exact type text "동형문제" counts as a copy row.
        if (r.type != QStringLiteral("동형문제")) continue;
        any_copy = true;
        // A sample that is present but empty counts as missing.
        if (!r.sample || r.sample->isEmpty()) missing_samples.push_back(i);
    }
    if (!missing_samples.empty()) {
        out.refusal = ComposerMessage{
            QStringLiteral("warning"), QStringLiteral("경고"),
            QStringLiteral("%1번 문제의 동형문제 샘플이 입력되지 않았습니다.\n'옵션'버튼을 클릭하여 동형으로 제작할 샘플을 입력해 주세요.")
                .arg(join_numbers(missing_samples))};
        return out;
    }
    // The sample-file check is reached only when every copy row has a sample.
    if (any_copy && !sample_file_exists) {
        out.refusal = ComposerMessage{
            QStringLiteral("info"), QStringLiteral("Info"),
            QStringLiteral("동형문제 샘플이 제작되지 않았습니다. '동형문제'를 선택한 문제의 '옵션'버튼을 클릭하여 동형으로 제작할 샘플을 입력해 주세요.")};
        return out;
    }
    // The placeholder counts as a passage here, so this refusal fires only when every row is
    // empty, including when there are no rows at all.
    const bool any_passage = std::any_of(rows_.begin(), rows_.end(), [](const ComposerRow& r) { return !r.passage.isEmpty(); });
    if (!any_passage) {
        out.refusal = ComposerMessage{QStringLiteral("warning"), QStringLiteral("경고"),
                                      QStringLiteral("지문이 없습니다. '+' 버튼을 클릭하여 지문을 1개 이상 추가하세요")};
        return out;
    }
    std::vector<int> no_passage;
    for (int i = 1; i <= row_count(); ++i) {
        const QString p = row(i).passage.trimmed();
        // Blank or placeholder passages are listed by number, e.g. "2, 4번 문제의…".
        if (p.isEmpty() || p == kPassagePlaceholder) no_passage.push_back(i);
    }
    if (!no_passage.empty()) {
        out.refusal = ComposerMessage{QStringLiteral("warning"), QStringLiteral("경고"),
                                      QStringLiteral("%1번 문제의 지문이 선택되지 않았습니다.").arg(join_numbers(no_passage))};
        return out;
    }
    QStringList ids, types;
    for (const ComposerRow& r : rows_) {
        ids << r.passage;
        // For example, "빈칸_Hard". The same strings are passed to the title rule and handed off.
        types << r.type + QStringLiteral("_") + r.level;
    }
    out.rows.selected_waiting = manual_mocktest_titles(ids, types);
    out.rows.selected_types = types;
    out.rows.original_waiting = ids;
    ojson samples = ojson::object();
    // Keys are decimal row numbers, e.g. {"2": "..."}, and empty samples are included.
    for (const auto& [n, text] : copy_question_contents()) samples[std::to_string(n)] = s8(text);
    out.rows.copy_question_contents = samples;
    out.rows.row_option_overrides = build_option_override_payload();
    out.rows.edited_passages = edited_passages_to_json(edited_passages());
    return out;
}

// ---- presets and last state ---------------------------------------------------------------------

ojson edited_passages_to_json(const std::map<int, EditedPassage>& edits) {
    ojson out = ojson::object();
    for (const auto& [n, e] : edits) {
        ojson o = ojson::object();
        o["passage_id"] = s8(e.passage_id);
        o["text"] = s8(e.text);
        out[std::to_string(n)] = o;
    }
    return out;
}

std::map<int, EditedPassage> edited_passages_from_json(const ojson& j) {
    std::map<int, EditedPassage> out;
    if (!j.is_object()) return out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        // Keys are trimmed before parsing, so " 2" reads as row 2. Non-numeric, zero or negative
        // keys and non-object values are skipped.
        const int n = QString::fromStdString(it.key()).trimmed().toInt(&ok);
        if (!ok || n < 1 || !it.value().is_object()) continue;
        out[n] = EditedPassage{str(it.value().value("passage_id", ojson())), str(it.value().value("text", ojson()))};
    }
    return out;
}

// A preset stores no passages: only types, levels, samples (null when none), overrides and edits.
ojson ComposerModel::build_preset() const {
    ojson types = ojson::array(), hardness = ojson::array(), samples = ojson::array();
    for (const ComposerRow& r : rows_) {
        types.push_back(s8(r.type));
        hardness.push_back(s8(r.level));
        samples.push_back(r.sample ? ojson(s8(*r.sample)) : ojson(nullptr));
    }
    ojson p = ojson::object();
    p["types"] = types;
    p["hardness"] = hardness;
    p["copy_contents"] = samples;
    p["option_overrides"] = build_option_override_payload();
    p["edited_passages"] = edited_passages_to_json(edited_passages());
    return p;
}

void ComposerModel::apply_preset(const ojson& preset) {
    // Returns the named array, or an empty array when the preset is not an object or the key is
    // missing or not an array.
    auto list = [&preset](const char* key) {
        const auto it = preset.is_object() ? preset.find(key) : preset.end();
        return (preset.is_object() && it != preset.end() && it->is_array()) ? *it : ojson::array();
    };
    const ojson types = list("types"), hardness = list("hardness"), samples = list("copy_contents"),
                overrides = list("option_overrides");
    // The types array alone sets the row count, so a preset without types empties the composer.
    // Extra rows go from the end, and new rows get passages by the `add_row` rule.
    const int n = static_cast<int>(types.size());
    while (row_count() > n) delete_row(row_count());
    while (row_count() < n) add_row();
    // Every sample and edit is cleared, so rows the preset leaves out end up with none.
    for (ComposerRow& r : rows_) {
        r.sample.reset();
        r.edit.reset();
    }
    for (int i = 1; i <= n; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        QString type = str(types[k]);
        // An unknown type falls back to the first 실모 type.
        if (!tables_.실모rows.contains(type)) type = tables_.실모rows.value(0);
        set_type(i, type);
        // A missing hardness reads Normal, and `set_level` forces Normal when the type lacks Hard.
        set_level(i, k < hardness.size() ? str(hardness[k]) : QStringLiteral("Normal"));
        // Null or non-string samples leave the row without one.
        if (k < samples.size() && samples[k].is_string()) row(i).sample = str(samples[k]);
    }
    // The override list is cut or padded with nulls to exactly n entries. It is applied after the
    // `set_type` calls, which could otherwise drop these overrides.
    ojson padded = ojson::array();
    for (size_t k = 0; k < static_cast<size_t>(n); ++k) padded.push_back(k < overrides.size() ? overrides[k] : ojson(nullptr));
    apply_option_overrides_from_list(padded);
    const auto edits = edited_passages_from_json(preset.is_object() ? preset.value("edited_passages", ojson::object()) : ojson());
    // Edits for numbers beyond the row count are skipped. An edit whose id differs from the row's
    // passage is kept but does not apply.
    for (const auto& [num, e] : edits)
        if (num <= row_count()) row(num).edit = e;
}

ojson ComposerModel::build_last_state() const {
    ojson rows = ojson::array();
    for (const ComposerRow& r : rows_) {
        ojson o = ojson::object();
        // An empty passage is saved as the placeholder, and a missing sample as an empty string.
        o["waiting_selection"] = s8(r.passage.isEmpty() ? kPassagePlaceholder : r.passage);
        o["problem_type"] = s8(r.type);
        o["hardness"] = s8(r.level);
        o["copy_content"] = s8(r.sample.value_or(QString()));
        rows.push_back(o);
    }
    ojson s = ojson::object();
    // The caller uses `row_count` to create the rows before `apply_last_state`.
    s["row_count"] = row_count();
    s["rows"] = rows;
    s["option_overrides"] = build_option_override_payload();
    s["edited_passages"] = edited_passages_to_json(edited_passages());
    return s;
}

void ComposerModel::apply_last_state(const ojson& state) {
    // Anything that is not an object is ignored completely, and the rows stay as they are.
    if (!state.is_object()) return;
    const ojson saved = state.value("rows", ojson::array());
    if (saved.is_array()) {
        for (size_t k = 0; k < saved.size() && k < rows_.size(); ++k) {
            const ojson& s = saved[k];
            const QString content = s.is_object() ? str(s.value("copy_content", ojson())) : QString();
            // An empty saved sample comes back as no sample, not as an empty one.
            if (content.isEmpty())
                rows_[k].sample.reset();
            else
                rows_[k].sample = content;
        }
        for (size_t k = 0; k < saved.size() && k < rows_.size(); ++k) {
            // A non-object entry is read as empty, so every field takes its default.
            const ojson& s = saved[k].is_object() ? saved[k] : ojson::object();
            const int number = static_cast<int>(k) + 1;
            QString passage = s.contains("waiting_selection") ? str(s["waiting_selection"]) : kPassagePlaceholder;
            QString type = s.contains("problem_type") ? str(s["problem_type"]) : tables_.실모rows.value(0);
            const QString level = s.contains("hardness") ? str(s["hardness"]) : QStringLiteral("Normal");
            // The level is written directly and then checked by `set_type` below, which resets it
            // to Normal when the restored type lacks Hard. Unlike in `apply_preset`, the type is
            // not checked against the 실모 table.
            rows_[k].level = level;
            set_passage(number, passage);
            set_type(number, type);
        }
    }
    // Overrides are applied after the `set_type` calls so those calls cannot remove them.
    apply_option_overrides_from_list(state.value("option_overrides", ojson::array()));
    for (ComposerRow& r : rows_) r.edit.reset();
    for (const auto& [num, e] : edited_passages_from_json(state.value("edited_passages", ojson::object())))
        if (num <= row_count()) row(num).edit = e;
    // `selected_` becomes the restored passages, placeholders included. With 3 restored rows, a
    // fourth `add_row` finds no 4th entry and takes queue_.ids[3].
    selected_.clear();
    for (const ComposerRow& r : rows_) selected_ << r.passage;
}

}  // namespace mocktest
