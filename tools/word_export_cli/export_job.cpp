/*
 * Turns one JSON export job into the converter's layout options and context, runs excel_to_word on
 * the named workbook and reports whether the document was saved plus any warnings. run builds the
 * passage ids, the checkbox state and the row order from the job, points the context at a local
 * passage source that must outlive the export call, and to_json renders the Outcome.
 */
#include "export_job.h"

#include <stdexcept>

#include "word_export/excel_to_word.h"

namespace export_job {

namespace {

// Yields the fallback when the key is absent or holds a non-string, so a numeric value reads as
// the fallback.
QString text(const nlohmann::json& j, const char* key, const QString& fallback = {}) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

class JobPassages : public word_export::PassageIdSource {
public:
    QString ids;
    QString get() const override { return ids; }
};

}  // namespace

word_export::LayoutOptions layout_options(const nlohmann::json& job) {
    ::ojson o = ::ojson::parse(job.value("options", nlohmann::json::object()).dump());
    if (!o.is_object()) o = ::ojson::object();
    // "font" fills only the four font keys that are absent:
    // {"font":"X","selected_font_for_num":"Y"} sets title, text and exp to X and keeps num as Y.
    if (auto font = o.find("font"); font != o.end())
        for (const char* key : {"selected_font_for_title", "selected_font_for_num", "selected_font_for_text",
                                "selected_font_for_exp"})
            if (!o.contains(key)) o[key] = *font;
    return word_export::layout_options_from_json(o);
}

word_export::ExportContext export_context(const nlohmann::json& job) {
    const nlohmann::json o = job.value("options", nlohmann::json::object());
    word_export::ExportContext c;
    c.base_path = text(job, "base_path");
    // Only the string "1" enables the option; a numeric 1 is not text, falls back to "0" and gives
    // false.
    c.applyoption = text(o, "applyoption_var", QStringLiteral("0")) == QStringLiteral("1");
    // base_url is set only when the key is present; a non-string value then sets it to an empty
    // string.
    if (o.contains("base_url")) c.base_url = text(o, "base_url");
    return c;
}

Outcome run(const nlohmann::json& job) {
    const QString workbook = text(job, "workbook"), output = text(job, "output");
    if (workbook.isEmpty() || output.isEmpty()) throw std::invalid_argument("the job needs \"workbook\" and \"output\"");
    JobPassages passages;
    if (auto ids = job.find("ids"); ids != job.end()) {
        if (ids->is_string()) {
            passages.ids = QString::fromStdString(ids->get<std::string>());
        } else if (ids->is_array()) {
            QStringList lines;
            // Array entries must be strings, or get throws to the caller; ids of any other type
            // are ignored, leaving no ids.
            for (const auto& id : *ids) lines << QString::fromStdString(id.get<std::string>());
            passages.ids = lines.join(u'\n');
        }
    }
    word_export::ExportContext context = export_context(job);
    context.global_text_input_to_extract = &passages;
    word_export::ExcelToWordConverter converter(layout_options(job), context);
    word_export::ExportCheckboxState state;
    const nlohmann::json flags = job.value("state", nlohmann::json::object());
    for (const auto& [k, v] : flags.items())
        state[QString::fromStdString(k)] = v.is_boolean() ? v.get<bool>() : (v.is_number() && v.get<double>() != 0);
    QStringList order;
    for (const auto& r : job.value("rows_order", nlohmann::json::array())) order << QString::fromStdString(r.get<std::string>());
    const auto warnings = word_export::excel_to_word(converter, workbook, text(job, "sheet_name"), output, state, order);
    // An empty optional means the export was abandoned: saved is false and there are no warnings.
    return {warnings.has_value(), warnings.value_or(std::vector<word_export::ExportWarning>{})};
}

nlohmann::json to_json(const Outcome& o) {
    nlohmann::json w = nlohmann::json::array();
    for (const auto& x : o.warnings)
        w.push_back({{"sheet", x.sheet.toStdString()}, {"passage_id", x.passage_id.toStdString()}, {"reason", x.reason.toStdString()}});
    return {{"saved", o.saved}, {"warnings", w}};
}

}  // namespace export_job
