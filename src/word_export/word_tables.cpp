// The markdown-table reader, the synonym, definition and vocabulary tables, and the cell
// operations of the export's tables.
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "word_export/converter.h"
#include "word_export/textbook_blocks.h"

namespace word_export {

namespace {

// Twips per inch. word_table uses it as each column's first width, and tab stops are converted
// with it.
constexpr int kInch = 1440;  // twips

// Gives every cell the default border on all four sides.
void bordered_cells(docx::Table table) {
    for (int r = 0; r < table.row_count(); ++r)
        for (int c = 0; c < table.column_count(); ++c) set_cell_border(table.cell(r, c), all_four_edges());
}

// Header row and data rows; as many columns as the longest row; the header shows a name
// for each column the table has (and no more); the columns in the ratio of `shares` across
// the text width.
void word_table(docx::Document& doc, const std::vector<QStringList>& rows, const QStringList& names,
                const std::vector<double>& shares) {
    if (rows.empty()) return;
    // The column count is that of the longest row. Rows of 3 and 4 cells give 4 columns, capped at
    // 63.
    qsizetype columns = 0;
    for (const QStringList& r : rows) columns = std::max(columns, r.size());
    if (columns == 0) return;  // rows without a single cell: nothing to show
    const int cols = static_cast<int>(std::min<qsizetype>(columns, 63));
    // The extra row holds the header. Each column starts one inch wide until
    // fit_columns_to_text_width rescales the columns by shares.
    docx::Table table = doc.body().add_table(static_cast<int>(rows.size()) + 1, cols, kInch);
    fit_columns_to_text_width(doc, table, shares);
    // Names beyond the column count are dropped. Header cells without a name stay empty.
    for (int c = 0; c < cols && c < names.size(); ++c) table.cell(0, c).first_paragraph().add_run(names[c]);
    // Cells past a short row's end, and empty cells, get no run at all.
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < cols && c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) table.cell(static_cast<int>(r) + 1, c).first_paragraph().add_run(rows[r][c]);
    bordered_cells(table);
    set_table_cell_margins(table, 3, 3, 5, 5);
}

struct Entry {
    QString english, korean;
};

// Each line is split at its first colon. "apple : 사과" gives apple and 사과, and "a:b:c" gives a and
// b:c. Blank lines and lines without a colon are skipped.
std::vector<Entry> vocabulary_entries(const QString& text) {
    std::vector<Entry> out;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        const qsizetype colon = line.indexOf(u':');
        if (line.isEmpty() || colon < 0) continue;
        out.push_back({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return out;
}

void vocabulary_table(docx::Document& doc, const QString& text, int pairs_per_row, double size_text) {
    const std::vector<Entry> entries = vocabulary_entries(text);
    if (entries.empty()) return;
    // Ceiling division: 5 entries at 2 per row give 3 rows, and the last pair of the last row
    // stays empty.
    const int rows = static_cast<int>((entries.size() + pairs_per_row - 1) / pairs_per_row);
    const int cols = 2 * pairs_per_row;
    docx::Table table = doc.body().add_table(rows, cols, text_width(doc) / cols);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entry i goes to row i / pairs_per_row and to the column pair starting at 2 * (i %
        // pairs_per_row). With 2 pairs per row, i = 3 lands in row 1, columns 2 and 3.
        const int r = static_cast<int>(i) / pairs_per_row, c = 2 * (static_cast<int>(i) % pairs_per_row);
        table.cell(r, c).first_paragraph().add_run(QStringLiteral("\u2610 ") + entries[i].english);
        table.cell(r, c + 1).first_paragraph().add_run(entries[i].korean);
    }
    // Borders, style and size are applied after filling, so empty cells get the border and style
    // too. Every run is set one point below size_text.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            docx::Cell cell = table.cell(r, c);
            set_cell_border(cell, all_four_edges());
            set_cell_paragraph_style(cell, QStringLiteral("Normal_modified"));
            for (docx::Paragraph p : cell.paragraphs())
                for (docx::Run run : p.runs()) run.set_size(size_text - 1);
        }
    set_table_cell_margins(table, 3, 3, 5, 5);
}

}  // namespace

// The first two lines, the header and the separator row, are skipped. Each later line is split at
// '|', and the pieces before the first pipe and after the last are dropped, so "| a | b |" gives a
// and b. A line without pipes gives an empty row.
std::vector<QStringList> parse_data(const QString& markdown_table) {
    std::vector<QStringList> rows;
    const QStringList lines = markdown_table.trimmed().split(u'\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QStringList pieces = lines[i].split(u'|');
        QStringList cells;
        for (qsizetype k = 1; k + 1 < pieces.size(); ++k) cells << pieces[k].trimmed();
        rows.push_back(cells);
    }
    return rows;
}

void insert_data_into_table(docx::Document& doc, const std::vector<QStringList>& rows) {
    // Shares 1:1:3:3 give 영어 and 뜻 an eighth of the text width each, and the other two columns
    // three eighths each.
    word_table(doc, rows, {QStringLiteral("영어"), QStringLiteral("뜻"), QStringLiteral("동의어"), QStringLiteral("반의어")},
               {1, 1, 3, 3});
}

void insert_data_into_table_영영정의(docx::Document& doc, const std::vector<QStringList>& rows) {
    // Shares 1:1:6 give an eighth, an eighth, and three quarters.
    word_table(doc, rows, {QStringLiteral("영어"), QStringLiteral("뜻"), QStringLiteral("영영정의")}, {1, 1, 6});
}

void ExcelToWordConverter::create_vocabulary_table_4col(docx::Document& doc, const QString& vocabulary) const {
    // Two pairs per row make four columns.
    vocabulary_table(doc, vocabulary, 2, size_text);
}

void ExcelToWordConverter::create_vocabulary_table_2col(docx::Document& doc, const QString& vocabulary) const {
    // One pair per row makes two columns.
    vocabulary_table(doc, vocabulary, 1, size_text);
}

// ---- cell operations ---------------------------------------------------------------------------

CellBorderEdges all_four_edges(const docx::Border& edge) {
    return {{docx::BorderSide::Top, edge},
            {docx::BorderSide::Left, edge},
            {docx::BorderSide::Bottom, edge},
            {docx::BorderSide::Right, edge}};
}

void set_cell_paragraph_style(docx::Cell cell, const QString& style_name) {
    for (docx::Paragraph p : cell.paragraphs()) p.set_style(style_name);
}

// Each run gets one point more than size, in bold. Runs added after this call keep none of these
// settings.
void set_cell_font_hdr(docx::Cell cell, const QString& font_name, double size) {
    for (docx::Paragraph p : cell.paragraphs()) {
        for (docx::Run r : p.runs()) {
            r.set_font(font_name);
            r.set_size(size + 1);
            r.set_bold(true);
        }
        p.set_alignment(docx::Alignment::Center);
        p.set_line_spacing(1.1);
    }
}

void set_cell_border(docx::Cell cell, const CellBorderEdges& edges) {
    // top, left, bottom, right, insideH, insideV: the map's order is the enum's
    for (const auto& [side, border] : edges) cell.set_border(side, border);
}

void set_table_cell_margins(docx::Table table, double top, double bottom, double left, double right) {
    for (int r = 0; r < table.row_count(); ++r)
        for (int c = 0; c < table.column_count(); ++c) {
            docx::Cell cell;
            try {
                // A cell that cannot be reached is skipped, and the loop goes on with the next
                // column.
                cell = table.cell(r, c);
            } catch (const docx::Error&) {
                continue;  // a row with merged cells has fewer
            }
            set_cell_margins(cell, top, bottom, left, right);
        }
}

void set_cell_margins(docx::Cell cell, double top, double bottom, double left, double right) {
    cell.set_margins(top, left, bottom, right);
}

// Clears the cell down to one empty paragraph and refills it. Lines are kept in that paragraph,
// joined by line breaks. Text in braces becomes italic and loses its braces, so "the {cat} sat"
// gives "the ", an italic "cat" and " sat". An empty "{}" leaves nothing, and an unmatched "{"
// stays literal.
void add_formatted_text_to_cell(docx::Cell cell, const QString& text,
                                const std::optional<std::vector<double>>& tab_stops_inches) {
    std::vector<docx::Paragraph> ps = cell.paragraphs();
    for (size_t i = 1; i < ps.size(); ++i) ps[i].remove();
    for (docx::Table t : cell.tables()) t.remove();
    docx::Paragraph p = cell.first_paragraph();
    p.remove_content();
    if (tab_stops_inches)
        for (double inches : *tab_stops_inches) p.add_left_tab_stop(static_cast<int>(std::lround(inches * kInch)));
    // Built once on first use and never destroyed.
    static const auto& braces = *new QRegularExpression(QStringLiteral("\\{([^}]*)\\}"));
    // "\r\n" is tried first, so a CRLF counts as a single break.
    static const auto& breaks = *new QRegularExpression(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(breaks);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) p.add_run().add_break();
        const QString& line = lines[i];
        qsizetype pos = 0;
        auto it = braces.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() > pos) p.add_run(line.mid(pos, m.capturedStart() - pos));
            if (!m.captured(1).isEmpty()) p.add_run(m.captured(1)).set_italic(true);
            pos = m.capturedEnd();
        }
        if (pos < line.size()) p.add_run(line.mid(pos));
    }
}

}  // namespace word_export
