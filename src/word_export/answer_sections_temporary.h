// TEMPORARY: stand-ins for routines that other branches of the converter are adding (the
// cell operations of the answer tables, and the per-type editing entry point with its
// 빈칸암기 answer key). Declared with the names and signatures those branches use, so this
// file and its .cpp are deleted, and the includes pointed at the real headers, when they land.
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "platform/docx/document.h"

namespace logging {
class Logger;
}

namespace word_export {

// ---- cell operations (land with the textbook blocks) ----------------------------------------
using CellBorderEdges = std::map<docx::BorderSide, docx::Border>;
CellBorderEdges all_four_edges(const docx::Border& edge = {});
void set_cell_paragraph_style(docx::Cell cell, const QString& style_name);
void set_cell_font_hdr(docx::Cell cell, const QString& font_name, double size);
void set_cell_border(docx::Cell cell, const CellBorderEdges& edges);
void set_cell_margins(docx::Cell cell, double top, double bottom, double left, double right);
void add_formatted_text_to_cell(docx::Cell cell, const QString& text,
                                const std::optional<std::vector<double>>& tab_stops_inches = std::nullopt);

// ---- editing entry point (lands with the editing-function table) ------------------------------
struct EditingTexts {
    QString title;
    QString passage;
    QString result;
    QString answer_part;
    QString explanation_part;
};
struct EditedRow {
    QString title;
    QString passage;
    QString question_line;
    QString question_part;
    QString answer_part;
    QString explanation_part;
};
// Only the key "빈칸암기_정답_편집" is served here.
EditedRow process_question_part(docx::Document* doc, const QString& function_name, const EditingTexts& texts,
                                logging::Logger& log, bool two_column = false);

}  // namespace word_export
