// The pieces of the textbook section and the word tables that need no converter: circled
// numbers, the sentence cuts of a translation, the writing-practice tokens, the markdown
// table reader, the synonym and definition tables, the cell operations of every answer
// table, and the diagram text encoding.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "platform/docx/document.h"

namespace nlp {
class Pipeline;
}

namespace word_export {

// 1-20 "①".."⑳", 21-35 "㉑".."㉟", 36-50 "㊱".."㊿"; above 50 (and below 1) "(n)".
QString circled_number(int n);
// A line break before every circled number 1-50 but one that nothing precedes.
QString split_text_at_circled_numbers(const QString& text);
// The text cut into sentences, each prefixed with its circled number (one count for the
// whole text); the line-break runs between paragraphs are kept.
QString add_circled_numbers_to_sentences(const QString& text);
// The same numbering inside each paragraph: its numbered sentences joined by one blank, so
// the paragraphs stay as they were (blank ones unchanged).
QString number_sentences_inline(const QString& text);
// Word tokens, bracketed phrases ("[..]", "<..>") kept whole; `pipeline` may be null.
QStringList _tokenize_keep_brackets(const QString& text, const nlp::Pipeline* pipeline);
// Base forms of those tokens: no pronouns or articles, proper nouns as written, others as
// lower-case lemmas, bracketed tokens unchanged; lower-cased tokens without a pipeline.
QStringList _lemmatize_tokens(const QString& sentence, const nlp::Pipeline* pipeline);

// The rows of a markdown table (header and separator lines dropped); each line loses the
// pieces before its first and after its last "|".
std::vector<QStringList> parse_data(const QString& markdown_table);
// The synonym table ("영어", "뜻", "동의어", "반의어"; columns 1 : 1 : 3 : 3) and the definition
// table ("영어", "뜻", "영영정의"; 1 : 1 : 6), across the text width; nothing without rows.
void insert_data_into_table(docx::Document& doc, const std::vector<QStringList>& rows);
void insert_data_into_table_영영정의(docx::Document& doc, const std::vector<QStringList>& rows);

// ---- cell operations ---------------------------------------------------------------------------
using CellBorderEdges = std::map<docx::BorderSide, docx::Border>;
// The four outer edges, each single, size 5, space 0, colour "auto".
CellBorderEdges all_four_edges(const docx::Border& edge = {});

void set_cell_paragraph_style(docx::Cell cell, const QString& style_name);
// Every run: the font, size + 1 pt, bold; every paragraph centred, line spacing 1.1.
void set_cell_font_hdr(docx::Cell cell, const QString& font_name, double size);
// The edges given; the others stay as they were.
void set_cell_border(docx::Cell cell, const CellBorderEdges& edges);
void set_table_cell_margins(docx::Table table, double top, double bottom, double left, double right);
void set_cell_margins(docx::Cell cell, double top, double bottom, double left, double right);
// One paragraph of the text (brace spans italic), with a left tab stop at each position.
void add_formatted_text_to_cell(docx::Cell cell, const QString& text,
                                const std::optional<std::vector<double>>& tab_stops_inches = std::nullopt);

// The usable width (twips) of the document's last section, one column's width when it has
// several; none when it cannot be read.
std::optional<int> usable_page_width(docx::Document& doc);
// The width (twips) a table spans: the usable width, 16 cm when it cannot be read.
int text_width(docx::Document& doc);
// The table's columns in the ratio of `shares` (a column beyond them gets a share of 1),
// together text_width(): the table ends at the right margin whatever the page, the
// margins and the columns.
void fit_columns_to_text_width(docx::Document& doc, docx::Table table, const std::vector<double>& shares);

// ---- diagrams ------------------------------------------------------------------------------------
// Raw deflate (level 6) of the UTF-8 text in the 64-character alphabet of diagram servers.
QString encode_plantuml(const QString& text);

}  // namespace word_export
