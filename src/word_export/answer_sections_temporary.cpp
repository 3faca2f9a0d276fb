// TEMPORARY: see answer_sections_temporary.h; deleted when the real routines land.
#include "word_export/answer_sections_temporary.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/log.h"

namespace word_export {

// Returns one entry per side, each a copy of edge.
CellBorderEdges all_four_edges(const docx::Border& edge) {
    return {{docx::BorderSide::Top, edge},
            {docx::BorderSide::Left, edge},
            {docx::BorderSide::Bottom, edge},
            {docx::BorderSide::Right, edge}};
}

void set_cell_paragraph_style(docx::Cell cell, const QString& style_name) {
    for (docx::Paragraph p : cell.paragraphs()) p.set_style(style_name);
}

void set_cell_font_hdr(docx::Cell cell, const QString& font_name, double size) {
    for (docx::Paragraph p : cell.paragraphs()) {
        for (docx::Run r : p.runs()) {
            r.set_font(font_name);
            // Header runs are bold and one point larger than size: 9 gives 10.
            r.set_size(size + 1);
            r.set_bold(true);
        }
        p.set_alignment(docx::Alignment::Center);
        p.set_line_spacing(1.1);
    }
}

void set_cell_border(docx::Cell cell, const CellBorderEdges& edges) {
    for (const auto& [side, border] : edges) cell.set_border(side, border);
}

void set_cell_margins(docx::Cell cell, double top, double bottom, double left, double right) {
    // Takes top, bottom, left, right but passes them to set_margins as top, left, bottom, right.
    cell.set_margins(top, left, bottom, right);
}

void add_formatted_text_to_cell(docx::Cell cell, const QString& text,
                                const std::optional<std::vector<double>>& tab_stops_inches) {
    // Clears the cell down to its first paragraph, dropping later paragraphs, nested tables and
    // that paragraph's content, so the text replaces whatever the cell held.
    std::vector<docx::Paragraph> ps = cell.paragraphs();
    for (size_t i = 1; i < ps.size(); ++i) ps[i].remove();
    for (docx::Table t : cell.tables()) t.remove();
    docx::Paragraph p = cell.first_paragraph();
    p.remove_content();
    if (tab_stops_inches)
        for (double inches : *tab_stops_inches) p.add_left_tab_stop(static_cast<int>(std::lround(inches * 1440)));
    // Text in braces becomes an italic run without the braces, and "{}" adds nothing: "a {b} c"
    // gives "a ", italic "b", " c".
    static const QRegularExpression braces(QStringLiteral("\\{([^}]*)\\}"));
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(breaks);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Lines after the first start with a line-break run, so all the text stays in one
        // paragraph; CRLF, LF and CR each count as one break.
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

EditedRow process_question_part(docx::Document*, const QString& function_name, const EditingTexts& texts,
                                logging::Logger& log, bool) {
    // Only this key is handled: the result fills both the question and answer parts, and a blank
    // explanation becomes one space.
    if (function_name == QStringLiteral("빈칸암기_정답_편집"))
        return {texts.title, texts.passage, {}, texts.result, texts.result,
                texts.explanation_part.trimmed().isEmpty() ? QStringLiteral(" ") : texts.explanation_part};
    // Any other key is logged, and the input's answer and explanation come back with an empty
    // question part.
    log.error(QStringLiteral("편집 함수가 없습니다: ") + function_name);
    return {texts.title, texts.passage, {}, {}, texts.answer_part, texts.explanation_part};
}

}  // namespace word_export
