// The textbook passage block "<n>. 본문정리": passage by passage, the passage once (in a box,
// or beside its translation in a two-column table) and then the material of every checked
// textbook type, with the sentence drills 한줄해석연습 and 한줄영작연습.
#include <QRegularExpression>
#include <optional>

#include "core/word_count.h"
#include "platform/log.h"
#include "platform/nlp/nlp.h"
#include "platform/random.h"
#include "platform/xlsx/workbook.h"
#include "word_export/converter.h"
#include "word_export/editing_functions.h"
#include "word_export/textbook_blocks.h"

namespace word_export {

namespace {

// Each name is at once a checkbox key, a sheet name and, after "► ", a subsection heading.
const QString k지문분석 = QStringLiteral("지문분석");
const QString k한글해석 = QStringLiteral("한글해석");
const QString k직독직해 = QStringLiteral("직독직해");
const QString k단어정리 = QStringLiteral("단어정리");
const QString k한줄해석연습 = QStringLiteral("한줄해석연습");
const QString k한줄영작연습 = QStringLiteral("한줄영작연습");
// In the 지문분석 text, what comes before this heading is shown as the passage and what comes from it
// on forms the 지문분석 subsection.
const QString kStructureHeading = QStringLiteral("# 1. 전체 지문의 내용 구조 정리");

// A fixed order kept by `enabled`, so it also decides whose column b supplies a passage when
// several sheets hold the id.
const QStringList& textbook_types() {
    static const auto& types =
        *new QStringList{k지문분석, k한글해석, k직독직해, k단어정리, k한줄해석연습, k한줄영작연습};
    return types;
}

// Only outer marks go: "[in spite of]" becomes "in spite of", inner marks stay.
QString strip_marks(QString token) {
    static const auto& marks = *new QString(QStringLiteral("[]<>"));
    while (!token.isEmpty() && marks.contains(token.front())) token.remove(0, 1);
    while (!token.isEmpty() && marks.contains(token.back())) token.chop(1);
    return token;
}

}  // namespace

void ExcelToWordConverter::write_textbook_block(docx::Document& doc, xlsx::Workbook& wb,
                                                const ExportCheckboxState& last_state, const QStringList& rows_order,
                                                int section_number, SectionsDict& sections_dict) {
    // Table mode needs all three flags; it governs the section calls here and around each
    // passage's table.
    const bool table_mode = jimun_analysis_interpretation_right && two_column && current_column_mode;
    // 1. columns
    if (table_mode) {
        if (!doc.body().paragraphs().empty())
            open_section(doc, false);
        else
            setup_section(doc, doc.sections().back(), false);
    }
    // 2. heading
    const QString section_title = QString::number(section_number) + QStringLiteral(". 본문정리");
    // section_title is also the key of the answer entries written at the end.
    add_titled_paragraph(doc, QStringLiteral("Heading 1"), section_title, selected_font_for_title);

    // 3. export list, enabled types and their rows
    const QStringList ids = export_list();
    QStringList enabled;
    for (const QString& t : textbook_types())
        if (is_checked(last_state, t)) enabled << t;
    std::map<QString, RowMap> type_data;
    for (const QString& t : enabled)
        if (wb.has_sheet(t)) type_data[t] = read_row_map(wb.sheet(t));
    // Null when the type's sheet is missing or lacks the id; the pointer goes into type_data,
    // which is not changed after this point, so it stays valid through the loop.
    auto row_for = [&](const QString& type, const QString& id) -> const SheetRow5* {
        auto data = type_data.find(type);
        if (data == type_data.end()) return nullptr;
        auto row = data->second.find(id);
        return row == data->second.end() ? nullptr : &row->second;
    };
    // subsections in the export window's order (a type missing from it goes last)
    QStringList order = enabled;
    // stable_sort keeps textbook_types order among ties, and types absent from rows_order all rank
    // after it: rows_order [한글해석, 지문분석] with 지문분석, 한글해석, 단어정리 enabled gives 한글해석, 지문분석, 단어정리.
    std::stable_sort(order.begin(), order.end(), [&](const QString& a, const QString& b) {
        auto place = [&](const QString& t) {
            const qsizetype i = rows_order.indexOf(t);
            return i < 0 ? rows_order.size() : i;
        };
        return place(a) < place(b);
    });
    const bool analysis_on = enabled.contains(k지문분석);
    const bool translation_on = enabled.contains(k한글해석);

    // 4. passages
    for (qsizetype j = 0; j < ids.size(); ++j) {
        const QString& id = ids[j];
        QString passage;
        // The first enabled type with a row for the id gives the passage from column b; the search
        // stops there even if that cell is empty, which logs the error and skips the passage.
        for (const QString& t : enabled)
            if (const SheetRow5* r = row_for(t, id)) {
                passage = r->b;
                break;
            }
        if (passage.isEmpty()) {
            app_logger->error(QStringLiteral("[에러★] '") + id + QStringLiteral("' 지문을 찾을 수 없습니다."));
            continue;
        }
        // In table mode each passage after the first opens a new section.
        if (j > 0 && table_mode) open_section(doc, false);
        add_titled_paragraph(doc, QStringLiteral("Heading_num"), id, selected_font_for_num);

        QString shown = passage;
        // With 지문분석 on and its column c holding the structure heading, the box shows the annotated
        // text before the heading instead of the plain passage.
        if (analysis_on)
            if (const SheetRow5* r = row_for(k지문분석, id); r && r->c.contains(kStructureHeading))
                shown = r->c.left(r->c.indexOf(kStructureHeading)).trimmed();

        bool translation_in_table = false;
        if (!shown.isEmpty()) {
            // With sentence splitting each circled number starts a new line.
            const QStringList lines =
                (jimun_analysis_sentence_split ? split_text_at_circled_numbers(shown) : shown).split(u'\n');
            if (jimun_analysis_interpretation_right) {
                auto [left, right] = create_two_column_passage_table(doc);
                apply_jimun_analysis_formatting_to_cell(left, lines);
                // The right cell is filled only from a non-empty 한글해석 cell not starting with
                // "Error"; with 지문분석 on its sentences are numbered to match the passage's circled
                // numbers, and the separate 한글해석 subsection is then skipped.
                if (translation_on)
                    if (const SheetRow5* r = row_for(k한글해석, id);
                        r && !r->c.isEmpty() && !r->c.startsWith(QStringLiteral("Error"))) {
                        const QString text = analysis_on ? add_circled_numbers_to_sentences(r->c) : r->c;
                        apply_hanjul_haesuk_formatting_to_cell(right, text.split(u'\n'));
                        translation_in_table = true;
                    }
                if (table_mode) open_section(doc, true);
            } else {
                apply_jimun_analysis_formatting(create_bordered_paragraph(doc), lines);
            }
        }

        for (const QString& type : order) {
            if (type == k한글해석 && translation_in_table) continue;
            const SheetRow5* row = row_for(type, id);
            // A missing, error-marked or blank row gives no subsection at all, not even its
            // heading.
            if (!row || row->c.startsWith(QStringLiteral("Error")) || row->c.trimmed().isEmpty()) continue;
            const EditedRow e = process_question_part(&doc, type + QStringLiteral("_편집"),
                                                      {row->a, row->b, row->c, row->d, row->e}, *app_logger,
                                                      row_needs_two_column);
            const QString& q = e.question_part;
            // 한줄영작연습 writes its own numbered heading for each drill mode.
            if (type != k한줄영작연습) {
                docx::Paragraph h = add_titled_paragraph(doc, QStringLiteral("Heading_num"),
                                                         QStringLiteral("► ") + type, selected_font_for_num);
                docx::Run run = h.runs().front();
                run.set_bold(true);
                run.set_size(size_text + 1);
            }
            if (type == k한글해석) {
                // Inline numbering keeps the translation's paragraphs as they were.
                const QString text = analysis_on ? number_sentences_inline(q) : q;
                apply_italic_to_paragraph(create_bordered_paragraph(doc), text.split(u'\n'));
            } else if (type == k단어정리) {
                if (two_column)
                    create_vocabulary_table_2col(doc, q);
                else
                    create_vocabulary_table_4col(doc, q);
            } else if (type == k지문분석) {
                const qsizetype at = q.indexOf(kStructureHeading);
                // Only the part from the structure heading on, since the part before it already
                // appeared as the passage; without the heading, the whole text.
                add_markdown_content(doc, at < 0 ? q : kStructureHeading + q.mid(at + kStructureHeading.size()));
            } else if (type == k직독직해) {
                for (const QString& line : q.split(u'\n'))
                    add_paragraph_for_교재제작(doc, line, QStringLiteral("Normal_modified"));
            } else if (type == k한줄해석연습) {
                write_translation_drill(doc, q);
            } else if (type == k한줄영작연습) {
                write_writing_drill(doc, q);
            }
            // 지문분석 and 한글해석 are followed by a blank paragraph, every other type by a page break.
            const bool page_break = type != k지문분석 && type != k한글해석;
            if (page_break)
                add_page_break(doc);
            else
                doc.body().add_paragraph({}, QStringLiteral("Normal_modified"));
        }
        // A page break between passages, none after the last.
        if (j + 1 < ids.size()) add_page_break(doc);
    }

    // 9. one answer entry of blanks per id (the answer pages pass this section over)
    AnswerEntries& entries = sections_dict[section_title];
    // Every id gets an entry, including passages skipped above.
    for (const QString& id : ids) entries.push_back({id, QStringLiteral(" "), QStringLiteral(" ")});
}

// Markers switch the state: [영어] writes the instruction and starts the questions; [해석] either
// starts the answers on a new page or, with answers off, skips every line until the next [영어].
// Lines outside any part are written as they are.
void ExcelToWordConverter::write_translation_drill(docx::Document& doc, const QString& q) {
    const QString style = QStringLiteral("Normal_modified");
    bool english = false, korean = false, skipping = false;
    for (const QString& line : q.split(u'\n')) {
        const QString s = line.trimmed();
        if (s == u"[해석]") {
            english = korean = skipping = false;
            if (hanjul_interpretation_include_answer) {
                add_page_break(doc);
                korean = true;
                add_paragraph_for_교재제작(doc, QStringLiteral("[한줄해석연습 정답]"), style);
            } else {
                skipping = true;
            }
            continue;
        }
        if (s == u"[영어]") {
            skipping = korean = false;
            english = true;
            add_paragraph_for_교재제작(doc, QStringLiteral("다음 주어진 문장의  한글 해석을 쓰세요."), style);
            continue;
        }
        if (skipping) continue;
        // A question is a line starting with a digit with a period in its first three characters,
        // e.g. "12. He ran.", followed by an arrow line and a blank line; "123. " does not count.
        if (english && !s.isEmpty() && s.front().isDigit() && s.left(3).contains(u'.')) {
            add_paragraph_for_교재제작(doc, line, style);
            add_paragraph_for_교재제작(doc, QStringLiteral("→"), style);
            add_paragraph_for_교재제작(doc, QString(), style);
        } else if (korean) {
            docx::Paragraph p = add_paragraph_for_교재제작(doc, line, style);
            // Answer runs with a size set become one point smaller than size_text.
            for (docx::Run r : p.runs())
                if (r.size()) r.set_size(size_text - 1);
        } else {
            add_paragraph_for_교재제작(doc, line, style);
        }
    }
}

// tokens is taken by value, so the shuffle leaves the caller's list alone. Marks are stripped;
// unless keep_case, tokens go lower-case except "I" and a token the pipeline tags alone as PROPN.
// ["he", "Ran"] may give "(ran / he)"; no tokens give "()".
QString ExcelToWordConverter::drill_hint(QStringList tokens, bool keep_case) const {
    rng::shuffle(tokens.begin(), tokens.end());
    QStringList out;
    for (const QString& raw : tokens) {
        const QString t = strip_marks(raw);
        if (keep_case || t == u"I") {
            out << t;
            continue;
        }
        bool proper = false;
        if (nlp) {
            const std::vector<nlp::Token> tags = nlp->tokens(t);
            proper = !tags.empty() && tags.front().pos == u"PROPN";
        }
        out << (proper ? t : t.toLower());
    }
    return QStringLiteral("(") + out.join(QStringLiteral(" / ")) + QStringLiteral(")");
}

void ExcelToWordConverter::write_writing_drill(docx::Document& doc, const QString& q) {
    const QString style = QStringLiteral("Normal_modified");
    // 1. sentence pairs
    QStringList english, korean;
    enum { None, English, Korean } part = None;
    // Lines are gathered under the last marker seen; those before any marker and blank ones are
    // dropped, and the two lists pair by index.
    for (const QString& line : q.split(u'\n')) {
        const QString s = line.trimmed();
        if (s == u"[영어]") {
            part = English;
        } else if (s == u"[해석]") {
            part = Korean;
        } else if (!s.isEmpty() && part == English) {
            english << s;
        } else if (!s.isEmpty() && part == Korean) {
            korean << s;
        }
    }
    // Padding with empty strings keeps index k valid in both lists during the drills.
    if (english.size() != korean.size()) {
        app_logger->warning(QStringLiteral("한줄영작연습: Korean sentences (%1) != English sentences (%2). Padding shorter list.")
                                .arg(korean.size())
                                .arg(english.size()));
        while (english.size() < korean.size()) english << QString();
        while (korean.size() < english.size()) korean << QString();
    }
    auto para = [&](const QString& text) { add_paragraph_for_교재제작(doc, text, style); };
    auto empty_paragraphs = [&](int n) {
        for (int i = 0; i < n; ++i) para({});
    };

    // 2-3. the modes
    enum Mode { Scramble, FormChange, KoreanOnly };
    // Modes run in this fixed order, numbered (1), (2)... by position among those chosen, with a
    // page break between them.
    std::vector<Mode> modes;
    if (hanjul_writing_word_scramble) modes.push_back(Scramble);
    if (hanjul_writing_word_form_change) modes.push_back(FormChange);
    if (hanjul_writing_korean_only) modes.push_back(KoreanOnly);
    static const auto& leading_number = *new QRegularExpression(QStringLiteral("^\\d+\\.\\s*"));
    for (size_t i = 0; i < modes.size(); ++i) {
        if (i > 0) add_page_break(doc);
        docx::Paragraph h = add_titled_paragraph(doc, QStringLiteral("Heading_num"),
                                                 QStringLiteral("► 한줄영작연습 (%1)").arg(i + 1), selected_font_for_num);
        docx::Run run = h.runs().front();
        run.set_bold(true);
        run.set_size(size_text + 1);
        switch (modes[i]) {
        case Scramble:
            para(QStringLiteral("다음 주어진 단어를 올바른 순서로 배열하여 영어로 영작하세요."));
            for (qsizetype k = 0; k < english.size(); ++k) {
                para(korean[k]);
                para(drill_hint(_tokenize_keep_brackets(english[k]), false));
                para(QStringLiteral("→"));
                const int w = wordcount::count_words(english[k]);
                // Answer space grows with length: w = 30 gives 3 + 2 + 2 = 7 blank lines in the
                // two-column layout, 1 + 1 = 2 otherwise.
                empty_paragraphs(two_column ? 3 + (w > 15 ? 2 : 0) + (w > 25 ? 2 : 0) + (w > 35 ? 2 : 0)
                                            : 1 + (w > 20 ? 1 : 0) + (w > 40 ? 2 : 0));
            }
            break;
        case FormChange:
            para(QStringLiteral("다음 주어진 단어를 활용하여 영어로 영작하세요. (어형변화 가능, 단어추가 가능)"));
            for (qsizetype k = 0; k < english.size(); ++k) {
                // A leading "12. " is removed before counting, so "(총 n단어)" counts only the
                // sentence's own words; the hint shows lemmas, not the words as written.
                const int w = wordcount::count_words(QString(english[k]).remove(leading_number));
                para(korean[k] + QStringLiteral(" (총 %1단어)").arg(w));
                para(drill_hint(_lemmatize_tokens(english[k]), true));
                para(QStringLiteral("→"));
                empty_paragraphs(1 + (w > 20 ? 1 : 0));
            }
            break;
        case KoreanOnly:
            para(QStringLiteral("다음 주어진 문장을 영어로 영작하세요."));
            for (qsizetype k = 0; k < english.size(); ++k) {
                para(korean[k]);
                para(QStringLiteral("→"));
                empty_paragraphs(1 + (wordcount::count_words(english[k]) > 20 ? 1 : 0));
            }
            break;
        }
    }
    // 4. the answers
    if (hanjul_writing_include_answer && !modes.empty()) {
        add_page_break(doc);
        para(QStringLiteral("[한줄영작연습 정답]"));
        for (const QString& s : english) para(s);
    }
}

}  // namespace word_export
