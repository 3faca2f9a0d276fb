/*
 * Decides without a window how a reviewed question is completed with a stem line, whether its
 * answer and explanation disagree on circled numbers, whether a 대기열 passage length is refused, and
 * which values a saved row gets. RowType carries the type field and the mock menus. is_normal and
 * is_hard choose which of the four vocabulary and grammar rules applies; the rules are tested in a
 * fixed order and the first match wins. The stem functions return a new question string.
 * number_mismatch and word_limit_refusal return nothing when all is in order.
 */
#include "review/review_save_rules.h"

#include <QSet>

#include "core/stem_lines.h"
#include "review/review_rules.h"

namespace review {

namespace {

// Matched as substrings against the type field or "type_level", so a type field that merely
// contains the name still picks its rule.
const QString k어휘Normal = QStringLiteral("어휘3단계_Normal");
const QString k어휘Hard = QStringLiteral("어휘3단계_Hard");
const QString k어법Normal = QStringLiteral("어법2단계_Normal");
const QString k어법Hard = QStringLiteral("어법2단계_Hard");

// The circled numbers ① … ⑳, ㉑ … ㊵ of a text, in order, repeats kept.
QStringList circled_in(const QString& text) {
    QStringList out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Circled numbers are not contiguous in Unicode: ① … ⑳, ㉑ … ㉟ and ㊱ … ㊵ are three separate
        // runs.
        if ((u >= u'①' && u <= u'⑳') || (u >= u'㉑' && u <= u'㉟') || (u >= u'㊱' && u <= u'㊵')) out << QString(c);
    }
    return out;
}

// The set of ① … ⑤ in a text.
QSet<QChar> first_five_in(const QString& text) {
    // A set, so "② ② ④" gives {②, ④}, of size two.
    QSet<QChar> out;
    for (const QChar c : text)
        if (c.unicode() >= u'①' && c.unicode() <= u'⑤') out.insert(c);
    return out;
}

// The question without its lines that begin with "밑줄 친" (an old stem).
QString without_stem_lines(const QString& question) {
    QStringList kept;
    for (const QString& line : question.split(u'\n')) {
        QString lead = line;
        while (!lead.isEmpty() && lead.front().isSpace()) lead.remove(0, 1);
        if (!lead.startsWith(QStringLiteral("밑줄 친"))) kept << line;
    }
    return kept.join(u'\n');
}

}  // namespace

bool RowType::is_normal(const QString& name) const {
    if (type_field.contains(name)) return true;
    // With an empty mock type only the type field counts; otherwise, for example, the menus 어휘3단계
    // and Normal form "어휘3단계_Normal".
    return !mock_type.isEmpty() && (mock_type + u'_' + mock_level).contains(name);
}

QString stem_for_save_and_close(const RowType& type, const QString& question, const QString& answer,
                                const QString& explanation) {
    // A blank question gets no vocabulary stem.
    const bool has_question = !question.trimmed().isEmpty();
    if (type.is_normal(k어휘Normal)) {
        if (has_question && !question.contains(stems::kS1)) return question + u'\n' + stems::kS1;
        return question;
    }
    if (type.is_hard(k어휘Hard)) {
        if (has_question && !question.contains(stems::kS2)) return question + u'\n' + stems::kS2;
        return question;
    }
    if (type.is_normal(k어법Normal)) {
        const QSet<QChar> n = first_five_in(answer), e = first_five_in(explanation);
        const bool equal = n == e, disjoint = !n.intersects(e);
        if (!question.contains(stems::kChooseAll)) {
            // Old stem lines are dropped before the new stem is added, so saving twice does not
            // stack stems.
            const QString base = without_stem_lines(question);
            switch (n.size()) {
            // With the answer "③" and an explanation naming ③ and ⑤, the sets are neither equal
            // nor disjoint, so kS3 is chosen here but kS5 in the kChooseAll branch below.
            case 1: return base + u'\n' + (equal ? stems::kS3 : disjoint ? stems::kS4 : stems::kS3);
            case 2: return base + u'\n' + stems::kS6;
            case 3: return base + u'\n' + stems::kS7;
            case 4: return base + u'\n' + stems::kS8;
            default: return base;  // none or all five: no stem
            }
        }
        if (n.size() == 1)
            return without_stem_lines(question) + u'\n' + (equal ? stems::kS3 : disjoint ? stems::kS4 : stems::kS5);
        return question;
    }
    if (type.is_hard(k어법Hard)) {
        // Unlike the vocabulary rules, this stem is appended with no line break, and it is added
        // even to a blank question.
        if (!question.contains(stems::kS5)) return question + stems::kS5;
        return question;
    }
    return question;
}

QString stem_for_stepping_save(const RowType& type, const QString& question, const QString& answer) {
    // Appended directly, with no line break, and even to a blank question.
    if (type.is_normal(k어휘Normal)) return question.contains(stems::kS1) ? question : question + stems::kS1;
    if (type.is_hard(k어휘Hard)) return question.contains(stems::kS2) ? question : question + stems::kS2;
    if (type.is_normal(k어법Normal)) {
        const qsizetype length = answer.size();  // untrimmed: "② " counts two
        // Without the beginning marker a stem is appended by answer length; an empty answer leaves
        // the question unchanged.
        if (!question.contains(stems::kBeginning)) {
            if (length == 1) return question + stems::kS3;
            if (length > 1) return question + stems::kS5;
            return question;
        }
        QString q = question;
        // With the marker, kS3 and kS5 are swapped to fit the length: "②④" turns kS3 into kS5, and
        // "②" turns kS5 back into kS3.
        if (q.contains(stems::kS3) && length > 1) return q.replace(stems::kS3, stems::kS5);
        if (q.contains(stems::kS5) && length == 1) return q.replace(stems::kS5, stems::kS3);
        return question;
    }
    if (type.is_hard(k어법Hard)) return question.contains(stems::kS5) ? question : question + stems::kS5;
    return question;
}

std::optional<QString> number_mismatch(const RowType& type, const QString& answer, const QString& explanation,
                                       const QString& head_line) {
    const bool vocabulary = type.is_hard(k어휘Hard);
    // Only the two Hard rules check numbers, and only through the type field.
    if (!vocabulary && !type.is_hard(k어법Hard)) return std::nullopt;
    QString part = explanation;
    if (vocabulary) {
        const qsizetype cut = part.indexOf(QStringLiteral("Explanation:"));
        // For "③ 해설 Explanation: ①", only "③ 해설" is compared, so the ① after the cut is ignored.
        if (cut >= 0) part = part.left(cut);
        part = part.trimmed();
    }
    const QStringList a = circled_in(answer), x = circled_in(part);
    QStringList missing_in_explanation, missing_in_answer;
    // Membership is tested both ways and keeps list order and repeats: the answer "①③" with the
    // explanation "① ② ③" reports ② as missing in the answer, and nothing as missing in the
    // explanation.
    for (const QString& n : a)
        if (!x.contains(n)) missing_in_explanation << n;
    for (const QString& n : x)
        if (!a.contains(n)) missing_in_answer << n;
    if (missing_in_explanation.isEmpty() && missing_in_answer.isEmpty()) return std::nullopt;
    QString text = head_line + QStringLiteral("\n\n");
    if (!missing_in_explanation.isEmpty())
        text += QStringLiteral("해설에 없는 정답 번호: ") + missing_in_explanation.join(QStringLiteral(", ")) + u'\n';
    if (!missing_in_answer.isEmpty())
        text += QStringLiteral("정답에 없는 해설 번호: ") + missing_in_answer.join(QStringLiteral(", "));
    return text;
}

std::optional<QString> word_limit_refusal(int word_count) {
    // The bounds are inclusive: 50 and 800 words both pass.
    if (word_count < kMinPassageWords)
        return QStringLiteral("지문이 너무 짧습니다. 50단어 이상이 필요합니다. (현재 %1 단어)").arg(word_count);
    if (word_count > kMaxPassageWords)
        return QStringLiteral("지문이 너무 깁니다. 800단어 미만가 필요합니다. (현재 %1 단어)").arg(word_count);
    return std::nullopt;
}

TableRow new_row_values(const RowType& type, const TableRow& texts) {
    TableRow row;
    // Only the first kMinColumns cells are filled; later cells keep what a new TableRow holds.
    for (size_t c = 0; c < TableRow::kMinColumns; ++c) {
        row[c] = texts[c].trimmed();
        // Trimming happens before the en dash is replaced, so " – " ends as "-".
        row[c].replace(QChar(0x2013), u'-');
    }
    // Both menus must be set. The suffix mirrors split_mock_key, so "P12" with 어법2단계 and Hard
    // becomes "P12 // 어법2단계_Hard" and splits back into the same parts.
    if (is_mock_sheet(type.type_field) && !type.mock_type.isEmpty() && !type.mock_level.isEmpty())
        row[0] = row[0] + QStringLiteral(" // ") + type.mock_type + u'_' + type.mock_level;
    return row;
}

}  // namespace review
