// The mock-exam and past-exam pages of the question document: every usable row of the sheet
// in sheet order, laid out like the printed exam (numbered items, boxed passages, writing
// lines, multi-question sets, sources, the pictures of chart and notice items).
#include "word_export/exam_pages.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>

#include "core/app_state.h"
#include "core/decimal_text.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/xlsx/workbook.h"
#include "word_export/converter.h"
#include "word_export/editing_functions.h"

namespace word_export {

// ---- cuts ------------------------------------------------------------------------------------------

SubQuestions split_sub_questions(const QString& text, const QString& prefix) {
    // The prefix is escaped so it matches literally, and it must be followed by one or more digits
    // and ')'. With prefix "문제", "intro 문제1) A 문제2) B" gives ("문제1)", "A") and ("문제2)", "B"), and
    // the intro before the first marker is dropped.
    const QRegularExpression marker(QRegularExpression::escape(prefix) + QStringLiteral("\\d+\\)"));
    SubQuestions out;
    std::vector<QRegularExpressionMatch> ms;
    auto it = marker.globalMatch(text);
    while (it.hasNext()) ms.push_back(it.next());
    for (size_t i = 0; i < ms.size(); ++i) {
        const qsizetype from = ms[i].capturedEnd();
        // Each part runs from the end of its marker to the start of the next one; the last part
        // runs to the end of the text.
        const qsizetype to = i + 1 < ms.size() ? ms[i + 1].capturedStart() : text.size();
        out.emplace_back(ms[i].captured().trimmed(), text.mid(from, to - from).trimmed());
    }
    // A text with no marker gives an empty list.
    return out;
}

SubQuestions split_multi_questions(const QString& text) { return split_sub_questions(text, QStringLiteral("문제")); }

QStringList split_answers(const QString& answer_part) {
    QStringList out;
    // Gives one entry per Unicode code point, going through UCS-4 so characters outside the BMP
    // stay whole. "②④" gives ["②", "④"], and spaces or line breaks also become entries.
    for (char32_t c : answer_part.toUcs4()) out << QString::fromUcs4(&c, 1);
    return out;
}

std::map<QString, QString> split_explanations(const QString& explanation_part) {
    std::map<QString, QString> out;
    // Keyed by marker, such as "문제2)". A repeated marker keeps the content of its last occurrence.
    for (const auto& [marker, content] : split_multi_questions(explanation_part)) out[marker] = content;
    return out;
}

QString past_exam_source(const QString& passage_id) {
    // Expects exactly four '-' separated parts; any other count gives an empty source, and no
    // "[출처]" line is added. "2023-6-고2-21" gives "고2 2023년 6월 21번": third part, year, month, then
    // the last part.
    const QStringList parts = passage_id.split(u'-');
    if (parts.size() != 4) return {};
    const QString& year = parts[0];
    QString source = parts[2] + u' ' + year + QStringLiteral("년 ") + parts[1] + QStringLiteral("월 ") + parts[3] +
                     QStringLiteral("번");
    // A 고3 November id drops "고3" and turns "11월" into "수능". "2023-11-고3-20" becomes " 2023년 수능
    // 20번" before the year text is replaced.
    if (source.contains(QStringLiteral("고3")) && source.contains(QStringLiteral("11월"))) {
        source.remove(QStringLiteral("고3"));
        source.replace(QStringLiteral("11월"), QStringLiteral("수능"));
        // the next year, counted in decimal digits (no int to run past)
        if (const auto y = decimal_text::whole_number(year.trimmed()))
            source.replace(year + QStringLiteral("년"), decimal_text::successor(*y));
    }
    // The trim removes the leading space left where "고3" was removed.
    return source.trimmed();
}

QString item_picture_segment(const QString& passage_id) {
    // Removes every '고' from the id and passes the UTF-8 bytes through http::url_encode, so the
    // result can stand as one path segment of the picture address.
    const QString name = QString(passage_id).remove(u'고');
    return QString::fromStdString(http::url_encode(name.toStdString()));
}

namespace {

// The paragraph style of most body lines on these pages.
const QString kModified = QStringLiteral("Normal_modified");

// Keeps the order of `words`. The heading printers hand the list to add_formatted_text, so only
// the words the line actually contains are passed on.
QStringList present_words(const QString& line, const QStringList& words) {
    QStringList out;
    for (const QString& w : words)
        if (line.contains(w)) out << w;
    return out;
}

const QStringList& mock_heading_words() {
    // Mock headings also mark "모두"; past headings do not, and set questions mark "다른" in its
    // place.
    static const auto& w = *new QStringList{"없는", "않는", "않은", "틀린", "2개", "3개", "모두"};
    return w;
}
const QStringList& past_heading_words() {
    static const auto& w = *new QStringList{"없는", "않는", "않은", "틀린", "2개", "3개"};
    return w;
}
const QStringList& set_question_words() {
    static const auto& w = *new QStringList{"없는", "않는", "않은", "다른", "틀린", "2개", "3개"};
    return w;
}


}  // namespace

// ---- the layouts shared by the exam pages ---------------------------------------------------------------

namespace {

// Bundles the converter and the target document, so both printers write with short calls.
struct ExamWriter {
    ExcelToWordConverter& c;
    docx::Document& doc;

    // All lines go into one bordered paragraph.
    void box(const QStringList& lines) const { c.apply_bold_underline_to_paragraph(c.create_bordered_paragraph(doc), lines); }

    // The passage form of the mock pages: a box, or plain lines with borders off.
    void passage_form(const QString& text) const { c.write_passage_block(doc, text.split(u'\n'), c.border_flag); }

    // "함축의미" takes precedence over "영작2". The word-count form applies only when writing_counts is
    // true, which the mock printer passes and the past printer does not.
    void heading_line(const QString& type, const QString& line, const QStringList& words, bool writing_counts) const {
        docx::Paragraph p = doc.body().add_paragraph({}, QStringLiteral("Normal_left"));
        if (type.contains(QStringLiteral("함축의미")))
            ExcelToWordConverter::테이블없는본문_괄호에볼드밑줄더하기(p, line);
        else if (writing_counts && type.contains(QStringLiteral("영작2")))
            ExcelToWordConverter::테이블없는본문_영작단어수에볼드밑줄더하기(p, line);
        else
            ExcelToWordConverter::add_formatted_text(p, line, present_words(line, words));
    }

    // The writing items: the 보기 part with its answer lines, written line by line.
    void answer_lines(const QString& bogi) const {
        // The answer lines use the mock-exam form, and the converter's two-column flag for the
        // current row.
        c.write_question_lines(doc, ExcelToWordConverter::with_answer_lines(bogi, c.row_needs_two_column,
                                                                            AnswerLineForm::MockExam));
    }

    // Lines of a past item's question part: "*" notes right-aligned, the rest plain.
    void note_lines(const QString& text) const {
        for (const QString& line : text.split(u'\n'))
            doc.body().add_paragraph(line, line.startsWith(u'*') ? QStringLiteral("Normal_right") : kModified);
    }
};

// One item of the sheet: its key and the texts of the row that last held it.
struct Item {
    QString key;
    SheetRow5 row;
};

bool usable(const QString& c) {
    // A text is unusable when it is empty, equals the not-made marker, or starts with "Error".
    // Whitespace-only text counts as usable.
    return !c.isEmpty() && c != u"문제 미출제 (문장 수 부족)" && !c.startsWith(QStringLiteral("Error"));
}

}  // namespace

// ---- the common walk ---------------------------------------------------------------------------------------

namespace {

enum class ExamKind { Mock, Past };

// What the printer of one item reports back.
struct Printed {
    bool stop = false;        // the empty-answer box: the rest of the sheet is dropped
    bool counts = true;       // counts for the page break
};

}  // namespace

// Walks the sheet and prints its items with `print` (item number, key, passage id, type, edited row).
static void walk_exam_sheet(ExcelToWordConverter& c, xlsx::Workbook& wb, const QString& row_key, docx::Document& doc,
                            int section_number, ExamKind kind,
                            const std::function<Printed(int& n, const QString& section_title, const Item& item,
                                                        const QString& passage_id, const QString& type,
                                                        const EditedRow& e)>& print) {
    logging::Logger& log = *c.app_logger;
    // A missing sheet is logged and nothing is printed, not even the section heading.
    if (!wb.has_sheet(row_key)) {
        log.error(QStringLiteral("Sheet %1 does not exist in the workbook.").arg(row_key));
        return;
    }
    // "N. sheet" is both the heading text and the key of this section's answers in sections_dict.
    // The empty-answer messages cut it back to the sheet name after ". ".
    const QString section_title = QString::number(section_number) + QStringLiteral(". ") + row_key;
    ExcelToWordConverter::add_titled_paragraph(doc, QStringLiteral("Heading 1"), section_title,
                                               c.selected_font_for_title);

    std::vector<Item> items;
    std::map<QString, size_t> place;
    // Rows are gathered by trimmed column A first. A repeated key is warned about and replaces the
    // earlier row's texts, but keeps the place of the first row in the order.
    for (SheetRow5& row : read_rows(wb.sheet(row_key))) {
        const QString key = row.a.trimmed();
        if (auto it = place.find(key); it != place.end()) {
            c.export_warnings.push_back({row_key, key, export_reasons::duplicate_id()});
            items[it->second].row = std::move(row);
            continue;
        }
        place[key] = items.size();
        items.push_back({key, std::move(row)});
    }
    const QString sep = QStringLiteral(" // ");
    auto editing_name = [&](const QString& key) {
        return kind == ExamKind::Mock ? mocktest_editing_key(key) : past_exam_editing_key(key);
    };
    // Counts the items that pass the same three checks as the loop below (separator, usable text,
    // known key). This lets the page-break step tell when the last printable item has been
    // reached.
    int valid = 0;
    for (const Item& item : items)
        if (item.key.contains(sep) && usable(item.row.c) && FUNCTION_MAP().count(editing_name(item.key))) ++valid;

    // n is the next item number, passed to the printer by reference so a set can advance it by
    // several. m counts counted items since the last break, and p counts counted items so far.
    int n = 1, m = 0, p = 0;
    // A value of zero or less turns page breaks off.
    const int per_page = c.page_break_after_passages();
    for (const Item& item : items) {
        const qsizetype at = item.key.indexOf(sep);
        // A key without " // " is warned about, skipped, and takes no item number.
        if (at < 0) {
            log.error(QStringLiteral("Invalid passage_id format: ") + item.key);
            c.export_warnings.push_back({row_key, item.key, export_reasons::malformed_key()});
            continue;
        }
        // "2023-6-고2-21 // 빈칸추론_Normal" gives passage id "2023-6-고2-21" and type "빈칸추론_Normal".
        const QString passage_id = item.key.left(at).trimmed();
        const QString type = item.key.mid(at + sep.size()).trimmed();
        const QString& question = item.row.c;
        if (!usable(question)) {
            log.info(item.key + QStringLiteral(": 문제 조건에 맞지 않아 추출하지 않습니다."));
            // The warning reason depends on whether the text starts with "Error"; any other
            // unusable text is reported as not made.
            c.export_warnings.push_back({row_key, passage_id,
                                         question.startsWith(QStringLiteral("Error"))
                                             ? export_reasons::made_with_error(question)
                                             : export_reasons::not_made(question)});
            continue;
        }
        const QString name = editing_name(item.key);
        // Checked before editing so the warning names the key; the item is skipped and takes no
        // number.
        if (!FUNCTION_MAP().count(name)) {
            log.error(QStringLiteral("Function %1 not found in FUNCTION_MAP.").arg(name));
            c.export_warnings.push_back({row_key, passage_id, export_reasons::no_editing_function(name)});
            continue;
        }
        // The title handed in is the item number followed by '.', such as "3.". Columns B to E
        // fill the passage, question, answer and explanation.
        const EditedRow e = process_question_part(
            &doc, name, {QString::number(n) + u'.', item.row.b, item.row.c, item.row.d, item.row.e}, log,
            c.row_needs_two_column);
        const Printed printed = print(n, section_title, item, passage_id, type, e);
        // Stopping returns at once: the remaining items are not printed and no further break is
        // added.
        if (printed.stop) return;
        if (printed.counts && per_page > 0) {
            ++m;
            ++p;
            // A break follows every per_page counted items, but not after the last valid one. With
            // per_page 2 and valid 4, one break follows item 2, and none follows item 4.
            if (m >= per_page && p < valid) {
                ExcelToWordConverter::add_page_break(doc);
                m = 0;
            }
        }
    }
}

// ---- mock-exam items ------------------------------------------------------------------------------------

void ExcelToWordConverter::handle_mock_test_문제지(xlsx::Workbook& wb, const QString& row_key, docx::Document& doc,
                                                  int section_number, SectionsDict& sections_dict) {
    const ExamWriter w{*this, doc};
    walk_exam_sheet(*this, wb, row_key, doc, section_number, ExamKind::Mock,
                    [&](int& n, const QString& section_title, const Item&, const QString& passage_id,
                        const QString& type, const EditedRow& e) -> Printed {
        // Only 동형문제 types are split into sub-questions, answers and explanations. For the others
        // subs stays empty, so is_set is false.
        const bool same_form = type.contains(QStringLiteral("동형문제"));
        SubQuestions subs, answers, explanations;
        if (same_form) {
            subs = split_sub_questions(e.question_part, QStringLiteral("문제"));
            answers = split_sub_questions(e.answer_part, QStringLiteral("정답"));
            explanations = split_sub_questions(e.explanation_part, QStringLiteral("해설"));
        }
        const int k = static_cast<int>(subs.size());
        // A set needs more than one "문제N)" marker. A text with a single marker prints as one plain
        // item with the unsplit question part.
        const bool is_set = k > 1;
        QString question = e.question_part;
        QString heading;
        if (is_set) {
            // With n 7 and k 3 the heading reads "[7-9] …". The sub-questions are renumbered "7.
            // ", "8. ", "9. " without their markers, and joined by blank lines.
            heading = QStringLiteral("[%1-%2] 다음 글을 읽고 물음에 답하시오.").arg(n).arg(n + k - 1);
            QStringList parts;
            for (int i = 0; i < k; ++i) parts << QString::number(n + i) + QStringLiteral(". ") + subs[i].second;
            question = parts.join(QStringLiteral("\n\n"));
        } else {
            heading = (e.title + u' ' + e.question_line).trimmed();
        }
        w.heading_line(type, heading, mock_heading_words(), true);

        auto writing = [&](const QString& span_pattern) {
            // Removes the first match of the instruction pattern, splits the rest into body and 보기
            // with split_writing_question, then prints the body as the passage and the 보기 with
            // answer lines.
            const QRegularExpression span(span_pattern);
            QString rest = question;
            const QRegularExpressionMatch m = span.match(rest);
            if (m.hasMatch()) rest.remove(m.capturedStart(), m.capturedLength());
            const auto [body, bogi] = split_writing_question(rest.trimmed());
            w.passage_form(body);
            w.answer_lines(bogi);
        };
        // Types are matched by substring and the first fitting branch wins. A 요약문 type therefore
        // also takes the 요약 branch.
        if (type.contains(QStringLiteral("영작1"))) {
            writing(QStringLiteral("다음의[^\\n]*?\\)"));
        } else if (type.contains(QStringLiteral("영작2"))) {
            writing(QStringLiteral("\\[보기\\]에[^\\n]*?\\)"));
        } else if (type.contains(QStringLiteral("주제영작"))) {
            const qsizetype at = question.indexOf(QStringLiteral("윗글의"));
            // Without "윗글의" the body is empty, and the whole question, less any instruction span,
            // becomes the 보기.
            const QString body = at < 0 ? QString() : question.left(at).trimmed();
            static const auto& span = *new QRegularExpression(QStringLiteral("윗글의[^\\n]*?\\)"));
            QString bogi = question;
            if (!body.isEmpty()) bogi.remove(body);
            const QRegularExpressionMatch m = span.match(bogi);
            if (m.hasMatch()) bogi.remove(m.capturedStart(), m.capturedLength());
            w.passage_form(body);
            w.answer_lines(bogi.trimmed());
        } else if (type.contains(QStringLiteral("요약"))) {
            write_summary_block(doc, e.passage, question, border_flag, border_flag);
        } else {
            QString passage = e.passage;
            if (type.contains(QStringLiteral("무관한문장_Hard"))) passage.remove(u'[').remove(u']');
            // With borders on, the passage form is written even for an empty passage. Without
            // borders, an empty passage writes nothing.
            if (border_flag || !passage.isEmpty()) w.passage_form(passage);
            if (!question.trimmed().isEmpty()) {
                if (same_form) {
                    // A set is split at blank lines, including lines of whitespace only, into one
                    // block per sub-question. An empty paragraph is written between blocks.
                    const QStringList blocks = is_set ? question.split(QRegularExpression(QStringLiteral("\\n\\s*\\n")))
                                                      : QStringList{question};
                    for (qsizetype b = 0; b < blocks.size(); ++b) {
                        if (b > 0) doc.body().add_paragraph({}, kModified);
                        bool first = true;
                        for (const QString& line : blocks[b].split(u'\n')) {
                            // Only the first line of a block gets the 동형문제 formatting. A blank
                            // line is skipped and also ends the first-line state, so a block that
                            // begins with a blank line formats none of its lines.
                            if (line.trimmed().isEmpty()) {
                                first = false;
                                continue;
                            }
                            if (first)
                                add_paragraph_with_formatting동형문제(doc, line, kModified, false, true);
                            else
                                add_paragraph_without_formatting(doc, line, kModified);
                            first = false;
                        }
                    }
                } else {
                    for (const QString& line : question.split(u'\n')) add_paragraph_with_formatting(doc, line, kModified);
                }
            }
        }
        doc.body().add_paragraph({}, kModified);

        // An empty answer stops the whole sheet after an error dialog, and the item does not count
        // toward breaks. 영작 types are exempt, because their answer may be empty.
        if (e.answer_part.isEmpty() && !type.contains(QStringLiteral("영작"))) {
            show_error_and_log(QStringLiteral("오류: '%1' 유형의 '%2' 지문에서 문제 오류가 발견되었습니다.\n"
                                              "(오류내용: '정답'칸이 비어 있음)\n해당 문제를 삭제하거나 재출제하세요.")
                                   .arg(section_title.mid(section_title.indexOf(QStringLiteral(". ")) + 2), e.title));
            return {true, false};
        }
        AnswerEntries& entries = sections_dict[section_title];
        if (is_set) {
            // Each sub-question gets its own number and the i-th split answer and explanation. A
            // sub-question with no matching part gets an empty string.
            for (int i = 0; i < k; ++i)
                entries.push_back({QString::number(n + i) + QStringLiteral(". ") + passage_id,
                                   i < static_cast<int>(answers.size()) ? answers[i].second : QString(),
                                   i < static_cast<int>(explanations.size()) ? explanations[i].second : QString()});
            n += k;
        } else {
            entries.push_back({QString::number(n) + QStringLiteral(". ") + passage_id, e.answer_part, e.explanation_part});
            ++n;
        }
        // The default Printed continues the walk and counts the item toward page breaks.
        return {};
    });
}

// ---- past-exam items ------------------------------------------------------------------------------------

void ExcelToWordConverter::handle_past_test_문제지(xlsx::Workbook& wb, const QString& row_key, docx::Document& doc,
                                                  int section_number, SectionsDict& sections_dict) {
    const ExamWriter w{*this, doc};
    walk_exam_sheet(*this, wb, row_key, doc, section_number, ExamKind::Past,
                    [&](int& n, const QString& section_title, const Item& item, const QString& passage_id,
                        const QString& type, const EditedRow& e) -> Printed {
        QString explanation = e.explanation_part;
        const QString source = past_exam_source(passage_id);
        // The "[출처]" line is added only when past_exam_source can read the id, and it goes into
        // the explanation kept for the answer section.
        if (!source.isEmpty()) explanation += QStringLiteral("\n[출처] ") + source;
        AnswerEntries& entries = sections_dict[section_title];

        const bool set1 = type.contains(QStringLiteral("장문독해1"));
        const bool set2 = type.contains(QStringLiteral("장문독해2"));
        if (set1 || set2) {
            docx::Paragraph head = doc.body().add_paragraph({}, kModified);
            // A 장문독해1 set spans two numbers ("[n~n+1]") and a 장문독해2 set spans three ("[n~n+2]").
            // The heading is bold and followed by the question line.
            head.add_run(QStringLiteral("[%1~%2] ").arg(n).arg(n + (set2 ? 2 : 1)) + e.question_line).set_bold(true);
            if (set1) {
                // A 장문독해1 passage is one box. For 장문독해2 each line is placed separately: "(A)" to
                // "(D)" lines centered, '*' lines right-aligned, and every other line in its own
                // box.
                w.box(e.passage.split(u'\n'));
            } else {
                static const auto& part_mark = *new QRegularExpression(QStringLiteral("\\([A-D]\\)"));
                for (const QString& line : e.passage.split(u'\n')) {
                    if (line.contains(part_mark)) {
                        add_paragraph_with_formatting(doc, line, kModified).set_alignment(docx::Alignment::Center);
                    } else if (line.startsWith(u'*')) {
                        doc.body().add_paragraph(line, QStringLiteral("Normal_right"));
                    } else {
                        w.box({line});
                    }
                }
            }
            // The sub-questions come from raw column C, not from the edited question part.
            const SubQuestions subs = split_multi_questions(item.row.c);
            const QStringList answers = split_answers(e.answer_part);
            QString marked = explanation;
            // Marks the explanation so split_explanations can key it: "문제1) A [해설] B" becomes
            // "문제1) A [해설] 문제2) [해설] B", giving "문제1)" → "A [해설]" and "문제2)" → "[해설] B". Text
            // before the first marker is dropped.
            marked.replace(QStringLiteral("[해설]"), QStringLiteral("[해설] 문제2) [해설]"));
            if (set2) marked.replace(QStringLiteral("[해석]"), QStringLiteral("[해석] 문제3) [해석]"));
            const std::map<QString, QString> explanations = split_explanations(marked);
            int s = n;
            for (size_t i = 0; i < subs.size(); ++i, ++s) {
                const QStringList lines = subs[i].second.split(u'\n');
                const QString label = QString::number(s) + QStringLiteral(". ") + lines.front().trimmed();
                ExcelToWordConverter::add_formatted_text(doc.body().add_paragraph({}, QStringLiteral("Normal_left")), label,
                                                         present_words(label, set_question_words()));
                for (qsizetype l = 1; l < lines.size(); ++l) {
                    QString line = lines[l];
                    // Only this exact choice line has the spaces before ② to ⑤ turned into tabs:
                    // "① (a) ② (b)" becomes "① (a)\t② (b)".
                    if (line.contains(QStringLiteral("① (a) ② (b) ③ (c) ④ (d) ⑤ (e)")))
                        for (const char* mark : {" ②", " ③", " ④", " ⑤"})
                            line.replace(QString::fromUtf8(mark), u'\t' + QString::fromUtf8(mark).mid(1));
                    doc.body().add_paragraph(line, kModified);
                }
                // An empty paragraph separates sub-questions, but none follows the last.
                if (i + 1 < subs.size()) doc.body().add_paragraph();
                // The explanation is found by marker, such as "문제2)", and every copy of that
                // marker is removed from its text.
                auto ex = explanations.find(subs[i].first);
                // Set entries carry the number only, without the passage id. A sub-question with
                // no answer left gets "N/A".
                entries.push_back({QString::number(s),
                                   i < static_cast<size_t>(answers.size()) ? answers[static_cast<qsizetype>(i)]
                                                                          : QStringLiteral("N/A"),
                                   ex == explanations.end() ? QString()
                                                            : QString(ex->second).remove(subs[i].first).trimmed()});
            }
            // n moves past the sub-questions, and by at least one even when column C has no
            // markers. Sets return counts false, so they never count toward page breaks.
            n = std::max(s, n + 1);
            doc.body().add_paragraph({}, kModified);
            return {false, false};
        }

        const QString heading = (e.title + u' ' + e.question_line).trimmed();
        w.heading_line(type, heading, past_heading_words(), false);
        // Substring checks in this order decide the layout: summary block, note lines only,
        // picture then note lines, or a boxed passage then note lines.
        if (type.contains(QStringLiteral("요약"))) {
            write_summary_block(doc, e.passage, e.question_part, true, true);
        } else if (type.contains(QStringLiteral("무관한문장")) || type.contains(QStringLiteral("무관한 문장"))) {
            w.note_lines(e.question_part);
        } else if (type.contains(QStringLiteral("도표")) || type.contains(QStringLiteral("안내문"))) {
            insert_item_picture(doc, passage_id);
            w.note_lines(e.question_part);
        } else {
            w.box(e.passage.split(u'\n'));
            w.note_lines(e.question_part);
        }
        doc.body().add_paragraph({}, kModified);
        // Unlike the mock printer, there is no 영작 exemption here, and the message names the
        // heading instead of the title.
        if (e.answer_part.isEmpty()) {
            show_error_and_log(QStringLiteral("오류: '%1' 유형의 '%2' 지문에서 문제 오류가 발견되었습니다.\n"
                                              "(오류내용: '정답'칸이 비어 있음)\n해당 문제를 삭제하거나 재출제하세요.")
                                   .arg(section_title.mid(section_title.indexOf(QStringLiteral(". ")) + 2), heading));
            return {true, false};
        }
        // Numbered items carry only n as their label, and the explanation with its source line.
        entries.push_back({QString::number(n), e.answer_part, explanation});
        ++n;
        return {};
    });
}

// ---- item pictures ------------------------------------------------------------------------------------

void ExcelToWordConverter::insert_item_picture(docx::Document& doc, const QString& passage_id) {
    // The converter's own base URL is used when it is set and non-empty; otherwise the one from
    // app state.
    const QString base = base_url && !base_url->isEmpty() ? *base_url : state::base_url();
    const QString address = base + QStringLiteral("/get_image/") + item_picture_segment(passage_id) + QStringLiteral(".png");
    // The paragraph is added before the fetch, so a failed fetch still leaves an empty
    // left-aligned paragraph.
    docx::Paragraph p = doc.body().add_paragraph();
    p.set_alignment(docx::Alignment::Left);
    // The client is created on the first picture and reused for the later ones.
    if (!http_client) http_client = std::make_shared<http::Client>();
    http::Request req;
    req.url = address.toStdString();
    // The same number of seconds is given for both timeouts.
    req.timeouts = http::Timeouts::seconds(image_timeout_seconds, image_timeout_seconds);
    try {
        const http::Response r = http_client->send(req);
        // Any status other than 200 logs a warning and leaves the paragraph without a picture.
        if (r.status != 200) {
            app_logger->warning(QStringLiteral("Image fetch failed for %1, status=%2").arg(address).arg(r.status));
            return;
        }
        // The response bytes are added as a picture sized by three inches expressed in EMUs.
        p.add_run().add_picture(QByteArray(r.body.data(), static_cast<qsizetype>(r.body.size())),
                                3 * docx::kEmuPerInch);
    } catch (const std::exception& e) {
        app_logger->error(QStringLiteral("Exception fetching image from %1: %2").arg(address, QString::fromUtf8(e.what())));
    }
}

}  // namespace word_export
