/*
 * Rules the review window applies to plain strings: splitting a mock-exam column A key, choosing a
 * level menu, labelling the word count, finding the bracket spans to colour, deriving the option
 * type and base, and setting the server buttons. Each function takes values and returns a value or
 * a small struct. They share only the mock-sheet test and the constant tables, and none keeps
 * state between calls, so they can be called in any order.
 */
#include "review/review_rules.h"

#include <QRegularExpression>

#include "core/type_tables.h"
#include "core/word_count.h"

namespace review {

namespace {
const QString kMock = QStringLiteral("실전모의고사");
}

// A substring test, so any sheet name or type field holding the marker anywhere counts.
bool is_mock_sheet(const QString& s) { return s.contains(kMock); }

MockKeyParts split_mock_key(const QString& id_text) {
    const QString text = id_text.trimmed();
    // For "P12 // 어법2단계_Hard" sep is 3, the id is "P12", and mid(sep + 4) skips the four
    // characters of the separator, leaving "어법2단계_Hard" to split into type and level.
    const int sep = text.indexOf(QStringLiteral(" // "));
    // QList::value(0) gives an empty string when the table is empty.
    if (sep < 0) return {text, tables::실모rows.value(0), QStringLiteral("Normal")};
    MockKeyParts p;
    // The id is not trimmed again, so "P12  // x" keeps the blank in "P12 ".
    p.passage_id = text.left(sep);
    const QString right = text.mid(sep + 4);
    const int us = right.indexOf(u'_');
    if (us < 0) {
        p.type = right;
        p.level = QStringLiteral("Normal");
    } else {
        p.type = right.left(us);
        p.level = right.mid(us + 1);
    }
    return p;
}

LevelMenu level_menu_for(const QString& mock_type, const QString& current_level) {
    const QString normal = QStringLiteral("Normal"), hard = QStringLiteral("Hard");
    if (tables::실모rows_with_hard_level.contains(mock_type))
        return {{normal, hard}, (current_level == normal || current_level == hard) ? current_level : normal, true};
    return {{normal}, normal, false};
}

int count_words(const QString& text) { return wordcount::count_words(text); }

WordCountLabel word_count_label(int n) {
    WordCountLabel l;
    l.text = QStringLiteral("'지문' 단어 수: %1 / 800").arg(n);
    if (n > kMaxPassageWords) l.text += QStringLiteral(" (지문길이 초과)");
    // Examples: 30 words is red without the suffix, 801 is red with it, and 50 or 800 is not red.
    l.red = n < kMinPassageWords || n > kMaxPassageWords;
    return l;
}

QString bracket_error_set(const QString& type_field, const QString& mock_type, const QString& answer) {
    const QString grammar = QStringLiteral("어법2단계");
    // Off a mock sheet the type field must start with the marker; on a mock sheet the marker may
    // stand anywhere in the mock type.
    const bool on = type_field.startsWith(grammar) || (is_mock_sheet(type_field) && mock_type.contains(grammar));
    // The result is used by bracket_spans as a set of characters, so the answer "②" makes a span
    // red when ② stands right before its opener.
    return on ? answer.trimmed() : QString();
}

std::vector<BracketSpan> bracket_spans(const QString& text, const QString& error_set) {
    // Built once on the heap and never destroyed, so the table outlives static destruction.
    static const auto& kinds = *new std::vector<std::pair<QString, QString>>{
        {QStringLiteral("["), QStringLiteral("]")},
        {QStringLiteral("[["), QStringLiteral("]]")},
        {QStringLiteral("<"), QStringLiteral(">")},
        {QStringLiteral("❮"), QStringLiteral("❯")},
    };
    std::vector<BracketSpan> spans;
    for (const auto& [open, close] : kinds) {
        int from = 0;
        while (true) {
            const int o = text.indexOf(open, from);
            if (o < 0) break;
            // The closer is searched after the opener, so for "[[a]]" the "[" kind gives [0,4) and
            // the "[[" kind gives [0,5); both overlapping spans are returned, grouped by kind and
            // then ordered by position.
            const int c = text.indexOf(close, o + open.size());
            if (c < 0) break;
            const QChar before = o > 0 ? text.at(o - 1) : text.at(0);
            spans.push_back({o, int(c + close.size()), error_set.contains(before)});
            // Searching resumes after the closer, so spans of one kind never overlap each other.
            from = c + close.size();
        }
    }
    return spans;
}

QString option_type(const QString& type_field, const QString& mock_type, const QString& mock_level) {
    if (is_mock_sheet(type_field)) return mock_type + u'_' + mock_level;
    return type_field;
}

QString option_base(const QString& type) {
    static const auto& numbered = *new QRegularExpression(QStringLiteral("\\s\\d+회"));
    // For "모의문제 12회_Hard" the section is "모의문제 12회", the pattern removes " 12회", and "모의문제" is
    // returned.
    QString base = type.section(u'_', 0, 0);
    base.remove(numbered);
    return base.trimmed();
}

bool option_button_enabled(const QString& base) {
    return tables::문제rows_with_options_in_검토창.contains(base) || tables::교재rows_with_options_in_검토창.contains(base);
}

namespace {
bool keyword_rule(const QString& name, const QStringList& keywords) {
    // A name holding 주제영작 never matches, whatever keywords it also holds.
    if (name.contains(QStringLiteral("주제영작"))) return false;
    for (const QString& k : keywords)
        if (name.contains(k)) return true;
    return false;
}
}  // namespace

ServerButtonStates server_button_states(const ServerButtonInputs& in, const QStringList& 재해설keywords,
                                        const QStringList& 추가선지keywords) {
    ServerButtonStates s;
    // No sheet name, or the 대기열 sheet, leaves all three buttons off.
    if (in.sheet.isEmpty() || in.sheet == QStringLiteral("대기열")) return s;
    s.재출제 = true;
    const bool mock = is_mock_sheet(in.type_field);
    // On a mock sheet the row's mock type can enable the button even when the sheet name does not.
    s.재해설 = keyword_rule(in.sheet, 재해설keywords) || (mock && keyword_rule(in.유형_part, 재해설keywords));
    s.추가선지 = keyword_rule(in.sheet, 추가선지keywords) || (mock && keyword_rule(in.유형_part, 추가선지keywords));
    const QString q = in.question.trimmed();
    // A blank question, or one reading "Error", turns off only 재해설, after the keyword rules have
    // run.
    if (q.isEmpty() || q == QStringLiteral("Error")) s.재해설 = false;
    return s;
}

QString snapshot_text(const QStringList& six) {
    QString s;
    for (const QString& t : six) s += t + u' ';
    // Trimming drops the final blank, but also the outer whitespace of the first and last boxes,
    // so a change made only there leaves the snapshot unchanged.
    return s.trimmed();
}

}  // namespace review
