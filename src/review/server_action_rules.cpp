/*
 * Pure text rules behind the review window's server actions, with no threads or widgets involved.
 * A request's sheet type and id come first, then the word-count and answer-mark checks before a
 * question is re-made. The result is then routed to a local quiz maker or a result parser and
 * checked before it may fill the boxes. Passage text is adjusted around the "[해석]" translation
 * block and the "[[" summary lines. Re-explain and extra-choice results are cleaned up by
 * collapsing line breaks.
 */
#include "review/server_action_rules.h"

#include <QRegularExpression>
#include <algorithm>

#include "generation/process_result_from_flask.h"
#include "generation/result_rows.h"
#include "platform/json_bounds.h"
#include "review/review_rules.h"

namespace review {

namespace {

// Marks where the translation block starts; with_translation writes it and passage_after_result
// cuts at its first occurrence.
const QString k해석 = QStringLiteral("[해석]");

// Converts the UTF-8 literal on every call so Korean substrings compare correctly against QString
// text.
bool has(const QString& text, const char* part) { return text.contains(QString::fromUtf8(part)); }

}  // namespace

RowRequest row_request(const QString& type_field, const QString& mock_type, const QString& mock_level,
                       const QString& sheet, const QString& id_box) {
    // Both mock menus must be non-empty. For example, type "A" and level "B" give sheet type
    // "A_B"; an empty menu falls back to `sheet`.
    if (is_mock_sheet(type_field) && !mock_type.isEmpty() && !mock_level.isEmpty())
        return {mock_type + QLatin1Char('_') + mock_level, id_box};
    return {sheet, id_box};
}

std::optional<CheckFailure> regenerate_check(const QString& type_field, const QString& passage, bool word_limit_exempt) {
    if (!word_limit_exempt) {
        // Word limits are checked before the answer-mark rule, so a passage that is too short
        // fails on length even on 어휘3단계_Hard.
        const int n = count_words(passage);
        if (n < kMinPassageWords)
            return CheckFailure{QStringLiteral("경고"),
                                QStringLiteral("지문이 너무 짧습니다 (현재 %1단어, 50단어 이상 필요)").arg(n), true};
        if (n > kMaxPassageWords)
            return CheckFailure{QStringLiteral("경고"),
                                QStringLiteral("지문이 너무 깁니다 (현재 %1단어, 800단어 미만 필요)").arg(n), true};
    }
    // Triggers only when exactly one '<' appears; a passage with none or with two or more passes
    // this check.
    if (type_field == QStringLiteral("어휘3단계_Hard") && passage.count(QLatin1Char('<')) == 1)
        return CheckFailure{QStringLiteral("Warning"),
                            QStringLiteral("어휘3단계_Hard 유형으로 수동출제를 하려면 '지문'에서 정답(반의어)으로 출제할 "
                                           "단어를 2개 이상 < >로 표시해야 합니다."),
                            false};
    return std::nullopt;
}

LocalQuiz local_quiz_for(const QString& row_type) {
    // Matches are substrings tried in order, so a type holding both markers takes the earlier
    // case.
    if (has(row_type, "동반의어문제1")) return LocalQuiz::SynonymType1;
    if (has(row_type, "동반의어문제2")) return LocalQuiz::SynonymType2;
    if (has(row_type, "영영정의문제")) return LocalQuiz::Definitions;
    return LocalQuiz::None;
}

QStringList make_local_quiz(LocalQuiz quiz, const QString& word_table) {
    switch (quiz) {
    case LocalQuiz::SynonymType1:
        // Both synonym kinds share the same post-processing and differ only in the "type1"/"type2"
        // argument.
        return result가공_동반의어문제(result_rows::동반의어문제출제(word_table, QStringLiteral("type1")));
    case LocalQuiz::SynonymType2:
        return result가공_동반의어문제(result_rows::동반의어문제출제(word_table, QStringLiteral("type2")));
    case LocalQuiz::Definitions:
        return result가공_영영정의문제(result_rows::영영정의문제출제(word_table));
    case LocalQuiz::None: break;
    }
    return {};
}

bool strips_summary_line(const QString& row_type) { return row_type == QStringLiteral("요약_Normal"); }

QString without_summary_lines(const QString& passage) {
    QStringList kept;
    for (const QString& line : passage.split(QLatin1Char('\n')))
        if (!line.contains(QStringLiteral("[["))) kept << line;
    return kept.join(QLatin1Char('\n'));
}

bool needs_translation_step(const QString& row_type) {
    // For example, "한줄해석연습_Normal" gives "한줄해석연습"; a type without "_" is compared whole.
    const QString base = row_type.section(QLatin1Char('_'), 0, 0);
    return base == QStringLiteral("한줄해석연습") || base == QStringLiteral("한줄영작연습");
}

QString with_translation(const QString& passage, const QString& translation) {
    return passage + QStringLiteral("\n\n") + k해석 + QLatin1Char('\n') + translation;
}

QString passage_after_result(const QString& box_text, const QString& passage_sent, const QString& row_type) {
    // Without "[해석]" in the sent passage, the box never held a block to remove.
    if (!passage_sent.contains(k해석)) return box_text;
    // Types listed as needing the translation keep the block in the box.
    for (const QString& t : result_rows::해석필요유형())
        if (row_type.contains(t)) return box_text;
    const qsizetype at = box_text.indexOf(k해석);
    // For example, "A B\n\n[해석]\n번역" becomes "A B". If the box no longer holds the mark, the whole
    // box text is trimmed instead.
    return (at < 0 ? box_text : box_text.left(at)).trimmed();
}

RegeneratedParts parse_regenerated(const QString& result, const QString& row_type, const QString& type_field,
                                   const QString& passage_sent) {
    using tables::ResultParser;
    const ResultParser parser =
        tables::result_parser_for(row_type, tables::ParseContext::Review, is_mock_sheet(type_field));
    // a writing exercise whose result reports its own failure
    if ((parser == ResultParser::Writing1 || parser == ResultParser::Writing2) && result.startsWith(QStringLiteral("Error: "))) {
        QString reason = result;
        // Removes every "Error: " occurrence, not only the leading one, before the warning prefix
        // is added.
        reason.remove(QStringLiteral("Error: "));
        return {{QStringLiteral("Error"), QString(), QString()}, QStringLiteral("⚠️ [오류] ") + reason, parser};
    }
    // Any parser other than the writing ones goes straight to run_result_parser, even for "Error:
    // " results.
    return {run_result_parser(parser, result, row_type, passage_sent), std::nullopt, parser};
}

QStringList premade_parts(const QString& result) {
    const std::map<char, QString> sections = result_rows::parse_column_data_result(result);
    QStringList out;
    for (char c : {'C', 'D', 'E'}) {
        auto it = sections.find(c);
        // A missing section still adds an empty entry, so the list always has three items in C, D,
        // E order.
        out << (it == sections.end() ? QString() : it->second.trimmed());
    }
    return out;
}

std::optional<QString> unusable_regenerated_parts(const QStringList& parts, const QString& result,
                                                  const QString& row_type, const QString& passage_id) {
    // The missing-question test comes first; the response is logged only after json_bounds::cut
    // shortens it.
    if (result_rows::question_part_missing(row_type, parts))
        return QStringLiteral("⚠️ %1: 서버 응답에 문제가 없어 원래 문제를 그대로 둡니다. 응답: %2")
            .arg(passage_id, QString::fromStdString(json_bounds::cut(result.toStdString())));
    // Every part must fit a cell; one overlong part rejects the whole result.
    if (!std::all_of(parts.begin(), parts.end(), result_rows::fits_in_cell))
        return result_rows::too_long_line(row_type, passage_id);
    return std::nullopt;
}

QString no_regenerated_result_line(const QString& passage_id) {
    return QStringLiteral("⚠️ %1: 서버에서 새 문제를 받지 못해 원래 문제를 그대로 둡니다.").arg(passage_id);
}

QString normalize_reexplain(const QString& result) {
    // Compiled once on first call and reused by later calls.
    static const auto& breaks = *new QRegularExpression(QStringLiteral("\\n{2,}"));
    QString out = result;
    out.replace(breaks, QStringLiteral("\n"));
    // Runs after the collapse, so the inserted breaks before "[해석]" and "[어휘]" are kept.
    out.replace(k해석, QStringLiteral("\n") + k해석);
    out.replace(QStringLiteral("[어휘]"), QStringLiteral("\n[어휘]"));
    return out;
}

std::optional<QString> reexplained_explanation(const QString& row_type, const QString& normalized) {
    const QString& t = row_type;
    // 내용일치 is tested first, so a type also holding 추론 keeps its option analysis.
    if (has(t, "내용일치")) return normalized;
    if (has(t, "함축의미") || has(t, "빈칸추론") || has(t, "추론")) {
        QString out = normalized;
        out.remove(QStringLiteral("1. Option Analysis:\n"));
        return out;
    }
    // 영작 excludes only the 주제 match; a type holding 영작 and 제목 or 요지 still gets the text.
    if ((has(t, "주제") && !has(t, "영작")) || has(t, "제목") || has(t, "요지")) return normalized;
    return std::nullopt;
}

QString normalize_extra_choices(const QString& result) {
    QString out = result;
    out.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));  // QString::replace makes one pass
    return out;
}

}  // namespace review
