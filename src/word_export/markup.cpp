// The question markup as Word runs: angle, double-square and square spans bold and
// underlined, brace spans italic, numbered choice boxes bold, negative words of question
// lines emphasised, and the bordered boxes of lines that hold passages.
#include <QRegularExpression>
#include <algorithm>

#include "word_export/converter.h"

namespace word_export {

namespace {

using docx::Paragraph;
using docx::Run;

// Adds one run and applies each style only when its flag is true, so unset styles stay as the
// paragraph's style gives them; underline is always the "single" kind.
Run add_run(Paragraph p, const QString& text, bool bold = false, bool italic = false, bool underline = false) {
    Run r = p.add_run(text);
    if (bold) r.set_bold(true);
    if (italic) r.set_italic(true);
    if (underline) r.set_underline(QStringLiteral("single"));
    return r;
}

// Skips empty text, so the gap between two adjacent spans, or before a span at the start of a
// line, makes no empty run.
void add_plain(Paragraph p, const QString& text) {
    if (!text.isEmpty()) add_run(p, text);
}

// The five forms of the full rule, tried in this order at each position.
const QRegularExpression& inline_forms() {
    // Built once on first use and never destroyed. Alternation order decides ties at one position:
    // "[[x]]" is taken by the double-square group before the single-square group can take "[[x]".
    // Groups: 1 angle, 2 double-square, 3 square, 4 brace, 5 a numbered choice box kept whole.
    static const auto& re = *new QRegularExpression(QStringLiteral(
        "<([^>]*)>|\\[\\[([^\\]]*)\\]\\]|\\[([^\\]]*)\\]|\\{([^}]*)\\}|(\\(\\d+\\)\u276E[^\u276F]*\u276F)"));
    return re;
}
// Needs at least one character inside, so "{}" is left as literal text; any_braces below also
// matches "{}" and yields an empty capture.
const QRegularExpression& filled_braces() {
    static const auto& re = *new QRegularExpression(QStringLiteral("\\{([^}]+)\\}"));
    return re;
}
const QRegularExpression& any_braces() {
    static const auto& re = *new QRegularExpression(QStringLiteral("\\{([^}]*)\\}"));
    return re;
}

// A group that took no part in the match reports start -1, while an empty span such as "<>" still
// starts at 0 or later, so this tells the two apart.
bool matched(const QRegularExpressionMatch& m, int group) { return m.capturedStart(group) >= 0; }

// The lines of a text; a form never spans lines.
QStringList lines_of(const QString& text) {
    // CRLF is tried before a lone CR or LF, so "a\r\nb" splits into two lines rather than three
    // with an empty one between.
    static const auto& breaks = *new QRegularExpression(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

// Writes each line with `write`, a line break between them.
template <class F>
void for_each_line(Paragraph p, const QString& text, F write) {
    // An empty text still splits into one empty line, so `write` is called once and no break is
    // added.
    const QStringList lines = lines_of(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The break goes before every line but the first: three lines give two breaks, all inside
        // the one paragraph.
        if (i > 0) p.add_run().add_break();
        write(lines[i], i);
    }
}

// The words of a list that occur in the line.
QStringList words_in(const QString& line, const QStringList& list) {
    // Plain substring tests, not whole words, and the result keeps the list's order; a longer word
    // that merely contains a listed word still counts.
    QStringList out;
    for (const QString& w : list)
        if (line.contains(w)) out << w;
    return out;
}

bool starts_with_circled_choice(const QString& line) {
    return !line.isEmpty() && line.front().unicode() >= 0x2460 && line.front().unicode() <= 0x2464;  // ①-⑤
}

bool is_choice_line(const QString& line) {
    // Only "(1)" to "(5)" at the very start qualify; "(6)" or a number later in the line does not.
    static const auto& numbered = *new QRegularExpression(QStringLiteral("^\\([1-5]\\)"));
    return starts_with_circled_choice(line) || numbered.match(line).hasMatch();
}

// The full inline rule on one line.
void render_inline(Paragraph p, const QString& line, const QStringList& words) {
    // Text between forms goes through add_formatted_text, so word emphasis applies only outside
    // the forms; a listed word inside a bracket gets no extra styling.
    qsizetype pos = 0;
    auto it = inline_forms().globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ExcelToWordConverter::add_formatted_text(p, line.mid(pos, m.capturedStart() - pos), words);
        pos = m.capturedEnd();
        if (matched(m, 1)) {
            const QString inner = m.captured(1);
            // An angle span holding exactly this word is written back with its brackets, bold but
            // not underlined; every other angle span loses its brackets and is bold and
            // underlined.
            if (inner == u"보기")
                add_run(p, QStringLiteral("<보기>"), true);
            else
                add_run(p, inner, true, false, true);
        } else if (matched(m, 2)) {
            add_run(p, m.captured(2), true, false, true);
        } else if (matched(m, 3)) {
            const QString inner = m.captured(3);
            // A single letter A to E keeps its brackets and gets no styling. Slash content and the
            // same word as above keep brackets in bold; anything else loses them and goes bold and
            // underlined, with filled braces inside turned bold italic.
            if (inner.size() == 1 && inner[0] >= u'A' && inner[0] <= u'E')
                add_run(p, u'[' + inner + u']');  // paragraph labels of order questions
            else if (inner.contains(u'/') || inner == u"보기")
                add_run(p, u'[' + inner + u']', true);
            else
                ExcelToWordConverter::process_nested_formatting(p, inner, true, true);
        } else if (matched(m, 4)) {
            add_run(p, m.captured(4), false, true);
        } else {
            // Group 5 keeps its number and box characters and is only made bold.
            add_run(p, m.captured(5), true);
        }
    }
    // The tail after the last form; for a line with no forms this is the whole line.
    ExcelToWordConverter::add_formatted_text(p, line.mid(pos), words);
}

// Plain text and the spans of `re`: `span` writes group `group` of each.
template <class F>
void split_spans(Paragraph p, const QString& text, const QRegularExpression& re, F span) {
    // `pos` moves to each match's end, so text is written in order with nothing repeated or
    // skipped between spans.
    qsizetype pos = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        add_plain(p, text.mid(pos, m.capturedStart() - pos));
        span(m);
        pos = m.capturedEnd();
    }
    add_plain(p, text.mid(pos));
}

// A box of lines in place of the placeholder: each line a paragraph of its own at the end
// of the placeholder's container, bordered so that the lines form one closed box.
template <class F>
void write_box(Paragraph placeholder, const QStringList& lines, F write_line) {
    docx::BlockContainer container = placeholder.container();
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QString& line = lines[i];
        // A line starting with '*' takes the right-aligned style; the '*' is not stripped and
        // reaches write_line unchanged.
        Paragraph p = container.add_paragraph(
            {}, line.startsWith(u'*') ? QStringLiteral("Normal_right") : QStringLiteral("Normal_modified_box"));
        // Only the first line gets a top edge and only the last a bottom edge, while every line
        // gets both sides. With three lines: top and sides, then sides only, then bottom and
        // sides. A single line gets all four edges.
        ExcelToWordConverter::add_paragraph_border(p, i == 0, i == n - 1, true, true);
        p.set_indent_left(100);  // 5 pt
        p.set_indent_right(100);
        // Zero spacing leaves no gap between the bordered lines.
        p.set_space_before(0);
        p.set_space_after(0);
        write_line(p, line);
    }
    // a table cell must keep a paragraph
    const bool in_cell = std::string_view(container.node().name()) == "w:tc";
    // The placeholder is removed outside a table cell even when `lines` is empty. In a cell it
    // stays only when it is the cell's sole paragraph, for example when no lines were added.
    if (!in_cell || container.paragraphs().size() > 1) placeholder.remove();
}

Paragraph new_paragraph(docx::Document& doc, const QString& style, bool margin) {
    // Appends at the end of the body; `margin` adds spacing of 6 before and after, and without it
    // the style's spacing stands.
    Paragraph p = doc.body().add_paragraph({}, style);
    if (margin) {
        p.set_space_before(6);
        p.set_space_after(6);
    }
    return p;
}

}  // namespace

const QStringList& box_words() {
    // Each of these words is also in question_words; boxes of passages emphasise this shorter
    // list.
    static const auto& w = *new QStringList{QStringLiteral("없는"), QStringLiteral("않는"), QStringLiteral("않은"),
                                            QStringLiteral("틀린"), QStringLiteral("2개"),  QStringLiteral("3개")};
    return w;
}

const QStringList& question_words() {
    static const auto& w = *new QStringList{QStringLiteral("없는"),   QStringLiteral("않는"), QStringLiteral("않은"),
                                            QStringLiteral("틀린"),   QStringLiteral("다른"), QStringLiteral("어색한"),
                                            QStringLiteral("잘못된"), QStringLiteral("2개"),  QStringLiteral("두 개"),
                                            QStringLiteral("3개"),    QStringLiteral("세 개")};
    return w;
}

const QStringList& same_form_words() {
    // Built on its first call from question_words plus one more word, so it always holds
    // question_words in the same order.
    static const auto& w = *new QStringList(question_words() + QStringList{QStringLiteral("모두")});
    return w;
}

void ExcelToWordConverter::add_formatted_text(Paragraph paragraph, const QString& text, const QStringList& words) {
    // NFC normalization, then zero-width space and joiners, the byte-order mark and the no-break
    // space each become an ordinary space. The empty check comes after this, so an empty input
    // adds no run.
    QString t = text.normalized(QString::NormalizationForm_C);
    for (QChar& c : t) {
        const char16_t u = c.unicode();
        if ((u >= 0x200B && u <= 0x200D) || u == 0xFEFF || u == 0x00A0) c = u' ';
    }
    if (t.isEmpty()) return;
    QStringList distinct;
    // Words are normalized the same way as the text so they compare equal; empty words and
    // duplicates are dropped.
    for (const QString& w : words) {
        const QString n = w.normalized(QString::NormalizationForm_C);
        if (!n.isEmpty() && !distinct.contains(n)) distinct << n;
    }
    if (distinct.isEmpty()) {
        add_run(paragraph, t);
        return;
    }
    // Longest first, because the alternation takes the first alternative that matches at a
    // position: where one word is a prefix of another, the longer one is emphasised. The stable
    // sort keeps the caller's order among words of equal length.
    std::stable_sort(distinct.begin(), distinct.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList escaped;
    // Escaped so each word matches literally even if it holds regex characters.
    for (const QString& w : distinct) escaped << QRegularExpression::escape(w);
    const QRegularExpression re(escaped.join(u'|'));
    split_spans(paragraph, t, re, [&](const QRegularExpressionMatch& m) { add_run(paragraph, m.captured(), true, false, true); });
}

void ExcelToWordConverter::process_nested_formatting(Paragraph paragraph, const QString& span_text, bool bold,
                                                     bool underline) {
    // With no filled braces the whole span is one run with the given bold and underline; italic is
    // never set here.
    if (!filled_braces().match(span_text).hasMatch()) {
        add_run(paragraph, span_text, bold, false, underline);
        return;
    }
    qsizetype pos = 0;
    auto it = filled_braces().globalMatch(span_text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString before = span_text.mid(pos, m.capturedStart() - pos);
        if (!before.isEmpty()) add_run(paragraph, before, bold, false, underline);
        // Brace contents are always bold, italic and underlined, whatever `bold` and `underline`
        // say; the braces themselves are dropped.
        add_run(paragraph, m.captured(1), true, true, true);
        pos = m.capturedEnd();
    }
    const QString after = span_text.mid(pos);
    if (!after.isEmpty()) add_run(paragraph, after, bold, false, underline);
}

Paragraph ExcelToWordConverter::add_paragraph_with_formatting(docx::Document& doc, const QString& text,
                                                              const QString& style, bool margin) const {
    Paragraph p = new_paragraph(doc, style, margin);
    for_each_line(p, text, [&](const QString& line, qsizetype) {
        // Choice lines get an empty word list, so negative words among the answer choices are
        // never emphasised.
        render_inline(p, line, is_choice_line(line) ? QStringList() : words_in(line, question_words()));
    });
    return p;
}

Paragraph ExcelToWordConverter::create_bordered_paragraph(docx::Document& doc, const QString& style) const {
    // Appends an empty paragraph with the style at the end of the body; it sets no border itself.
    return doc.body().add_paragraph({}, style);
}

void ExcelToWordConverter::apply_bold_underline_to_paragraph(Paragraph placeholder, const QStringList& lines) const {
    write_box(placeholder, lines,
              [](Paragraph p, const QString& line) { render_inline(p, line, words_in(line, box_words())); });
}

void ExcelToWordConverter::apply_remove_brackets_to_paragraph(Paragraph placeholder, const QStringList& lines) const {
    // Angle and square brackets are dropped and their content written plain. "[[x]]" comes out as
    // "[x]": the square group takes "[[x]", writing "[x", and the last "]" is plain text.
    static const auto& brackets = *new QRegularExpression(QStringLiteral("<([^>]*)>|\\[([^\\]]*)\\]"));
    write_box(placeholder, lines, [](Paragraph p, const QString& line) {
        split_spans(p, line, brackets, [&](const QRegularExpressionMatch& m) {
            add_plain(p, m.captured(matched(m, 1) ? 1 : 2));
        });
    });
}

void ExcelToWordConverter::apply_italic_to_paragraph(Paragraph placeholder, const QStringList& lines) const {
    write_box(placeholder, lines, [](Paragraph p, const QString& line) {
        // Only filled braces become italic; "{}" stays literally in the line.
        split_spans(p, line, filled_braces(), [&](const QRegularExpressionMatch& m) { add_run(p, m.captured(1), false, true); });
    });
}

void ExcelToWordConverter::add_paragraph_border(Paragraph paragraph, bool top, bool bottom, bool left, bool right) {
    // A single black edge; every requested side gets the same edge, so the lines of a box share
    // one outline.
    const docx::Border edge{QStringLiteral("single"), 5, 6, QStringLiteral("000000")};
    if (top) paragraph.set_border(docx::BorderSide::Top, edge);
    if (left) paragraph.set_border(docx::BorderSide::Left, edge);
    if (bottom) paragraph.set_border(docx::BorderSide::Bottom, edge);
    if (right) paragraph.set_border(docx::BorderSide::Right, edge);
}

Paragraph ExcelToWordConverter::add_paragraph_with_formatting동형문제(docx::Document& doc, const QString& text,
                                                                   const QString& style, bool margin,
                                                                   bool is_first_paragraph) const {
    QString t = text;
    // Replaced throughout the text before any line is rendered, so the replacement also counts
    // when the word list is matched.
    t.replace(QStringLiteral("괄호 한"), QStringLiteral("밑줄 친"));
    Paragraph p = new_paragraph(doc, style, margin);
    for_each_line(p, t, [&](const QString& line, qsizetype index) {
        // Word emphasis applies only to the first line of the first paragraph, and not when that
        // line starts with a circled choice. Every other line is plain apart from its braces.
        const QStringList words = is_first_paragraph && index == 0 && !starts_with_circled_choice(line)
                                      ? words_in(line, same_form_words())
                                      : QStringList();
        qsizetype pos = 0;
        // Only braces are handled here, empty ones included, which give an empty italic run; angle
        // and square brackets stay literally in the text.
        auto it = any_braces().globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            add_formatted_text(p, line.mid(pos, m.capturedStart() - pos), words);
            add_run(p, m.captured(1), false, true);
            pos = m.capturedEnd();
        }
        add_formatted_text(p, line.mid(pos), words);
    });
    return p;
}

Paragraph ExcelToWordConverter::add_paragraph_without_formatting(docx::Document& doc, const QString& text,
                                                                 const QString& style, bool margin) const {
    // Groups 1 and 3 are a label, either a circled number or letter or a parenthesized letter or
    // syllable, followed by a square span; group 5 is a brace span. Other brackets are left as
    // written.
    static const auto& forms = *new QRegularExpression(
        QStringLiteral("([\u2460-\u2473\u24D0-\u24E9\u24B6-\u24CF])\\[([^\\]]*)\\]"
                       "|(\\([A-Za-zㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ가나다라마바사아자차카타파하]\\))\\[([^\\]]*)\\]"
                       "|\\{([^}]*)\\}"));
    Paragraph p = new_paragraph(doc, style, margin);
    for_each_line(p, text, [&](const QString& line, qsizetype) {
        split_spans(p, line, forms, [&](const QRegularExpressionMatch& m) {
            if (matched(m, 1) || matched(m, 3)) {
                const int label = matched(m, 1) ? 1 : 3;
                add_run(p, m.captured(label));
                // "①[go]" gives "①" plain, then "go" bold and underlined without its brackets;
                // filled braces inside "go" would turn bold italic.
                process_nested_formatting(p, m.captured(label + 1), true, true);
            } else {
                add_run(p, m.captured(5), false, true);
            }
        });
    });
    return p;
}

Paragraph ExcelToWordConverter::add_paragraph_for_교재제작(docx::Document& doc, const QString& text,
                                                          const QString& style) const {
    // No margin here, and only braces are styled; empty braces give an empty italic run.
    Paragraph p = new_paragraph(doc, style, false);
    for_each_line(p, text, [&](const QString& line, qsizetype) {
        split_spans(p, line, any_braces(), [&](const QRegularExpressionMatch& m) { add_run(p, m.captured(1), false, true); });
    });
    return p;
}

void ExcelToWordConverter::set_underline_color(Run run, const QString& color) {
    run.set_underline(QStringLiteral("single"), color);
}

void ExcelToWordConverter::테이블없는본문_괄호에볼드밑줄더하기(Paragraph paragraph, const QString& text) {
    // Two passes over the remaining text: first every "[[...]]" pair, then single "[...]" pairs in
    // what is left after the last double pair. For "[a] [[b]] [c]" the first pass writes "[a] "
    // plain and "b" bold underlined, and the second turns " [c]" into plain " " and bold
    // underlined "c".
    QString rest = text;
    for (const auto& [open, close] : {std::pair{QStringLiteral("[["), QStringLiteral("]]")},
                                      std::pair{QStringLiteral("["), QStringLiteral("]")}}) {
        for (;;) {
            const qsizetype a = rest.indexOf(open);
            if (a < 0) break;
            const qsizetype b = rest.indexOf(close, a + open.size());
            // An opener without a closer ends that pass and leaves the rest of the text for the
            // next pass or the final plain run.
            if (b < 0) break;
            add_plain(paragraph, rest.left(a));
            add_run(paragraph, rest.mid(a + open.size(), b - a - open.size()), true, false, true);
            rest = rest.mid(b + close.size());
        }
    }
    add_plain(paragraph, rest);
}

void ExcelToWordConverter::테이블없는본문_영작단어수에볼드밑줄더하기(Paragraph paragraph, const QString& text) {
    // One or two digits before the suffix; in "123" followed by the suffix only the last two
    // digits and the suffix are styled, and the "1" stays plain.
    static const auto& counts = *new QRegularExpression(QStringLiteral("\\d{1,2}단어"));
    split_spans(paragraph, text, counts, [&](const QRegularExpressionMatch& m) { add_run(paragraph, m.captured(), true, false, true); });
}

}  // namespace word_export
