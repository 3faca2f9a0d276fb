// The two-choice shuffles of 어휘1단계, 어휘2단계 and 어법1단계: every marked box has its two
// choices swapped at random, is labelled ⓐ / ⓑ and numbered, and the answer key is built
// from the shuffle.
#include <QRegularExpression>
#include <map>
#include <optional>
#include <random>

#include "platform/log.h"
#include "platform/random.h"
#include "word_export/editing_internal.h"

namespace word_export::edit {
namespace {

// ■ marks a box's correct choice and □ its wrong one; after the shuffle both are replaced by the
// choice's label ⓐ or ⓑ.
const QString kCorrect = QStringLiteral("■");
const QString kWrong = QStringLiteral("□");
const QString kFirst = QStringLiteral("ⓐ");
const QString kSecond = QStringLiteral("ⓑ");

// A uniform number in [0, 1) from the process's generator.
double draw_unit() {
    return rng::with_engine([](rng::Engine& e) { return std::uniform_real_distribution<double>(0.0, 1.0)(e); });
}

QString leading_blanks(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace()) ++i;
    return s.left(i);
}
QString trailing_blanks(const QString& s) {
    qsizetype i = s.size();
    while (i > 0 && s.at(i - 1).isSpace()) --i;
    return s.mid(i);
}

// A box ("❮" ... "❯") cut into its two choices, keeping the blanks around them.
struct BoxParts {
    QString lead, first, before_slash, after_slash, second, trail;
    QString join() const {
        return QStringLiteral("❮") + lead + first + before_slash + QLatin1Char('/') + after_slash + second + trail +
               QStringLiteral("❯");
    }
};

// Nothing when the box has no slash; only the first slash splits it, so "❮a/b/c❯" gives "a" and
// "b/c". "❮ ■ go / □ went ❯" gives lead " ", first "■ go", before_slash " ", after_slash " ",
// second "□ went", trail " ".
std::optional<BoxParts> split_box(const QString& box) {
    const QString inner = box.mid(1, box.size() - 2);
    const qsizetype slash = inner.indexOf(QLatin1Char('/'));
    if (slash < 0) return std::nullopt;
    const QString left = inner.left(slash);
    const QString right = inner.mid(slash + 1);
    BoxParts p;
    p.lead = leading_blanks(left);
    p.first = left.trimmed();
    p.before_slash = trailing_blanks(left);
    // An all-blank side would otherwise count its blanks as both lead and before_slash, and join()
    // would double them.
    if (p.first.isEmpty()) p.before_slash.clear();  // all blanks went to lead
    p.after_slash = leading_blanks(right);
    p.second = right.trimmed();
    p.trail = trailing_blanks(right);
    if (p.second.isEmpty()) p.trail.clear();
    return p;
}

struct Relabelled {
    QString box;           // the box with ⓐ / ⓑ in place of the marks
    QString letter;        // ⓐ or ⓑ, the label of the choice that carried ■
    QString correct_text;  // that choice without its mark, trimmed
};

// Swaps a marked box's choices at random and labels them; nothing when the box lacks one of
// the marks (or its slash).
std::optional<Relabelled> relabel(const QString& box) {
    if (!box.contains(kCorrect) || !box.contains(kWrong)) return std::nullopt;
    std::optional<BoxParts> parts = split_box(box);
    if (!parts) return std::nullopt;
    // Swaps with probability one half, so which label ends up correct is random for each box.
    if (draw_unit() > 0.5) std::swap(parts->first, parts->second);
    // If both choices carry ■, the first is taken as correct.
    const bool first_correct = parts->first.contains(kCorrect);
    QString correct = first_correct ? parts->first : parts->second;
    Relabelled r;
    r.letter = first_correct ? kFirst : kSecond;
    // correct is a copy, so stripping its marks leaves the parts still to be relabelled untouched.
    r.correct_text = correct.remove(kCorrect).remove(kWrong).trimmed();
    // Every mark in a choice, ■ or □, becomes the label of its position, so after any swap the
    // first choice reads ⓐ and the second ⓑ.
    parts->first.replace(kCorrect, kFirst).replace(kWrong, kFirst);
    parts->second.replace(kCorrect, kSecond).replace(kWrong, kSecond);
    r.box = parts->join();
    return r;
}

const QRegularExpression& box_re() {
    // Built once and never destroyed; a box runs from ❮ to the first ❯, so boxes cannot nest.
    static const auto& re = *new QRegularExpression(QStringLiteral("❮[^❯]*❯"));
    return re;
}
const QRegularExpression& numbered_box_re() {
    // Captures the number of a "(n)" directly before a box and the box: "(3)❮■ a/□ b❯" gives "3"
    // and the box.
    static const auto& re = *new QRegularExpression(QStringLiteral("\\((\\d+)\\)(❮[^❯]*❯)"));
    return re;
}

}  // namespace

// Boxes are numbered in text order, counting ones that fail to relabel, so a skipped box leaves a
// gap: with three boxes where the second lacks □, the key lists only 1 and 3.
Shuffled shuffle_boxes(const QString& text, logging::Logger& log) {
    QString out;
    QStringList answers;
    qsizetype last = 0;
    int k = 0;
    for (auto it = box_re().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++k;
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString box = m.captured();
        if (std::optional<Relabelled> r = relabel(box)) {
            out += QStringLiteral("(%1)%2").arg(QString::number(k), r->box);
            answers << QStringLiteral("%1. %2").arg(QString::number(k), r->letter);
        } else {
            // A box without both marks or without a slash is copied unchanged and gets no number
            // prefix.
            log.warning(QStringLiteral("Pattern not found in bracket: ") + box);
            out += box;
        }
    }
    out += text.mid(last);
    // The text is trimmed; with no boxes the answer key is empty.
    return {out.trimmed(), answers.join(QLatin1Char('\n'))};
}

// Marks the first choice ■ and the second □, each followed by a blank, and adds missing blanks
// around the slash: "❮go/went❯" becomes "❮■ go / □ went❯". Boxes without a slash are copied as
// they are.
QString mark_boxes(const QString& text) {
    QString out;
    qsizetype last = 0;
    for (auto it = box_re().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        std::optional<BoxParts> parts = split_box(m.captured());
        if (!parts) {
            out += m.captured();
            continue;
        }
        parts->first = kCorrect + QLatin1Char(' ') + parts->first;
        parts->second = kWrong + QLatin1Char(' ') + parts->second;
        if (parts->before_slash.isEmpty()) parts->before_slash = QStringLiteral(" ");
        if (parts->after_slash.isEmpty()) parts->after_slash = QStringLiteral(" ");
        out += parts->join();
    }
    out += text.mid(last);
    return out;
}

// Shuffles the result as it stands, so only boxes already carrying ■ and □ are relabelled.
EditingResult 어휘1단계_편집(const EditingTexts& t, docx::Document*, logging::Logger& log, bool) {
    const Shuffled s = shuffle_boxes(t.result, log);
    return five(t, t.passage, s.text, s.answers, t.explanation_part);
}

// Every box is marked first, so the choice written first is always the correct one.
EditingResult 어법1단계_편집(const EditingTexts& t, docx::Document*, logging::Logger& log, bool) {
    const Shuffled s = shuffle_boxes(mark_boxes(t.result), log);
    return five(t, t.passage, s.text, s.answers, t.explanation_part);
}

namespace {

const QString kOriginalWords = QStringLiteral("Original Words:");

// The word list after "Original Words:", on one line: "(1) aid (2) ban (3) cue".
std::map<int, QString> read_word_list(QString list, logging::Logger& log) {
    // A closing parenthesis not followed by blank space gets one, so "(1)aid" reads "(1) aid"
    // before the list is split on " (".
    static const auto& close_without_blank = *new QRegularExpression(QStringLiteral("\\)(?!\\s)"));
    list.replace(close_without_blank, QStringLiteral(") "));
    std::map<int, QString> table;
    // Splitting on " (" leaves "(" only on the first piece, "(1) aid" then "2) ban"; that "(" is
    // removed before the number is read.
    for (const QString& word : list.split(QStringLiteral(" ("))) {
        QString piece = word;
        while (piece.startsWith(QLatin1Char(')'))) piece.remove(0, 1);
        while (piece.endsWith(QLatin1Char(')'))) piece.chop(1);
        const QStringList halves = piece.split(QStringLiteral(") "));
        // A piece without exactly one ") ", such as one whose word itself contains ") ", is logged
        // and skipped.
        if (halves.size() != 2) {
            log.error(QStringLiteral("Error processing word '%1': %2")
                          .arg(word, QStringLiteral("괄호 안의 번호와 단어 하나가 있어야 합니다")));
            continue;
        }
        bool ok = false;
        const int number = QString(halves[0]).remove(QLatin1Char('(')).trimmed().toInt(&ok);
        if (!ok) {
            log.error(QStringLiteral("Error processing word '%1': %2")
                          .arg(word, QStringLiteral("'%1'은(는) 숫자가 아닙니다").arg(halves[0])));
            continue;
        }
        // A repeated number keeps the last word given for it.
        table[number] = halves[1].trimmed();
    }
    return table;
}

}  // namespace

EditingResult 어휘2단계_편집(const EditingTexts& t, docx::Document*, logging::Logger& log, bool) {
    // The divider must occur exactly once; otherwise the error is logged and all five parts come
    // back empty.
    const qsizetype dividers = t.result.count(kOriginalWords);
    if (dividers != 1) {
        const QString e = QStringLiteral("\"%1\"이(가) %2번 있습니다 (한 번만 있어야 합니다)").arg(kOriginalWords).arg(dividers);
        log.error(QStringLiteral("어휘 2단계 Error: %1 - 어휘2단계 문제가 형식에 맞지 않습니다.").arg(e));
        return {QString(), QString(), QString(), QString(), QString()};
    }
    const qsizetype at = t.result.indexOf(kOriginalWords);
    const QString question = t.result.left(at).trimmed();
    const std::map<int, QString> words = read_word_list(t.result.mid(at + kOriginalWords.size()).trimmed(), log);

    std::vector<QRegularExpressionMatch> boxes;
    for (auto it = numbered_box_re().globalMatch(question); it.hasNext();) boxes.push_back(it.next());
    // With no numbered boxes the question comes back trimmed with an empty key; with boxes, an
    // empty word list throws EditError.
    if (boxes.empty()) {
        log.warning(t.title + QStringLiteral(": Warning! No brackets found in the passage."));
    } else {
        if (words.empty()) throw EditError(QStringLiteral("\"Original Words:\" 뒤의 목록에 단어가 없습니다"));
        int max_passage = 0;
        for (const auto& m : boxes) max_passage = std::max(max_passage, m.captured(1).toInt());
        // The highest listed number, since std::map keeps its keys ordered.
        const int max_words = words.rbegin()->first;
        // A mismatch between the last box number and the last list number is only logged; the edit
        // goes on.
        if (max_passage != max_words)
            log.info(QStringLiteral("%1: Error! The last number in the passage (%2) does not match the last number "
                                    "in the original words (%3).")
                         .arg(t.title, QString::number(max_passage), QString::number(max_words)));
    }

    QString out;
    QStringList answers;
    qsizetype last = 0;
    int k = 0;
    // The shown number k follows box order, not the written "(n)", which only looks up the
    // original word: a box written "(5)" that comes second shows as "(2)" with word 5.
    for (const auto& m : boxes) {
        ++k;
        out += question.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString box = m.captured(2);
        if (std::optional<Relabelled> r = relabel(box)) {
            const auto word = words.find(m.captured(1).toInt());
            // A number absent from the list leaves the original empty, as in "1. ⓑ went (=)".
            const QString original = word == words.end() ? QString() : word->second;
            out += QStringLiteral("(%1)%2").arg(QString::number(k), r->box);
            answers << QStringLiteral("%1. %2 %3 (=%4)").arg(QString::number(k), r->letter, r->correct_text, original);
        } else {
            log.warning(QStringLiteral("Pattern not found in bracket: ") + box);
            // An unrelabelled box keeps its written "(n)" prefix, since the whole match covers
            // both.
            out += m.captured();
        }
    }
    out += question.mid(last);
    return five(t, t.passage, out.trimmed(), answers.join(QLatin1Char('\n')), t.explanation_part);
}

}  // namespace word_export::edit
