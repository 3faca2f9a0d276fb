/*
 * Turns the question box text into a clipboard copy: plain text, an HTML fragment, a CF_HTML
 * payload and a standalone HTML document. build_question_copy splits the text at "[Question]" into
 * passage and question part. Passage lines get full markup through format_segment_full; the first
 * question line gets highlighted question words; the other question lines get minimal choice
 * markup. All three formatters go through render, which escapes the text between matches and
 * rewrites each match. copy_question_to_clipboard tries the formatted copy and falls back to plain
 * text when that fails.
 */
#include "review/question_copy.h"

#include <QRegularExpression>

#include "core/app_state.h"
#include "platform/log.h"
#include "workbook/copymanager.h"

namespace review {

namespace {

// With Unicode properties, classes such as \d also match non-ASCII digits.
QRegularExpression re(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

QString bold_underline(const QString& x) { return QStringLiteral("<b><u>") + escape_html(x) + QStringLiteral("</u></b>"); }

// The choice marks of the minimal rule: ①-⑳, ⓐ-ⓩ, Ⓐ-Ⓩ.
QString choice_marks() {
    // Three contiguous code-point ranges: 20 circled digits, 26 circled small letters and 26
    // circled capitals, 72 characters. They are spliced into a regex character class below.
    QString s;
    for (char16_t c = 0x2460; c <= 0x2473; ++c) s += QChar(c);
    for (char16_t c = 0x24D0; c <= 0x24E9; ++c) s += QChar(c);
    for (char16_t c = 0x24B6; c <= 0x24CF; ++c) s += QChar(c);
    return s;
}
const QString kKoreanLabels = QStringLiteral("ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ가나다라마바사아자차카타파하");

// Walks the line's matches of `forms`: text between them through `between`, each match
// through `form`.
template <typename Between, typename Form>
QString render(const QString& line, const QRegularExpression& forms, Between between, Form form) {
    // Text before, between and after the matches goes through `between`. With no match, the whole
    // line goes through it once. For "a[b]c" with "[b]" matched: between("a") + form +
    // between("c").
    QString out;
    qsizetype last = 0;
    for (auto it = forms.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += between(line.mid(last, m.capturedStart() - last));
        out += form(m);
        last = m.capturedEnd();
    }
    out += between(line.mid(last));
    return out;
}

}  // namespace

const QStringList& question_words() {
    // Allocated once and never freed, so the returned reference stays valid even during static
    // destruction.
    static const auto& words = *new QStringList{
        QStringLiteral("없는"), QStringLiteral("않는"), QStringLiteral("않은"), QStringLiteral("틀린"),
        QStringLiteral("다른"), QStringLiteral("어색한"), QStringLiteral("잘못된"), QStringLiteral("2개"),
        QStringLiteral("두 개"), QStringLiteral("3개"), QStringLiteral("세 개")};
    return words;
}

// Only these five characters are replaced; every other character is copied unchanged.
QString escape_html(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&#x27;"); break;
        default: out += c;
        }
    }
    return out;
}

QString apply_word_highlights(const QString& text, const QStringList& words) {
    // An empty word list would build an empty pattern, which matches the empty string at every
    // position, so plain escaping is used instead.
    if (words.isEmpty()) return escape_html(text);
    QStringList sorted = words;
    // Longest first, because alternation takes the first alternative that matches; a word that
    // starts with a shorter listed word is then highlighted whole. The stable sort keeps the given
    // order among words of equal length.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList escaped;
    for (const QString& w : sorted) escaped << QRegularExpression::escape(w);
    const QRegularExpression any = re(escaped.join(u'|'));
    return render(text, any, escape_html, [](const QRegularExpressionMatch& m) { return bold_underline(m.captured(0)); });
}

QString format_segment_full(const QString& line, const QStringList& words) {
    // Alternatives in order: <x>, [[x]], [x], {x}, and "(n)❮…❯". Double brackets come before
    // single ones, so "[[x]]" is not taken as "[" + "[x]" followed by a stray "]".
    static const auto& forms = *new QRegularExpression(re(QStringLiteral(
        R"(<([^>]*)>|\[\[([^\]]*)\]\]|\[([^\]]*)\]|\{([^}]*)\}|\(\d+\)❮[^❯]*❯)")));
    static const auto& letter = *new QRegularExpression(re(QStringLiteral("^[A-E]$")));
    return render(
        line, forms, [&words](const QString& t) { return apply_word_highlights(t, words); },
        [](const QRegularExpressionMatch& m) -> QString {
            // A group that took no part has capturedStart -1, so the first group with a start at
            // or above 0 tells which form matched.
            if (m.capturedStart(1) >= 0) {
                const QString x = m.captured(1);
                // "<보기>" stays visible as bold escaped angle brackets; any other <x> loses its
                // brackets and is bold-underlined.
                return x == QStringLiteral("보기") ? QStringLiteral("<b>&lt;보기&gt;</b>") : bold_underline(x);
            }
            if (m.capturedStart(2) >= 0) return bold_underline(m.captured(2));
            if (m.capturedStart(3) >= 0) {
                const QString x = m.captured(3);
                // A lone capital A–E keeps its brackets unformatted, e.g. "[B]". Content with a
                // slash, such as "[is/are]", is bolded with its brackets kept.
                if (letter.match(x).hasMatch()) return u'[' + x + u']';
                if (x.contains(u'/')) return QStringLiteral("<b>[") + escape_html(x) + QStringLiteral("]</b>");
                if (x == QStringLiteral("보기")) return QStringLiteral("<b>[보기]</b>");
                return bold_underline(x);
            }
            if (m.capturedStart(4) >= 0) return QStringLiteral("<i>") + escape_html(m.captured(4)) + QStringLiteral("</i>");
            // Only the "(n)❮…❯" alternative reaches here; it is bolded as a whole.
            return QStringLiteral("<b>") + escape_html(m.captured(0)) + QStringLiteral("</b>");
        });
}

QString format_segment_first_question(const QString& line, const QStringList& words) {
    static const auto& brace = *new QRegularExpression(re(QStringLiteral(R"(\{([^}]*)\})")));
    return render(
        line, brace, [&words](const QString& t) { return apply_word_highlights(t, words); },
        [&words](const QRegularExpressionMatch& m) {
            // Question words are highlighted inside the braces as well as outside them.
            return QStringLiteral("<i>") + apply_word_highlights(m.captured(1), words) + QStringLiteral("</i>");
        });
}

QString format_segment_minimal(const QString& line) {
    // A mark and its bracket, e.g. "①[word]" or "(ㄱ)[word]", becomes the mark followed by the
    // bold-underlined word. Braces become italics. Any other text is only escaped.
    static const auto& forms = *new QRegularExpression(re(QStringLiteral("([") + choice_marks() + QStringLiteral(R"(])\[([^\]]*)\]|(\((?:[A-Za-z]|[)") +
                                               kKoreanLabels + QStringLiteral(R"(])\))\[([^\]]*)\]|\{([^}]*)\})")));
    return render(line, forms, escape_html, [](const QRegularExpressionMatch& m) -> QString {
        if (m.capturedStart(1) >= 0) return escape_html(m.captured(1)) + bold_underline(m.captured(2));
        if (m.capturedStart(3) >= 0) return escape_html(m.captured(3)) + bold_underline(m.captured(4));
        return QStringLiteral("<i>") + escape_html(m.captured(5)) + QStringLiteral("</i>");
    });
}

std::optional<QuestionCopy> build_question_copy(const QString& question, const QString& sheet,
                                                const QString& mock_type) {
    QString text = question.trimmed();
    // Blank or whitespace-only text gives no copy, so copy_question_to_clipboard returns false and
    // the clipboard is left alone.
    if (text.isEmpty()) return std::nullopt;
    const QString content = QStringLiteral("내용일치");
    // On 내용일치 sheets or mock types, the True/False choice suffixes are dropped and "(1)"…"(5)"
    // become "①"…"⑤". For example "(3)" becomes "③"; "(6)" and higher are left as they are.
    if (sheet.contains(content) || mock_type.contains(content)) {
        text.remove(QStringLiteral(" ❮ True / False ❯"));
        text.remove(QStringLiteral(" ❮ T / F ❯"));
        const QString circled = QStringLiteral("①②③④⑤");
        for (int i = 0; i < 5; ++i) text.replace(QStringLiteral("(%1)").arg(i + 1), QString(circled[i]));
    }
    // CRLF is handled before lone CR; otherwise "\r\n" would turn into two newlines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    const QString marker = QStringLiteral("[Question]");
    QString passage, part = text;
    // Only the first "[Question]" splits the text. Without any marker, the whole text is the
    // question part and there is no passage.
    if (const qsizetype at = text.indexOf(marker); at >= 0) {
        passage = text.left(at).trimmed();
        part = text.mid(at + marker.size()).trimmed();
    }
    QStringList lines;
    if (!passage.isEmpty())
        for (const QString& line : passage.split(u'\n')) lines << format_segment_full(line, {});
    // "괄호 한" is replaced after formatting, so the replacement text itself is never highlighted.
    auto first_line = [](const QString& line) {
        return format_segment_first_question(line, question_words())
            .replace(QStringLiteral("괄호 한"), QStringLiteral("밑줄 친"));
    };
    static const auto& sub_question = *new QRegularExpression(re(QStringLiteral(R"(문제\d+\))")));
    int subs = 0;
    // The iterator is advanced in the loop's third clause; the body only counts the "문제N)"
    // matches.
    for (auto it = sub_question.globalMatch(part); it.hasNext(); it.next()) ++subs;
    // With two or more sub-questions, the blank-line-separated blocks are laid out separately.
    // Each block's first line is formatted as a question line, and one empty line is placed
    // between blocks. Whitespace-only blocks are skipped.
    if (subs >= 2) {
        const QStringList blocks = part.split(QStringLiteral("\n\n"));
        for (int b = 0; b < blocks.size(); ++b) {
            if (blocks[b].trimmed().isEmpty()) continue;
            const QStringList block_lines = blocks[b].split(u'\n');
            for (int i = 0; i < block_lines.size(); ++i) {
                const QString& line = block_lines[i];
                if (i == 0)
                    lines << first_line(line);
                else
                    lines << (line.isEmpty() ? QString() : format_segment_minimal(line));
            }
            if (b != blocks.size() - 1) lines << QString();
        }
    } else {
        // With one question, only the first non-blank line is a question line. Blank lines stay as
        // empty entries, which become consecutive <br>.
        bool first = true;
        for (const QString& line : part.split(u'\n')) {
            if (line.trimmed().isEmpty()) {
                lines << QString();
            } else if (first) {
                lines << first_line(line);
                first = false;
            } else {
                lines << format_segment_minimal(line);
            }
        }
    }
    QuestionCopy out;
    out.fragment = QStringLiteral("<div>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</div>");
    // The plain copy keeps the 내용일치 edits and normalized line ends. "[Question]" is removed
    // together with its following newline first, so no empty line is left where it stood.
    QString plain = text;
    plain.remove(marker + u'\n');
    plain.remove(marker);
    out.plain = plain.trimmed();
    return out;
}

QString keep_blanks_after_tags(const QString& fragment) {
    // A space after one or two closing tags becomes &nbsp;, and \1 keeps the tags. For example
    // "</u></b> is" becomes "</u></b>&nbsp;is". Only the CF_HTML payload gets this.
    static const auto& blank = *new QRegularExpression(re(QStringLiteral("((?:</b>|</i>|</u>){1,2}) ")));
    QString out = fragment;
    return out.replace(blank, QStringLiteral("\\1&nbsp;"));
}

QByteArray make_cf_html(const QString& fragment) {
    const QByteArray opening = QByteArrayLiteral("<!DOCTYPE html><html><body><!--StartFragment-->");
    const QByteArray closing = QByteArrayLiteral("<!--EndFragment--></body></html>");
    const QByteArray body = fragment.toUtf8();
    auto header = [](qsizetype start_html, qsizetype end_html, qsizetype start_fragment, qsizetype end_fragment) {
        return QStringLiteral("Version:0.9\r\nStartHTML:%1\r\nEndHTML:%2\r\nStartFragment:%3\r\nEndFragment:%4\r\n")
            .arg(start_html, 8, 10, QChar(u'0'))
            .arg(end_html, 8, 10, QChar(u'0'))
            .arg(start_fragment, 8, 10, QChar(u'0'))
            .arg(end_fragment, 8, 10, QChar(u'0'))
            .toUtf8();
    };
    // The Windows CF_HTML header holds byte offsets into the UTF-8 payload. Each field is
    // zero-padded to 8 digits, so a header built with zeros has the real header's length. That
    // length L is StartHTML; StartFragment is L plus the opening's size, and so on.
    const qsizetype start_html = header(0, 0, 0, 0).size();
    const qsizetype start_fragment = start_html + opening.size();
    const qsizetype end_fragment = start_fragment + body.size();
    const qsizetype end_html = end_fragment + closing.size();
    return header(start_html, end_html, start_fragment, end_fragment) + opening + body + closing;
}

QString mac_html_document(const QString& fragment) {
    return QStringList{QStringLiteral("<!DOCTYPE html>"), QStringLiteral("<html>"),
                       QStringLiteral("<head><meta charset=\"utf-8\"></head>"),
                       QStringLiteral("<body style=\"font-family: -apple-system, BlinkMacSystemFont, sans-serif;\">"),
                       fragment, QStringLiteral("</body>"), QStringLiteral("</html>")}
        .join(u'\n');
}

bool copy_question_to_clipboard(const QString& question, const QString& sheet, const QString& mock_type,
                                ClipboardAccess& clipboard) {
    const std::optional<QuestionCopy> copy = build_question_copy(question, sheet, mock_type);
    if (!copy) return false;
    FormattedText formatted;
    formatted.plain = copy->plain;
    formatted.html_format = make_cf_html(keep_blanks_after_tags(copy->fragment));
    // The standalone document uses the fragment without the &nbsp; changes.
    formatted.html_document = mac_html_document(copy->fragment);
    bool done = false;
    // An exception from the clipboard counts the same as a false return.
    try {
        done = clipboard.set_formatted(formatted);
    } catch (...) {
        done = false;
    }
    if (!done) {
        // On failure the clipboard is cleared and only the plain text is set. The function still
        // returns true, and the success message is logged either way.
        clipboard.clear();
        clipboard.set_text(copy->plain);
    }
    state::app_logger().info(QStringLiteral("문제가 클립보드에 복사되었습니다."));
    return true;
}

}  // namespace review
