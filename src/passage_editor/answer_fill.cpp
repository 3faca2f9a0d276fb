// 정답 채우기: rebuilds each item of a solved exam into the passage it was cut from.
#include <QRegularExpression>
#include <algorithm>

#include "core/stem_lines.h"
#include "passage_editor/text_tools.h"

namespace passage_editor {

namespace {
using RX = QRegularExpression;
// Unicode properties make \w and \d match beyond ASCII, which the word patterns of kind5 depend
// on.
RX urx(const QString& p) { return RX(p, RX::UseUnicodePropertiesOption); }

// Put in front of every section's text and removed from every result.
const QString kMarker = QStringLiteral("\u25BA");  // ►
const QString kCircled = QStringLiteral("①②③④⑤");
// Appended to a question type's name to form the warning when one section seems to hold several
// questions.
const QString kMultipleTail = QStringLiteral(
    "가 2개 이상 인식되었습니다. 문제가 구분될 수 있도록 각 문제마다 위에 \"[문제]\"(따옴표 제외)라고 적어주세요.");

// A stop of the whole operation with a warning.
struct Stop {
    // Thrown by the kind methods and caught in run, where it ends the whole run with this warning
    // and no text.
    QString message;
};

// Both ①–⑤ and ASCII 1–5 map to 0–4, so '③' and '3' both give 2, and a line starting with a digit
// from 1 to 5 also reads as a choice.
int circled_index(QChar c) {
    const int i = kCircled.indexOf(c);
    if (i >= 0) return i;
    if (c >= u'1' && c <= u'5') return c.unicode() - u'1';
    return -1;
}
// index must be 0 to 4.
QChar circled(int index) { return kCircled[index]; }

QStringList trimmed_lines(const QString& box) {
    QStringList out;
    for (const QString& l : box.split(u'\n'))
        if (!l.trimmed().isEmpty()) out << l.trimmed();
    return out;
}

bool is_notice_line(const QString& line) {
    // Built once from the trimmed lines of both notices; these lines are kept by the line filters
    // that would otherwise drop them.
    static const auto& lines = *new QStringList([] {
        QStringList l;
        for (const QString& n : {kNotFoundNotice, kCorrectionNotice}) l << trimmed_lines(n);
        return l;
    }());
    return lines.contains(line.trimmed());
}

QString remove_markers(QString s) { return s.remove(kMarker); }
// Trims the text and ends it with exactly one newline.
QString end_line(const QString& s) { return s.trimmed() + u'\n'; }

struct Section {
    QString text;         // trimmed, marker in front
    bool has_title = false;
};

class Filler {
public:
    // o_ is a reference, so the options must outlive the Filler; titles_ holds the non-blank
    // trimmed lines of title_strings.
    explicit Filler(const FillOptions& o) : o_(o), titles_(trimmed_lines(o.title_strings)) {}

    ToolResult run(const QString& input);

private:
    const FillOptions& o_;
    QStringList titles_;
    QString normalised_;

    bool begins_with_title_form(const QString& line) const {
        static const auto& exam_id = *new RX(urx(QStringLiteral("^\\d\\d-\\d\\d-고\\d-\\d\\d")));
        if (line.startsWith(QStringLiteral("[문제]"))) return true;
        for (const QString& t : titles_)
            if (line.startsWith(t)) return true;
        // A line is a title form when it starts with "[문제]" or a title string, or matches the
        // exam-number pattern at its start.
        return exam_id.match(line).hasMatch();
    }

    QString prepare(const QString& input) const;
    std::vector<Section> sections(const QString& text) const;

    // title line and body of a section
    static std::pair<QString, QString> split_title(const QString& section) {
        const QString t = section.trimmed();
        const int nl = t.indexOf(u'\n');
        // A section of one line is all title with an empty body.
        if (nl < 0) return {t, QString()};
        return {t.left(nl), t.mid(nl + 1)};
    }
    static QString with_title(const Section& s, const QString& title, const QString& result) {
        // The title is added only for titled sections, with markers removed.
        return s.has_title ? remove_markers(title) + u'\n' + result : result;
    }

    QString kind1(const Section& s) const;
    QString kind2(const Section& s) const;
    QString kind3(const Section& s, bool last) const;
    QString kind4(const Section& s) const;
    QString kind5(const Section& s) const;
    QString kind6(const Section& s) const;
    QString kind7(const Section& s) const;
    QString kind8(const Section& s) const;
    QString kind9(const Section& s) const;
    QString kind10(const Section& s) const;
    QString kind11(const Section& s) const;
    QString clean_up(const QString& joined) const;
    QString title_by_strings(const QString& section, int* line_end) const;
};

bool has_arrow(const QString& s) { return s.contains(u'\u2192') || s.contains(u'>'); }

// ---- answers ----------------------------------------------------------------------
// The answer key: the first answer character after the first "정답"; -1 without one.
int answer_key(const QString& s) {
    // The search starts past the two characters of "정답" and may run into later lines: "정답: 4"
    // gives 3, and "정답 ③" gives 2.
    const int at = s.indexOf(QStringLiteral("정답"));
    if (at < 0) return -1;
    for (int i = at + 2; i < s.size(); ++i)
        if (circled_index(s[i]) >= 0) return circled_index(s[i]);
    return -1;
}

bool has_answer_char(QStringView s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return circled_index(c) >= 0; });
}

QString remove_answer_lines(const QString& s) {
    // Every line containing "정답" is dropped; when no answer character follows on that line, the
    // next non-blank line is dropped too if it starts with a choice, together with the blank lines
    // before it.
    QStringList lines = s.split(u'\n');
    QStringList out;
    for (int i = 0; i < lines.size(); ++i) {
        const int at = lines[i].indexOf(QStringLiteral("정답"));
        if (at < 0) { out << lines[i]; continue; }
        if (has_answer_char(QStringView(lines[i]).mid(at + 2))) continue;
        int j = i + 1;
        while (j < lines.size() && lines[j].trimmed().isEmpty()) ++j;
        if (j < lines.size() && !lines[j].isEmpty() && circled_index(lines[j][0]) >= 0) { i = j; continue; }
        continue;
    }
    return out.join(u'\n');
}

struct Choice {
    int number = -1;
    QString text;
    bool marked = false;
};
std::optional<Choice> choice_line(const QString& line) {
    // A trailing ㅁ marks the chosen choice: "② went ㅁ" gives number 1, text "went", marked.
    if (line.isEmpty() || circled_index(line[0]) < 0) return std::nullopt;
    Choice c;
    c.number = circled_index(line[0]);
    QString t = line.mid(1).trimmed();
    if (t.endsWith(u'ㅁ')) {
        c.marked = true;
        t.chop(1);
        t = t.trimmed();
    }
    c.text = t;
    return c;
}

// "정답", optional ":" or "=", a digit 1 to 5 (kinds 2 and 8)
int strict_answer(const QString& s) {
    static const auto& r = *new RX(QStringLiteral("정답\\s*[:=]?\\s*([1-5])"));
    const auto m = r.match(s);
    // Only an ASCII digit counts here, not a circled one; the result is 0-based.
    return m.hasMatch() ? m.captured(1).toInt() - 1 : -1;
}
QString chosen_choice_text(const QString& s, int n, bool* found) {
    *found = false;
    for (const QString& l : s.split(u'\n')) {
        const QString t = l.trimmed();
        // Only a circled number followed by white space matches, and the returned text keeps its
        // leading space.
        if (t.size() >= 2 && t[0] == circled(n) && t[1].isSpace()) {
            *found = true;
            return t.mid(1);
        }
    }
    return {};
}

QString drop_lines(const QString& s, const std::function<bool(const QString&)>& drop) {
    QStringList out;
    for (const QString& l : s.split(u'\n'))
        if (!drop(l)) out << l;
    return out.join(u'\n');
}

QString remove_circled_and_marks(QString s) {
    for (QChar c : kCircled) s.remove(c);
    s.remove(u'ㅁ');
    static const auto& blanks = *new RX(QStringLiteral("[ \\t]{2,}"));
    // Removing the circled numbers and marks can leave doubled spaces, which are collapsed to one.
    return s.replace(blanks, QStringLiteral(" "));
}

// ---- preparation and sections ---------------------------------------------------
QString Filler::prepare(const QString& input) const {
    QString t = input;
    // Order matters: blank runs are collapsed and lines trimmed before the choice breaks are
    // inserted.
    if (o_.double_blanks) t = halve_double_blanks(t);
    static const auto& breaks = *new RX(QStringLiteral("\n+"));
    if (o_.blank_lines) t.replace(breaks, QStringLiteral("\n"));
    QStringList exceptions = trimmed_lines(o_.exception_box);
    QStringList lines = t.split(u'\n');
    for (QString& l : lines)
        if (std::none_of(exceptions.begin(), exceptions.end(), [&](const QString& e) { return l.startsWith(e); }))
            l = l.trimmed();
    t = lines.join(u'\n');
    t.replace(QChar(0x00AD), u'-');
    t.remove(QStringLiteral("[3점]"));
    // Insertion slots like "(①" and correction arrows sit inside the passage, so in those texts
    // the choices are not moved onto lines of their own.
    if (!(t.contains(QStringLiteral("(①")) || t.contains(QStringLiteral("( ①")) || has_arrow(t))) {
        static const auto& before_choice = *new RX(QStringLiteral("(?=[①②③④⑤])"));
        t.replace(before_choice, QStringLiteral("\n"));
    }
    // The inserted breaks can double an existing one, for example before a choice already at line
    // start, so runs are collapsed again.
    t.replace(breaks, QStringLiteral("\n"));
    return t;
}

std::vector<Section> Filler::sections(const QString& text) const {
    // The list starts with one empty section; each title-form line opens a new one, except when
    // the very first line is a title and the current section is still empty.
    std::vector<QString> raw{QString()};
    bool first = true;
    for (const QString& l : text.split(u'\n')) {
        if (begins_with_title_form(l) && !(first && raw.back().isEmpty())) raw.emplace_back();
        // A new section's text starts with a newline, which the trim below removes.
        if (!raw.back().isEmpty() || !first) raw.back() += u'\n';
        raw.back() += l;
        first = false;
    }
    std::vector<Section> out;
    for (const QString& r : raw) {
        const QString t = r.trimmed();
        Section s;
        s.text = kMarker + t;
        const int nl = t.indexOf(u'\n');
        // A title needs text after its line: a lone title line forms an untitled section.
        s.has_title = nl > 0 && begins_with_title_form(t) && !t.mid(nl + 1).trimmed().isEmpty();
        out.push_back(s);
    }
    return out;
}

// ---- kinds 1 to 4 -----------------------------------------------------------------
QString Filler::kind1(const Section& s) const {
    auto [title, body] = s.has_title ? split_title(s.text) : std::pair<QString, QString>{QString(), s.text};
    // Summary items: every line containing "(A)" is dropped from the body.
    body = drop_lines(body, [](const QString& l) { return l.contains(QStringLiteral("(A)")); });
    return with_title(s, title, remove_markers(end_line(body)));
}

QString Filler::kind2(const Section& s) const {
    auto [title, body] = s.has_title ? split_title(s.text) : std::pair<QString, QString>{QString(), s.text};
    // Any body line containing "글의" or "빈칸" is dropped, not only the question line.
    body = drop_lines(body, [](const QString& l) {
        return l.contains(QStringLiteral("글의")) || l.contains(QStringLiteral("빈칸"));
    });
    const QString unfilled = remove_markers(end_line(body));
    const int n = strict_answer(body);
    if (n < 0) return unfilled;
    bool found = false;
    const QString chosen = chosen_choice_text(body, n, &found);
    static const auto& hyphen = *new RX(QStringLiteral("\\s*-\\s*"));
    const QStringList pieces = chosen.split(hyphen);
    // Without the chosen choice, or when it does not split into exactly two pieces, the text is
    // passed on unfilled.
    if (!found || pieces.size() != 2) return unfilled;
    static const auto& a = *new RX(QStringLiteral("\\(A\\)\\s*_{3,}"));
    static const auto& b = *new RX(QStringLiteral("\\(B\\)\\s*_{3,}"));
    // For example, answer line "정답 2" and choice "② rise - fall" turn every "(A) ___" into "rise"
    // and every "(B) ___" into "fall".
    body.replace(a, pieces[0].trimmed());
    body.replace(b, pieces[1].trimmed());
    body = drop_lines(body, [](const QString& l) {
        const QString t = l.trimmed();
        return t.startsWith(QStringLiteral("(A) - (B)")) || (!t.isEmpty() && kCircled.contains(t[0])) ||
               t.startsWith(QStringLiteral("정답"));
    });
    // After filling, labels, brackets and slashes are stripped from the whole body.
    for (const char* x : {"(A)", "(B)", "[", "]", "/"}) body.remove(QString::fromLatin1(x));
    static const auto& blanks = *new RX(QStringLiteral(" {2,}"));
    static const auto& breaks = *new RX(QStringLiteral("\n+"));
    body.replace(blanks, QStringLiteral(" ")).replace(breaks, QStringLiteral("\n"));
    return with_title(s, title, remove_markers(end_line(body)));
}

QString Filler::kind3(const Section& s, bool last) const {
    QString t = s.text;
    if (!s.has_title) {
        const int ones = t.count(u'①');
        int fours = 0;
        // Four-space runs are counted without overlap, so a single eight-space blank counts as
        // two.
        for (int i = t.indexOf(QStringLiteral("    ")); i >= 0; i = t.indexOf(QStringLiteral("    "), i + 4)) ++fours;
        // The several-questions test applies only to untitled sections.
        if ((t.count(QStringLiteral(" ___")) > 1 && ones > 1) || (fours > 1 && ones > 1))
            throw Stop{QStringLiteral("빈칸추론 문제") + kMultipleTail};
    }
    std::optional<QString> answer;
    // A choice marked with ㅁ takes precedence over the 정답 key.
    for (const QString& l : t.split(u'\n')) {
        const auto c = choice_line(l);
        if (c && c->marked) { answer = c->text.trimmed(); break; }
    }
    bool found = answer.has_value();
    if (!answer) {
        const int key = answer_key(t);
        if (key >= 0) {
            found = true;
            // Answer lines are removed before the choice with the key's number is looked up, so
            // the key's own line is not taken as that choice.
            t = remove_answer_lines(t);
            for (const QString& l : t.split(u'\n')) {
                const auto c = choice_line(l);
                if (c && c->number == key) { answer = c->text.trimmed(); break; }
            }
        }
    }
    if (answer) {
        QStringList lines = t.split(u'\n');
        // All choice lines are blanked, leaving empty lines in place.
        for (QString& l : lines)
            if (choice_line(l)) l.clear();
        t = lines.join(u'\n');
        const bool vowel = !answer->isEmpty() && QStringLiteral("aeiou").contains(answer->at(0).toLower());
        const QString article = vowel ? QStringLiteral("an ") : QStringLiteral("a ");
        // Only the first blank is filled; an "a(n)" before it is captured so the article can be
        // fixed.
        static const auto& underscores = *new RX(QStringLiteral("(a\\(n\\)\\s+)?_{3,}"));
        static const auto& blanks = *new RX(QStringLiteral("(a\\(n\\)\\s*?)?\\s{4,}"));
        const bool by_underscores = t.contains(QStringLiteral("___"));
        if (by_underscores || t.contains(QStringLiteral("    "))) {
            const auto m = (by_underscores ? underscores : blanks).match(t);
            if (m.hasMatch()) {
                const bool an = m.capturedLength(1) > 0;
                // For example, "is a(n) ___ idea" with answer "odd" becomes "is an odd idea"; a
                // white-space blank gets a leading space because the match swallowed the space
                // before it.
                const QString with = an ? article + *answer : (by_underscores ? *answer : QStringLiteral(" ") + *answer);
                t.replace(m.capturedStart(0), m.capturedLength(0), with);
            }
        }
    }
    // The not-found notice is added only when this is the last section of the text.
    if (!found && last) t += kNotFoundNotice;
    return remove_markers(end_line(t));
}

QString Filler::kind4(const Section& s) const {
    QString t = s.text;
    if (!s.has_title && (t.count(QStringLiteral("(①)")) > 1 || t.count(QStringLiteral("( ① )")) > 1))
        throw Stop{QStringLiteral("삽입 문제") + kMultipleTail};
    // the line, the line without its full stop, its shorter form
    for (const QString& line : {stems::k삽입, stems::k삽입.chopped(1),
                                QStringLiteral("글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳은?")}) {
        t.remove(line + u'\n');
        t.remove(line);
    }
    t.remove(QStringLiteral("[[")).remove(QStringLiteral("]]"));
    QStringList lines = t.trimmed().split(u'\n');
    // A titled section starts with its title line, then the given sentence; the remaining lines
    // form the body.
    const int head = s.has_title ? 2 : 1;
    if (lines.size() <= head) return remove_markers(end_line(t));  // too short for its cut: passed on unfilled
    const QString title = s.has_title ? lines[0] : QString();
    const QString given = lines[head - 1];
    QString body = lines.mid(head).join(u'\n');
    static const auto& marked = *new RX(QStringLiteral("\\(\\s*([①②③④⑤])\\s*ㅁ\\s*\\)"));
    bool answered = false;
    // A marked slot such as "(③ㅁ)" is replaced by the given sentence.
    if (const auto m = marked.match(body); m.hasMatch()) {
        const QString n = m.captured(1);
        body.replace(RX(QStringLiteral("\\(\\s*%1\\s*ㅁ\\s*\\)").arg(n)), given);
        answered = true;
    } else if (const int key = answer_key(body); key >= 0) {
        body = remove_answer_lines(body);
        // Without a mark, the slot with the key's number is replaced after the answer lines are
        // removed.
        body.replace(RX(QStringLiteral("\\(\\s*%1\\s*\\)").arg(circled(key))), given);
        answered = true;
    } else {
        body += kNotFoundNotice;
    }
    if (answered) {
        // Once the sentence is placed, the remaining slot markers ① to ④ with their trailing
        // space, and ⑤, are removed.
        static const auto& slot14 = *new RX(QStringLiteral("\\( ?[①②③④] ?\\) "));
        static const auto& slot5 = *new RX(QStringLiteral("\\( ?⑤ ?\\)"));
        body.remove(slot14).remove(slot5);
    }
    body = remove_markers(halve_double_blanks(end_line(body)));
    return s.has_title ? remove_markers(title) + u'\n' + body : body;
}

// ---- kinds 5 to 12 ----------------------------------------------------------------
struct Correction {
    bool present = false;
    QString before, after;
};
// The first line holding → or > is the correction; "->" counts as one arrow, so "cold -> hot"
// gives before "cold" and after "hot".
Correction correction_line(const QString& body) {
    for (const QString& l : body.split(u'\n')) {
        const int a = l.indexOf(u'\u2192'), g = l.indexOf(u'>');
        if (a < 0 && g < 0) continue;
        int at = (a < 0) ? g : (g < 0 ? a : std::min(a, g));
        int end = at + 1;
        if (l[at] == u'>' && at > 0 && l[at - 1] == u'-') --at;
        return {true, l.left(at).trimmed(), l.mid(end).trimmed()};
    }
    return {};
}

// The characters a word of an underlined span may contain.
const QString kWordChars = QStringLiteral("\\w'\\-\"\u2014!");

QString Filler::kind5(const Section& s) const {
    QString t = s.text;
    // More than one '>' in an untitled section means more than one correction line.
    if (!s.has_title && t.count(u'>') > 1) throw Stop{QStringLiteral("어법/어휘 문제") + kMultipleTail};
    for (int i = 0; i < 5; ++i) {
        // (a) to (e), in either of their written forms, become ① to ⑤, so one set of patterns
        // handles both.
        t.replace(QStringLiteral("(%1)").arg(QChar(u'a' + i)), QString(circled(i)));
        t.replace(QChar(0x249C + i), circled(i));
    }
    t.remove(u'[').remove(u']');
    auto [title, body] = s.has_title ? split_title(t) : std::pair<QString, QString>{QString(), t};
    const QString word = QStringLiteral("[%1]+").arg(kWordChars);
    // An underlined span is one to three words after its number.
    const QString words = QStringLiteral("(%1(?:\\s+%1){0,2})").arg(word);
    // Matches the word to correct only where it is not part of a longer word.
    auto whole_word = [&](const QString& w) {
        return urx(QStringLiteral("(?<![%1])%2(?![%1])").arg(kWordChars, RX::escape(w)));
    };
    static const auto& mark = *new RX(QStringLiteral("([①②③④⑤])\\s*ㅁ"));
    const Correction c = correction_line(body);
    // With "③ㅁ cold air" and correction "cold > hot", the span becomes "③ㅁ hot air"; the numbers
    // and marks are stripped further down.
    if (const auto m = mark.match(body); m.hasMatch()) {
        const QString n = m.captured(1);
        const RX target = urx(QStringLiteral("%1(?:\\s*ㅁ)?\\s+%2").arg(n, words));
        if (const auto tm = target.match(body); tm.hasMatch()) {
            QString replacement = n + QStringLiteral("ㅁ ") + tm.captured(1);
            // Without a usable correction, the notice is added and the span is left unchanged.
            if (c.present && !c.before.isEmpty() && !c.after.isEmpty())
                replacement.replace(whole_word(c.before), c.after);
            else
                body += kCorrectionNotice;
            body.replace(target, replacement);
        }
    } else if (const int key = answer_key(body); key >= 0) {
        body = remove_answer_lines(body);
        const QString n = circled(key);
        const RX target = urx(QStringLiteral("%1\\s*%2").arg(n, words));
        if (const auto tm = target.match(body); tm.hasMatch()) {
            QString replacement = n + u' ' + tm.captured(1);
            // On the key path an empty "after" replaces the word with a space, which deletes it.
            if (c.present && !c.before.isEmpty())
                replacement.replace(whole_word(c.before), c.after.isEmpty() ? QStringLiteral(" ") : c.after);
            else
                body += kCorrectionNotice;
            body.replace(target, replacement);
        }
    } else {
        body += kNotFoundNotice;
    }
    // Correction lines are dropped once applied, but the notices are kept.
    body = drop_lines(body, [](const QString& l) { return has_arrow(l) && !is_notice_line(l); });
    body = remove_circled_and_marks(body);
    return with_title(s, title, remove_markers(end_line(body)));
}

QString remove_answer_text(const QString& body, int n) {
    // Cuts from circled n up to the next circled number, or to the end of the body for ⑤ or when
    // no next number follows.
    const int from = body.indexOf(circled(n));
    if (from < 0) return body;
    int to = body.size();
    if (n < 4) {
        const int next = body.indexOf(circled(n + 1), from + 1);
        if (next >= 0) to = next;
    }
    QString out = body;
    out.remove(from, to - from);
    return out;
}

QString Filler::kind6(const Section& s) const {
    auto [title, body] = s.has_title ? split_title(s.text) : std::pair<QString, QString>{QString(), s.text};
    static const auto& mark = *new RX(QStringLiteral("([①②③④⑤])\\s*ㅁ"));
    int n = -1;
    // A ㅁ mark takes precedence over the 정답 key.
    if (const auto m = mark.match(body); m.hasMatch()) n = circled_index(m.captured(1)[0]);
    else if ((n = answer_key(body)) >= 0) body = remove_answer_lines(body);
    else body += kNotFoundNotice;
    if (n >= 0) body = remove_answer_text(body, n);
    body = remove_circled_and_marks(body);
    QString question;
    QStringList paragraph, footnotes;
    // Lines holding "관계 없는 문장" become the question, with an earlier such line moved into the
    // paragraph; lines starting with '*' are footnotes; all other lines are joined into one
    // paragraph line.
    for (const QString& raw : body.split(u'\n')) {
        const QString l = raw.trimmed();
        if (l.isEmpty()) continue;
        if (l.contains(QStringLiteral("관계 없는 문장"))) {
            if (!question.isEmpty()) paragraph << question;
            question = l;
        } else if (l.startsWith(u'*')) {
            footnotes << l;
        } else {
            paragraph << l;
        }
    }
    QStringList out;
    if (!question.isEmpty()) out << question;
    if (!paragraph.isEmpty()) out << paragraph.join(u' ');
    out << footnotes;
    return with_title(s, title, remove_markers(end_line(out.join(u'\n'))));
}

QString Filler::kind7(const Section& s) const {
    auto [title, body] = s.has_title ? split_title(s.text) : std::pair<QString, QString>{QString(), s.text};
    // Referent items keep their passage; only the answer lines, the circled numbers and the marks
    // go.
    if (answer_key(body) >= 0) body = remove_answer_lines(body);
    else body += kNotFoundNotice;
    body = remove_circled_and_marks(body);
    return with_title(s, title, remove_markers(end_line(body)));
}

QString Filler::kind8(const Section& s) const {
    auto [title, body] = s.has_title ? split_title(s.text) : std::pair<QString, QString>{QString(), s.text};
    body = drop_lines(body, [](const QString& l) { return l.contains(QStringLiteral("각 네모 안에서")); });
    const QString unfilled = remove_markers(end_line(body));
    const int n = strict_answer(body);
    if (n < 0) return unfilled;
    bool found = false;
    const QString chosen = chosen_choice_text(body, n, &found);
    static const auto& hyphen = *new RX(QStringLiteral("\\s-\\s"));
    // The hyphen here needs white space on both sides, and the chosen choice must give exactly
    // three pieces, else the text is passed on unfilled.
    const QStringList pieces = chosen.split(hyphen);
    if (!found || pieces.size() != 3) return unfilled;
    for (int i = 0; i < 3; ++i)
        body.replace(RX(QStringLiteral("\\(%1\\)\\[[^\\]]+\\]").arg(QChar(u'A' + i))), pieces[i]);
    body = drop_lines(body, [](const QString& l) {
        const QString t = l.trimmed();
        return t.startsWith(QStringLiteral("(A) - (B) - (C)")) || (!t.isEmpty() && kCircled.contains(t[0])) ||
               t.startsWith(QStringLiteral("정답"));
    });
    static const auto& capitals = *new RX(QStringLiteral("\\([A-Z]\\)"));
    static const auto& blanks = *new RX(QStringLiteral(" {2,}"));
    static const auto& breaks = *new RX(QStringLiteral("\n+"));
    body.remove(u'[').remove(u']').remove(u'/').remove(capitals);
    body.replace(blanks, QStringLiteral(" ")).replace(breaks, QStringLiteral("\n"));
    return with_title(s, title, remove_markers(end_line(body)));
}

// From the first occurrence of a title string to the end of its line; without title
// strings, the first line.
QString Filler::title_by_strings(const QString& section, int* line_end) const {
    // The earliest position of any title string wins.
    int at = -1;
    for (const QString& t : titles_) {
        const int i = section.indexOf(t);
        if (i >= 0 && (at < 0 || i < at)) at = i;
    }
    if (titles_.isEmpty()) at = 0;
    if (at < 0) { *line_end = -1; return {}; }
    int end = section.indexOf(u'\n', at);
    if (end < 0) end = section.size();
    *line_end = end;
    return section.mid(at, end - at);
}

struct Order {
    int answer = -1;
    QString footnote;
    QString text;  // the section without footnote, choice and answer lines
};
Order order_parts(const QString& section) {
    Order o;
    static const auto& marked = *new RX(QStringLiteral("([①②③④⑤])[^\\n]*ㅁ"));
    // A choice with a ㅁ later on its line takes precedence over the 정답 key.
    if (const auto m = marked.match(section); m.hasMatch()) o.answer = circled_index(m.captured(1)[0]);
    else o.answer = answer_key(section);
    QStringList lines = section.split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(u'*')) { o.footnote = lines[i]; lines.removeAt(i); break; }
    QString t = lines.join(u'\n');
    static const auto& before = *new RX(QStringLiteral("(?=[①②③④⑤])"));
    static const auto& breaks = *new RX(QStringLiteral("\n+"));
    // Choices are put on their own lines so the choice filter below can drop them.
    t.replace(before, QStringLiteral("\n")).replace(breaks, QStringLiteral("\n"));
    t = remove_answer_lines(t);
    t = drop_lines(t, [](const QString& l) { return choice_line(l).has_value(); });
    o.text = t;
    return o;
}

QString Filler::kind9(const Section& s) const {
    QString t = s.text;
    if (!s.has_title && t.count(QStringLiteral("(A)")) > 6) throw Stop{QStringLiteral("순서 문제") + kMultipleTail};
    t.remove(stems::k순서);
    t.remove(stems::k순서.chopped(1));  // without its full stop
    static const auto& orders = *new QStringList{QStringLiteral("ACB"), QStringLiteral("BAC"), QStringLiteral("BCA"),
                                                 QStringLiteral("CAB"), QStringLiteral("CBA")};
    // The answer index picks the order: ③ (index 2) gives BCA, so the parts follow the given text
    // as (B), (C), (A); without an answer the order is ABC and the notice is added.
    const Order o = order_parts(t);
    t = o.text;
    QStringList parts;
    static const auto& part = *new RX(QStringLiteral("\\([ABC]\\) [^\\n]*"));
    // A part is one line starting with "(A) ", "(B) " or "(C) ", so it spans only that line.
    for (auto it = part.globalMatch(t); it.hasNext();) parts << it.next().captured(0);
    const int first_a = t.indexOf(QStringLiteral("(A)"));
    QString given = (first_a < 0 ? t : t.left(first_a)).trimmed();
    int line_end = -1;
    QString title = title_by_strings(t, &line_end).trimmed();
    // The title line, when found, is cut out of the given text.
    if (!title.isEmpty()) given = given.replace(given.indexOf(title), title.size(), QString()).trimmed();
    if (!title.isEmpty() && given.indexOf(title) < 0) {}
    const QString order = o.answer >= 0 ? orders[o.answer] : QStringLiteral("ABC");
    QString passage = given + u' ';
    // Parts sharing a label are all appended, in text order.
    for (QChar label : order)
        for (const QString& p : parts)
            if (p.startsWith(QStringLiteral("(%1)").arg(label))) passage += p + u' ';
    for (const char* l : {"(A) ", "(B) ", "(C) "}) passage.remove(QString::fromLatin1(l));
    static const auto& ws = *new RX(QStringLiteral("\\s+"));
    passage = passage.replace(ws, QStringLiteral(" ")).trimmed();
    QString result = remove_markers((title.isEmpty() ? QString() : title + u'\n') + passage) +
                     (o.answer < 0 ? kNotFoundNotice : QStringLiteral("\n"));
    if (!o.footnote.isEmpty()) result += o.footnote + u'\n';
    // The empty line before a footnote is removed.
    return result.replace(QStringLiteral("\n\n*"), QStringLiteral("\n*"));
}

QString Filler::kind10(const Section& s) const {
    static const auto& orders = *new QStringList{QStringLiteral("BDC"), QStringLiteral("CBD"), QStringLiteral("CDB"),
                                                 QStringLiteral("DBC"), QStringLiteral("DCB")};
    const Order o = order_parts(s.text);
    const QString t = o.text;
    // Four-part items: (A) always comes first, and the answer orders (B), (C) and (D).
    static const auto& label = *new RX(QStringLiteral("\\(([ABCD])\\)"));
    std::map<QChar, QString> parts;
    std::vector<std::pair<int, QRegularExpressionMatch>> ms;
    for (auto it = label.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        ms.emplace_back(m.capturedStart(0), m);
    }
    for (size_t i = 0; i < ms.size(); ++i) {
        const int from = ms[i].second.capturedEnd(0);
        // A part runs from just after its label to the next label, or to the end of the text.
        const int to = i + 1 < ms.size() ? ms[i + 1].first : t.size();
        parts[ms[i].second.captured(1)[0]] = t.mid(from, to - from).trimmed();
    }
    QString given;
    if (s.has_title) {
        int line_end = -1;
        title_by_strings(t, &line_end);
        const int a = t.indexOf(QStringLiteral("(A)"));
        // Given text exists only for titled sections: the text between the title line and the
        // first "(A)".
        if (line_end >= 0 && a >= line_end) given = t.mid(line_end, a - line_end).trimmed();
    }
    const QString title = s.has_title ? split_title(t).first : QString();
    QString order = o.answer >= 0 ? orders[o.answer] : QStringLiteral("BCD");
    // If the chosen order names a missing part, BCD is used instead.
    if (std::any_of(order.begin(), order.end(), [&](QChar c) { return !parts.count(c); })) order = QStringLiteral("BCD");
    QString passage = given + u'\n' + QStringLiteral("(A) ") + parts[u'A'] + u'\n';
    for (QChar c : order)
        if (parts.count(c)) passage += QStringLiteral("(%1) ").arg(c) + parts[c] + u'\n';
    static const auto& small = *new RX(QStringLiteral("\\([a-e]\\)"));
    static const auto& labels = *new RX(QStringLiteral("\\([ABCD]\\) "));
    static const auto& breaks = *new RX(QStringLiteral("\n+"));
    static const auto& blanks = *new RX(QStringLiteral(" {2,}"));
    passage.remove(small).remove(labels);
    passage.replace(breaks, QStringLiteral("\n")).replace(blanks, QStringLiteral(" "));
    QString result = remove_markers(title + u'\n' + passage.trimmed()) +
                     (o.answer < 0 ? kNotFoundNotice : QStringLiteral("\n"));
    // The footnote is appended even when empty.
    result += u'\n' + o.footnote + u'\n';
    return result.replace(QStringLiteral("\n\n*"), QStringLiteral("\n*"));
}

QString Filler::kind11(const Section& s) const {
    auto [title, body] = s.has_title ? split_title(s.text) : std::pair<QString, QString>{QString(), s.text};
    // Lines containing "일치" are dropped.
    body = drop_lines(body, [](const QString& l) { return l.contains(QStringLiteral("일치")); });
    return with_title(s, title, remove_markers(end_line(body)));
}

// ---- the run -------------------------------------------------------------------------
QString Filler::clean_up(const QString& joined) const {
    QStringList lines = joined.trimmed().split(u'\n');
    for (QString& l : lines) l = l.trimmed();
    QString t = lines.join(u'\n');
    // Each asterisk is moved to a line start; the next steps rejoin runs of two or three asterisks
    // and pull them onto the previous line, so only single-asterisk lines start with '*' when the
    // filter runs.
    t.replace(QStringLiteral("*"), QStringLiteral("\n*"));
    t.replace(QStringLiteral("*\n*"), QStringLiteral("**"));
    t.replace(QStringLiteral("**\n*"), QStringLiteral("***"));
    t.replace(QStringLiteral("\n\n*"), QStringLiteral("\n*"));
    t.replace(QStringLiteral("\n**"), QStringLiteral(" **"));
    t = drop_lines(t, [&](const QString& l) {
        // Notices are kept; instruction lines, lines with '>', and lines starting with "정답", '*'
        // or a circled number are dropped.
        if (is_notice_line(l)) return false;
        if (is_instruction_line(l, o_.prefixes, o_.phrases)) return true;
        if (l.contains(u'>')) return true;
        const QString x = l.trimmed();
        return x.startsWith(QStringLiteral("정답")) || x.startsWith(u'*') || (!x.isEmpty() && kCircled.contains(x[0]));
    });
    t.remove(u'[').remove(u']');
    // U+2022 becomes a full stop.
    t.replace(u'\u2022', u'.');
    return t;
}

ToolResult Filler::run(const QString& input) {
    // The whole normalised text is kept because the several-questions test below looks at all of
    // it.
    normalised_ = prepare(input);
    const std::vector<Section> all = sections(normalised_);
    const QString& n = normalised_;
    auto has = [&](const QString& x) { return n.contains(x); };
    QString results;
    try {
        for (size_t i = 0; i < all.size(); ++i) {
            Section s = all[i];
            // For an untitled section longer than 20 characters, two or more question forms
            // anywhere in the text stop the run: "___" together with "(①" counts 2.
            if (!s.has_title && s.text.size() > 20) {
                const bool abc = has(QStringLiteral("(A)")) && has(QStringLiteral("(B)")) && has(QStringLiteral("(C)"));
                const int count = int(has(QStringLiteral("___"))) +
                                  int(has(QStringLiteral("(①")) || has(QStringLiteral("( ①"))) + int(has_arrow(n)) +
                                  int(abc && !has(QStringLiteral("(D)"))) + int(abc && has(QStringLiteral("(D)")));
                if (count >= 2)
                    return {std::nullopt, QStringLiteral("경고"),
                            QStringLiteral("제목이 없는 채로 2개 이상의 문제가 인식되었습니다. 문제들이 구분될 수 있도록 각 "
                                           "문제마다 위에 \"[문제]\"(따옴표 제외)라고 적어주세요.")};
            }
            QString& t = s.text;
            const QString& long_set = stems::k장문;
            // Long sets: with "(A)" right after the stem only the 문제1 part is kept; otherwise the
            // 문제1 part is cut and 문제2 kept.
            if (t.contains(long_set + QStringLiteral("\n(A)"))) {
                const int q2 = t.indexOf(QStringLiteral("문제2)"));
                if (q2 >= 0) t.truncate(q2);
                t.remove(QStringLiteral("문제1) "));
                t.remove(QStringLiteral("주어진 글 (A)에 이어질 내용을 순서에 맞게 배열한 것으로 가장 적절한 것은?\n"));
                t.remove(long_set + u'\n');
            } else if (t.contains(long_set)) {
                const int q1 = t.indexOf(QStringLiteral("문제1)")), q2 = t.indexOf(QStringLiteral("문제2)"));
                if (q1 >= 0 && q2 > q1) t.remove(q1, q2 - q1);
                t.remove(QStringLiteral("문제2) "));
                t.remove(long_set + u'\n');
                t.remove(long_set.chopped(1) + u'\n');  // without its full stop
            }
            auto in = [&](const QString& x) { return t.contains(x); };
            const bool A = in(QStringLiteral("(A)")), B = in(QStringLiteral("(B)")), C = in(QStringLiteral("(C)")),
                       D = in(QStringLiteral("(D)"));
            QString r;
            // The first matching test decides the kind, so a section with both "___" and "(①" is
            // treated as a blank item.
            if (in(QStringLiteral("요약")) || in(QStringLiteral("Summary"))) r = kind1(s);
            else if (in(QStringLiteral("빈칸 (A), (B)"))) r = kind2(s);
            else if (in(QStringLiteral("___")) || t.trimmed().contains(QStringLiteral("      "))) r = kind3(s, i + 1 == all.size());
            else if (in(QStringLiteral("(①")) || in(QStringLiteral("( ①"))) r = kind4(s);
            else if (has_arrow(t) && (in(QStringLiteral("①")) || in(QStringLiteral("⒜")) || in(QStringLiteral("(a)")))) r = kind5(s);
            else if (in(QStringLiteral("관계 없는 문장"))) r = kind6(s);
            else if (in(QStringLiteral("밑줄 친 부분이 가리키는 대상이")) || in(QStringLiteral("가리키는 대상이 나머지"))) r = kind7(s);
            else if (in(QStringLiteral("각 네모 안에서"))) r = kind8(s);
            else if (A && B && C && !D) r = kind9(s);
            else if (A && B && C && D) r = kind10(s);
            else if (in(QStringLiteral("일치"))) r = kind11(s);
            else if (s.has_title && t.size() > 20) r = remove_markers(t) + u'\n';
            results += r;
        }
    } catch (const Stop& stop) {
        // A Stop discards the results of sections already handled.
        return {std::nullopt, QStringLiteral("경고"), stop.message};
    }
    const QString out = clean_up(results);
    // When nothing is left after clean-up, a default-constructed result is returned.
    if (out.isEmpty()) return {};
    return {out, {}, {}};
}
}  // namespace

// Each call makes a fresh Filler, which keeps a reference to o only during the call.
ToolResult fill_answers(const QString& text, const FillOptions& o) { return Filler(o).run(text); }

QString fill_answers_usage_text() {
    return QStringLiteral(
        "[사용방법] \n사용법: 문제 하단에 정답을 아래와 같은 형식으로 적어주세요.\nex) 정답 3\n\n"
        "\"어법/어휘\" 유형의 경우 지문의 밑줄친 단어에 대괄호를 씌운 후 (ex: ①[increased])\n"
        "정답 아래에 \"기존단어 > 바꿀단어\" 형태로 적어주세요.\nex) 정답 3\ncold > hot\n\n"
        "주의사항 : 빈칸추론의 경우 지문에 \"___\" (언더바 3개 이상) 혹은\n"
        " \"    \" (공백 4칸 이상)이 있어야 빈칸으로 인식합니다. (따옴표는 제외)\n");
}

}  // namespace passage_editor
