#include "review/server_action_rules.h"

#include <QRegularExpression>

#include "generation/process_result_from_flask.h"
#include "generation/result_rows.h"
#include "review/review_rules.h"

namespace review {

namespace {

const QString k해석 = QStringLiteral("[해석]");

bool has(const QString& text, const char* part) { return text.contains(QString::fromUtf8(part)); }

QStringList whole(const QString& result) { return QStringList{result}; }

}  // namespace

RowRequest row_request(const QString& type_field, const QString& mock_type, const QString& mock_level,
                       const QString& sheet, const QString& id_box) {
    if (is_mock_sheet(type_field) && !mock_type.isEmpty() && !mock_level.isEmpty())
        return {mock_type + QLatin1Char('_') + mock_level, id_box};
    return {sheet, id_box};
}

std::optional<CheckFailure> regenerate_check(const QString& type_field, const QString& passage, bool word_limit_exempt) {
    if (!word_limit_exempt) {
        const int n = count_words(passage);
        if (n < kMinPassageWords)
            return CheckFailure{QStringLiteral("경고"),
                                QStringLiteral("지문이 너무 짧습니다 (현재 %1단어, 50단어 이상 필요)").arg(n), true};
        if (n > kMaxPassageWords)
            return CheckFailure{QStringLiteral("경고"),
                                QStringLiteral("지문이 너무 깁니다 (현재 %1단어, 800단어 미만 필요)").arg(n), true};
    }
    if (type_field == QStringLiteral("어휘3단계_Hard") && passage.count(QLatin1Char('<')) == 1)
        return CheckFailure{QStringLiteral("Warning"),
                            QStringLiteral("어휘3단계_Hard 유형으로 수동출제를 하려면 '지문'에서 정답(반의어)으로 출제할 "
                                           "단어를 2개 이상 < >로 표시해야 합니다."),
                            false};
    return std::nullopt;
}

LocalQuiz local_quiz_for(const QString& row_type) {
    if (has(row_type, "동반의어문제1")) return LocalQuiz::SynonymType1;
    if (has(row_type, "동반의어문제2")) return LocalQuiz::SynonymType2;
    if (has(row_type, "영영정의문제")) return LocalQuiz::Definitions;
    return LocalQuiz::None;
}

QStringList make_local_quiz(LocalQuiz quiz, const QString& word_table) {
    switch (quiz) {
    case LocalQuiz::SynonymType1:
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
    const QString base = row_type.section(QLatin1Char('_'), 0, 0);
    return base == QStringLiteral("한줄해석연습") || base == QStringLiteral("한줄영작연습");
}

QString with_translation(const QString& passage, const QString& translation) {
    return passage + QStringLiteral("\n\n") + k해석 + QLatin1Char('\n') + translation;
}

QString passage_after_result(const QString& box_text, const QString& passage_sent, const QString& row_type) {
    if (!passage_sent.contains(k해석)) return box_text;
    for (const QString& t : result_rows::해석필요유형())
        if (row_type.contains(t)) return box_text;
    const qsizetype at = box_text.indexOf(k해석);
    return (at < 0 ? box_text : box_text.left(at)).trimmed();
}

RegeneratedParts parse_regenerated(const QString& result, const QString& row_type, const QString& type_field,
                                   const QString& passage_sent) {
    const QString& t = row_type;
    // rows 21 and 22: a writing exercise whose result reports its own failure
    auto writing = [&](int row, ResultParts (*parser)(const QString&)) -> RegeneratedParts {
        if (result.startsWith(QStringLiteral("Error: "))) {
            QString reason = result;
            reason.remove(QStringLiteral("Error: "));
            return {{QStringLiteral("Error"), QString(), QString()}, QStringLiteral("⚠️ [오류] ") + reason, row};
        }
        return {parser(result), std::nullopt, row};
    };
    if (has(t, "어휘1단계") || has(t, "어휘2단계")) return {result가공_어휘12단계(result), {}, 1};
    if (has(t, "어법1단계")) return {result가공_어법1단계(result), {}, 2};
    if (has(t, "어법2단계")) return {result가공_어법2단계(result, row_type), {}, 3};
    if (has(t, "어휘3단계")) return {result가공_어휘3단계(result), {}, 4};
    if (has(t, "내용일치"))
        return {is_mock_sheet(type_field) ? result가공_내용일치_실모(result) : result가공_내용일치(result), {}, 5};
    if (has(t, "밑줄의미")) return {result가공_옵션anal말고exp(result), {}, 6};
    if (has(t, "함축의미")) return {result가공_3단분리(result), {}, 7};
    if (has(t, "무관한문장")) return {result가공_옵션anal말고exp(result), {}, 8};
    if (has(t, "빈칸추론")) return {result가공_빈칸추론(result), {}, 9};
    if (has(t, "추론")) return {result가공_문제만(result), {}, 10};
    if (has(t, "순서")) return {result가공_순서(result), {}, 11};
    if (has(t, "삽입")) return {result가공_삽입(result), {}, 12};
    if (has(t, "주제") && !has(t, "영작")) return {result가공_문제만(result), {}, 13};
    if (has(t, "제목")) return {result가공_문제만(result), {}, 14};
    if (has(t, "요지")) return {result가공_옵션anal말고exp(result), {}, 15};
    if (has(t, "요약_Normal")) return {result가공_문제만(result), {}, 16};
    if (has(t, "연결어")) return {result가공_연결어(result), {}, 17};
    if (has(t, "빈칸암기")) return {whole(result), {}, 18};
    if (has(t, "어휘종합")) return {result가공_어휘종합(passage_sent, result), {}, 19};
    if (has(t, "내용종합")) return {result가공_내용종합(passage_sent, result), {}, 20};
    if (has(t, "영작1")) return writing(21, result가공_영작1);
    if (has(t, "영작2")) return writing(22, result가공_영작2);
    if (has(t, "주제영작")) return {result가공_주제영작(result, row_type), {}, 23};
    if (has(t, "동형문제")) return {result가공_동형문제(result), {}, 24};
    if (has(t, "동반의어_Normal")) return {whole(result), {}, 25};
    if (has(t, "영영정의")) return {whole(result), {}, 26};
    if (has(t, "요약문")) return {whole(result), {}, 27};
    if (has(t, "커스텀")) return {result가공_커스텀(result), {}, 28};
    return {whole(result), {}, 29};
}

QStringList premade_parts(const QString& result) {
    const std::map<char, QString> sections = result_rows::parse_column_data_result(result);
    QStringList out;
    for (char c : {'C', 'D', 'E'}) {
        auto it = sections.find(c);
        out << (it == sections.end() ? QString() : it->second.trimmed());
    }
    return out;
}

QString normalize_reexplain(const QString& result) {
    static const QRegularExpression breaks(QStringLiteral("\\n{2,}"));
    QString out = result;
    out.replace(breaks, QStringLiteral("\n"));
    out.replace(k해석, QStringLiteral("\n") + k해석);
    out.replace(QStringLiteral("[어휘]"), QStringLiteral("\n[어휘]"));
    return out;
}

std::optional<QString> reexplained_explanation(const QString& row_type, const QString& normalized) {
    const QString& t = row_type;
    if (has(t, "내용일치")) return normalized;
    if (has(t, "함축의미") || has(t, "빈칸추론") || has(t, "추론")) {
        QString out = normalized;
        out.remove(QStringLiteral("1. Option Analysis:\n"));
        return out;
    }
    if ((has(t, "주제") && !has(t, "영작")) || has(t, "제목") || has(t, "요지")) return normalized;
    return std::nullopt;
}

QString normalize_extra_choices(const QString& result) {
    QString out = result;
    out.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));  // QString::replace makes one pass
    return out;
}

}  // namespace review
