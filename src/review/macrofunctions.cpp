/*
 * Holds the review macros as pure functions: each takes the three box texts, the question cursor,
 * the row kind and the clipboards, and returns boxes, cursor, clipboards, an optional macro flag
 * and message boxes without touching a view. F1 and F2 build a choice: either a two-choice box "❮
 * a / b ❯" or a circled-numbered bracket with its answer number and explanation line. F3 takes a
 * choice back out and renumbers what follows, and F4 and F5 rewrite a grammar bracket from or into
 * its explanation line. The row kind picks the branch in each public macro. Circled numbers, 40
 * places from ① on, link the question, answer and explanation boxes.
 */
#include "review/macrofunctions.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace review::macros {

namespace {

using Kind = Message::Kind;

// Plain boxes read "❮ a / b ❯"; marked boxes add a mark before each choice, and F3 keeps the
// choice after the first mark.
const QString kPlainOpen = QStringLiteral("❮ "), kPlainSep = QStringLiteral(" / "), kClose = QStringLiteral(" ❯");
const QString kMarkedOpen = QStringLiteral("❮ ■ "), kMarkedSep = QStringLiteral(" / □ ");
// The single characters that start and end a two-choice box, used to find boxes whichever
// delimiter set made them.
const QChar kBoxOpen = QChar(0x276E), kBoxClose = QChar(0x276F);
// Group headings; for the numbered two-choice kind the "Original Words:" list sits at the end of
// the question box, for the vocabulary kind in the explanation.
const QString kOriginal = QStringLiteral("Original Words:");
const QString kExplanation = QStringLiteral("Explanation:");

bool is_blank(QChar c) { return c.isSpace(); }
// A word for the bracket macros is letters, digits, underscore and combining marks, so an
// apostrophe or a hyphen ends it.
bool is_word_char(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }

// The first `count` circled numbers, escaped for a regex character class; `count` may not pass 40,
// the size of the list.
QString circled_class(int count) {
    QString s;
    for (int i = 0; i < count; ++i) s += circled_numbers()[i];
    return QRegularExpression::escape(s);
}

// Unicode properties make \w, \b and \s match beyond ASCII, so Korean text counts as words.
QRegularExpression re(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

// A result equal to the input; `macro` stays unset, so the key handler keeps its flag.
MacroResult unchanged(const MacroInput& in) {
    MacroResult r;
    r.boxes = in.boxes;
    r.cursor = in.cursor;
    r.state = in.state;
    return r;
}

MacroResult with_message(const MacroInput& in, Kind kind, const QString& title, const QString& text) {
    MacroResult r = unchanged(in);
    r.messages.push_back({kind, title, text});
    return r;
}

// Characters sorted by circled order, other characters last in their own order.
QString sort_circled(const QString& s) {
    // Non-circled characters get place 1000, past all 40 numbers, and stable_sort keeps their
    // order. For example, "③x①②" gives "①②③x".
    QList<QChar> chars(s.begin(), s.end());
    std::stable_sort(chars.begin(), chars.end(), [](QChar a, QChar b) {
        const int ia = circled_index(a), ib = circled_index(b);
        return (ia < 0 ? 1000 : ia) < (ib < 0 ? 1000 : ib);
    });
    return QString(chars.constData(), chars.size());
}

// Lines sorted by the circled order of their first character, other lines last.
QStringList sort_lines(QStringList lines) {
    // Sorts explanation lines that begin with their number; empty lines sort last like any other
    // unnumbered line.
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        const int ia = a.isEmpty() ? -1 : circled_index(a[0]);
        const int ib = b.isEmpty() ? -1 : circled_index(b[0]);
        return (ia < 0 ? 1000 : ia) < (ib < 0 ? 1000 : ib);
    });
    return lines;
}

// Every circled number whose place is at least `from` moves by `delta` (a number without a
// neighbour in that direction among the 40 stays).
QString shift_circled(QString s, int from, int delta) {
    // For example, "①②③" with from 1 and delta +1 gives "①③④", opening place ②; delta −1 closes a
    // gap the same way. Characters are swapped one for one, so length and indices stay.
    for (QChar& c : s) {
        const int i = circled_index(c);
        if (i < 0 || i < from) continue;
        const int j = i + delta;
        if (j >= 0 && j < 40) c = circled_numbers()[j][0];
    }
    return s;
}

// The match of `pattern` that holds the cursor (at its first character or after its last).
std::optional<QRegularExpressionMatch> match_at(const QRegularExpression& pattern, const QString& text, int cursor) {
    // Matches come in text order, so the loop stops at the first one starting past the cursor; a
    // cursor just after a match's last character still counts as inside.
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() <= cursor && cursor <= m.capturedEnd()) return m;
        if (m.capturedStart() > cursor) break;
    }
    return std::nullopt;
}

QString remove_char(QString s, QChar c) { return s.remove(c); }

// ---- two-choice kinds -------------------------------------------------------------------

struct Delims {
    QString open, sep;
    QChar after;  // the cursor goes after this character of the separator
};
// Every kind but PlainTwoChoice, the numbered kind included, gets the marked delimiters.
Delims delims(RowKind kind) {
    if (kind == RowKind::PlainTwoChoice) return {kPlainOpen, kPlainSep, u'/'};
    return {kMarkedOpen, kMarkedSep, QChar(0x25A1)};
}

// 어휘2단계: the list "Original Words:" kept in step with the numbered boxes.
void number_boxes_and_list(QString& t, int box_start, const QString& w, TextCursor& cursor) {
    // p is the new box's place: 1 plus the boxes that close before `box_start`. The new box itself
    // opens at `box_start` and is not counted.
    int p = 1;
    {
        int i = 0;
        while (true) {
            const int o = t.indexOf(kBoxOpen, i);
            if (o < 0 || o >= box_start) break;
            const int c = t.indexOf(kBoxClose, o);
            if (c < 0) break;
            if (c < box_start) ++p;
            i = c + 1;
        }
    }
    // With no list yet, the word becomes entry (1) and no box gets a number, so the caller's
    // cursor is still valid.
    const int list_at = t.indexOf(kOriginal);
    if (list_at < 0) {
        t += QStringLiteral("\n") + kOriginal + QStringLiteral("\n(1) ") + w;
        return;
    }
    // The list runs to the first blank line after its heading, or to the end of the text, and
    // replace_end also takes in that blank line.
    int list_end = t.indexOf(QStringLiteral("\n\n"), list_at);
    const int replace_end = list_end < 0 ? int(t.size()) : list_end + 2;
    if (list_end < 0) list_end = int(t.size());
    const QString section = t.mid(list_at + kOriginal.size(), list_end - list_at - int(kOriginal.size()));
    QStringList entries;
    static const auto& entry = *new QRegularExpression(re(QStringLiteral(R"(\((\d+)\)\s*([^(]*))")));
    // Entries read "(n) word", each word running to the next "(", so only their order survives,
    // not their old numbers.
    for (auto it = entry.globalMatch(section); it.hasNext();) entries << it.next().captured(2).trimmed();
    // The new word goes in at its box's place. For example, with two boxes before it p is 3, and
    // [a, b, c] becomes [a, b, w, c], numbered (1) to (4).
    entries.insert(std::clamp(p - 1, 0, int(entries.size())), w);
    QStringList numbered;
    for (int i = 0; i < entries.size(); ++i) numbered << QStringLiteral("(%1) %2").arg(i + 1).arg(entries[i]);
    t = t.left(list_at) + kOriginal + QStringLiteral("\n") + numbered.join(u' ') + QStringLiteral("\n") + t.mid(replace_end);
    // renumber the boxes from 1 in text order
    static const auto& old_numbers = *new QRegularExpression(re(QStringLiteral("\\(\\d+\\)(?=") + QString(kBoxOpen) + u')'));
    // Each box's old "(n)" prefix goes, and every box opening gets a fresh one in text order, so
    // boxes and list entries count from 1 in step.
    t.remove(old_numbers);
    QString out;
    int n = 0;
    for (QChar c : t) {
        if (c == kBoxOpen) out += QStringLiteral("(%1)").arg(++n);
        out += c;
    }
    while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
    t = out;
    // select the wrong choice of box p
    int o = -1;
    // The cursor moves to box p's second choice, from after the separator's mark up to " ❯", with
    // spaces trimmed; if the box can't be found the cursor stays as given.
    for (int k = 0, from = 0; k < p; ++k) {
        o = t.indexOf(kBoxOpen, from);
        if (o < 0) return;
        from = o + 1;
    }
    const int square = t.indexOf(QChar(0x25A1), o);
    const int end = t.indexOf(kClose, o);
    if (square < 0 || end < 0 || square > end) return;
    int a = square + 1, b = end;
    while (a < b && t[a].isSpace()) ++a;
    while (b > a && t[b - 1].isSpace()) --b;
    cursor = {a, b};
}

// F1 on a two-choice row turns the selection, or else the word at the cursor, into a box whose two
// choices both hold it. It selects the second choice and sets `macro`, so Left or Right can drop
// that selection.
MacroResult f1_two_choice(const MacroInput& in) {
    MacroResult r = unchanged(in);
    r.macro = true;
    const Delims d = delims(in.kind);
    QString t = in.boxes.question;
    QString w;
    int box_start = 0;
    if (in.cursor.has_selection()) {
        const int s = std::min(in.cursor.anchor, in.cursor.position);
        const int e = std::max(in.cursor.anchor, in.cursor.position);
        w = t.mid(s, e - s);
        t = t.left(s) + d.open + w + d.sep + w + kClose + t.mid(e);
        const int second = s + int(d.open.size() + w.size() + d.sep.size());
        r.cursor = {second, second + int(w.size())};
        box_start = s;
    } else {
        const int c = std::clamp(in.cursor.position, 0, int(t.size()));
        int j = c;
        bool hyphen = false;
        // Scanning back to the blank before the cursor notes any hyphen there; only a hyphen
        // before the cursor counts.
        while (j > 0 && !is_blank(t[j - 1])) {
            if (t[j - 1] == u'-') hyphen = true;
            --j;
        }
        // A hyphenated word starts at the blank, so a cursor in "known" of "well-known" takes the
        // whole word. Otherwise the start also stops at a quote or a hyphen.
        int start = c;
        if (hyphen) {
            start = j;  // right after the blank before the hyphenated word, or the text's start
        } else {
            while (start > 0 && !is_blank(t[start - 1]) && t[start - 1] != u'\'' && t[start - 1] != u'"' &&
                   t[start - 1] != u'-')
                --start;
        }
        static const auto& word = *new QRegularExpression(re(QStringLiteral(R"(\b[\w'"\-]+\b)")));
        // The search runs from `start` and may find a word further on. The first choice is the
        // text from `start` to the match's end, the second only the matched word.
        const QRegularExpressionMatch m = word.match(t, start);
        if (!m.hasMatch()) return r;
        w = m.captured(0);
        const int ws = int(m.capturedStart()), we = int(m.capturedEnd());
        t = t.left(start) + d.open + t.mid(start, we - start) + d.sep + w + kClose + t.mid(we);
        const int sep_at = we + int(d.open.size());
        // The second choice starts at the match's end shifted by the inserted opening and
        // separator.
        const int second = sep_at + int(d.sep.size());
        Q_UNUSED(ws);
        r.cursor = {second, second + int(w.size())};
        box_start = start;
    }
    // box_start is where the new box opens, which gives it its place in the numbered list.
    if (in.kind == RowKind::NumberedTwoChoice) number_boxes_and_list(t, box_start, w, r.cursor);
    r.boxes.question = t;
    return r;
}

// F2 on a two-choice row takes the word from its start (after a blank or apostrophe) and the next
// word, if any, as one choice.
MacroResult f2_two_choice(const MacroInput& in) {
    MacroResult r = unchanged(in);
    r.macro = true;
    const Delims d = delims(in.kind);
    QString t = in.boxes.question;
    const int c = std::clamp(in.cursor.position, 0, int(t.size()));
    int start = c;
    while (start > 0 && !is_blank(t[start - 1]) && t[start - 1] != u'\'') --start;
    static const auto& two = *new QRegularExpression(re(QStringLiteral(R"(([\w']+)(?:\s+([\w']+))?)")));
    const QRegularExpressionMatch m = two.match(t, start);
    if (!m.hasMatch()) return r;
    QStringList words{m.captured(1)};
    if (m.capturedLength(2) > 0) words << m.captured(2);
    // The first choice keeps the text as written, line breaks included; the second joins the words
    // with one space. For example, "a big dog" with the cursor in "big" gives "a ❮ big dog / big
    // dog ❯".
    const QString w = words.join(u' ');
    const int we = int(m.capturedEnd());
    t = t.left(start) + d.open + t.mid(start, we - start) + d.sep + w + kClose + t.mid(we);
    const int second = we + int(d.open.size() + d.sep.size());
    r.cursor = {second, second + int(w.size())};
    if (in.kind == RowKind::NumberedTwoChoice) number_boxes_and_list(t, start, w, r.cursor);
    r.boxes.question = t;
    return r;
}

// ---- bracket kinds ----------------------------------------------------------------------

MacroResult f1_bracket(const MacroInput& in) {
    // F1 on a grammar or vocabulary row brackets the selection, or the word-character run around
    // the cursor, and selects inside. It keeps that wording in clipboard A, which F2 compares
    // against.
    MacroResult r = unchanged(in);
    r.macro = true;
    const QString& t = in.boxes.question;
    int s = std::min(in.cursor.anchor, in.cursor.position);
    int e = std::max(in.cursor.anchor, in.cursor.position);
    if (s == e) {
        const int c = std::clamp(in.cursor.position, 0, int(t.size()));
        s = e = c;
        while (s > 0 && is_word_char(t[s - 1])) --s;
        while (e < t.size() && is_word_char(t[e])) ++e;
        // With no word at the cursor there is a warning and no change, though `macro` is still
        // set.
        if (s == e) {
            r.messages.push_back({Kind::Warning, QStringLiteral("Warning"), text::kNoWord});
            return r;
        }
    }
    const QString phrase = t.mid(s, e - s);
    r.state.clipboard_A = phrase;
    r.boxes.question = t.left(s) + u'[' + phrase + u']' + t.mid(e);
    r.cursor = {s + 1, s + 1 + int(phrase.size())};
    return r;
}

// The last "[" before the cursor and the first "]" at or after it, or the message.
std::optional<Message> find_bracket(const QString& t, int c, int& open, int& close) {
    // Searching back from c − 1 lets a "[" right before the cursor count; the "]" may sit at the
    // cursor itself.
    open = c > 0 ? int(t.lastIndexOf(u'[', c - 1)) : -1;
    if (open < 0) return Message{Kind::Info, QStringLiteral("Info"), text::kNoOpen};
    close = int(t.indexOf(u']', c));
    if (close < 0) return Message{Kind::Info, QStringLiteral("Info"), text::kNoClose};
    return std::nullopt;
}

struct VocabGroups {
    QStringList corrections, explanations, words;
};

// The explanation of 어휘3단계 in its three groups. A heading that is missing gives an
// empty group: without "Original Words:" the lines after "Explanation:" stay explanation
// lines, without "Explanation:" the lines before "Original Words:" stay correction lines.
VocabGroups split_vocab(const QString& explanation) {
    // Lines before any heading are corrections. Headings switch the target group and are not kept,
    // blank lines are dropped, and other lines are kept untrimmed.
    VocabGroups g;
    QStringList* into = &g.corrections;
    for (const QString& line : explanation.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed == kExplanation) {
            into = &g.explanations;
            continue;
        }
        if (trimmed == kOriginal) {
            into = &g.words;
            continue;
        }
        if (trimmed.isEmpty()) continue;
        *into << line;
    }
    return g;
}

// Both headings are always written, even over empty groups, and each group is sorted by its lines'
// circled numbers.
QString join_vocab(const VocabGroups& g) {
    QStringList out = sort_lines(g.corrections);
    out << kExplanation << sort_lines(g.explanations) << kOriginal << sort_lines(g.words);
    return out.join(u'\n');
}

MacroResult f2_bracket(const MacroInput& in) {
    MacroResult r = unchanged(in);
    // F2 on a bracket row needs F1's clipboard A, the original wording. The bracket around the
    // cursor now holds B, the edited wording.
    if (in.state.clipboard_A.isEmpty())
        return with_message(in, Kind::Info, QStringLiteral("Info"), text::kF1First);
    Boxes b = in.boxes;
    const int c = std::clamp(in.cursor.position, 0, int(b.question.size()));
    int open = -1, close = -1;
    if (auto m = find_bracket(b.question, c, open, close)) {
        r.messages.push_back(*m);
        return r;
    }
    const QString B = b.question.mid(open + 1, close - open - 1);
    const QString& A = in.state.clipboard_A;
    // Clipboard B is set here, so it stays set even when no number is left below.
    r.state.clipboard_B = B;

    // the number
    int before = -1, after = -1;
    // The nearest circled numbers before and after the cursor decide the new number. If the one
    // after follows the one before, or is ① with none before, the bracket takes its place, and it
    // and every later number move up in all three boxes.
    for (int i = c - 1; i >= 0; --i)
        if (circled_index(b.question[i]) >= 0) {
            before = circled_index(b.question[i]);
            break;
        }
    for (int i = c; i < b.question.size(); ++i)
        if (circled_index(b.question[i]) >= 0) {
            after = circled_index(b.question[i]);
            break;
        }
    QString number;
    // For example, "①[a] [b] ②[c]" with the cursor in [b] gives "①[a] ②[b] ③[c]". With no fitting
    // number after, the smallest number not in the question is used.
    if ((before >= 0 && after == before + 1) || (before < 0 && after == 0)) {
        number = circled_numbers()[after];
        b.question = shift_circled(b.question, after, +1);
        b.answer = shift_circled(b.answer, after, +1);
        b.explanation = shift_circled(b.explanation, after, +1);
    } else {
        const std::optional<QString> free = find_smallest_unused_number(fetch_circled_numbers(b.question));
        if (!free) {
            r.messages.push_back({Kind::Error, QStringLiteral("Error"), text::kAllUsed});
            r.messages.push_back({Kind::Error, QStringLiteral("Error"), text::kNoNumberLeft});
            return r;
        }
        number = *free;
    }
    // shift_circled keeps lengths, so `open` still points at the "[" when the number goes in.
    b.question.insert(open, number);

    // On a grammar row only a changed wording (A ≠ B) makes an answer: its number joins the
    // answer, sorted, and "n B > A" joins the explanation, sorted by number.
    if (in.kind == RowKind::GrammarChoices) {
        if (A != B) {
            b.answer = sort_circled(b.answer + number);
            QString expl = b.explanation;
            // An explanation that starts without a number but holds " > " first gets the number of
            // the bracket among ①–⑳ whose text contains its left part.
            if (!expl.isEmpty() && circled_index(expl[0]) < 0 && expl.contains(QStringLiteral(" > "))) {
                const QString wrong = expl.left(expl.indexOf(QStringLiteral(" > "))).trimmed();
                static const auto& numbered = *new QRegularExpression(re(QStringLiteral("([") + circled_class(20) + QStringLiteral("])\\[([^\\]]*)\\]")));
                for (auto it = numbered.globalMatch(b.question); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    if (m.captured(2).contains(wrong)) {
                        expl = m.captured(1) + u' ' + expl;
                        break;
                    }
                }
            }
            QStringList lines = expl.isEmpty() ? QStringList{} : expl.split(u'\n');
            lines << number + u' ' + B + QStringLiteral(" > ") + A;
            b.explanation = sort_lines(lines).join(u'\n');
        }
    } else if (in.kind == RowKind::VocabularyChoices) {
        VocabGroups g = split_vocab(b.explanation);
        if (A != B && !in.state.synonym) {
            b.answer = sort_circled(b.answer + number);
            const QString bracket = number + u'[' + B + u']';
            const int at = b.question.indexOf(bracket);
            if (at >= 0) b.question.replace(at, bracket.size(), number + u'<' + B + u'>');
            g.corrections << number + u' ' + B + QStringLiteral(" → ") + A;
            g.explanations << number + QStringLiteral(" 문맥상 ") + B + QStringLiteral("를 ") + A +
                                  QStringLiteral("로 바꾸어야 한다.");
        } else if (A != B) {
            g.words << number + u' ' + B + QStringLiteral(" = ") + A;
        } else {
            g.words << number + QStringLiteral(" 원문 단어 그대로");
        }
        b.explanation = join_vocab(g);
    }
    r.boxes = b;
    // The cursor returns to its offset from before the number was inserted.
    r.cursor = {c, c};
    return r;
}

// ---- F3 ---------------------------------------------------------------------------------

MacroResult f3_two_choice(const MacroInput& in) {
    MacroResult r = unchanged(in);
    const QString& t = in.boxes.question;
    const int c = std::clamp(in.cursor.position, 0, int(t.size()));
    const int open = c > 0 ? int(t.lastIndexOf(kBoxOpen, c - 1)) : -1;
    if (open < 0) return r;
    // The cursor is inside a box only if no box end lies between the last box start and the
    // cursor.
    if (t.mid(open, c - open).contains(kBoxClose)) return r;
    const int close = int(t.indexOf(kBoxClose, c));
    if (close < 0) return r;
    const QString box = t.mid(open, close - open + 1);
    const int slash = int(box.indexOf(u'/'));
    if (slash < 0) return r;
    int from = 1;
    // Marked boxes need the first choice's mark before the slash, and the choice starts after it.
    if (in.kind != RowKind::PlainTwoChoice) {
        const int mark = int(box.indexOf(QChar(0x25A0)));
        if (mark < 0 || mark > slash) return r;
        from = mark + 1;
    }
    const QString choice = box.mid(from, slash - from).trimmed();
    r.boxes.question = t.left(open) + choice + t.mid(close + 1);
    r.cursor = {open + int(choice.size()), open + int(choice.size())};
    return r;
}

// F3 on a numbered two-choice row turns the "(n)❮…❯" box at the cursor into list entry n's word.
// That entry leaves the list, later boxes count down, and the list is renumbered from 1.
MacroResult f3_numbered_two_choice(const MacroInput& in) {
    MacroResult r = unchanged(in);
    const QString& t = in.boxes.question;
    const int c = std::clamp(in.cursor.position, 0, int(t.size()));
    static const auto& box = *new QRegularExpression(re(QStringLiteral("\\((\\d+)\\)") + QString(kBoxOpen) + QStringLiteral("[^") + QString(kBoxClose) + QStringLiteral("]*") +
                                             QString(kBoxClose)));
    const auto m = match_at(box, t, c);
    if (!m) return r;
    const int n = m->captured(1).toInt();
    const QString marker = kOriginal + u'\n';
    const QStringList parts = t.split(marker);
    // Exactly one heading followed by a line break is needed; the part after it is rebuilt from
    // the remaining entries alone.
    if (parts.size() != 2) return r;
    static const auto& entry = *new QRegularExpression(re(QStringLiteral(R"(\((\d+)\)\s*([^(]*))")));
    std::vector<std::pair<int, QString>> entries;
    for (auto it = entry.globalMatch(parts[1]); it.hasNext();) {
        const QRegularExpressionMatch e = it.next();
        entries.emplace_back(e.captured(1).toInt(), e.captured(2).trimmed());
    }
    auto hit = std::find_if(entries.begin(), entries.end(), [n](const auto& e) { return e.first == n; });
    if (hit == entries.end()) return r;
    const QString word = hit->second;
    entries.erase(hit);
    // The box's offsets from the whole text are used on the part before the heading, so the box
    // has to lie before the heading.
    const int start = int(m->capturedStart()), end = int(m->capturedEnd());
    QString head = parts[0].left(start) + word + parts[0].mid(end);
    // box numbers above n go down by one
    static const auto& number = *new QRegularExpression(re(QStringLiteral("\\((\\d+)\\)(?=") + QString(kBoxOpen) + u')'));
    QString renumbered;
    int last = 0;
    for (auto it = number.globalMatch(head); it.hasNext();) {
        const QRegularExpressionMatch b = it.next();
        const int k = b.captured(1).toInt();
        renumbered += head.mid(last, b.capturedStart() - last);
        renumbered += QStringLiteral("(%1)").arg(k > n ? k - 1 : k);
        last = int(b.capturedEnd());
    }
    renumbered += head.mid(last);
    QStringList list;
    for (size_t i = 0; i < entries.size(); ++i) list << QStringLiteral("(%1) %2").arg(i + 1).arg(entries[i].second);
    // For example, "(1)❮ a / b ❯ x (2)❮ c / d ❯" with list "(1) a (2) c" and the cursor in box 1
    // gives "a x (1)❮ c / d ❯" with list "(1) c".
    r.boxes.question = renumbered + marker + list.join(u' ');
    // the cursor keeps its place: after the box it moves by the box's change in length
    int pos = c >= end ? c + int(word.size()) - (end - start) : std::min(c, start + int(word.size()));
    pos = std::clamp(pos, 0, int(r.boxes.question.size()));
    r.cursor = {pos, pos};
    return r;
}

QString numbered_bracket_pattern(int count) {
    return QStringLiteral("([") + circled_class(count) + QStringLiteral("])\\[([^\\]]*)\\]");
}

MacroResult f3_grammar(const MacroInput& in) {
    // F3 on a grammar row takes a numbered bracket back out. Its number leaves the answer, its
    // explanation lines go, and its text becomes the right side of its first "n … > right" line,
    // or the bracket's own text when there is none.
    MacroResult r = unchanged(in);
    Boxes b = in.boxes;
    const int c = std::clamp(in.cursor.position, 0, int(b.question.size()));
    static const auto& bracket = *new QRegularExpression(re(numbered_bracket_pattern(40)));
    const auto m = match_at(bracket, b.question, c);
    if (!m) return with_message(in, Kind::Info, QStringLiteral("Info"), text::kNotInBracket);
    const QString number = m->captured(1);
    const int idx = circled_index(number[0]);
    b.answer = remove_char(b.answer, number[0]);
    QStringList kept;
    std::optional<QString> right;
    for (const QString& line : b.explanation.split(u'\n')) {
        if (line.startsWith(number)) {
            const int gt = int(line.indexOf(u'>'));
            if (gt >= 0 && !right) right = line.mid(gt + 1).trimmed();
            continue;
        }
        kept << line;
    }
    const QString replacement = right ? *right : m->captured(2);
    // Without such a line the explanation stays as it was, lines of that number included.
    if (right) b.explanation = kept.join(u'\n');
    b.question = b.question.left(m->capturedStart()) + replacement + b.question.mid(m->capturedEnd());
    // Later numbers close the gap in all three boxes. For example, "①[go] ②[went] ③[is]" with line
    // "② went > goes" and the cursor in ② gives "①[go] goes ②[is]".
    b.question = shift_circled(b.question, idx + 1, -1);
    b.answer = shift_circled(b.answer, idx + 1, -1);
    b.explanation = shift_circled(b.explanation, idx + 1, -1);
    r.boxes = b;
    r.cursor = {std::min(c, int(b.question.size())), std::min(c, int(b.question.size()))};
    return r;
}

// Tells a continuation line from a numbered one; only the first ten numbers count.
bool starts_with_1_to_10(const QString& line) {
    const int i = line.isEmpty() ? -1 : circled_index(line[0]);
    return i >= 0 && i < 10;
}

MacroResult f3_vocabulary(const MacroInput& in) {
    // F3 on a vocabulary row restores a choice. A span n<B> takes the wording after "→" in its
    // correction line; a bracket n[B] takes the wording after "=" in its word-list line, or B
    // itself. The number then leaves the answer and the explanation, and later numbers count down.
    MacroResult r = unchanged(in);
    Boxes b = in.boxes;
    const int c = std::clamp(in.cursor.position, 0, int(b.question.size()));
    static const auto& span = *new QRegularExpression(re(QStringLiteral("([") + circled_class(20) + QStringLiteral("])<([^>]*)>")));
    static const auto& bracket = *new QRegularExpression(re(numbered_bracket_pattern(20)));
    auto m = match_at(span, b.question, c);
    const bool is_span = m.has_value();
    // Spans are looked for first; both patterns cover only ①–⑳, unlike the 40 of the grammar
    // macros.
    if (!m) m = match_at(bracket, b.question, c);
    if (!m) return r;
    const QString number = m->captured(1);
    const QString own = m->captured(2);
    QString replacement;
    const QStringList lines = b.explanation.split(u'\n');
    if (is_span) {
        bool found = false;
        for (const QString& line : lines)
            if (line.startsWith(number) && line.contains(QStringLiteral("→"))) {
                replacement = line.mid(line.indexOf(QStringLiteral("→")) + 1).trimmed();
                found = true;
                break;
            }
        // A span without a correction line is left alone.
        if (!found) return r;
    } else {
        replacement = own;
        const QString marker = kOriginal + u'\n';
        const int at = int(b.explanation.indexOf(marker));
        if (at >= 0) {
            // Only the first word-list line with the number counts: the fixed note keeps B, and
            // "=" gives the wording after it.
            for (const QString& line : b.explanation.mid(at + marker.size()).split(u'\n')) {
                if (!line.startsWith(number)) continue;
                if (line.contains(QStringLiteral("원문 단어 그대로")))
                    replacement = own;
                else if (line.contains(u'='))
                    replacement = line.mid(line.indexOf(u'=') + 1).trimmed();
                break;
            }
        }
    }
    b.question = b.question.left(m->capturedStart()) + replacement + b.question.mid(m->capturedEnd());
    b.answer = remove_char(b.answer, number[0]).trimmed();
    QStringList kept;
    bool after_original = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Heading lines stay, and they also mark where the word list starts.
        if (line.contains(kExplanation) || line.contains(kOriginal)) {
            if (line.contains(kOriginal)) after_original = true;
            kept << line;
            continue;
        }
        // A line of the number goes when it is in the word list, or anywhere for a span. Before
        // the word list, a span's line also takes the next line when that line is non-empty, is
        // not a heading and does not start with ① to ⑩.
        if (line.startsWith(number) && (after_original || is_span)) {
            if (!after_original && i + 1 < lines.size()) {
                const QString& next = lines[i + 1];
                if (!next.isEmpty() && !next.contains(kExplanation) && !next.contains(kOriginal) &&
                    !starts_with_1_to_10(next))
                    ++i;
            }
            continue;
        }
        kept << line;
    }
    const int idx = circled_index(number[0]);
    auto down = [idx](QChar ch) {
        const int k = circled_index(ch);
        return k > idx ? circled_numbers()[k - 1][0] : ch;
    };
    // In the question, only circled numbers right before "<" or "[" count down; in the answer
    // every one does, and in the explanation the first character of each kept line.
    for (int i = 0; i + 1 < b.question.size(); ++i)
        if ((b.question[i + 1] == u'<' || b.question[i + 1] == u'[') && circled_index(b.question[i]) >= 0)
            b.question[i] = down(b.question[i]);
    for (QChar& ch : b.answer) ch = down(ch);
    for (QString& line : kept)
        if (!line.isEmpty()) line[0] = down(line[0]);
    b.explanation = kept.join(u'\n');
    r.boxes = b;
    r.cursor = {std::min(c, int(b.question.size())), std::min(c, int(b.question.size()))};
    return r;
}

// The line of the cursor: [start, end) without its line break.
std::pair<int, int> line_at(const QString& t, int c) {
    // A cursor right after a break belongs to the next line, one right before a break to its own
    // line.
    const int start = c > 0 ? int(t.lastIndexOf(u'\n', c - 1)) + 1 : 0;
    int end = int(t.indexOf(u'\n', c));
    if (end < 0) end = int(t.size());
    return {start, end};
}

MacroResult f3_word_table(const MacroInput& in) {
    // F3 on a word-table row deletes the cursor's table line, refusing the header and its dash
    // rule with a warning.
    MacroResult r = unchanged(in);
    const QString& t = in.boxes.question;
    const int c = std::clamp(in.cursor.position, 0, int(t.size()));
    const auto [start, end] = line_at(t, c);
    const QString line = t.mid(start, end - start);
    static const auto& heading = *new QRegularExpression(
        re(QStringLiteral(R"(^\s*\|\s*English Word\s*\|\s*Korean Translation\s*\|\s*Synonyms\s*\|\s*Antonyms\s*\|\s*$)")));
    static const auto& dashes = *new QRegularExpression(re(QStringLiteral(R"(^\s*\|(\s*:?-+:?\s*\|)+\s*$)")));
    if (heading.match(line).hasMatch() || dashes.match(line).hasMatch())
        return with_message(in, Kind::Warning, QStringLiteral("Warning"), text::kHeader);
    // For example, "a\nb\nc" loses "b" as "a\nc", and the last line "c" goes as "a\nb".
    if (end < t.size())
        r.boxes.question = t.left(start) + t.mid(end + 1);
    else  // the last line: the line break before it goes
        r.boxes.question = t.left(std::max(0, start - 1)) + t.mid(end);
    // The cursor lands at the start of the following line, or at the text's end.
    const int pos = std::min(start, int(r.boxes.question.size()));
    r.cursor = {pos, pos};
    return r;
}

MacroResult f3_sentence_list(const MacroInput& in) {
    // F3 on a sentence-practice row removes the numbered sentence at the cursor from both halves
    // around the single "[영어]" marker.
    MacroResult r = unchanged(in);
    const QString& t = in.boxes.question;
    const int c = std::clamp(in.cursor.position, 0, int(t.size()));
    const auto [start, end] = line_at(t, c);
    static const auto& numbered = *new QRegularExpression(re(QStringLiteral(R"(^(\d+)\. )")));
    // The number is read after trimming; the added space lets a line holding only "3." match.
    const QRegularExpressionMatch m = numbered.match(t.mid(start, end - start).trimmed() + u' ');
    if (!m.hasMatch()) return with_message(in, Kind::Warning, QStringLiteral("경고"), text::kNoLineNumber);
    const QString prefix = m.captured(1) + QStringLiteral(". ");
    const QString marker = QStringLiteral("[영어]");
    if (t.count(marker) != 1) return with_message(in, Kind::Warning, QStringLiteral("경고"), text::kNoSections);
    const int at = int(t.indexOf(marker));
    // Leading whitespace is ignored, and the prefix includes ". ", so removing "1. " leaves "11. "
    // lines alone.
    auto drop = [&prefix](const QString& part) {
        QStringList kept;
        for (const QString& line : part.split(u'\n')) {
            QString lead = line;
            while (!lead.isEmpty() && lead[0].isSpace()) lead.remove(0, 1);
            if (!lead.startsWith(prefix)) kept << line;
        }
        return kept.join(u'\n');
    };
    r.boxes.question = drop(t.left(at)) + marker + drop(t.mid(at + marker.size()));
    const int pos = std::min(start, int(r.boxes.question.size()));
    r.cursor = {pos, pos};
    return r;
}

}  // namespace

// ---- public -------------------------------------------------------------------------------

const QStringList& circled_numbers() {
    // Places 0 to 39 in circled order. The list is never destroyed, as with each static regex
    // here, so it stays usable during static destruction.
    static const auto& list = *new QStringList([] {
        QStringList l;
        for (char16_t c = 0x2460; c <= 0x2473; ++c) l << QString(QChar(c));  // ① … ⑳
        for (char16_t c = 0x3251; c <= 0x325F; ++c) l << QString(QChar(c));  // ㉑ … ㉟
        for (char16_t c = 0x32B1; c <= 0x32B5; ++c) l << QString(QChar(c));  // ㊱ … ㊵
        return l;
    }());
    return list;
}

// The inverse of circled_numbers: c's place in that list, or −1 for any other character.
int circled_index(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x2460 && u <= 0x2473) return u - 0x2460;
    if (u >= 0x3251 && u <= 0x325F) return 20 + (u - 0x3251);
    if (u >= 0x32B1 && u <= 0x32B5) return 35 + (u - 0x32B1);
    return -1;
}

// Circled numbers in text order, repeats kept.
QStringList fetch_circled_numbers(const QString& text) {
    QStringList out;
    for (QChar c : text)
        if (circled_index(c) >= 0) out << QString(c);
    return out;
}

// The first of the 40 in circled order that is not in `used`; none when all 40 are used.
std::optional<QString> find_smallest_unused_number(const QStringList& used) {
    for (const QString& n : circled_numbers())
        if (!used.contains(n)) return n;
    return std::nullopt;
}

// The first test that hits wins: the exact 어법1단계_Normal comes first, and 어휘1단계 before 어휘2단계. 어법2단계
// is also found in the id or mock type, 어휘3단계 only in the type field.
RowKind f1_f2_kind(const RowInfo& row) {
    const QString& t = row.type_field;
    if (t == QStringLiteral("어법1단계_Normal")) return RowKind::PlainTwoChoice;
    if (t.contains(QStringLiteral("어휘1단계"))) return RowKind::MarkedTwoChoice;
    if (t.contains(QStringLiteral("어휘2단계"))) return RowKind::NumberedTwoChoice;
    const QString g = QStringLiteral("어법2단계");
    if (t.contains(g) || row.id.contains(g) || row.mock_type.contains(g)) return RowKind::GrammarChoices;
    if (t.contains(QStringLiteral("어휘3단계"))) return RowKind::VocabularyChoices;
    return RowKind::None;
}

// Unlike f1_f2_kind, 어법2단계 is tested before 어휘2단계, and 어휘3단계 is also found in the id or mock type,
// so a row may get another kind for F3–F5 than for F1 and F2.
RowKind f3_kind(const RowInfo& row) {
    const QString& t = row.type_field;
    if (t == QStringLiteral("어법1단계_Normal")) return RowKind::PlainTwoChoice;
    if (t.contains(QStringLiteral("어휘1단계"))) return RowKind::MarkedTwoChoice;
    const QString g = QStringLiteral("어법2단계");
    if (t.contains(g) || row.id.contains(g) || row.mock_type.contains(g)) return RowKind::GrammarChoices;
    if (t.contains(QStringLiteral("어휘2단계"))) return RowKind::NumberedTwoChoice;
    const QString v = QStringLiteral("어휘3단계");
    if (t.contains(v) || row.id.contains(v) || row.mock_type.contains(v)) return RowKind::VocabularyChoices;
    if (t.contains(QStringLiteral("동반의어_Normal"))) return RowKind::WordTable;
    if (t.contains(QStringLiteral("한줄영작연습")) || t.contains(QStringLiteral("한줄해석연습")))
        return RowKind::SentenceList;
    return RowKind::None;
}

// On a mock-exam sheet, the row's type and level replace the sheet name when they form a 어법2단계
// name. For example, type "어법2단계" and level "Hard" give "어법2단계_Hard".
QString f4_f5_sheet_name(const QString& sheet, const QString& mock_type, const QString& mock_level) {
    if (sheet.contains(QStringLiteral("실전모의고사"))) {
        const QString mock = mock_type + u'_' + mock_level;
        if (is_grammar2_sheet(mock)) return mock;
    }
    return sheet;
}

bool is_grammar2_sheet(const QString& name) {
    return name == QStringLiteral("어법2단계_Normal") || name == QStringLiteral("어법2단계_Hard");
}

// F1 sets `macro` on every kind, even where it changes nothing.
MacroResult F1_process_and_select_word(const MacroInput& in) {
    switch (in.kind) {
    case RowKind::PlainTwoChoice:
    case RowKind::MarkedTwoChoice:
    case RowKind::NumberedTwoChoice: return f1_two_choice(in);
    case RowKind::GrammarChoices:
    case RowKind::VocabularyChoices: return f1_bracket(in);
    default: {
        MacroResult r = unchanged(in);
        r.macro = true;
        return r;
    }
    }
}

// Other kinds come back unchanged with `macro` unset.
MacroResult F2_process_and_select_two_words(const MacroInput& in) {
    switch (in.kind) {
    case RowKind::PlainTwoChoice:
    case RowKind::MarkedTwoChoice:
    case RowKind::NumberedTwoChoice: return f2_two_choice(in);
    case RowKind::GrammarChoices:
    case RowKind::VocabularyChoices: return f2_bracket(in);
    default: return unchanged(in);
    }
}

// The synonym flag is on for this call only and cleared in the result; only the vocabulary branch
// of f2_bracket reads it.
MacroResult F2_어휘2단계동의어변경(const MacroInput& in) {
    MacroInput flagged = in;
    flagged.state.synonym = true;
    MacroResult r = F2_process_and_select_two_words(flagged);
    r.state.synonym = false;
    return r;
}

MacroResult F3_replace_phrase(const MacroInput& in) {
    switch (in.kind) {
    case RowKind::PlainTwoChoice:
    case RowKind::MarkedTwoChoice: return f3_two_choice(in);
    case RowKind::NumberedTwoChoice: return f3_numbered_two_choice(in);
    case RowKind::GrammarChoices: return f3_grammar(in);
    case RowKind::VocabularyChoices: return f3_vocabulary(in);
    case RowKind::WordTable: return f3_word_table(in);
    case RowKind::SentenceList: return f3_sentence_list(in);
    default: return unchanged(in);
    }
}

// F4 on a grammar row undoes an answer. The number at the cursor must be in the answer and is
// removed there; on a grammar2 sheet its first "n … > right" line is dropped and the bracket takes
// `right`.
MacroResult F4_어법2단계(const MacroInput& in) {
    if (in.kind != RowKind::GrammarChoices) return unchanged(in);
    MacroResult r = unchanged(in);
    Boxes& b = r.boxes;
    const int c = std::clamp(in.cursor.position, 0, int(b.question.size()));
    static const auto& bracket = *new QRegularExpression(re(numbered_bracket_pattern(40)));
    const auto m = match_at(bracket, b.question, c);
    if (!m) return with_message(in, Kind::Info, QStringLiteral("Info"), text::kNotInBracket);
    const QString number = m->captured(1);
    const Message not_answer{Kind::Error, QStringLiteral("Error"), text::kF4NotAnswer.arg(number)};
    if (!b.answer.contains(number)) {
        r.messages.push_back(not_answer);
        return r;
    }
    // The number leaves the answer before the sheet and the explanation line are checked.
    b.answer = remove_char(b.answer, number[0]);
    QStringList lines = b.explanation.split(u'\n');
    int hit = -1;
    if (in.grammar2_sheet)
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(number) && lines[i].contains(u'>')) {
                hit = i;
                break;
            }
    if (hit < 0) {
        r.messages.push_back(not_answer);  // the answer keeps the removal
        return r;
    }
    // For example, "③[goes]" with answer "③" and line "③ goes > go" gives "③[go]", an empty answer
    // and no line.
    const QString right = lines[hit].mid(lines[hit].indexOf(u'>') + 1).trimmed();
    lines.removeAt(hit);
    b.explanation = lines.join(u'\n');
    b.question = b.question.left(m->capturedStart()) + number + u'[' + right + u']' + b.question.mid(m->capturedEnd());
    r.cursor = {std::min(c, int(b.question.size())), std::min(c, int(b.question.size()))};
    return r;
}

// F5 on a grammar row writes the bracket's current wording into the left side of every "n … >
// right" line of its number and keeps the right side; the question and answer stay as they are.
MacroResult F5_어법2단계(const MacroInput& in) {
    if (in.kind != RowKind::GrammarChoices) return unchanged(in);
    MacroResult r = unchanged(in);
    Boxes& b = r.boxes;
    const int c = std::clamp(in.cursor.position, 0, int(b.question.size()));
    int open = -1, close = -1;
    if (auto m = find_bracket(b.question, c, open, close)) {
        r.messages.push_back(*m);
        return r;
    }
    const QString wording = b.question.mid(open + 1, close - open - 1).trimmed();
    if (wording.isEmpty()) return with_message(in, Kind::Warning, QStringLiteral("Warning"), text::kEmptyBracket);
    static const auto& bracket = *new QRegularExpression(re(numbered_bracket_pattern(40)));
    const auto m = match_at(bracket, b.question, c);
    if (!m) return with_message(in, Kind::Info, QStringLiteral("Info"), text::kNotInBracket);
    const QString number = m->captured(1);
    // The checks run in order, each with its own message: bracket ends, non-empty wording,
    // numbered bracket, number in the answer, then the sheet.
    if (!b.answer.contains(number))
        return with_message(in, Kind::Error, QStringLiteral("Error"), text::kF5NotAnswer.arg(number));
    if (!in.grammar2_sheet) return with_message(in, Kind::Error, QStringLiteral("Error"), text::kWrongSheet);
    QStringList lines = b.explanation.split(u'\n');
    // For example, "③[gone]" with line "③ goes > go" turns the line into "③ gone > go".
    for (QString& line : lines)
        if (line.startsWith(number) && line.contains(u'>'))
            line = number + u' ' + wording + QStringLiteral(" > ") + line.mid(line.indexOf(u'>') + 1).trimmed();
    b.explanation = lines.join(u'\n');
    return r;
}

}  // namespace review::macros
