// The quick-answer pages ("빠른 정답 찾기"): per section a heading and two-row grids, question
// numbers in a shaded top row and shortened answers under them.
#include <QRegularExpression>
#include <cmath>

#include "word_export/textbook_blocks.h"
#include "word_export/converter.h"

namespace word_export {

namespace {

QStringList lines_of(const QString& text) {
    // "\r\n" is listed first so a Windows line end counts as one break, not two.
    static const auto& breaks = *new QRegularExpression(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

// Each line cut after the earliest of `marks`; a line without any stays whole.
QString cut_after_first_mark(const QString& text, const QString& marks) {
    QStringList out;
    for (const QString& line : lines_of(text)) {
        qsizetype first = -1;
        for (QChar m : marks) {
            const qsizetype at = line.indexOf(m);
            // Keeps the position of the earliest mark in the line, whichever mark it is.
            if (at >= 0 && (first < 0 || at < first)) first = at;
        }
        // The cut keeps the mark itself; for example, "x ⓑ y ⓐ z" with marks "ⓐⓑ" becomes "x ⓑ".
        out << (first < 0 ? line : line.left(first + 1));
    }
    return out.join(u'\n');
}

bool is_writing_type(const QString& type) {
    // This is an exact comparison against the three writing types.
    return type == u"영작1" || type == u"영작2" || type == u"주제영작";
}

}  // namespace

QString shorten_quick_answer(const QString& section_title, const QString& answer) {
    // The first stages of 어휘 and 어법 are cut after the first ⓐ or ⓑ, and 연결어 after the first
    // circled digit; any other section keeps its answer whole.
    if (section_title.contains(u"어휘1단계") || section_title.contains(u"어휘2단계") ||
        section_title.contains(u"어법1단계"))
        return cut_after_first_mark(answer, QStringLiteral("ⓐⓑ"));
    if (section_title.contains(u"연결어")) return cut_after_first_mark(answer, QStringLiteral("①②③④⑤"));
    return answer;
}

QString shorten_writing_explanation(const QString& section_type, const QString& explanation) {
    QString t = explanation;
    const qsizetype full = t.indexOf(QStringLiteral("[전문해석]"));
    // Everything from "[전문해석]" on is dropped.
    if (full >= 0) t = t.left(full);
    // "정답:" is three UTF-16 units, so mid(3) removes only the label.
    if (t.trimmed().startsWith(QStringLiteral("정답:"))) t = t.trimmed().mid(3).trimmed();
    if (section_type == u"주제영작") {
        static const auto& group = *new QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*"));
        // Each parenthesised group is removed along with the whitespace around it, so "A (B) C"
        // becomes "AC".
        t.remove(group);
    }
    return t.trimmed();
}

void ExcelToWordConverter::빠른정답찾기용(docx::Document& doc, const SectionsDict& sections_dict, const QString&) {
    // With no sections, a notice is shown and nothing is written.
    if (sections_dict.empty()) {
        open_nothing_to_export(answer_texts::kNothingToExportGrids);
        return;
    }
    for (const auto& [title, entries] : sections_dict) {
        // Skipped sections get no heading either.
        if (should_skip_section_in_answers(title)) continue;
        빠른정답찾기(doc, title, entries);
        doc.flush_finished_body();  // the section's grids are finished: out of memory
    }
}

void ExcelToWordConverter::빠른정답찾기(docx::Document& doc, const QString& section_title,
                                     const AnswerEntries& entries) {
    doc.body().add_paragraph(section_title + QStringLiteral("_정답"), QStringLiteral("Heading_ans"));
    // 빈칸암기 sections get the heading and a reference note instead of a grid.
    if (section_title.contains(u"빈칸암기")) {
        doc.body().add_paragraph(QStringLiteral("'정답 및 해설' 참조"), QStringLiteral("Normal_modified"));
        return;
    }
    const QString type = answer_section_type(section_title);
    const bool writing = is_writing_type(type);
    // Wide sections use 5 left-aligned columns of 1.4 inches (2016 twips); the rest use 10 centred
    // columns of 0.7 inches (1008 twips). Both come to 7 inches across.
    const bool wide = writing || section_title.contains(u"영영정의문제");
    const int columns = wide ? 5 : 10;
    const int width = static_cast<int>(std::lround((wide ? 1.4 : 0.7) * 1440));
    const docx::Alignment align = wide ? docx::Alignment::Left : docx::Alignment::Center;
    // When titles are cut, only the leading number is kept, so "12. Unit" becomes "12."; a title
    // with no leading number stays whole.
    const bool cut_titles = section_title.contains(u"실전모의") || passage_number_numeric;
    static const auto& numbered = *new QRegularExpression(QStringLiteral("^(\\d+\\.)"));
    const docx::Border edge{QStringLiteral("single"), 8, 0, QStringLiteral("auto")};

    // One two-row table is made per `columns` entries. For example, 23 entries in 10 columns give
    // three tables, the last with 3 filled columns and 7 empty but still formatted ones.
    for (size_t start = 0; start < entries.size(); start += static_cast<size_t>(columns)) {
        docx::Table table = doc.body().add_table(2, columns, width);
        for (int c = 0; c < columns; ++c) {
            const size_t i = start + static_cast<size_t>(c);
            if (i < entries.size()) {
                const AnswerEntry& e = entries[i];
                QString top = e.title;
                if (cut_titles) {
                    const QRegularExpressionMatch m = numbered.match(top);
                    if (m.hasMatch()) top = m.captured(1);
                }
                const QString below = writing ? shorten_writing_explanation(type, e.explanation)
                                      : section_title.contains(u"영영정의문제") ? e.answer
                                                                                : shorten_quick_answer(section_title, e.answer);
                // Empty text adds no run, leaving the cell's paragraph empty.
                if (!top.isEmpty()) table.cell(0, c).first_paragraph().add_run(top);
                if (!below.isEmpty()) table.cell(1, c).first_paragraph().add_run(below);
            }
            for (int r = 0; r < 2; ++r) {
                docx::Cell cell = table.cell(r, c);
                set_cell_paragraph_style(cell, QStringLiteral("Normal_exp"));
                set_cell_border(cell, all_four_edges(edge));
                set_cell_margins(cell, 5, 5, 5, 5);
                cell.set_vertical_alignment(docx::VerticalAlignment::Top);
                for (docx::Paragraph p : cell.paragraphs()) {
                    p.set_alignment(align);
                    if (r == 0) {
                        // Bold is applied after the runs exist, so it reaches the number text in
                        // the top row.
                        for (docx::Run run : p.runs()) run.set_bold(true);
                        p.set_keep_with_next();  // the numbers never end a page apart from their answers
                    }
                }
                if (r == 0) cell.set_shading(QStringLiteral("D9D9D9"));
            }
        }
        // Column widths are set again after all cells are filled.
        for (int c = 0; c < columns; ++c) table.set_column_width(c, width);
    }
}

}  // namespace word_export
