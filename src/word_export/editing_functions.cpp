/*
 * Turns the stored texts of one row into the pieces the exporters print, by looking up an editing
 * function in a table keyed by editing key. FUNCTION_MAP builds that table once, with the plain
 * family registered here followed by the mock and past families. Each plain key is its type name
 * plus "_편집", and the entry records whether the function receives the document and the two-column
 * flag. process_question_part looks up the key, passes on only what the entry declares, catches
 * any std::exception, and widens a five-text result to the six-text EditedRow. The helpers at the
 * top cut a stored text at a marker and rewrite its lines, and the per-type functions are built
 * from them.
 */
#include "word_export/editing_functions.h"

#include <QRegularExpression>

#include "core/stem_lines.h"
#include "platform/log.h"
#include "word_export/editing_internal.h"

namespace word_export {

// The message is converted with toStdString, which encodes UTF-8, so process_question_part can
// decode what() again with fromUtf8 for its log line.
EditError::EditError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace edit {

// ---- shared helpers ---------------------------------------------------------------------------

// Where a stored text lacks the marker its function cuts at, nothing is thrown away: the whole
// text becomes the question part and the row keeps its passage (column B). Only the types whose
// print cannot stand without the cut (순서 at "(A) ", 장문독해 at "문제1") fail instead.
Cut cut_at(const QString& text, const QString& marker, const QString& column_b) {
    // Only the first occurrence counts: "ab Which of the x Which of the y" cut at kWhichOfThe
    // gives passage "ab" and question "Which of the x Which of the y".
    const qsizetype at = text.indexOf(marker);
    // found stays false here, which 연결어_편집 checks to decide whether to add its blank-filled
    // passage line.
    if (at < 0) return {column_b, text.trimmed(), false};
    return {text.left(at).trimmed(), text.mid(at).trimmed(), true};
}

// The cut is the same as in cut_at, but a missing marker throws EditError, which
// process_question_part catches and logs before it returns the failure row.
Cut cut_required(const QString& text, const QString& marker) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0) throw EditError(QStringLiteral("'문제' 칸에 \"%1\"이(가) 없습니다").arg(marker));
    return {text.left(at).trimmed(), text.mid(at).trimmed(), true};
}

// Every leading character that QChar::isSpace accepts is skipped, tabs included. A line of blanks
// only therefore matches only an empty prefix.
bool line_starts_with(const QString& line, const QString& prefix) {
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace()) ++i;
    return QStringView(line).mid(i).startsWith(prefix);
}

// Splits on '\n' only, so a '\r' stays at the end of its line and is passed to `take`. The order
// of the lines is kept on each side.
LineSplit split_lines(const QString& text, const std::function<bool(const QString&)>& take) {
    QStringList taken, rest;
    for (const QString& line : text.split(QLatin1Char('\n'))) (take(line) ? taken : rest) << line;
    // Trimming removes blank lines only at the two ends of each side; blank lines between kept
    // lines stay.
    return {taken.join(QLatin1Char('\n')).trimmed(), rest.join(QLatin1Char('\n')).trimmed()};
}

QString drop_lines_starting(const QString& text, const QString& prefix) {
    return split_lines(text, [&](const QString& l) { return line_starts_with(l, prefix); }).rest;
}

// The first pass removes every occurrence followed by a line break, so no empty line is left
// behind. The second pass removes the occurrences with no break after them, such as one at the
// very end of the text.
QString remove_line(QString text, const QString& sentence) {
    text.replace(sentence + QLatin1Char('\n'), QString());
    text.remove(sentence);
    return text;
}

QString remove_square_brackets(QString text) {
    return text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
}

// The close is searched for only after the open: "a]] [[b]]" with "[[" and "]]" gives "b". If
// either marker is missing, the result is an empty string.
QString inside_first(const QString& text, const QString& open, const QString& close) {
    const qsizetype start = text.indexOf(open);
    if (start < 0) return {};
    const qsizetype end = text.indexOf(close, start + open.size());
    if (end < 0) return {};
    return text.mid(start + open.size(), end - start - open.size());
}

QString circled(int n) {
    // Built on the first call and reused by every later call.
    static const auto& c = *new QStringList{QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"),
                                            QStringLiteral("④"), QStringLiteral("⑤")};
    // Only 1 to 5 have a circled form; 0, negatives and 6 or more give an empty string.
    return n >= 1 && n <= 5 ? c[n - 1] : QString();
}

QString circle_numbers(QString text) {
    // Every occurrence is replaced, so "(3) or (3)" becomes "③ or ③". "(10)" is left alone,
    // because "(1)" needs a ')' right after the digit.
    for (int n = 1; n <= 5; ++n) text.replace(QStringLiteral("(%1)").arg(n), circled(n));
    return text;
}

// ---- the plain family ("_편집") ---------------------------------------------------------------

namespace {

// Passes the row through in the five-text shape, with the stored question text as the question
// part.
EditingResult 그대로_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) { return unchanged(t); }

// The shared shape of the types that only cut the stored question at one marker and keep columns D
// and E.
EditingResult cut_five(const EditingTexts& t, const QString& marker) {
    const Cut c = cut_at(t.result, marker, t.passage);
    return five(t, c.passage, c.question, t.answer_part, t.explanation_part);
}

EditingResult 어휘3단계_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return cut_five(t, stems::kBeginning);
}

EditingResult 어법2단계_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    QString text = t.result;
    // An answer of more than one choice (②④) asks for all wrong parts.
    if (text.contains(stems::kS3) && t.answer_part.trimmed().size() > 1) {
        text.remove(stems::kS3);
        text = text.trimmed() + QLatin1Char('\n') + stems::kS5;
    }
    const Cut c = cut_at(text, stems::kBeginning, t.passage);
    return five(t, c.passage, c.question, t.answer_part, t.explanation_part);
}

EditingResult 밑줄의미_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    Cut c = cut_at(t.result, kWhichOfThe, t.passage);
    // Both English instruction forms are replaced only in the question part; the passage is not
    // touched.
    c.question.replace(stems::k밑줄의미English1, stems::k밑줄의미).replace(stems::k밑줄의미English2, stems::k밑줄의미);
    return five(t, c.passage, c.question, t.answer_part, t.explanation_part);
}

}  // namespace

QString 함축의미_instruction(const QString& passage) {
    return QStringLiteral("밑줄 친 [[%1]]가 다음 글에서 의미하는 바로 가장 적절한 것은?")
        .arg(inside_first(passage, QStringLiteral("[["), QStringLiteral("]]")));
}

namespace {

EditingResult 함축의미_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    Cut c = cut_at(t.result, kWhichOfThe, t.passage);
    // The quoted words come from the passage after the cut. When the marker is missing, that
    // passage is column B.
    c.question.replace(stems::k함축의미English, 함축의미_instruction(c.passage));
    return five(t, c.passage, c.question, t.answer_part, t.explanation_part);
}

EditingResult 빈칸추론_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return cut_five(t, kWhichOfThe);
}

EditingResult 순서_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    // The trailing space belongs to the marker, so "(A)" followed by a line break does not match,
    // and the edit fails.
    const Cut c = cut_required(t.result, QStringLiteral("(A) "));
    return five(t, c.passage, c.question, t.answer_part, t.explanation_part);
}

// The 연결어 question prints the passage with a blank of six underscores for each bracketed
// word; the layout decides how the choices stand, so the two-column flag changes nothing here.
EditingResult 연결어_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool /*two_column*/) {
    // Matches a '[' through the next ']' on the same line and never crosses a line break.
    // "[However]" and "[]" both become six underscores, while a '[' with no ']' on its line is
    // left alone.
    static const auto& bracketed = *new QRegularExpression(QStringLiteral("\\[[^\\]\\n]*\\]"));
    const Cut c = cut_at(t.result, QStringLiteral("(1) "), t.passage);
    if (!c.found) return five(t, c.passage, c.question, t.answer_part, t.explanation_part);
    // Works on a copy, so the passage handed back keeps its brackets and only the extra line above
    // the question shows the blanks.
    const QString blanks = QString(c.passage).replace(bracketed, QStringLiteral("______"));
    return five(t, c.passage, blanks + QLatin1Char('\n') + c.question, t.answer_part, t.explanation_part);
}

QString space_choice_lines(QString text) {
    // Puts an empty line before each line that begins with '(': "A\n(1) x\n(2) y" becomes
    // "A\n\n(1) x\n\n(2) y". A '(' at the very start of the text gains nothing.
    return text.replace(QStringLiteral("\n("), QStringLiteral("\n\n(")).trimmed();
}

EditingResult 어휘종합_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const qsizetype at = t.result.indexOf(QStringLiteral("(1) "));
    // Without "(1) " the whole stored text, trimmed, is the question and column B stays the
    // passage.
    if (at < 0) return five(t, t.passage, t.result.trimmed(), t.answer_part, t.explanation_part);
    QString passage = t.result.left(at);
    while (passage.endsWith(QLatin1Char('\n')) || passage.endsWith(QLatin1Char('\r'))) passage.chop(1);
    return five(t, passage, space_choice_lines(t.result.mid(at)), t.answer_part, t.explanation_part);
}

EditingResult 내용종합_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return five(t, t.passage, space_choice_lines(t.result), t.answer_part, t.explanation_part);
}

EditingResult 영영정의문제_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const QString marker = QStringLiteral("아래 주어진");
    const qsizetype at = t.result.indexOf(marker);
    if (at < 0) return five(t, t.passage, t.result.trimmed(), t.answer_part, t.explanation_part);
    // The rest is trimmed before the marker is put back with one space. "X 아래 주어진   단어" therefore
    // gives passage "X" and question "아래 주어진 단어".
    return five(t, t.result.left(at).trimmed(),
                QStringLiteral("아래 주어진 ") + t.result.mid(at + marker.size()).trimmed(), t.answer_part,
                t.explanation_part);
}

// 빈칸암기 prints the stored text both as the question and as the answer.
EditingResult 빈칸암기_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const QString explanation =
        t.explanation_part.trimmed().isEmpty() ? QStringLiteral(" ") : t.explanation_part;
    return five(t, t.passage, t.result, t.result, explanation);
}

// The textbook sub-sections (지문분석, 한글해석, 직독직해, 단어정리, 한줄해석연습, 한줄영작연습).
EditingResult 교재_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return five(t, t.passage, t.result.trimmed(), t.answer_part, t.explanation_part);
}

}  // namespace

EditingResult 동형문제_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const QString marker = QStringLiteral("[Question]");
    const Cut c = cut_at(t.result, marker, t.passage);
    // Every "[Question]" is removed from the question part, not only the leading one. Without the
    // marker the whole text is the question and column B stays the passage.
    return five(t, c.passage, QString(c.question).remove(marker).trimmed(), t.answer_part, t.explanation_part);
}

EditingResult 삽입_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const QString close = QStringLiteral("❯");
    const qsizetype at = t.result.indexOf(close);
    // Without "❯" the passage is empty rather than column B, unlike cut_at.
    if (at < 0) return five(t, QString(), t.result.trimmed(), t.answer_part, t.explanation_part);
    // The sentence is the text up to and including the first "❯". "❮ She left. ❯\nBody" gives
    // passage "She left." and question "Body", because the end marks are stripped and the result
    // is trimmed again.
    QString sentence = t.result.left(at + close.size()).trimmed();
    while (sentence.startsWith(QStringLiteral("❮")) || sentence.startsWith(close)) sentence.remove(0, 1);
    while (sentence.endsWith(QStringLiteral("❮")) || sentence.endsWith(close)) sentence.chop(1);
    return five(t, sentence.trimmed(), t.result.mid(at + close.size()).trimmed(), t.answer_part,
                t.explanation_part);
}

void add_plain_functions(std::map<QString, EditingFunction>& map) {
    auto add = [&](const char* key, EditingFn fn, bool doc = false, bool two_column = false) {
        // std::map::emplace does not overwrite, so a key added twice keeps its first entry.
        map.emplace(QString::fromUtf8(key) + QStringLiteral("_편집"), EditingFunction{fn, doc, two_column});
    };
    // The third argument marks the entries that receive the document. 연결어 is the only plain entry
    // that also declares the two-column flag.
    add("어휘1단계", 어휘1단계_편집, true);
    add("어휘2단계", 어휘2단계_편집, true);
    add("어법1단계", 어법1단계_편집, true);
    add("어휘3단계", 어휘3단계_편집);
    add("어법2단계", 어법2단계_편집);
    add("밑줄의미", 밑줄의미_편집);
    add("함축의미", 함축의미_편집);
    add("빈칸추론", 빈칸추론_편집);
    add("순서", 순서_편집);
    add("삽입", 삽입_편집);
    add("연결어", 연결어_편집, true, true);
    add("어휘종합", 어휘종합_편집);
    add("내용종합", 내용종합_편집);
    add("동형문제", 동형문제_편집);
    add("영영정의문제", 영영정의문제_편집, true);
    add("빈칸암기", 빈칸암기_편집, true);
    // The answer-section key of 빈칸암기 uses the same function.
    add("빈칸암기_정답", 빈칸암기_편집, true);
    add("동반의어문제1", 동반의어문제_편집, true);
    add("동반의어문제2", 동반의어문제_편집, true);
    // The six textbook sub-sections share 교재_편집.
    for (const char* key : {"지문분석", "한글해석", "직독직해", "단어정리", "한줄해석연습", "한줄영작연습"})
        add(key, 교재_편집);
    // These types are printed as stored.
    for (const char* key : {"내용일치", "내용일치한", "무관한문장", "추론", "추론불가", "주제", "제목", "요지", "요약",
                            "영작1", "영작2", "주제영작", "동반의어", "영영정의", "요약문", "커스텀"})
        add(key, 그대로_편집);
}

}  // namespace edit

// ---- the table and its entry point ------------------------------------------------------------

const std::map<QString, EditingFunction>& FUNCTION_MAP() {
    // The lambda runs once on the first call, and C++ makes that static initialization
    // thread-safe. The families fill one map in the order plain, mock, past.
    static const auto& map = *new std::map<QString, EditingFunction>([] {
        std::map<QString, EditingFunction> m;
        edit::add_plain_functions(m);
        edit::add_mock_functions(m);
        edit::add_past_functions(m);
        return m;
    }());
    return map;
}

EditedRow process_question_part(docx::Document* doc, const QString& function_name, const EditingTexts& texts,
                                logging::Logger& log, bool two_column) {
    // The failure row keeps the title, passage, answer and explanation, and leaves the question
    // line and question part empty.
    const EditedRow failure{texts.title, texts.passage, QString(), QString(), texts.answer_part,
                            texts.explanation_part};
    const auto entry = FUNCTION_MAP().find(function_name);
    if (entry == FUNCTION_MAP().end()) {
        log.error(QStringLiteral("Function %1 not found in FUNCTION_MAP.").arg(function_name));
        return failure;
    }
    const EditingFunction& f = entry->second;
    EditingResult r;
    try {
        // The document reaches only the entries that declare it; the others get nullptr. The
        // two-column flag is true only when the entry declares it and the caller passes true.
        r = f.fn(texts, f.takes_document ? doc : nullptr, log, f.takes_two_column && two_column);
    } catch (const std::exception& e) {
        log.error(QStringLiteral("Error executing %1: %2").arg(function_name, QString::fromUtf8(e.what())));
        return failure;
    }
    if (r.size() == 6) return {r[0], r[1], r[2], r[3], r[4], r[5]};
    // The five-text shape gets an empty question line in third place: {title, passage, question,
    // answer, explanation} becomes {title, passage, "", question, answer, explanation}.
    if (r.size() == 5) return {r[0], r[1], QString(), r[2], r[3], r[4]};
    // Any other count, including an empty list, is logged and gives the failure row.
    log.error(QStringLiteral("Unexpected return format from %1.").arg(function_name));
    return failure;
}

}  // namespace word_export
