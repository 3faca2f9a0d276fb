/*
 * Splits the raw text a generation request returns into ResultParts, mostly three slots: question,
 * answer and explanation. process_result_based_on_sheet_type asks tables::result_parser_for for
 * the sheet type's parser in the generation context. run_result_parser then hands the text to the
 * matching result가공 function, which cuts it at fixed markers such as "Answer:", "Explanation:" or
 * "[전문해석]". Most parsers turn an error text into kError with two empty slots. The writing-exercise
 * parsers read make_questions_options.json afresh on every call, and patterns and marker strings
 * are function-local statics allocated once with new and never freed.
 */
#include "generation/process_result_from_flask.h"

#include <QRegularExpression>
#include <map>

#include "generation/nlp_utils.h"
#include "platform/json_store.h"
#include "core/app_state.h"
#include "core/word_count.h"

namespace result_texts {
// Holds three texts: the plain error and the two policy-violation variants. The list is
// heap-allocated and never deleted, so it stays valid even during static destruction.
const QStringList& ERROR_RESULTS() {
    static const auto& list = *new QStringList{QStringLiteral("Error"), QStringLiteral("Error - openAI 정책위반"),
                                               QStringLiteral("Error - Claude 정책위반")};
    return list;
}
}  // namespace result_texts

namespace {

using namespace result_texts;
using RE = QRegularExpression;

// With Unicode properties, \w, \d and \s also match Hangul and other non-ASCII characters, which
// the whole-word checks below rely on.
constexpr auto kUnicode = RE::UseUnicodePropertiesOption;

// Circled numbers ① to ⑤ and ① to ⑳ inside a character class.
#define CIRCLED5 "\\x{2460}-\\x{2464}"
// The wider range serves 어휘3단계, whose answers may use any of ① to ⑳.
#define CIRCLED20 "\\x{2460}-\\x{2473}"

ResultParts three(const QString& a, const QString& b, const QString& c) { return ResultParts{a, b, c}; }
// Parsers return this for an error result: kError as the question, empty answer and explanation.
ResultParts failed() { return three(kError, QString(), QString()); }

// The text before the first `marker`; `fallback` when it does not occur.
QString before(const QString& text, const QString& marker, const QString& fallback) {
    const qsizetype i = text.indexOf(marker);
    // The fallback is returned untouched, so callers that want a trimmed result trim it
    // themselves.
    return i < 0 ? fallback : text.left(i);
}

// The text after the first `marker`; empty when it does not occur.
QString after(const QString& text, const QString& marker) {
    const qsizetype i = text.indexOf(marker);
    return i < 0 ? QString() : text.mid(i + marker.size());
}

// Returns an empty text when there is no match, and also when the group did not take part in the
// match.
QString cap(const RE& re, const QString& text, int group = 1) {
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(group) : QString();
}

// Group 0 collects each whole match, in order of appearance.
QStringList all_caps(const RE& re, const QString& text, int group = 0) {
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();) out.append(it.next().captured(group));
    return out;
}

// The [전문해석] cut: (main part, explanation) both trimmed.
std::pair<QString, QString> cut_full_translation(const QString& result) {
    static const auto& marker = *new QString(QStringLiteral("[전문해석]"));
    const qsizetype i = result.indexOf(marker);
    if (i < 0) return {result.trimmed(), QString()};
    // The explanation keeps the marker itself. For example, "Q...\n[전문해석] 번역" gives ("Q...",
    // "[전문해석] 번역").
    return {result.left(i).trimmed(), result.mid(i).trimmed()};
}

// Circled number after "Answer:" and optional white space (① to ⑤).
QString circled_answer(const QString& result) {
    // The unanchored match takes the first "Answer:" that is followed by ① to ⑤. An "Answer:"
    // without a circled number is passed over for a later one.
    static const auto& re = *new RE(QStringLiteral("Answer:\\s*([" CIRCLED5 "])"), kUnicode);
    return cap(re, result);
}

// The text after "1. Option Analysis:", trimmed; empty without it.
QString option_analysis(const QString& text) {
    return after(text, QStringLiteral("1. Option Analysis:")).trimmed();
}

// The question part of the 3-part family: before "Answer:", empty without it.
QString question_before_answer(const QString& result) {
    return before(result, QStringLiteral("Answer:"), QString()).trimmed();
}

// 정답 and 해설 of 연결어 and 커스텀.
std::pair<QString, QString> answer_and_explanation(const QString& result) {
    static const auto& A = *new QString(QStringLiteral("Answer:"));
    static const auto& E = *new QString(QStringLiteral("Explanation:"));
    QString answer;
    const qsizetype a = result.indexOf(A);
    if (a >= 0) {
        // The explanation marker is searched only after the answer marker, so an "Explanation:" in
        // the question text cannot end the answer early.
        const qsizetype e = result.indexOf(E, a + A.size());
        // Without an "Explanation:" after "Answer:" the answer stays empty.
        if (e >= 0) answer = result.mid(a + A.size(), e - a - A.size()).trimmed();
    }
    // The explanation is taken after the first "Explanation:" anywhere in the text, not only after
    // the answer.
    return {answer, after(result, E).trimmed()};
}

ResultParts before_full_translation(const QString& result) {
    static const auto& marker = *new QString(QStringLiteral("[전문해석]"));
    const qsizetype i = result.indexOf(marker);
    // The answer slot is always empty here. The third slot is the translation, marker included, or
    // empty when there is no marker.
    if (i < 0) return three(result.trimmed(), QString(), QString());
    return three(result.left(i).trimmed(), QString(), result.mid(i).trimmed());
}

// Statement verdicts of 내용일치: "(n) T" / "(n) F" per statement line.
QString statement_verdicts(const QString& after_answers) {
    // Only the part before "[해석]" is scanned, or the whole text when that marker is absent.
    QString block = before(after_answers, QStringLiteral("[해석]"), after_answers).trimmed();
    QStringList verdicts;
    for (const QString& line : block.split(QLatin1Char('\n'))) {
        // Lines are not trimmed first, so a statement line indented with blanks is skipped.
        if (!line.startsWith(QLatin1Char('('))) continue;
        const qsizetype close = line.indexOf(QLatin1Char(')'));
        const QString head = close < 0 ? line : line.left(close);
        // The head keeps everything up to the ")" and a new ") " is appended. So "(2) False. He
        // left." becomes "(2) F", and any line containing "True." becomes T.
        verdicts.append(head + QStringLiteral(") ") +
                        (line.contains(QStringLiteral("True.")) ? QStringLiteral("T") : QStringLiteral("F")));
    }
    return verdicts.join(QLatin1Char('\n')).trimmed();
}

// Lines "(n) ①" found in an explanation, joined with "\n".
QString numbered_circled_answers(const QString& explanation) {
    // Only ① to ④ are recognised, with exactly one space after the number, e.g. "(3) ②".
    // Everything else in the explanation is ignored.
    static const auto& re = *new RE(QStringLiteral("\\(\\d+\\) [\\x{2460}-\\x{2463}]"), kUnicode);
    return all_caps(re, explanation).join(QLatin1Char('\n'));
}

// The forms list's explanation lines of 어법2단계 (several answers and Hard).
QString grammar_form_lines(const QString& question, const QString& form_list) {
    static const auto& marker = *new QString(QStringLiteral("\n\n[전문해석]"));
    QString lines_part = form_list;
    QString translation;
    const qsizetype cut = form_list.indexOf(marker);
    if (cut >= 0) {
        lines_part = form_list.left(cut).trimmed();
        // Skipping the two line breaks makes the translation start at "[전문해석]".
        translation = form_list.mid(cut + 2).trimmed();
    }
    static const auto& first_ws = *new RE(QStringLiteral("\\s+"), kUnicode);
    QStringList out;
    for (const QString& raw : lines_part.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        const auto m = first_ws.match(line);
        // A line without white space has no token or source to split, so it is skipped.
        if (!m.hasMatch()) continue;  // one token only
        const QString token = line.left(m.capturedStart());
        const QString source = line.mid(m.capturedEnd()).trimmed();
        // The token is escaped so a circled number matches literally. The pattern takes the text
        // inside its one or more brackets in the question: for token "②" and "②[[went]]", marked
        // is "went" and the line reads "② went > go".
        const RE span(RE::escape(token) + QStringLiteral("\\[+([^\\[\\]\\n]*)\\]+"), kUnicode);
        // When the token has no bracketed span in the question, the line still appears, e.g. "②  >
        // go".
        const QString marked = cap(span, question);
        out.append(token + QLatin1Char(' ') + marked + QStringLiteral(" > ") + source);
    }
    QString explanation = out.join(QLatin1Char('\n'));
    if (!translation.isEmpty()) explanation += QStringLiteral("\n\n") + translation;
    return explanation;
}

// ---- 어휘종합 marking ------------------------------------------------------------

// A phrase as a whole-word pattern: blanks match any white space, each of , . ! ? matches
// one of them or nothing.
QString flexible_phrase(const QString& phrase) {
    QString out;
    bool in_space = false;
    for (const QChar c : phrase) {
        if (c.isSpace()) {
            // A run of blanks yields a single \s+, so "made  a" and "made a" give the same
            // pattern.
            if (!in_space) out += QStringLiteral("\\s+");
            in_space = true;
            continue;
        }
        in_space = false;
        if (c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?'))
            out += QStringLiteral("[,.!?]?");
        else
            out += RE::escape(QString(c));
    }
    return out;
}

RE whole_words(const QString& phrase) {
    // Lookarounds stand in for \b so that a phrase beginning or ending in punctuation still needs
    // a non-word character, or the text edge, on each side.
    return RE(QStringLiteral("(?<!\\w)") + flexible_phrase(phrase) + QStringLiteral("(?!\\w)"),
              kUnicode | RE::CaseInsensitiveOption);
}

// Marks one item in the passage. It finds the long phrase, finds the short phrase inside that
// occurrence, and rewrites only that spot as "(count)[text]", keeping the passage's own spelling
// and case. For count 2, long "made a decision" and short "decision", "...made a decision..."
// becomes "...made a (2)[decision]...". Any miss returns the passage unchanged.
QString mark_phrase(const QString& passage, int count, const QString& short_phrase, QString long_phrase,
                    bool two_phrases) {
    auto found = whole_words(long_phrase).match(passage);
    if (!found.hasMatch() && two_phrases) {
        // When the long phrase is not in the passage, it is shrunk to the short phrase plus at
        // most one word on each side, as they appear in the long phrase, and searched again.
        const RE stretch(QStringLiteral("(?:\\w+\\s+)?(?<!\\w)") + RE::escape(short_phrase.trimmed()) +
                             QStringLiteral("(?!\\w)(?:\\s+\\w+)?"),
                         kUnicode | RE::CaseInsensitiveOption);
        const auto s = stretch.match(long_phrase);
        // The short phrase does not occur in the long one, so the item is left unmarked.
        if (!s.hasMatch()) return passage;
        long_phrase = s.captured(0);
        found = whole_words(long_phrase).match(passage);
    }
    if (!found.hasMatch()) return passage;
    const QString span = found.captured(0);
    const auto inner = whole_words(short_phrase).match(span);
    if (!inner.hasMatch()) return passage;
    // The offset is taken within the long occurrence, so only the short phrase belonging to that
    // occurrence is replaced, not an earlier copy elsewhere.
    const qsizetype at = found.capturedStart() + inner.capturedStart();
    const QString written = inner.captured(0);
    QString out = passage;
    out.replace(at, written.size(),
                QStringLiteral("(") + QString::number(count) + QStringLiteral(")[") + written + QStringLiteral("]"));
    return out;
}

// ---- options of the writing exercises ------------------------------------------------

ojson read_question_options() {
    // The file is read on every call, so a changed option applies to the next parsed result.
    return JsonStore(state::app_file(QStringLiteral("make_questions_options.json"))).read();
}

// Compares an option with a number. true counts as 1 and false as 0, and numbers compare as
// doubles. A missing key, a non-object, or a text such as "1" yields false.
bool equals_number(const ojson& options, const char* key, double number) {
    if (!options.is_object()) return false;
    const auto it = options.find(key);
    if (it == options.end()) return false;
    if (it->is_boolean()) return (it->get<bool>() ? 1.0 : 0.0) == number;
    if (it->is_number()) return it->get<double>() == number;
    return false;
}

// ---- writing exercises: shared pieces --------------------------------------------------

// The translation line: the rest of the line after the first "해석: ", trimmed.
QString translation_line(const QString& result) {
    static const auto& marker = *new QString(QStringLiteral("해석: "));
    const qsizetype i = result.indexOf(marker);
    if (i < 0) return QString();
    // The marker includes its blank, so "해석:" written without a following space is not found here.
    const qsizetype start = i + marker.size();
    const qsizetype end = result.indexOf(QLatin1Char('\n'), start);
    return result.mid(start, end < 0 ? -1 : end - start).trimmed();
}

// Everything after the first empty line that follows the first `marker`, trimmed.
QString content_after_empty_line(const QString& result, const QString& marker) {
    const qsizetype i = result.indexOf(marker);
    if (i < 0) return QString();
    // An empty line is a newline, optional blanks or tabs (but no newline), and another newline.
    // It is searched only after the marker, so earlier blank lines do not count.
    static const auto& empty_line = *new RE(QStringLiteral("\\n[^\\S\\n]*\\n"), kUnicode);
    const auto m = empty_line.match(result, i + marker.size());
    if (!m.hasMatch()) return QString();
    return result.mid(m.capturedEnd()).trimmed();
}

QString additional_content(const QString& result) {
    return content_after_empty_line(result, QStringLiteral("해석:"));
}

// Deletes the first "해석:", the line breaks directly before it and all after it; trims.
QString tail_removal(const QString& text) {
    const qsizetype i = text.indexOf(QStringLiteral("해석:"));
    if (i < 0) return text.trimmed();
    return text.left(i).trimmed();
}

const RE& span_re() {
    // Lazy and dot-matches-everything: each span ends at its first "]]" and may cross line breaks.
    static const auto& re = *new RE(QStringLiteral("\\[\\[(.*?)\\]\\]"), kUnicode | RE::DotMatchesEverythingOption);
    return re;
}
const RE& one_line_span_re() {
    // This variant cannot cross a line break, so blank mode replaces only spans that sit on one
    // line.
    static const auto& re = *new RE(QStringLiteral("\\[\\[[^\\n]*?\\]\\]"), kUnicode);
    return re;
}
const RE& numbered_span_re() {
    static const auto& re =
        *new RE(QStringLiteral("\\((\\d+)\\)\\[\\[(.*?)\\]\\]"), kUnicode | RE::DotMatchesEverythingOption);
    return re;
}

// Replaces every "[[" span with "[[" + text + "]]".
QString replace_spans(const QString& text, const QString& inside) {
    QString out;
    qsizetype last = 0;
    for (auto it = span_re().globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // The text between matches is copied unchanged, so only the span contents differ from the
        // input.
        out += text.mid(last, m.capturedStart() - last);
        out += QStringLiteral("[[") + inside + QStringLiteral("]]");
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

// Item number -> translation, read from the numbered lines after the line holding "해석:".
std::map<QString, QString> numbered_translations(const QString& result) {
    std::map<QString, QString> out;
    const QStringList lines = result.split(QLatin1Char('\n'));
    static const auto& numbered = *new RE(QStringLiteral("^\\((\\d+)\\)\\s*(.*)$"), kUnicode);
    qsizetype i = 0;
    while (i < lines.size() && !lines[i].contains(QStringLiteral("해석:"))) ++i;
    for (++i; i < lines.size(); ++i) {
        const auto m = numbered.match(lines[i]);
        // Numbered lines must follow without a gap. The first line that is not "(n) text", such as
        // a blank line, ends the list.
        if (!m.hasMatch()) break;
        out[m.captured(1)] = m.captured(2).trimmed();
    }
    return out;
}

// Item number -> answer (the inside of its numbered span, trimmed; a later one wins).
std::map<QString, QString> numbered_answers(const QString& result) {
    std::map<QString, QString> out;
    for (auto it = numbered_span_re().globalMatch(result); it.hasNext();) {
        const auto m = it.next();
        // The map is keyed by the number as text, so two spans with the same number keep only the
        // last answer.
        out[m.captured(1)] = m.captured(2).trimmed();
    }
    return out;
}

// The first numbered span of each translated item shows its translation; then the tail
// removal.
QString apply_numbered_translations(QString text, const std::map<QString, QString>& translations) {
    for (const auto& [number, translation] : translations) {
        // The number is escaped into a pattern matching only its first span. A later span with the
        // same number keeps its answer text until blank mode or tail removal touches it.
        const RE first(QStringLiteral("\\(") + RE::escape(number) + QStringLiteral("\\)\\[\\[.*?\\]\\]"),
                       kUnicode | RE::DotMatchesEverythingOption);
        const auto m = first.match(text);
        if (!m.hasMatch()) continue;
        text.replace(m.capturedStart(), m.capturedLength(),
                     QStringLiteral("(") + number + QStringLiteral(")[[") + translation + QStringLiteral("]]"));
    }
    return tail_removal(text);
}

QString blank_numbered_spans(const QString& text) {
    QString out = text;
    // \1 puts the item number back, so "(2)[[...]]" becomes "(2)" followed by kBlank.
    out.replace(numbered_span_re(), QStringLiteral("(\\1)") + kBlank);
    return out;
}

QString blank_one_line_spans(const QString& text) {
    QString out = text;
    out.replace(one_line_span_re(), kBlank);
    return out;
}

// A writing exercise of one span: its answer, and the passage with the span showing its
// translation (a blank in blank mode) after the tail removal.
struct OneSpan {
    QString answer;
    QString text;
};
OneSpan one_span_exercise(const QString& result, bool blank_mode) {
    const QString translation = translation_line(result);
    // Every span is first given the translation line, then the text from "해석:" on is cut. The
    // answer comes from the first span of the raw result, before any replacement.
    OneSpan out{span_re().match(result).captured(1), tail_removal(replace_spans(result, translation))};
    // Blanking runs after the translation was inserted, so in blank mode the translated span is
    // what turns into kBlank.
    if (blank_mode) out.text = blank_one_line_spans(out.text);
    return out;
}

// A writing exercise of numbered spans: item number -> answer, and the passage with each
// item's first span showing its translation (a numbered blank in blank mode).
struct NumberedSpans {
    std::map<QString, QString> answers;
    QString text;
};
NumberedSpans numbered_exercise(const QString& result, bool blank_mode) {
    // Answers are read from the untouched result, since apply_numbered_translations overwrites the
    // first span of every translated item.
    NumberedSpans out{numbered_answers(result), apply_numbered_translations(result, numbered_translations(result))};
    if (blank_mode) out.text = blank_numbered_spans(out.text);
    return out;
}

QString answers_block(const std::map<QString, QString>& answers) {
    QStringList lines;
    for (const auto& [number, answer] : answers) lines.append(QStringLiteral("(") + number + QStringLiteral(") ") + answer);
    return lines.join(QLatin1Char('\n'));
}

QString collapse_line_breaks(const QString& text) {
    static const auto& runs = *new RE(QStringLiteral("\\n+"));
    QString out = text;
    // Every run of line breaks becomes one, so blank lines in the question vanish.
    out.replace(runs, QStringLiteral("\n"));
    return out;
}

// The answer slot of every writing exercise holds this text. The real answer goes to the
// explanation.
const QString k해설참조 = QStringLiteral("해설참조");

}  // namespace

// ---- dispatch --------------------------------------------------------------------------

ResultParts process_result_based_on_sheet_type(const QString& result, const QString& sheet_type,
                                               const QString& passage) {
    // The sheet type also reaches the parsers that depend on it: 어법2단계 and 주제영작.
    return run_result_parser(tables::result_parser_for(sheet_type, tables::ParseContext::Generation), result,
                             sheet_type, passage);
}

ResultParts run_result_parser(tables::ResultParser parser, const QString& result, const QString& sheet_type,
                              const QString& passage) {
    using P = tables::ResultParser;
    switch (parser) {
    // Raw hands back a single part holding the whole result, not three slots.
    case P::Raw: return ResultParts{result};
    case P::Vocab12: return result가공_어휘12단계(result);
    case P::Grammar1: return result가공_어법1단계(result);
    case P::Grammar2: return result가공_어법2단계(result, sheet_type);
    case P::Vocab3: return result가공_어휘3단계(result);
    case P::Agreement: return result가공_내용일치(result);
    case P::AgreementMock: return result가공_내용일치_실모(result);
    case P::OptionExplanation: return result가공_옵션anal말고exp(result);
    case P::ThreePart: return result가공_3단분리(result);
    case P::Blank: return result가공_빈칸추론(result);
    case P::QuestionOnly: return result가공_문제만(result);
    case P::Order: return result가공_순서(result);
    case P::Insert: return result가공_삽입(result);
    case P::Connective: return result가공_연결어(result);
    case P::Writing1: return result가공_영작1(result);
    case P::Writing2: return result가공_영작2(result);
    case P::TopicWriting: return result가공_주제영작(result, sheet_type);
    case P::SameForm: return result가공_동형문제(result);
    case P::VocabSum: return result가공_어휘종합(passage, result);
    case P::ContentSum: return result가공_내용종합(passage, result);
    case P::SynonymQuiz: return result가공_동반의어문제(result);
    case P::DefinitionQuiz: return result가공_영영정의문제(result);
    case P::Custom: return result가공_커스텀(result);
    }
    // Reached only for a parser value outside the cases above; the result is passed on whole.
    return ResultParts{result};
}

// ---- simple parsers -------------------------------------------------------------------

ResultParts result가공_어휘12단계(const QString& result) { return before_full_translation(result); }
ResultParts result가공_어법1단계(const QString& result) { return before_full_translation(result); }

ResultParts result가공_어휘3단계(const QString& result) {
    // Only an exact error text fails here; text merely starting with "Error" is parsed.
    if (result == kError) return failed();
    static const auto& S1 = *new QString(QStringLiteral("Step 1:"));
    static const auto& S2 = *new QString(QStringLiteral("Step 2:"));
    static const auto& A = *new QString(QStringLiteral("Answer:"));
    static const auto& E = *new QString(QStringLiteral("Explanation:"));
    // A missing step marker takes the start (Step 1) or the end (Step 2) of the text.
    const qsizetype s1 = result.indexOf(S1);
    const qsizetype q_start = s1 < 0 ? 0 : s1 + S1.size();
    const qsizetype s2 = result.indexOf(S2, q_start);
    const QString question = result.mid(q_start, (s2 < 0 ? result.size() : s2) - q_start).trimmed();

    // "Answer:" is searched from "Step 2:" when present, so an "Answer:" inside the question is
    // skipped.
    const qsizetype a = result.indexOf(A, s2 < 0 ? 0 : s2);
    QString section;
    QString explanation_text;
    if (a >= 0) {
        const qsizetype e = result.indexOf(E, a + A.size());
        if (e >= 0) {
            // The section runs through the end of "Explanation:", so that marker ends up inside
            // the explanation built below.
            section = result.mid(a + A.size(), e + E.size() - a - A.size()).trimmed();
            explanation_text = result.mid(e + E.size()).trimmed();
        } else {
            section = result.mid(a + A.size()).trimmed();
        }
    } else {
        // With no "Answer:", the answer stays empty and only the text after "Explanation:" is
        // kept.
        explanation_text = after(result.mid(s2 < 0 ? 0 : s2), E).trimmed();
    }
    static const auto& circled = *new RE(QStringLiteral("[" CIRCLED20 "]"), kUnicode);
    // All circled numbers in the section are joined with no separator, e.g. "Answer: ② and ④"
    // gives "②④".
    const QString answer = all_caps(circled, section).join(QString());
    const QString explanation = section.isEmpty() ? explanation_text : section + QLatin1Char('\n') + explanation_text;
    return three(question, answer, explanation);
}

ResultParts result가공_내용일치(const QString& result) {
    if (result.trimmed().startsWith(kError)) return failed();
    static const auto& A = *new QString(QStringLiteral("Answers:"));
    static const auto& Q = *new QString(QStringLiteral("Questions:"));
    const qsizetype a = result.indexOf(A);
    // Without "Answers:", the whole text becomes the question, unchanged and untrimmed.
    if (a < 0) return three(result, QString(), QString());
    const QString head = result.left(a);
    const qsizetype q = head.indexOf(Q);
    // Without "Questions:" the whole part before the answers is the question.
    const QString question = (q < 0 ? head : head.mid(q + Q.size())).trimmed();
    const QString tail = result.mid(a + A.size());
    // The third slot is everything after "Answers:", translation included. The verdict lines come
    // from the same tail.
    return three(question, statement_verdicts(tail), tail.trimmed());
}

ResultParts result가공_내용일치_실모(const QString& result) {
    ResultParts parts = result가공_내용일치(result);
    // The T/F marker is removed only from a successfully parsed question, never from an error or
    // unsplit text.
    if (parts.size() == 3 && parts[0] != kError && result.contains(QStringLiteral("Answers:")))
        parts[0].remove(QStringLiteral("❮ T / F ❯"));
    return parts;
}

ResultParts result가공_옵션anal말고exp(const QString& result) {
    if (result == kError) return failed();
    static const auto& A = *new QString(QStringLiteral("Answer:"));
    const qsizetype a = result.indexOf(A);
    // The answer is still searched over the whole text; the explanation is only what follows
    // "Explanation:" after the answer marker.
    const QString question = a < 0 ? result.trimmed() : result.left(a).trimmed();
    const QString explanation = a < 0 ? QString() : after(result.mid(a + A.size()), QStringLiteral("Explanation:")).trimmed();
    return three(question, circled_answer(result), explanation);
}

ResultParts result가공_빈칸추론(const QString& result) {
    if (result == kError) return failed();
    static const auto& A = *new QString(QStringLiteral("Answer:"));
    const qsizetype a = result.indexOf(A);
    // A missing "Answer:" yields kErrorLower, unlike the kError used for an error result.
    if (a < 0) return three(kErrorLower, QString(), QString());
    // from the label up to the next ">" on its line, the angle brackets dropped: the label
    // may stand inside the brackets (<Original expression: x>) or before them (... <x>)
    static const auto& original = *new RE(QStringLiteral("Original expression: [^>\\n]*>"), kUnicode);
    QStringList pieces;
    if (const auto m = original.match(result); m.hasMatch()) {
        QString orig = m.captured(0);
        orig.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        pieces.append(orig);
    }
    const QString analysis = option_analysis(result);
    if (!analysis.isEmpty()) pieces.append(analysis);
    // Without an original expression or option analysis, everything after "Answer:" is the
    // explanation.
    const QString explanation = pieces.isEmpty() ? result.mid(a + A.size()).trimmed() : pieces.join(QLatin1Char('\n'));
    return three(result.left(a).trimmed(), circled_answer(result), explanation);
}

ResultParts result가공_3단분리(const QString& result) {
    if (result == kError) return failed();
    static const auto& answer =
        *new RE(QStringLiteral("Answer:(?: ([\\x{2461}-\\x{2464}])|\\s*(\\x{2460}))"), kUnicode);
    const auto m = answer.match(result);
    const QString ans = m.hasMatch() ? (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)) : QString();
    return three(question_before_answer(result), ans, option_analysis(result));
}

ResultParts result가공_문제만(const QString& result) {
    if (result == kError) return failed();
    // Consecutive circled numbers are kept together, e.g. "Answer: ②④" gives "②④".
    static const auto& answer = *new RE(QStringLiteral("Answer:\\s*([" CIRCLED5 "]+)"), kUnicode);
    return three(question_before_answer(result), cap(answer, result), option_analysis(result));
}

ResultParts result가공_순서(const QString& result) {
    auto& log = state::app_logger();
    if (result == kError) {
        log.info(QStringLiteral("순서 문제 출제 중 오류가 발생했습니다."));
        return failed();
    }
    // The notice may stand anywhere in the text. The question then carries k문장수부족 and the other
    // slots are empty.
    if (result.contains(QStringLiteral("문제 미출제"))) {
        log.info(QStringLiteral("문장 수 부족으로 순서 문제가 생성되지 않았습니다."));
        return three(k문장수부족, QString(), QString());
    }
    auto [main, explanation] = cut_full_translation(result);

    // Matches "answer" in any case, followed by an ASCII or full-width colon. Greedy and
    // dot-matches-everything, so group 1 is everything after the colon.
    static const auto& header = *new RE(QStringLiteral("answer\\s*[:\\x{FF1A}]\\s*(.+)"),
                                        kUnicode | RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    QString question = main;
    QString raw;
    if (const auto m = header.match(main); m.hasMatch()) {
        question = main.left(m.capturedStart()).trimmed();
        raw = m.captured(1).trimmed();
    }

    QString answer;
    if (!raw.isEmpty()) {
        QString first_line;
        for (const QString& line : raw.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty()) {
                first_line = line.trimmed();
                break;
            }
        }
        static const auto& token =
            *new RE(QStringLiteral("[" CIRCLED5 "]|\\(\\w\\)(?:\\s*-\\s*\\(\\w\\)){2,3}|[1-5]"), kUnicode);
        const auto t = token.match(first_line);
        answer = t.hasMatch() ? t.captured(0).trimmed() : first_line;
    }
    // Option analysis is used only when there is no [전문해석] part.
    if (explanation.isEmpty()) {
        static const auto& analysis = *new RE(QStringLiteral("1\\.\\s*Option Analysis:"), kUnicode);
        if (const auto m = analysis.match(main); m.hasMatch()) explanation = main.mid(m.capturedEnd()).trimmed();
    }
    return three(question, answer, explanation);
}

ResultParts result가공_삽입(const QString& result) {
    if (result == kError) return failed();
    auto [main, explanation] = cut_full_translation(result);
    const QString question = before(main, QStringLiteral("Answer:"), QString()).trimmed();
    static const auto& answer =
        *new RE(QStringLiteral("Answer:\\s*([" CIRCLED5 "]|\\(\\w\\)(?: - \\(\\w\\)){3}|\\(\\w\\)(?: - \\(\\w\\)){2})"),
                kUnicode);
    const QString ans = cap(answer, main).trimmed();
    if (explanation.isEmpty()) explanation = option_analysis(main);
    return three(question, ans, explanation);
}

ResultParts result가공_연결어(const QString& result) {
    if (result == kError) return failed();
    // The no-connective notice passes through as the question when the result is exactly that
    // text.
    if (result == k연결어없음) return three(k연결어없음, QString(), QString());
    const auto [answer, explanation] = answer_and_explanation(result);
    return three(question_before_answer(result), answer, explanation);
}

ResultParts result가공_동형문제(const QString& result) {
    static const auto& P = *new QString(QStringLiteral("[Passage]"));
    static const auto& Q = *new QString(QStringLiteral("[Question]"));
    static const auto& A = *new QString(QStringLiteral("[Answer]"));
    static const auto& E = *new QString(QStringLiteral("[Explanation]"));
    // Any of the four section markers missing gives kMissingSections. Markers present but out of
    // order give kPatternFailed below.
    if (!result.contains(P) || !result.contains(Q) || !result.contains(A) || !result.contains(E))
        return three(kMissingSections, QString(), QString());
    const qsizetype p = result.indexOf(P);
    const qsizetype q = result.indexOf(Q, p + P.size());
    const qsizetype a = q < 0 ? -1 : result.indexOf(A, q + Q.size());
    const qsizetype e = a < 0 ? -1 : result.indexOf(E, a + A.size());
    if (q < 0 || a < 0 || e < 0) return three(kPatternFailed, QString(), QString());
    const QString passage = result.mid(p + P.size(), q - p - P.size()).trimmed();
    const QString question = result.mid(q + Q.size(), a - q - Q.size()).trimmed();
    const QString answer = result.mid(a + A.size(), e - a - A.size()).trimmed();
    const QString explanation = result.mid(e + E.size()).trimmed();
    // The new passage and the question share the first slot, joined by a "[Question]" header.
    return three(passage + QStringLiteral("\n\n[Question]\n") + question, answer, explanation);
}

ResultParts result가공_어휘종합(const QString& passage, const QString& result) {
    if (result == kError) return failed();
    static const auto& A = *new QString(QStringLiteral("Answers:"));
    const QString questions = before(result, A, QString()).trimmed();
    const QString explanation = after(result, A).trimmed();
    const QString answer = numbered_circled_answers(explanation);

    static const auto& item =
        *new RE(QStringLiteral("\\(\\d+\\)[^\\n]*? \"([^\"\\n]+)\"(?:[^\\n]*?\"([^\"\\n]+)\")?"), kUnicode);
    QString marked = passage;
    int count = 0;
    for (auto it = item.globalMatch(questions); it.hasNext();) {
        const auto m = it.next();
        // The count rises for every item, even one whose phrase is not found, so marks keep the
        // item numbers.
        ++count;
        const QString first = m.captured(1);
        const QString second = m.captured(2);
        const bool two = m.capturedStart(2) >= 0;
        QString short_phrase = first, long_phrase = first;
        if (two) {
            // The shorter phrase is the one marked. At equal length the first stays short and the
            // second becomes long.
            if (second.size() < first.size()) {
                short_phrase = second;
                long_phrase = first;
            } else {
                long_phrase = second;
            }
        }
        // Marking runs on the already marked passage, so earlier "(n)[...]" marks stay in place.
        marked = mark_phrase(marked, count, short_phrase, long_phrase, two);
    }
    // The first slot is the marked passage followed by the question lines.
    return three(marked + QLatin1Char('\n') + questions, answer, explanation);
}

ResultParts result가공_내용종합(const QString& /*passage*/, const QString& result) {
    if (result == kError) return failed();
    static const auto& A = *new QString(QStringLiteral("Answers:"));
    const QString explanation = after(result, A).trimmed();
    return three(before(result, A, QString()).trimmed(), numbered_circled_answers(explanation), explanation);
}

namespace {
ResultParts quiz_parts(const QString& result) {
    // Fails on any text starting with kError after trimming, not only an exact match.
    if (result.trimmed().startsWith(kError)) return failed();
    static const auto& A = *new QString(QStringLiteral("Answers:"));
    static const auto& E = *new QString(QStringLiteral("Explanations:"));
    if (!result.contains(A) || !result.contains(E)) return three(result, QString(), QString());
    const qsizetype a = result.indexOf(A);
    QString segment = result.mid(a + A.size());
    // A second "Answers:" ends the answer segment.
    if (const qsizetype a2 = segment.indexOf(A); a2 >= 0) segment = segment.left(a2);
    // The answer runs up to "Explanations:", or to the segment's end without it.
    const QString answer = before(segment, E, segment).trimmed();
    QString explanation;
    if (const qsizetype e = result.indexOf(E, a + A.size()); e >= 0) {
        explanation = result.mid(e + E.size());
        // A second "Explanations:" ends the explanation.
        if (const qsizetype e2 = explanation.indexOf(E); e2 >= 0) explanation = explanation.left(e2);
        explanation = explanation.trimmed();
    }
    return three(result.left(a).trimmed(), answer, explanation);
}
}  // namespace

ResultParts result가공_동반의어문제(const QString& result) { return quiz_parts(result); }
ResultParts result가공_영영정의문제(const QString& result) { return quiz_parts(result); }

ResultParts result가공_커스텀(const QString& result) {
    if (result == kError) return failed();
    const auto [answer, explanation] = answer_and_explanation(result);
    // Without "Answer:", the whole text is the question and both other slots are empty.
    return three(before(result, QStringLiteral("Answer:"), result).trimmed(), answer, explanation);
}

// ---- 어법2단계 --------------------------------------------------------------------------

ResultParts result가공_어법2단계(const QString& result, const QString& sheet_type) {
    if (result.trimmed().startsWith(kError)) return failed();
    static const auto& A = *new QString(QStringLiteral("Answer:"));
    static const auto& F = *new QString(QStringLiteral("Original form:"));
    const qsizetype a = result.indexOf(A);
    if (a < 0) return three(result, QString(), QString());
    const QString question = result.left(a).trimmed();
    const QString rest = result.mid(a + A.size());

    static const auto& circled = *new RE(QStringLiteral("[" CIRCLED5 "]"), kUnicode);
    static const auto& non_white = *new RE(QStringLiteral("\\S"), kUnicode);
    const auto nw = non_white.match(rest);
    // The answer starts at the first non-blank after "Answer:", or at the end when nothing
    // follows.
    const qsizetype start = nw.hasMatch() ? nw.capturedStart() : rest.size();
    const qsizetype f = rest.indexOf(F);
    const QString form_list = f < 0 ? QString() : rest.mid(f + F.size()).trimmed();

    QString answer;
    QString explanation;
    if (sheet_type.contains(QStringLiteral("_Normal"))) {
        // _Normal: the answer line runs up to "Original form:"; without that marker it is empty,
        // so the answer stays empty.
        const QString answer_line = f < 0 ? QString() : rest.mid(start, std::max<qsizetype>(0, f - start)).trimmed();
        const QStringList answer_numbers = all_caps(circled, answer_line);
        const QStringList form_numbers = all_caps(circled, form_list);
        // Several answers also means one answer with more than one numbered form line; both cases
        // use the form-line explanation.
        const bool several = answer_numbers.size() > 1 || (answer_numbers.size() == 1 && form_numbers.size() > 1);
        if (several) {
            answer = answer_numbers.join(QString());
            explanation = grammar_form_lines(question, form_list);
        } else {
            answer = answer_numbers.isEmpty() ? QString() : answer_numbers.first();
            QString section;
            if (f >= 0) {
                const qsizetype after_marker = f + F.size();
                // The source is read only when white space directly follows "Original form:"; one
                // character is skipped.
                if (after_marker < rest.size() && rest.at(after_marker).isSpace())
                    section = rest.mid(after_marker + 1).trimmed();
            }
            const QStringList lines = section.split(QLatin1Char('\n'));
            static const auto& lead = *new RE(QStringLiteral("^[" CIRCLED5 "]\\s*"), kUnicode);
            // Splitting an empty section gives one empty line, so first() is defined even without
            // a form list.
            QString source = lines.first().trimmed();
            source.remove(lead);
            QStringList others;
            for (qsizetype i = 1; i < lines.size(); ++i) others.append(lines[i].trimmed());
            const QString additional = others.join(QLatin1Char('\n')).trimmed();
            QString phrase;
            if (!answer.isEmpty()) {
                const RE span(RE::escape(answer) + QStringLiteral("\\[+([^\\[\\]\\n]*)\\]+"), kUnicode);
                phrase = cap(span, question);
            }
            // E.g. answer "②", question "②[[went]]", source "go" and a note give "② went >
            // go\n\nnote".
            explanation = answer + QLatin1Char(' ') + phrase + QStringLiteral(" > ") + source + QStringLiteral("\n\n") + additional;
        }
    } else {
        // Other levels: the answer runs from its start to the line beginning with "Original
        // form:", or to the end.
        const qsizetype end = rest.indexOf(QLatin1Char('\n') + F, start);
        answer = rest.mid(start, end < 0 ? -1 : end - start).trimmed();
        explanation = grammar_form_lines(question, form_list);
    }
    // Blanks are removed, so "② ④" becomes "②④".
    answer.remove(QLatin1Char(' '));
    return three(question, answer, explanation);
}

// ---- writing exercises ---------------------------------------------------------------

ResultParts result가공_영작1(const QString& result) {
    // The number of "[[" decides the form: none returns the text as the question, one gives a
    // single exercise, more give numbered items.
    const int n = result.count(QStringLiteral("[["));
    if (n == 0) return three(result, k해설참조, QString());
    // Blank mode holds only when 영작1_blank_mode equals 1 (true also counts). A missing key or
    // another value means underlining.
    const bool blank_mode = equals_number(read_question_options(), "영작1_blank_mode", 1);
    const QString instruction =
        blank_mode ? QStringLiteral("다음의 빈칸에 들어갈 말을 영작하고자 한다. [보기]에 주어진 단어를 올바르게 배열하시오. (어형변화 불가, 단어추가 불가)")
                   : QStringLiteral("다음의 밑줄 친 부분을 영작하고자 한다. [보기]에 주어진 단어를 올바르게 배열하시오. (어형변화 불가, 단어추가 불가)");
    // The extra content is what follows the first empty line after "해석:".
    const QString additional = additional_content(result);
    QString question;
    QString explanation;
    if (n == 1) {
        const OneSpan one = one_span_exercise(result, blank_mode);
        question = instruction + QLatin1Char('\n') + one.text + QStringLiteral("\n\n[보기] ") +
                   nlp_utils::scramble_sentences(one.answer);
        explanation = QStringLiteral("정답: ") + one.answer + QStringLiteral("\n\n") + additional;
    } else {
        const NumberedSpans spans = numbered_exercise(result, blank_mode);
        QStringList word_lines;
        for (const auto& [number, answer] : spans.answers)
            word_lines.append(QStringLiteral("(") + number + QStringLiteral(") ") + nlp_utils::scramble_sentences(answer));
        question = instruction + QLatin1Char('\n') + spans.text + QStringLiteral("\n\n[보기] \n") + word_lines.join(QLatin1Char('\n'));
        explanation = QStringLiteral("정답: \n") + answers_block(spans.answers) + QStringLiteral("\n\n") + additional;
    }
    // Outside blank mode the span stays visible, so a period both inside and after it is reduced
    // to one.
    if (!blank_mode) question.replace(QStringLiteral(".]]."), QStringLiteral("]]."));
    return three(question, k해설참조, explanation);
}

ResultParts result가공_영작2(const QString& result) {
    const int n = result.count(QStringLiteral("[["));
    if (n == 0) return three(result, k해설참조, QString());
    const bool blank_mode = equals_number(read_question_options(), "영작2_blank_mode", 1);

    // The word list runs from "[보기]" to the next empty line. $ has no multiline option, so it
    // means the end of the text.
    static const auto& word_list_re = *new RE(QStringLiteral("\\[보기\\][ \\t]*\\n?(.*?)(?:\\n[^\\S\\n]*\\n|$)"),
                                              kUnicode | RE::DotMatchesEverythingOption);
    const QString word_list = cap(word_list_re, result).trimmed();
    const QString additional = content_after_empty_line(result, QStringLiteral("[보기]"));

    QString question;
    QString explanation;
    if (n == 1) {
        const OneSpan one = one_span_exercise(result, blank_mode);
        // The instruction names the answer's word count, e.g. "took part in" gives 3.
        const QString k = QString::number(wordcount::count_words(one.answer));
        const QString instruction =
            blank_mode ? QStringLiteral("[보기]에 주어진 단어를 활용하여 빈칸에 들어갈 말을 ") + k +
                             QStringLiteral("단어로 영작하시오. (어형변화 가능, 단어추가 가능)\n")
                       : QStringLiteral("[보기]에 주어진 단어를 활용하여 밑줄 친 부분을 ") + k +
                             QStringLiteral("단어로 영작하시오. (어형변화 가능, 단어추가 가능)\n");
        question = instruction + one.text + QStringLiteral("\n[보기] ") + word_list;
        explanation = QStringLiteral("정답: ") + one.answer + QStringLiteral("\n\n") + additional;
    } else {
        const NumberedSpans spans = numbered_exercise(result, blank_mode);
        const QString instruction =
            blank_mode ? QStringLiteral("[보기]에 주어진 단어를 활용하여 빈칸에 들어갈 말을 영작하시오. (어형변화 가능, 단어추가 가능)\n")
                       : QStringLiteral("[보기]에 주어진 단어를 활용하여 밑줄 친 부분을 영작하시오. (어형변화 가능, 단어추가 가능)\n");
        static const auto& numbered_line = *new RE(QStringLiteral("^\\(\\d+\\)"), kUnicode | RE::MultilineOption);
        // A word list with "(n)" lines starts on its own line; otherwise it follows "[보기]" on the
        // same line.
        const bool numbered = numbered_line.match(word_list).hasMatch();
        question = instruction + spans.text + (numbered ? QStringLiteral("\n[보기]\n") : QStringLiteral("\n[보기] ")) + word_list;
        explanation = QStringLiteral("정답: \n") + answers_block(spans.answers) + QStringLiteral("\n\n") + additional;
    }
    if (!blank_mode) question.replace(QStringLiteral(".]]."), QStringLiteral("]]."));
    // Collapsing line breaks applies to the question only; the explanation keeps its blank lines.
    return three(collapse_line_breaks(question), k해설참조, explanation);
}

ResultParts result가공_주제영작(const QString& result, const QString& sheet_type) {
    // Hard needs "_Hard" and no "_Normal", so a name with both counts as normal.
    const bool hard = !sheet_type.contains(QStringLiteral("_Normal")) && sheet_type.contains(QStringLiteral("_Hard"));
    // Only 2 asks for a topic sentence; any other stored value keeps the default, a topic.
    const bool sentence = equals_number(read_question_options(), "주제영작mode", 2);

    static const auto& T = *new QString(QStringLiteral("주제: "));
    // The passage is everything before "주제: ", or empty without that marker.
    const QString passage = before(result, T, QString()).trimmed();
    QString topic;
    if (const qsizetype t = result.indexOf(T); t >= 0) {
        const qsizetype start = t + T.size();
        const qsizetype end = result.indexOf(QLatin1Char('\n'), start);
        // The topic is the rest of the "주제: " line, and it is also the answer shown in the
        // explanation.
        topic = result.mid(start, end < 0 ? -1 : end - start).trimmed();
    }
    const QString topic_translation = translation_line(result);
    const QString additional = additional_content(result);

    QString instruction;
    if (sentence)
        instruction = hard ? QStringLiteral("윗글의 주제문을 하나의 문장으로 영작하고자 한다. [보기]에 주어진 단어를 활용하여 주제문을 영작하시오. (어형변화 가능, 단어추가 가능)")
                           : QStringLiteral("윗글의 주제문을 하나의 문장으로 영작하고자 한다. [보기]에 주어진 단어를 올바르게 배열하시오. (어형변화 불가, 단어추가 불가)");
    else
        instruction = hard ? QStringLiteral("윗글의 주제를 영작하고자 한다. [보기]에 주어진 단어를 활용하여 주제를 영작하시오. (어형변화 가능, 단어추가 가능)")
                           : QStringLiteral("윗글의 주제를 영작하고자 한다. [보기]에 주어진 단어를 올바르게 배열하시오. (어형변화 불가, 단어추가 불가)");

    QString word_line = QStringLiteral("[보기] ");
    if (hard) {
        static const auto& B = *new QString(QStringLiteral("[보기] "));
        // Hard copies the "[보기] " line from the result as given. Without it the word line is just
        // "[보기] ".
        if (const qsizetype b = result.indexOf(B); b >= 0) {
            const qsizetype start = b + B.size();
            const qsizetype end = result.indexOf(QLatin1Char('\n'), start);
            word_line += result.mid(start, end < 0 ? -1 : end - start);
        }
    } else {
        // The normal level builds the word list by scrambling the topic itself.
        word_line += nlp_utils::scramble_sentences(topic);
    }
    const QString question = passage + QLatin1Char('\n') + instruction + QLatin1Char('\n') + word_line;
    // E.g. topic "x", translation "y" and note "z" give "정답: x\n(y)\n\nz".
    const QString explanation = QStringLiteral("정답: ") + topic + QStringLiteral("\n(") + topic_translation +
                                QStringLiteral(")") + QStringLiteral("\n\n") + additional;
    return three(question, k해설참조, explanation);
}
