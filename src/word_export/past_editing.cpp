// The past-exam family ("_편집_기출"): an imported past-exam item holds the exam's own
// instruction line(s), the passage and the choices; each function pulls the instruction out.
#include "core/stem_lines.h"
#include "platform/log.h"
#include "word_export/editing_internal.h"

namespace word_export::edit {
namespace {

using LineTest = std::function<bool(const QString&)>;

LineTest starting(QStringList prefixes) {
    return [prefixes = std::move(prefixes)](const QString& line) {
        for (const QString& p : prefixes)
            if (line_starts_with(line, p)) return true;
        return false;
    };
}

// Cuts at `marker` (the passage part is the text before it, untrimmed), optionally removes the
// brackets of the passage part, and takes the instruction from the passage part's lines that
// pass `is_instruction`. A text without the marker keeps all of it as the question part, with
// the row's passage and no instruction.
EditingResult cut_and_pull(const EditingTexts& t, const QString& marker, bool remove_brackets,
                           const LineTest& is_instruction) {
    const qsizetype at = t.result.indexOf(marker);
    if (at < 0) return six(t, t.passage, QString(), t.result.trimmed(), t.answer_part, t.explanation_part);
    QString passage_part = t.result.left(at);
    if (remove_brackets) passage_part = remove_square_brackets(passage_part);
    const LineSplit s = split_lines(passage_part, is_instruction);
    return six(t, s.rest, s.taken, t.result.mid(at).trimmed(), t.answer_part, t.explanation_part);
}

// 목적, 심경, 주장, 요지, 주제, 제목.
EditingResult 다음글_편집_기출(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return cut_and_pull(t, QStringLiteral("① "), true, starting({QStringLiteral("다음 글")}));
}

EditingResult 함축의미_편집_기출(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const qsizetype at = t.result.indexOf(QStringLiteral("① "));
    if (at < 0) return six(t, t.passage, QString(), t.result.trimmed(), t.answer_part, t.explanation_part);
    const QString passage_part = t.result.left(at);
    const QString underline = inside_first(passage_part, QStringLiteral("["), QStringLiteral("]"));
    const LineSplit s = split_lines(passage_part, starting({QStringLiteral("밑줄 친")}));
    return six(t, s.rest, QStringLiteral("밑줄 친 [%1]가 다음 글에서 의미하는 바로 가장 적절한 것은?").arg(underline),
               t.result.mid(at).trimmed(), t.answer_part, t.explanation_part);
}

// 일치, 안내문.
EditingResult 일치안내문_편집_기출(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return cut_and_pull(t, QStringLiteral("① "), true,
                        [](const QString& line) { return line.contains(QStringLiteral("다음")); });
}

// 어법, 어휘: the choices stand in the passage.
EditingResult 어법어휘_편집_기출(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const LineSplit s = split_lines(t.result, starting({QStringLiteral("다음 글의")}));
    return six(t, s.rest, s.taken, QString(), t.answer_part, t.explanation_part);
}

EditingResult 빈칸추론_편집_기출(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return cut_and_pull(t, QStringLiteral("① "), true, starting({QStringLiteral("다음 빈칸에")}));
}

EditingResult 연결어_편집_기출(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    return cut_and_pull(t, QStringLiteral("(A) - (B)"), true,
                        starting({QStringLiteral("다음 글의"), QStringLiteral("빈칸 ")}));
}

// 도표, 무관한 문장: everything but the instruction is the question part.
EditingResult 무관한문장_편집_기출(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const LineSplit s = split_lines(t.result, starting({QStringLiteral("다음")}));
    return six(t, QString(), s.taken, s.rest, t.answer_part, t.explanation_part);
}

EditingResult 순서_편집_기출(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const qsizetype at = t.result.indexOf(QStringLiteral("(A) "));
    if (at < 0) throw EditError(QStringLiteral("'문제' 칸에 \"(A) \"이(가) 없습니다"));
    const QString passage = t.result.left(at).remove(stems::k순서).trimmed();
    return six(t, passage, stems::k순서, t.result.mid(at).trimmed(), t.answer_part, t.explanation_part);
}

EditingResult 삽입_편집_기출(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const QString close = QStringLiteral("]]");
    const qsizetype at = t.result.indexOf(close);
    if (at < 0) return six(t, t.passage, stems::k삽입, t.result.trimmed(), t.answer_part, t.explanation_part);
    const QString sentence =
        t.result.left(at + close.size()).remove(QStringLiteral("[[")).remove(close).remove(stems::k삽입).trimmed();
    return six(t, sentence, stems::k삽입, t.result.mid(at + close.size()).trimmed(), t.answer_part, t.explanation_part);
}

// The footnotes ("* ...") go under the passage; the question part is the summary sentence
// from the last line holding "(A)__" on.
EditingResult 요약_편집_기출(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const QStringList lines = t.result.split(QLatin1Char('\n'));
    QString passage = t.passage;
    qsizetype summary = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (line_starts_with(lines[i], QStringLiteral("*"))) passage += QLatin1Char('\n') + lines[i].trimmed();
        if (lines[i].contains(QStringLiteral("(A)__"))) summary = i;
    }
    const QString question = summary < 0 ? QString() : lines.mid(summary).join(QLatin1Char('\n')).remove(stems::k요약).trimmed();
    return six(t, passage, stems::k요약, question, t.answer_part, t.explanation_part);
}

// 장문독해1, 장문독해2.
EditingResult 장문독해_편집_기출(const EditingTexts& t, docx::Document*, logging::Logger&, bool) {
    const qsizetype at = t.result.indexOf(QStringLiteral("문제1"));
    if (at < 0) throw EditError(QStringLiteral("'문제' 칸에 \"문제1\"이(가) 없습니다"));
    const QString passage = t.result.left(at).remove(stems::k장문).trimmed();
    return six(t, passage, stems::k장문, t.result.mid(at).trimmed(), t.answer_part, t.explanation_part);
}

}  // namespace

void add_past_functions(std::map<QString, EditingFunction>& map) {
    auto add = [&](const char* key, EditingFn fn) {
        map.emplace(QString::fromUtf8(key) + QStringLiteral("_편집_기출"), EditingFunction{fn, false, false});
    };
    for (const char* key : {"목적", "심경", "주장", "요지", "주제", "제목"}) add(key, 다음글_편집_기출);
    add("함축의미", 함축의미_편집_기출);
    add("일치", 일치안내문_편집_기출);
    add("안내문", 일치안내문_편집_기출);
    add("어법", 어법어휘_편집_기출);
    add("어휘", 어법어휘_편집_기출);
    add("빈칸추론", 빈칸추론_편집_기출);
    add("연결어", 연결어_편집_기출);
    add("도표", 무관한문장_편집_기출);
    add("무관한문장", 무관한문장_편집_기출);
    add("순서", 순서_편집_기출);
    add("삽입", 삽입_편집_기출);
    add("요약", 요약_편집_기출);
    add("장문독해1", 장문독해_편집_기출);
    add("장문독해2", 장문독해_편집_기출);
}

}  // namespace word_export::edit
