/*
 * Provides the passage editor's text tools as functions on strings: a deleter that filters a
 * passage line by line under DeleteOptions, and transforms chosen by an operation number (sentence
 * split and join, find and replace, bilingual pairing, word and meaning splitting), plus a chunk
 * shuffler. run_deleter and run_transform check their input first and return either the new text
 * or an error title and message in a ToolResult. Split and join first turn abbreviation periods
 * into a bullet character so they are not taken as sentence ends, then turn the bullets back into
 * periods.
 */
#include "passage_editor/text_tools.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "core/word_count.h"
#include "passage_editor/passage_classification.h"
#include "platform/nlp/nlp.h"

namespace passage_editor {

namespace {
using RX = QRegularExpression;
// Unicode property matching makes \b, \s and the other classes follow Unicode rules rather than
// ASCII only.
RX urx(const QString& p) { return RX(p, RX::UseUnicodePropertiesOption); }

// The range is the precomposed Hangul syllable block; standalone jamo do not count as Korean here.
bool is_korean(QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; }
// Only ASCII letters count; accented Latin letters fail both this test and the next.
bool is_upper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool is_lower(QChar c) { return c >= u'a' && c <= u'z'; }

// Lines of a box, each trimmed, blank ones dropped.
QStringList box_lines(const QString& box) {
    QStringList out;
    for (const QString& l : box.split(u'\n')) {
        const QString t = l.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Drops only leading whitespace, so the prefix tests that use it ignore indentation.
QString lstripped(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i].isSpace()) ++i;
    return s.mid(i);
}

bool blank_or_placeholder(const QString& text) {
    const QString t = text.trimmed();
    // A box still showing the edit placeholder counts as empty input.
    return t.isEmpty() || t == kEditPlaceholder;
}
}  // namespace

const QStringList& default_unwanted_prefixes() {
    // Built once on first use and never freed, so the returned reference stays valid until the
    // program ends.
    static const auto& l =
        *new QStringList{QStringLiteral("다음 글"),   QStringLiteral("주어진 글"), QStringLiteral("밑줄"),
                         QStringLiteral("다음 빈칸"), QStringLiteral("글의 흐름"), QStringLiteral("윗 글"),
                         QStringLiteral("윗글"),      QStringLiteral("다음 밑줄"), QStringLiteral("→")};
    return l;
}
const QStringList& default_unwanted_phrases() {
    static const auto& l =
        *new QStringList{QStringLiteral("내용과 일치하는 것은"), QStringLiteral("내용과 일치하지 않는 것은")};
    return l;
}

const QStringList& numbering_kind_labels() {
    static const auto& l = *new QStringList{
        QStringLiteral("1234567890"),
        QStringLiteral("①②③④⑤ ... ⑳"),
        QStringLiteral("❶❷❸❹❺ ... ⓴"),
        QStringLiteral("(1)(2)(3) ... (20) & ( 1 ), ( 2 ) ..."),
        QStringLiteral("(①)(②)(③) ... (⑳) & ( ① ), ( ② ) ..."),
        QStringLiteral("ⒶⒷⒸⒹⒺⒻⒼⒽ ... Ⓩ"),
        QStringLiteral("ⓐⓑⓒⓓⓔⓕⓖⓗ ... ⓩ"),
        QStringLiteral("(A)(B)(C) ... (Z) & ( A ), ( B ) ..."),
        QStringLiteral("(a)(b)(c) ... (z) & ( a ), ( b ) ..."),
        QStringLiteral("㉠㉡㉢㉣㉤㉥㉦㉧㉨㉩㉪㉫㉬㉭"),
        QStringLiteral("㉮㉯㉰㉱㉲㉳㉴㉵㉶㉷㉸㉹㉺㉻"),
        QStringLiteral("(ㄱ)(ㄴ)(ㄷ) ... (ㅎ)) & ( ㄱ ), ( ㄴ ) ..."),
        QStringLiteral("(가)(나)(다) ... (하) & ( 가 ), ( 나 ) ..."),
    };
    return l;
}

bool DeleteOptions::any_ticked() const {
    return double_blanks || blank_lines || trim || korean || english || numbering || strings || word_count ||
           instructions;
}

bool is_instruction_line(const QString& paragraph, const QStringList& prefixes, const QStringList& phrases) {
    const QString s = lstripped(paragraph);
    // Empty entries are skipped because every string starts with an empty string and would match.
    for (const QString& p : prefixes)
        if (!p.isEmpty() && s.startsWith(p, Qt::CaseInsensitive)) return true;
    // Phrases may occur anywhere, and are tested on the paragraph as given, indentation included.
    for (const QString& p : phrases)
        if (!p.isEmpty() && paragraph.contains(p, Qt::CaseInsensitive)) return true;
    return false;
}

QString halve_double_blanks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        out += text[i];
        // Each pair of spaces becomes one space, not each run: three or four spaces both become
        // two.
        if (text[i] == u' ' && i + 1 < text.size() && text[i + 1] == u' ') ++i;
    }
    return out;
}

std::optional<int> parse_word_count(const QString& entry) {
    // The whole trimmed entry must be an optional sign and digits; e.g. " 12 " gives 12, while
    // "12a" and "" give none.
    static const auto& whole = *new RX(QStringLiteral("^[+-]?\\d+$"));
    const QString t = entry.trimmed();
    if (!whole.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    // toInt fails for values outside int range, which also gives none.
    if (!ok) return std::nullopt;
    return v;
}

QStringList numbering_marks(const std::array<bool, 13>& kinds) {
    QStringList marks;
    // Adds one single-character mark for each code point from a to b inclusive.
    auto range = [&](char16_t a, char16_t b) {
        for (char16_t c = a; c <= b; ++c) marks << QString(QChar(c));
    };
    // Each label gives a tight and a spaced mark; e.g. "3" gives "(3)" and "( 3 )".
    auto seq = [&](const QStringList& inner) {
        for (const QString& x : inner) {
            marks << u'(' + x + u')';
            marks << QStringLiteral("( ") + x + QStringLiteral(" )");
        }
    };
    auto letters = [](char16_t a, int count) {
        QStringList l;
        for (int i = 0; i < count; ++i) l << QString(QChar(char16_t(a + i)));
        return l;
    };
    if (kinds[0]) range(u'0', u'9');
    if (kinds[1]) { range(0x2460, 0x2473); range(0x3251, 0x325F); range(0x32B1, 0x32B5); }
    if (kinds[2]) { range(0x2776, 0x277F); range(0x24EB, 0x24F4); }
    if (kinds[3]) {
        QStringList nums;
        for (int i = 1; i <= 20; ++i) nums << QString::number(i);
        seq(nums);
        range(0x2474, 0x2487);
    }
    if (kinds[4]) seq(letters(0x2460, 20));
    if (kinds[5]) range(0x24B6, 0x24CF);
    if (kinds[6]) range(0x24D0, 0x24E9);
    if (kinds[7]) seq(letters(u'A', 26));
    if (kinds[8]) { seq(letters(u'a', 26)); range(0x249C, 0x24B5); }
    if (kinds[9]) range(0x3260, 0x326D);
    if (kinds[10]) range(0x326E, 0x327B);
    if (kinds[11]) {
        // Splitting on an empty string with SkipEmptyParts yields one string per character.
        seq(QString::fromUtf8("ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ").split(QString(), Qt::SkipEmptyParts));
        range(0x3200, 0x320D);
    }
    if (kinds[12]) {
        seq(QString::fromUtf8("가나다라마바사아자차카타파하").split(QString(), Qt::SkipEmptyParts));
        range(0x320E, 0x321B);
    }
    // longest first: a two-digit mark in parentheses goes whole
    std::stable_sort(marks.begin(), marks.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // removeDuplicates keeps the first copy, so the longest-first order from the sort survives.
    marks.removeDuplicates();
    return marks;
}

QString delete_filtered(const QString& input, const DeleteOptions& o) {
    QString text = input;
    // Both of these run on the whole text before it is split into lines; e.g. "a\n\n\nb" becomes
    // "a\nb", while a line holding only spaces is not blank here and stays.
    if (o.double_blanks) text = halve_double_blanks(text);
    if (o.blank_lines) {
        static const auto& breaks = *new RX(QStringLiteral("\n{2,}"));
        text.replace(breaks, QStringLiteral("\n"));
    }
    const QStringList exceptions = box_lines(o.exception_box);
    const QStringList strings = box_lines(o.strings_box);
    const QStringList marks = o.numbering ? numbering_marks(o.kinds) : QStringList{};
    QHash<QChar, QStringList> by_first;  // longest first, as in `marks`
    // Grouping by first character lets each position test only the marks that can start there,
    // still longest first.
    for (const QString& m : marks) by_first[m[0]] << m;
    static const auto& ws_runs = *new RX(QStringLiteral("\\s{2,}"));

    QStringList kept;
    for (const QString& original : text.split(u'\n')) {
        bool excepted = false;
        for (const QString& e : exceptions)
            if (original.startsWith(e)) { excepted = true; break; }
        if (excepted) { kept << original; continue; }
        QString p = original;
        if (o.trim) p = p.trimmed();
        if (o.korean) {
            const QString s = lstripped(p);
            // Mode 0 drops a line whose first non-space character is a Hangul syllable; any other
            // mode drops a line that holds one anywhere.
            if (o.korean_mode == 0 ? (!s.isEmpty() && is_korean(s[0]))
                                   : std::any_of(p.begin(), p.end(), is_korean))
                continue;
        }
        if (o.english) {
            const QString s = lstripped(p);
            // A line is dropped when its first non-space character is an ASCII capital with upper
            // set, or a small letter with lower set.
            if (!s.isEmpty() && ((o.upper && is_upper(s[0])) || (o.lower && is_lower(s[0])))) continue;
        }
        if (o.numbering && !marks.isEmpty()) {
            // Method 0 drops the whole line when it starts with a mark; any other method cuts
            // every mark out of the line wherever it occurs.
            if (o.numbering_method == 0) {
                const QString s = lstripped(p);
                const auto candidates = s.isEmpty() ? by_first.cend() : by_first.constFind(s[0]);
                if (candidates != by_first.cend() &&
                    std::any_of(candidates->begin(), candidates->end(), [&](const QString& m) { return s.startsWith(m); }))
                    continue;
            } else {
                QString out;
                out.reserve(p.size());
                for (int i = 0; i < p.size();) {
                    int len = 0;
                    const auto candidates = by_first.constFind(p[i]);
                    if (candidates != by_first.cend())
                        for (const QString& m : *candidates)
                            if (QStringView(p).mid(i).startsWith(m)) { len = int(m.size()); break; }
                    if (len) i += len;
                    else out += p[i++];
                }
                p = out;
            }
            // Whitespace left on both sides of a removed mark runs together; every run of two or
            // more, tabs included, becomes one space, in either method.
            p.replace(ws_runs, QStringLiteral(" "));
        }
        if (o.strings && !strings.isEmpty()) {
            bool hit = false;
            for (const QString& s : strings) {
                // The two tests are independent and case-insensitive: with both ticked a line is
                // dropped if either matches, checked on the already edited line.
                if (o.strings_start && p.startsWith(s, Qt::CaseInsensitive)) hit = true;
                if (o.strings_contain && p.contains(s, Qt::CaseInsensitive)) hit = true;
            }
            if (hit) continue;
        }
        // A ticked word-count filter with no number set is skipped.
        if (o.word_count && o.n) {
            const int words = wordcount::count_words(p);
            // Mode 1 drops lines with at least n words, any other mode lines with fewer; e.g. n=3
            // in mode 0 drops a two-word line and an empty one, and keeps a three-word line.
            if (o.word_mode == 1 ? words >= *o.n : words < *o.n) continue;
        }
        // The instruction test reads the original line, not the trimmed and edited one.
        if (o.instructions && is_instruction_line(original, o.prefixes, o.phrases)) continue;
        kept << p;
    }
    return kept.join(u'\n');
}

ToolResult run_deleter(const QString& text, const DeleteOptions& o) {
    // The option check comes first, so with nothing ticked and no text the option error is the one
    // shown.
    if (!o.any_ticked()) return {std::nullopt, QStringLiteral("오류"), QStringLiteral("삭제할 유형을 선택하세요.")};
    if (blank_or_placeholder(text)) return {std::nullopt, QStringLiteral("오류"), QStringLiteral("지문을 입력하세요")};
    return {delete_filtered(text, o), {}, {}};
}

// ---- transforms ---------------------------------------------------------------------
QString protect_abbreviations(const QString& input) {
    static const auto& abbreviations = *new RX(QStringLiteral(
        "\\b(Mr|Mrs|Ms|Mt|Dr|Prof|St|Ave|Blvd|Capt|Col|Gen|Lt|Pvt|Jr|Sr|Rev|Etc|Inc|Ltd|Co|esp|Fig|Op|No|Vol|Rd|"
        "Tel|Gov|Esq|Maj|Sgt|Cpl|Adm|Mdm|Fr|Bros|Dept|Assn|Univ|Inst|Corp|Rep|Sen|Ed|Fwd|Mfg|Jan|Feb|Mar|Apr|"
        "Aug|Sept|Oct|Nov|Dec|CEO|CFO|CIO|vs)\\.\\s+"));
    // e.g. "5 ft. tall" becomes "5 ft• tall".
    static const auto& units = *new RX(QStringLiteral("(\\d+|sq|cu)\\s+(in|ft|oz|lb|ct|yr|wk|mo)\\.\\s+"));
    // Protects a period that follows another period and one letter; e.g. in "U.S. Army" the second
    // period becomes a bullet.
    static const auto& initials = *new RX(QStringLiteral("(?<=\\.[A-Za-z])\\.\\s+"));
    QString t = input;
    // The abbreviation is kept and its period with the following whitespace becomes a bullet and
    // one space; e.g. "Mr.  Smith" becomes "Mr• Smith".
    t.replace(abbreviations, QStringLiteral("\\1\u2022 "));
    t.replace(units, QStringLiteral("\\1 \\2\u2022 "));
    t.replace(initials, QStringLiteral("\u2022 "));
    return t;
}

QString split_sentences(const QString& text) {
    // Runs of whitespace after a sentence end are first shrunk to one space, because the next
    // pattern breaks only at a single space.
    static const auto& ends_ws = *new RX(QStringLiteral("([.!?][\"']?)\\s{2,}"));
    static const auto& ends = *new RX(QStringLiteral("([.?!][)\"'\u2019\u201D]?) "));
    QString t = protect_abbreviations(text);
    t.replace(ends_ws, QStringLiteral("\\1 "));
    // e.g. "Hi. Dr. Lee came." becomes "Hi.\nDr• Lee came." and, after the bullets are restored,
    // "Hi.\nDr. Lee came."
    t.replace(ends, QStringLiteral("\\1\n"));
    // Any bullet already in the input also becomes a period.
    t.replace(u'\u2022', u'.');
    return t;
}

QString join_sentences(const QString& text, const QString& title_strings) {
    static const auto& ends_blanks = *new RX(QStringLiteral("([.!?][\"']?) {2,}"));
    static const auto& blanks = *new RX(QStringLiteral(" {2,}"));
    QString t = protect_abbreviations(text);
    t.replace(ends_blanks, QStringLiteral("\\1 "));
    const QStringList titles = box_lines(title_strings);
    QStringList lines;
    for (const QString& l : t.split(u'\n'))
        if (!l.trimmed().isEmpty()) lines << l.trimmed();
    // Lines are joined with single spaces, and any run of spaces inside is shrunk to one.
    auto joined = [&](const QStringList& ls) { return ls.join(u' ').replace(blanks, QStringLiteral(" ")).trimmed(); };
    QString result;
    if (titles.isEmpty()) {
        // Without title strings the whole text becomes a single line.
        result = joined(lines);
    } else {
        QStringList passages;
        QString title;
        QStringList body;
        bool in_passage = false;
        auto flush = [&] {
            // Each passage is its title line, a line break, then its body on one line; lines
            // before the first title are never collected and so are dropped.
            if (in_passage) passages << title + u'\n' + joined(body);
        };
        for (const QString& l : lines) {
            // A title is any trimmed line that starts, case-sensitively, with one of the title
            // strings.
            if (std::any_of(titles.begin(), titles.end(), [&](const QString& s) { return l.startsWith(s); })) {
                flush();
                title = l;
                body.clear();
                in_passage = true;
            } else if (in_passage) {
                body << l;
            }
        }
        flush();
        // Passages are separated by a space and a line break.
        result = passages.join(QStringLiteral(" \n"));
    }
    result.replace(u'\u2022', u'.');
    return result;
}

ToolResult find_replace(const QString& text, const QString& find, const QString& replace) {
    if (find.isEmpty())
        return {std::nullopt, QStringLiteral("경고"), QStringLiteral("찾을 텍스트를 왼쪽 텍스트창에 입력하세요.")};
    // Only the typed escapes \n and \t are expanded, in both the find and the replace text.
    auto unescape = [](QString s) {
        return s.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    };
    const QString f = unescape(find), r = unescape(replace);
    if (!text.contains(f, Qt::CaseSensitive))
        return {std::nullopt, QStringLiteral("알림"), QStringLiteral("일치하는 텍스트를 찾지 못했습니다.")};
    QString out = text;
    // Every occurrence is replaced, matching case exactly.
    out.replace(f, r, Qt::CaseSensitive);
    return {out, {}, {}};
}

QStringList tokenize_keep_brackets(const QString& line) {
    // A bracketed group stays one chunk even with spaces inside; other text splits at whitespace
    // and at brackets.
    static const auto& chunk = *new RX(QStringLiteral("\\[[^\\]]+\\]|[^\\s\\[\\]]+"));
    QStringList out;
    for (auto it = chunk.globalMatch(line); it.hasNext();) out << it.next().captured(0);
    return out;
}

QString jumble_line(const QString& input, const nlp::Pipeline& pipeline, std::mt19937_64& random) {
    QString line = input;
    // Commas and periods are removed before chunking, so no chunk carries punctuation.
    line.remove(u',').remove(u'.');
    QStringList chunks = tokenize_keep_brackets(line);
    if (chunks.isEmpty()) return {};
    QString plain = line;
    plain.remove(u'[').remove(u']');
    const std::vector<nlp::Token> tokens = pipeline.tokens(plain);
    // When the first token is not tagged PROPN and starts with a capital, the first chunk's first
    // letter is lowercased before the shuffle, skipping an opening bracket.
    if (!tokens.empty() && tokens.front().pos != QStringLiteral("PROPN") && !tokens.front().text.isEmpty() &&
        is_upper(tokens.front().text[0])) {
        QString& first = chunks.first();
        const int at = first.startsWith(u'[') ? 1 : 0;
        if (at < first.size()) first[at] = first[at].toLower();
    }
    std::shuffle(chunks.begin(), chunks.end(), random);
    for (QString& c : chunks)
        if (c.startsWith(u'[') && c.endsWith(u']')) c = c.mid(1, c.size() - 2);
    return chunks.join(QStringLiteral(" / "));
}

QString scramble_sentences(const QString& text, const nlp::Pipeline& pipeline, std::mt19937_64& random) {
    QStringList out;
    // The text is trimmed, then each line is shuffled on its own; a line with no chunks gives an
    // empty line.
    for (const QString& l : text.trimmed().split(u'\n')) out << jumble_line(l, pipeline, random);
    return out.join(u'\n');
}

QString process_bilingual_text(const QString& text) {
    if (!text.contains(QStringLiteral("(A)")) || !text.contains(QStringLiteral("(B)"))) {
        const QString guide = QStringLiteral(
            "교차할 문장들을 아래와 같이 (A)와 (B)로 구분한 뒤 \"편집 실행\"을 클릭하세요. \n\n(A)\n한국어 문장1\n"
            "한국어 문장2\n한국어 문장3\n\n(B)\n영어 문장1\n영어 문장2\n영어 문장3 \n\n(한글/영어 순서 반대도 가능)\n") +
            QString(34, u'-');
        return guide + QStringLiteral("\n\n") + text;
    }
    // Adding 3 moves past the "(A)" marker; the (A) section ends at the next "(A)" or "(B)" after
    // it, or at the end of the text.
    const int a = text.indexOf(QStringLiteral("(A)")) + 3;
    int a_end = text.size();
    for (const QString& l : {QStringLiteral("(A)"), QStringLiteral("(B)")}) {
        const int k = text.indexOf(l, a);
        if (k >= 0) a_end = std::min(a_end, k);
    }
    const int b = text.indexOf(QStringLiteral("(B)")) + 3;
    // The (B) section ends only at a later "(B)", or at the end of the text.
    int b_end = text.indexOf(QStringLiteral("(B)"), b);
    if (b_end < 0) b_end = text.size();
    const QStringList pa = text.mid(a, a_end - a).trimmed().split(u'\n');
    const QStringList pb = text.mid(b, b_end - b).trimmed().split(u'\n');
    // Both sections must have the same number of lines after trimming; blank lines inside count
    // too.
    if (pa.size() != pb.size())
        return QStringLiteral("Error: The number of Korean and English sentences does not match.\n\n") + text;
    QStringList pairs;
    for (int k = 0; k < pa.size(); ++k)
        pairs << QStringLiteral("%1. %2\n%3\n").arg(k + 1).arg(pa[k], pb[k]);
    return pairs.join(u'\n');
}

QString split_word_meanings(const QString& text) {
    // An English head word, then whitespace, then a meaning taken as short as possible up to the
    // line end or to the next spot where a space, an English word, a space and a Hangul or CJK
    // character follow; e.g. "apple 사과 banana 바나나" gives two pairs.
    static const auto& pair = *new RX(
        urx(QStringLiteral("([A-Za-z][A-Za-z~.\u2026'\u2019\\-\\s]*)\\s+"
                           "([\u3130-\u318F\u4E00-\u9FFF가-힣A-Za-z0-9~\\[\\],.;()\u00B7ㆍ\u2026'\u2019\\s\\-]+?)"
                           "(?=$|\\s[A-Za-z][A-Za-z~.\u2026'\u2019\\-]*\\s[\u3130-\u318F\u4E00-\u9FFF가-힣])")));
    QString out;
    for (const QString& line : text.split(u'\n')) {
        // Blank lines stay as empty lines, and a line with no pair is copied unchanged.
        if (line.trimmed().isEmpty()) { out += u'\n'; continue; }
        bool any = false;
        for (auto it = pair.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            // Each pair becomes its own line, word and meaning split by a tab, so every output
            // line ends with a line break.
            out += m.captured(1).trimmed() + u'\t' + m.captured(2).trimmed() + u'\n';
            any = true;
        }
        if (!any) out += line + u'\n';
    }
    return out;
}

std::optional<ToolResult> transform_precheck(int operation, const QString& text) {
    // Operation 0 means no operation was chosen.
    if (operation == 0) return ToolResult{std::nullopt, QStringLiteral("오류"), QStringLiteral("편집할 유형을 선택하세요.")};
    if (blank_or_placeholder(text)) return ToolResult{std::nullopt, QStringLiteral("오류"), QStringLiteral("지문을 입력하세요")};
    return std::nullopt;
}

ToolResult run_transform(int operation, const QString& text, const QString& title_strings, const QString& find,
                         const QString& replace) {
    if (auto stop = transform_precheck(operation, text)) return *stop;
    auto unless_empty = [](const QString& r) -> ToolResult {
        // An empty result becomes a default ToolResult instead of an empty text.
        if (r.isEmpty()) return {};
        return {r, {}, {}};
    };
    switch (operation) {
    case 1: return unless_empty(split_sentences(text));
    case 2: return unless_empty(join_sentences(text, title_strings));
    case 4: return find_replace(text, find, replace);
    case 6: return {process_bilingual_text(text), {}, {}};
    case 7: return {split_word_meanings(text), {}, {}};
    // Operations with no case here give a default ToolResult.
    default: return {};
    }
}

}  // namespace passage_editor
