// The layout of one question of a level sheet, chosen by its editing function: the passage
// in a framed box or as plain paragraphs, the question line with emphasised words, choices,
// answer lines to write on, two-choice option rows, hidden-word blanks; and the 내용일치
// answer key of the five-choice form.
#include <QRegularExpression>

#include "core/stem_lines.h"
#include "word_export/converter.h"
#include "word_export/editing_functions.h"
#include "word_export/textbook_blocks.h"

namespace word_export {

namespace {

// Paragraph style given to almost every paragraph these layouts add; the five-choice 내용일치
// instruction line is the one place that uses Normal_left instead.
const QString kModified = QStringLiteral("Normal_modified");
constexpr int kTwipsPerInch = 1440;
// At 20 twips a point, 100 twips is the five-point inset that framed lines get on both sides.
constexpr int kFivePoints = 100;  // twips

bool begins_with_numbered_item(const QString& line) {
    // Built once on the first call and never destroyed, so no destructor runs at exit. It matches
    // a line that opens with a parenthesised number such as "(3) …", but not "3." or "①".
    static const auto& numbered = *new QRegularExpression(QStringLiteral("^\\(\\d+\\)"));
    return numbered.match(line).hasMatch();
}

// This is a substring test, so a name such as "내용일치(한)" also matches "내용일치".
bool contains_any(const QString& f, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (f.contains(QString::fromUtf8(n))) return true;
    return false;
}

// Runs of a line: <..> and [..] bold underlined (brackets dropped), {..} italic, the rest plain.
void add_marked_runs(docx::Paragraph p, const QString& line) {
    // There is one capture group per bracket kind: group 1 for <..>, group 2 for [..], group 3 for
    // {..}. Spans do not nest, and an unclosed bracket stays plain text.
    static const auto& spans = *new QRegularExpression(QStringLiteral("<([^>]*)>|\\[([^\\]]*)\\]|\\{([^}]*)\\}"));
    qsizetype pos = 0;
    auto it = spans.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text between the previous span and this one goes out as a plain run.
        if (m.capturedStart() > pos) p.add_run(line.mid(pos, m.capturedStart() - pos));
        pos = m.capturedEnd();
        // Group 3 has a start only when the {..} alternative matched. Empty braces simply vanish
        // and add no run.
        if (m.capturedStart(3) >= 0) {
            if (!m.captured(3).isEmpty()) p.add_run(m.captured(3)).set_italic(true);
            continue;
        }
        // Only one of groups 1 and 2 matched. For example, "a <b> [c]" gives the runs "a ", "b"
        // (bold, underlined), " ", "c" (bold, underlined).
        const QString text = m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
        if (text.isEmpty()) continue;
        docx::Run r = p.add_run(text);
        r.set_bold(true);
        r.set_underline(QStringLiteral("single"));
    }
    // Text after the last span, or the whole line when there is no span.
    if (pos < line.size()) p.add_run(line.mid(pos));
}

// Zero spacing lets framed paragraphs stacked one under another touch without gaps, and the
// indents keep the text off the border.
void framed_line_format(docx::Paragraph p) {
    p.set_indent_left(kFivePoints);
    p.set_indent_right(kFivePoints);
    p.set_space_before(0);
    p.set_space_after(0);
}

// A hidden run: white text on white, underlined in black, so the word shows as a gap.
void hidden_run(docx::Paragraph p, const QString& text) {
    // White text on white shading hides the word, while the black underline keeps its length
    // visible as a gap to fill.
    docx::Run r = p.add_run(text);
    r.set_color(QStringLiteral("FFFFFF"));
    r.set_shading(QStringLiteral("FFFFFF"));
    ExcelToWordConverter::set_underline_color(r, QStringLiteral("000000"));
}

// U+2460 is circled digit one, so n = 3 gives U+2462 "③". The callers here pass only 1 to 5.
QString circled_digit(int n) { return QString(QChar(char16_t(0x2460 + n - 1))); }

QString circle_parenthesised_numbers(QString text) {
    // Only "(1)" to "(5)" are replaced; "(6)" and higher stay as they are.
    for (int i = 1; i <= 5; ++i) text.replace(QStringLiteral("(%1)").arg(i), circled_digit(i));
    return text;
}

// 연결어: the passage (framed line by line, or plain), then each numbered question with its
// choices on tab stops (two rows of two in a two-column page).
void write_connectives_layout(ExcelToWordConverter& c, docx::Document& doc, const QString& q) {
    // The numbered questions start at "(1) " and everything before it is the passage. Without that
    // marker the body is empty and the whole text is treated as questions.
    const qsizetype at = q.indexOf(QStringLiteral("(1) "));
    const QString body = at < 0 ? QString() : q.left(at).trimmed();
    const QString questions = (at < 0 ? q : q.mid(at)).trimmed();
    // In the framed form the whole body is one bordered paragraph with line breaks, not one
    // paragraph per line.
    if (c.border_flag) {
        docx::Paragraph p = c.create_bordered_paragraph(doc);
        ExcelToWordConverter::add_paragraph_border(p);
        framed_line_format(p);
        const QStringList lines = body.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The break goes before every line but the first, so the box never opens with a blank
            // line.
            if (i > 0) p.add_run().add_break();
            add_marked_runs(p, lines[i]);
        }
    } else {
        c.write_passage_block(doc, body.split(u'\n'), false);
    }
    QStringList pieces;
    // Splitting on newline + "(" removes the "(", so it is put back on every piece but the first,
    // which still has its own. For example, "(1) Q\n① a\n(2) R" becomes "(1) Q\n① a" and "(2) R".
    for (const QString& piece : questions.split(QStringLiteral("\n(")))
        if (!piece.trimmed().isEmpty()) pieces << (pieces.isEmpty() ? QString() : QStringLiteral("(")) + piece.trimmed();
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        // An empty paragraph separates consecutive questions.
        if (k > 0) doc.body().add_paragraph({}, kModified);
        QStringList lines = pieces[k].split(u'\n');
        // The first line of a piece is its question line; any remaining lines are its choices.
        c.add_paragraph_with_formatting(doc, lines.takeFirst(), kModified);
        if (lines.isEmpty()) continue;
        // Exactly four choices on a two-column page go in two rows of two, with the second choice
        // of each row at 1.5 inches (2160 twips).
        if (c.row_needs_two_column && lines.size() == 4) {
            for (int r = 0; r < 2; ++r)
                c.add_paragraph_with_formatting(doc, lines[2 * r] + u'\t' + lines[2 * r + 1], kModified)
                    .add_left_tab_stop(static_cast<int>(1.5 * kTwipsPerInch));
        } else {
            docx::Paragraph p = c.add_paragraph_with_formatting(doc, lines.join(u'\t'), kModified);
            // The t-th choice after the first gets a stop at 1.5·t inches. Five choices give stops
            // at 2160, 4320, 6480 and 8640 twips.
            for (qsizetype t = 1; t < lines.size(); ++t) p.add_left_tab_stop(static_cast<int>(1.5 * t * kTwipsPerInch));
        }
    }
}

// 빈칸암기: each line of the passage with its [words] hidden (all of a word at Hard, all but
// its first letter at Normal) and its {words} in italics; then the explanation, if any.
void write_blank_memory_layout(ExcelToWordConverter& c, docx::Document& doc, const QString& sheet_kind,
                               const EditedRow& row) {
    const QString& q = row.question_part;
    // Any sheet kind without "Hard" takes the first-letter-shown path.
    const bool hard = sheet_kind.contains(QStringLiteral("Hard"));
    // The lazy ".*?" makes "[a] x [b]" give two spans instead of one. Groups 1–3 are the [..]
    // alternative and groups 4–6 the {..} alternative.
    static const auto& spans = *new QRegularExpression(QStringLiteral("(\\[)(.*?)(])|(\\{)([^}]*)(\\})"));
    const QStringList lines = q.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // In the framed form each line is its own bordered paragraph. The first/last flags are
        // passed to the border call so the stacked lines read as one box; in the plain form they
        // give spacing above the first line and below the last.
        const bool first = i == 0, last = i + 1 == lines.size();
        docx::Paragraph p;
        if (c.border_flag) {
            p = c.create_bordered_paragraph(doc);
            ExcelToWordConverter::add_paragraph_border(p, first, last, true, true);
            framed_line_format(p);
        } else {
            p = doc.body().add_paragraph({}, kModified);
            if (first) p.set_space_before(1);
            if (last) p.set_space_after(6);
        }
        const QString& line = lines[i];
        qsizetype pos = 0;
        auto it = spans.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() > pos) p.add_run(line.mid(pos, m.capturedStart() - pos));
            pos = m.capturedEnd();
            if (m.capturedStart(4) >= 0) {
                // Brace contents go out in italics, even when empty.
                p.add_run(m.captured(5)).set_italic(true);
                continue;
            }
            const QString w = m.captured(2);
            if (hard) {
                if (!w.isEmpty()) hidden_run(p, w);
            } else if (!w.isEmpty()) {
                // For example, "apple" at Normal shows "a" in black with the same black underline
                // and hides "pple".
                docx::Run shown = p.add_run(w.left(1));
                shown.set_color(QStringLiteral("000000"));
                shown.set_shading(QStringLiteral("FFFFFF"));
                ExcelToWordConverter::set_underline_color(shown, QStringLiteral("000000"));
                if (w.size() > 1) hidden_run(p, w.mid(1));
            }
            // Every bracketed word, including an empty [], is followed by a hidden space that
            // extends the gap.
            hidden_run(p, QStringLiteral(" "));
        }
        if (pos < line.size()) p.add_run(line.mid(pos));
    }
    // The explanation is added only when it is not blank.
    if (!row.explanation_part.trimmed().isEmpty()) c.write_question_lines(doc, row.explanation_part);
}

}  // namespace

// ---- building blocks --------------------------------------------------------------------------------

void ExcelToWordConverter::write_passage_block(docx::Document& doc, const QStringList& lines, bool boxed) const {
    // The boxed form puts all lines into a single bordered paragraph and returns before the
    // per-line loop.
    if (boxed) {
        apply_bold_underline_to_paragraph(create_bordered_paragraph(doc), lines);
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        docx::Paragraph p = add_paragraph_with_formatting(doc, lines[i], kModified);
        // In the plain form, space is added above the first line and below the last, so the block
        // stands apart from its neighbours.
        if (i == 0) p.set_space_before(1);
        if (i + 1 == lines.size()) p.set_space_after(6);
    }
}

void ExcelToWordConverter::write_question_lines(docx::Document& doc, const QString& text) const {
    // Each line, blank ones included, becomes its own paragraph.
    for (const QString& line : text.split(u'\n')) add_paragraph_with_formatting(doc, line, kModified);
}

void ExcelToWordConverter::write_summary_block(docx::Document& doc, const QString& passage, QString question,
                                               bool passage_boxed, bool summary_boxed) const {
    // Only this exact sentence, together with its newline, is removed; any other wording of the
    // instruction stays in the summary.
    question.remove(QStringLiteral("윗글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n"));
    write_passage_block(doc, passage.split(u'\n'), passage_boxed);
    // A centred down arrow separates the passage from the summary sentence.
    doc.body().add_paragraph(QStringLiteral("⇩"), kModified).set_alignment(docx::Alignment::Center);
    // The choices start at "(A) -". Without it, the whole text is the summary and the method
    // returns right after writing it.
    const qsizetype at = question.indexOf(QStringLiteral("(A) -"));
    const QString summary = (at < 0 ? question : question.left(at)).trimmed();
    if (summary_boxed)
        apply_remove_brackets_to_paragraph(create_bordered_paragraph(doc), summary.split(u'\n'));
    else
        write_passage_block(doc, summary.split(u'\n'), false);
    if (at < 0) return;
    QString choices = question.mid(at).trimmed();
    // The header row is rewritten first, so its " -" is not caught by the next replacement. A
    // choice row such as "① rise - fall" then becomes "① rise\t...\tfall".
    choices.replace(QStringLiteral("(A) - (B)"), QStringLiteral("          (A)\t\t       (B)"));
    choices.replace(QStringLiteral(" -"), QStringLiteral("\t...\t"));
    for (const QString& line : choices.split(u'\n'))
        add_paragraph_with_formatting(doc, line, kModified).add_left_tab_stop(static_cast<int>(1.1 * kTwipsPerInch));
}

QString ExcelToWordConverter::with_answer_lines(QString bogi, bool two_columns, AnswerLineForm form) {
    // One answer line is written per line of bogi that starts with "(n)", however the items are
    // actually numbered.
    int numbered = 0;
    for (const QString& line : bogi.split(u'\n'))
        if (begins_with_numbered_item(line)) ++numbered;
    if (numbered > 0) {
        // Underlines are 92 characters on a full-width page and 45 per numbered item in two
        // columns.
        const int count = !two_columns ? 92 : 45;
        // Only the Writing form in two columns adds an extra newline after each answer line,
        // leaving more room to write.
        const QString end = two_columns && form == AnswerLineForm::Writing ? QStringLiteral("\n") : QString();
        QStringList lines;
        // For example, two numbered items on a one-column page give "→ (1)" and "→ (2)", each
        // followed by 92 underscores.
        for (int i = 1; i <= numbered; ++i) lines << QStringLiteral("→ (%1)").arg(i) + QString(count, u'_') + end;
        return bogi + QStringLiteral("\n\n") + lines.join(u'\n');
    }
    const QString end = two_columns && form == AnswerLineForm::Writing ? QStringLiteral("\n") : QString();
    // With no numbered item there is a single answer line, 48 underscores in two columns and 92
    // otherwise.
    return bogi + QStringLiteral("\n\n→ ") + QString(two_columns ? 48 : 92, u'_') + end;
}

std::pair<QString, QString> ExcelToWordConverter::split_writing_question(const QString& rest) {
    // "[보기]" is four UTF-16 units, so mid(at + 4) starts right after the label.
    const qsizetype at = rest.indexOf(QStringLiteral("[보기]"));
    if (at < 0) return {rest, QString()};
    const QString content = rest.mid(at + 4).trimmed();
    // Numbered content starts on its own line under the label; other content shares the label's
    // line. Without "[보기]" everything is body and bogi is empty.
    return {rest.left(at).trimmed(),
            (begins_with_numbered_item(content) ? QStringLiteral("[보기]\n") : QStringLiteral("[보기] ")) + content};
}

void ExcelToWordConverter::convert_naeyongilchi_answer(QString& answer, QString& explanation) {
    // Matches lines like "(3) T" or "(3)T" and captures the number.
    static const auto& true_line = *new QRegularExpression(QStringLiteral("^\\((\\d+)\\)\\s*T"));
    static const auto& false_line = *new QRegularExpression(QStringLiteral("^\\((\\d+)\\)\\s*F"));
    QList<int> trues, falses;
    for (const QString& raw : answer.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        // Lines that match neither T nor F are ignored.
        if (const auto m = true_line.match(line); m.hasMatch())
            trues << m.captured(1).toInt();
        else if (const auto f = false_line.match(line); f.hasMatch())
            falses << f.captured(1).toInt();
    }
    QString key;
    // Four T and one F means the key is the false statement; for example, T T F T T gives "③". Any
    // other mix lists every true number in order, so (2) T and (5) T give "②⑤". Numbers outside
    // 1–5 are dropped.
    if (trues.size() == 4 && falses.size() == 1) {
        if (falses[0] >= 1 && falses[0] <= 5) key = circled_digit(falses[0]);
    } else {
        for (int n : trues)
            if (n >= 1 && n <= 5) key += circled_digit(n);
    }
    answer = key;
    // The explanation's "(1)" to "(5)" become circled digits, matching the choices.
    explanation = circle_parenthesised_numbers(explanation);
}

// ---- the dispatch ----------------------------------------------------------------------------------------

void ExcelToWordConverter::write_question_layout(docx::Document& doc, const QString& f, const QString& sheet_kind,
                                                 EditedRow& row) {
    // The branches are tested top to bottom by substring of the function name, so the first match
    // wins and any later branch that would also match is never reached.
    const QString& q = row.question_part;
    const QStringList passage_lines = row.passage.split(u'\n');
    // The table and custom layouts set both answer and explanation to a single space instead of
    // leaving the row's own text.
    auto blank_answer = [&] { row.answer_part = row.explanation_part = QStringLiteral(" "); };
    // passage_block follows border_flag, while box always draws a bordered paragraph.
    auto passage_block = [&] { write_passage_block(doc, passage_lines, border_flag); };
    auto box = [&](const QStringList& lines) { apply_bold_underline_to_paragraph(create_bordered_paragraph(doc), lines); };
    auto counted_words_line = [&](const QString& line) {
        테이블없는본문_영작단어수에볼드밑줄더하기(doc.body().add_paragraph({}, kModified), line);
    };

    if (f.contains(QStringLiteral("동반의어_편집"))) {
        insert_data_into_table(doc, parse_data(q));
        blank_answer();
    } else if (f.contains(QStringLiteral("영영정의_편집"))) {
        insert_data_into_table_영영정의(doc, parse_data(q));
        blank_answer();
    } else if (contains_any(f, {"커스텀", "요약문"})) {
        write_question_lines(doc, q);
        blank_answer();
    } else if (contains_any(f, {"어휘1단계", "어휘2단계", "어법1단계"})) {
        // With border_flag set, the lines go into one unbordered paragraph through the
        // bold-underline formatter; otherwise they become a plain block.
        if (border_flag)
            apply_bold_underline_to_paragraph(doc.body().add_paragraph(), q.split(u'\n'));
        else
            write_passage_block(doc, q.split(u'\n'), false);
    } else if (contains_any(f, {"어휘3단계", "어법2단계"})) {
        passage_block();
        add_formatted_text(doc.body().add_paragraph({}, kModified), q,
                           {"없는", "않는", "않은", "틀린", "2개", "3개", "모두"});
    } else if (contains_any(f, {"밑줄의미", "함축의미"})) {
        // without "①" the whole part is the question line and no choices follow
        const qsizetype at = q.indexOf(u'①');
        // The question line is the text before "①". It is printed above the passage, and the
        // choices follow the passage.
        const QString line = (at < 0 ? q : q.left(at)).trimmed();
        docx::Paragraph p = doc.body().add_paragraph({}, kModified);
        if (f.contains(QStringLiteral("밑줄의미")))
            add_formatted_text(p, line, {"않은"});
        else
            테이블없는본문_괄호에볼드밑줄더하기(p, line);
        passage_block();
        if (at >= 0) write_question_lines(doc, q.mid(at).trimmed());
    } else if (f.contains(QStringLiteral("무관한문장"))) {
        // "윗글에서" opens the instruction and everything before it is the body. Without it the body
        // is empty and the whole text is the instruction line.
        const qsizetype at = q.indexOf(QStringLiteral("윗글에서"));
        QString body = at < 0 ? QString() : q.left(at).trimmed();
        const QString line = (at < 0 ? q : q.mid(at)).trimmed();
        // Only Normal sheets keep the brackets around the sentences; every other sheet kind loses
        // every "[" and "]".
        if (!sheet_kind.contains(QStringLiteral("Normal"))) body.remove(u'[').remove(u']');
        write_passage_block(doc, body.split(u'\n'), border_flag);
        add_formatted_text(doc.body().add_paragraph({}, kModified), line, {"없는"});
    } else if (f.contains(QStringLiteral("빈칸추론"))) {
        passage_block();
        write_question_lines(doc, q);
    } else if (contains_any(f, {"내용일치", "내용일치(한)", "추론", "주제_편집", "제목", "요지", "어휘종합", "내용종합"})) {
        passage_block();
        if (f.contains(QStringLiteral("내용일치"))) {
            QString statements = q;
            // The instruction is chosen from the number of 'T' characters in the answer: one T
            // gives "일치하는 것", four gives "일치하지 않는 것", and any other count n gives "일치하는 것을 n개".
            if (naeyongilchi_question_type == NaeyongilchiForm::FiveChoices) {
                statements = circle_parenthesised_numbers(statements).remove(QStringLiteral(" ❮ T / F ❯"));
                const qsizetype t = row.answer_part.count(u'T');
                const QString line =
                    t == 1   ? QStringLiteral("다음 중 윗글의 내용과 일치하는 것을 고르시오")
                    : t == 4 ? QStringLiteral("다음 중 윗글의 내용과 일치하지 않는 것을 고르시오")
                             : QStringLiteral("다음 중 윗글의 내용과 일치하는 것을 %1개 고르시오").arg(t);
                add_paragraph_with_formatting(doc, line, QStringLiteral("Normal_left"));
            }
            // Blank statement lines are skipped; the others are added as plain paragraphs without
            // the formatting helper.
            for (const QString& line : statements.split(u'\n'))
                if (!line.trimmed().isEmpty()) doc.body().add_paragraph(line, kModified);
        } else {
            write_question_lines(doc, q);
        }
    } else if (contains_any(f, {"순서", "삽입"})) {
        // 순서 and 삽입 always box the passage, whatever border_flag says.
        box(passage_lines);
        write_question_lines(doc, q);
    } else if (f.contains(QStringLiteral("요약_편집"))) {
        // The stem line goes left-aligned above the block. The summary is always boxed, while the
        // passage follows border_flag.
        doc.body()
            .add_paragraph(stems::k요약, kModified)
            .set_alignment(docx::Alignment::Left);
        write_summary_block(doc, row.passage, q, border_flag, true);
    } else if (f.contains(QStringLiteral("영영정의문제"))) {
        box(passage_lines);
        write_question_lines(doc, q);
    } else if (contains_any(f, {"영작1", "영작2"})) {
        // The instruction runs from "다음의" (영작1) or "[보기]에" (영작2) to the first ")" on the same
        // line. With no match it is empty and the text stays whole.
        const QRegularExpression pattern(f.contains(QStringLiteral("영작1")) ? QStringLiteral("다음의.*?\\)")
                                                                             : QStringLiteral("\\[보기\\]에.*?\\)"));
        const QString line = pattern.match(q).captured();
        QString rest = q;
        // remove() strips every occurrence of the instruction text, not only the first.
        if (!line.isEmpty()) rest.remove(line);
        const auto [body, bogi] = split_writing_question(rest.trimmed());
        // The order here is instruction line, boxed body, then bogi with its answer lines.
        counted_words_line(line);
        box(body.split(u'\n'));
        write_question_lines(doc, with_answer_lines(bogi, row_needs_two_column, AnswerLineForm::Writing));
    } else if (f.contains(QStringLiteral("주제영작"))) {
        // Dot-all lets the body before the first "윗글의" span several lines. The instruction pattern
        // has no dot-all, so it ends at the first ")" on the line where it starts.
        static const auto& before =
            *new QRegularExpression(QStringLiteral("(.*?)윗글의"), QRegularExpression::DotMatchesEverythingOption);
        static const auto& instruction = *new QRegularExpression(QStringLiteral("윗글의.*?\\)"));
        const QRegularExpressionMatch m = before.match(q);
        const QString body = m.hasMatch() ? m.captured(1).trimmed() : QString();
        const QString line = instruction.match(q).captured();
        QString bogi = q;
        // Bogi is whatever remains after the body and instruction are removed. Here the box comes
        // before the instruction line, the reverse of the 영작 order.
        if (!body.isEmpty()) bogi.remove(body);
        if (!line.isEmpty()) bogi.remove(line);
        box(body.split(u'\n'));
        counted_words_line(line);
        write_question_lines(doc, with_answer_lines(bogi.trimmed(), row_needs_two_column, AnswerLineForm::TopicWriting));
    } else if (f.contains(QStringLiteral("동형문제"))) {
        box(passage_lines);
        QString text = q;
        for (const char* from : {"괄호 []한", "괄호 [[]]한", "괄호 한", "괄호한"})
            text.replace(QString::fromUtf8(from), QStringLiteral("밑줄 친"));
        const QStringList lines = text.split(u'\n');
        // Only the first line gets the flag that is passed as true.
        for (qsizetype i = 0; i < lines.size(); ++i) add_paragraph_with_formatting동형문제(doc, lines[i], kModified, false, i == 0);
    } else if (f.contains(QStringLiteral("연결어"))) {
        write_connectives_layout(*this, doc, q);
    } else if (f.contains(QStringLiteral("빈칸암기"))) {
        write_blank_memory_layout(*this, doc, sheet_kind, row);
    }
    // anything else: the editing function wrote the question itself
}

}  // namespace word_export
