// The mock-exam family ("_편집_실모"): the stored question loses the instruction the server
// wrote, and a fixed printed-exam instruction becomes the question line.
#include <QRegularExpression>

#include "core/stem_lines.h"
#include "platform/log.h"
#include "word_export/editing_internal.h"

namespace word_export::edit {
namespace {

// Any question line starting with this text is dropped before the choices are stored.
const QString kWhichOfTheFollowing = QStringLiteral("Which of the following");

EditingResult 어휘3단계_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    // The question half loses kS1, and a fixed instruction replaces whatever instruction the
    // result held.
    const Cut c = cut_at(t.result, stems::kBeginning, t.passage);
    const QString question = QString(c.question).remove(stems::kS1).trimmed();
    return six(t, c.passage, QStringLiteral("다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것은?"), question,
               t.answer_part, t.explanation_part);
}

EditingResult 어법2단계_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    // Decided on the whole result before it is cut, so the marker counts even when it falls in the
    // passage half.
    const QString line = t.result.contains(stems::kChooseAll)
                             ? QStringLiteral("다음 글의 밑줄 친 부분 중, 어법상 적절하지 않은 것을 모두 고르시오.")
                             : QStringLiteral("다음 글의 밑줄 친 부분 중, 어법상 적절하지 않은 것은?");
    const Cut c = cut_at(t.result, stems::kBeginning, t.passage);
    const QString question = QString(c.question).remove(stems::kS3).remove(stems::kS5).trimmed();
    return six(t, c.passage, line, question, t.answer_part, t.explanation_part);
}

// The stored answer has one line per statement ("(1) T", "(2) F", ...). One or two true
// statements ask for the true ones, three or four for the false ones.
EditingResult 내용일치_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    // Also removes the spaces or tabs in front of each box, so no trailing blanks are left on the
    // statement lines.
    static const auto& tf_box = *new QRegularExpression(QStringLiteral("[ \\t]*❮ T / F ❯"));
    static const auto& first_parens = *new QRegularExpression(QStringLiteral("\\(([^)]*)\\)"));
    // Counts every 'T' character in the whole answer text, not one per line. Zero, or five or
    // more, throws. For "(1) T", "(2) F", "(3) T", "(4) F", "(5) F" the count is 2, the pick is
    // 'T' and the answer is circled(1) followed by circled(3).
    const qsizetype trues = t.answer_part.count(QLatin1Char('T'));
    QString line;
    QChar pick;
    switch (trues) {
    case 1: line = QStringLiteral("다음 글의 내용과 일치하는 것을 고르시오."), pick = QLatin1Char('T'); break;
    case 2: line = QStringLiteral("다음 글의 내용과 일치하는 것을 2개 고르시오."), pick = QLatin1Char('T'); break;
    case 3: line = QStringLiteral("다음 글의 내용과 일치하지 않는 것을 2개 고르시오."), pick = QLatin1Char('F'); break;
    case 4: line = QStringLiteral("다음 글의 내용과 일치하지 않는 것을 고르시오."), pick = QLatin1Char('F'); break;
    default:
        throw EditError(QStringLiteral("정답에 T로 표시된 진술이 %1개 있습니다 (1~4개여야 합니다)").arg(trues));
    }
    QString answer;
    for (const QString& l : t.answer_part.split(QLatin1Char('\n'))) {
        if (!l.contains(pick)) continue;
        const QRegularExpressionMatch m = first_parens.match(l);
        bool ok = false;
        // Only the first parenthesized group on a line is read; a missing group, non-numeric
        // content or a number outside 1 to 5 throws with the offending line in the message.
        const int n = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
        if (!ok) throw EditError(QStringLiteral("정답 줄 '%1'에 괄호 안의 번호가 없습니다").arg(l));
        if (n < 1 || n > 5) throw EditError(QStringLiteral("정답 줄 '%1'의 진술 번호 %2은(는) 1~5가 아닙니다").arg(l).arg(n));
        answer += circled(n);
    }
    // The question is the whole result rather than a cut half, and the passage is the stored one
    // unchanged.
    const QString question = circle_numbers(t.result).remove(tf_box);
    return six(t, t.passage, line, question, answer, circle_numbers(t.explanation_part));
}

EditingResult 밑줄의미_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const Cut c = cut_at(t.result, kWhichOfThe, t.passage);
    // Both English question lines are removed from the question half before it is trimmed.
    QString question = remove_line(c.question, stems::k밑줄의미English1);
    question = remove_line(question, stems::k밑줄의미English2);
    return six(t, c.passage, stems::k밑줄의미, question.trimmed(),
               t.answer_part, t.explanation_part);
}

EditingResult 함축의미_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const Cut c = cut_at(t.result, kWhichOfThe, t.passage);
    const QString question = remove_line(c.question, stems::k함축의미English);
    // The instruction line is derived from the cut passage rather than fixed.
    return six(t, c.passage, 함축의미_instruction(c.passage), question.trimmed(), t.answer_part, t.explanation_part);
}

EditingResult 무관한문장_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const Cut c = cut_at(t.result, QStringLiteral("윗글에서"), t.passage);
    // Only this exact sentence is removed; any other wording stays in the question.
    const QString question = QString(c.question).remove(QStringLiteral("윗글에서 전체 흐름과 관계 없는 문장은?")).trimmed();
    return six(t, c.passage, QStringLiteral("다음 글에서 전체 흐름과 관계 없는 문장은?"), question, t.answer_part,
               t.explanation_part);
}

EditingResult 빈칸추론_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const Cut c = cut_at(t.result, kWhichOfThe, t.passage);
    // Square brackets are removed from the passage only when the cut marker was found; otherwise
    // the passage passes through unchanged.
    const QString passage = c.found ? remove_square_brackets(c.passage) : c.passage;
    return six(t, passage, QStringLiteral("다음 빈칸에 들어갈 말로 가장 적절한 것을 고르시오."),
               drop_lines_starting(c.question, kWhichOfTheFollowing), t.answer_part, t.explanation_part);
}

QString number_of_answers(const QString& text) {
    // Case-sensitive and tried in this order. The trailing space lets the count sit before the
    // verb in the instruction: "Choose Three" gives "3개 ", and neither phrase gives an empty
    // string.
    if (text.contains(QStringLiteral("Choose Two"))) return QStringLiteral("2개 ");
    if (text.contains(QStringLiteral("Choose Three"))) return QStringLiteral("3개 ");
    return {};
}

EditingResult 추론_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return six(t, t.passage,
               QStringLiteral("다음 글을 바탕으로 추론할 수 있는 것을 %1고르시오.\n").arg(number_of_answers(t.result)),
               drop_lines_starting(t.result, kWhichOfTheFollowing), t.answer_part, t.explanation_part);
}

EditingResult 추론불가_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return six(t, t.passage,
               QStringLiteral("다음 글을 바탕으로 추론할 수 없는 것을 %1고르시오.\n").arg(number_of_answers(t.result)),
               drop_lines_starting(t.result, kWhichOfTheFollowing), t.answer_part, t.explanation_part);
}

EditingResult 순서_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    // Cut at the first "(A) "; the stored instruction line stays fixed whatever the result held.
    const Cut c = cut_required(t.result, QStringLiteral("(A) "));
    return six(t, c.passage, stems::k순서, c.question, t.answer_part, t.explanation_part);
}

EditingResult 삽입_편집_실모(const EditingTexts& t, docx::Document* doc, logging::Logger& log, bool two_column) {
    // Runs the plain insertion editor first, with the document and log passed through, then keeps
    // its passage at index 1 and its question at index 2 under the fixed instruction.
    const EditingResult r = 삽입_편집(t, doc, log, two_column);
    return six(t, r[1], stems::k삽입, r[2], t.answer_part, t.explanation_part);
}

EditingResult 주제_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return six(t, t.passage, QStringLiteral("다음 글의 주제로 가장 적절한 것은?"),
               drop_lines_starting(t.result, QStringLiteral("What is the most")), t.answer_part, t.explanation_part);
}

EditingResult 제목_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return six(t, t.passage, QStringLiteral("다음 글의 제목으로 가장 적절한 것은?"),
               drop_lines_starting(t.result, QStringLiteral("What is the most")), t.answer_part, t.explanation_part);
}

EditingResult 요지_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return six(t, t.passage, QStringLiteral("다음 글의 요지로 가장 적절한 것은?"),
               drop_lines_starting(t.result, QStringLiteral("윗글의 요지로")), t.answer_part, t.explanation_part);
}

EditingResult 요약_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    // The result is kept whole as the question; only the instruction line is fixed.
    return six(t, t.passage, stems::k요약, t.result, t.answer_part, t.explanation_part);
}

// The shortest span of `text` from `start` to the next ")" on the same line (empty if none).
QString span_to_parenthesis(const QString& text, const QString& start) {
    // Built on each call from the escaped start. The lazy match stops at the first ")" on the same
    // line, and when nothing matches captured() returns an empty string.
    const QRegularExpression re(QRegularExpression::escape(start) + QStringLiteral("[^\\n]*?\\)"));
    return re.match(text).captured();
}

EditingResult 영작1_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    // The span becomes the instruction line while the full result, span included, is still passed
    // as the question.
    return six(t, t.passage, span_to_parenthesis(t.result, QStringLiteral("다음의 밑줄 친")), t.result, t.answer_part,
               t.explanation_part);
}

EditingResult 영작2_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return six(t, t.passage, span_to_parenthesis(t.result, QStringLiteral("[보기]에")), t.result, t.answer_part,
               t.explanation_part);
}

EditingResult 주제영작_편집_실모(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    // The prefix is replaced only in the extracted span, not in the result passed as the question.
    const QString line =
        span_to_parenthesis(t.result, QStringLiteral("윗글의")).replace(QStringLiteral("윗글의"), QStringLiteral("다음 글의"));
    return six(t, t.passage, line, t.result, t.answer_part, t.explanation_part);
}

}  // namespace

void add_mock_functions(std::map<QString, EditingFunction>& map) {
    auto add = [&](const char* key, EditingFn fn) {
        // emplace leaves an existing key untouched, so a key already in the map keeps its earlier
        // function.
        map.emplace(QString::fromUtf8(key) + QStringLiteral("_편집_실모"), EditingFunction{fn, false, false});
    };
    add("어휘3단계", 어휘3단계_편집_실모);
    add("어법2단계", 어법2단계_편집_실모);
    add("내용일치", 내용일치_편집_실모);
    // Two keys lead to the same function.
    add("내용일치한", 내용일치_편집_실모);
    add("밑줄의미", 밑줄의미_편집_실모);
    add("함축의미", 함축의미_편집_실모);
    add("무관한문장", 무관한문장_편집_실모);
    add("빈칸추론", 빈칸추론_편집_실모);
    add("추론", 추론_편집_실모);
    add("추론불가", 추론불가_편집_실모);
    add("순서", 순서_편집_실모);
    add("삽입", 삽입_편집_실모);
    add("주제", 주제_편집_실모);
    add("제목", 제목_편집_실모);
    add("요지", 요지_편집_실모);
    add("요약", 요약_편집_실모);
    add("영작1", 영작1_편집_실모);
    add("영작2", 영작2_편집_실모);
    add("주제영작", 주제영작_편집_실모);
    add("동형문제", 동형문제_편집);  // the plain function: no instruction line
}

}  // namespace word_export::edit
