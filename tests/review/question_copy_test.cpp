// "클립보드로 복사": the HTML fragment and the plain text for the question forms, the
// "HTML Format" text with its byte offsets, the blank after closing tags, and the road to
// the clipboard with its fall-back to plain text and its log line.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/log.h"
#include "review/question_copy.h"
#include "workbook/copymanager.h"

using namespace review;

namespace {

QString fragment(const QString& question, const QString& sheet = QStringLiteral("빈칸추론_Normal"),
                 const QString& mock = {}) {
    const auto c = build_question_copy(question, sheet, mock);
    return c ? c->fragment : QStringLiteral("<none>");
}

// Each override appends its name to calls, so a test can check the exact order in which the
// clipboard road used it. The state fields are public so tests can set and read them directly.
class FakeClipboard : public ClipboardAccess {
public:
    std::optional<QString> text() const override { return plain; }
    void set_text(const QString& t) override {
        calls << "text";
        plain = t;
    }
    // Keeps what it was given, even when it fails, so tests can inspect the formatted payload
    // after a fall-back. Only on success does it also set plain, as a clipboard holding both
    // formats would report its text.
    bool set_formatted(const FormattedText& f) override {
        calls << "formatted";
        formatted = f;
        if (formatted_works) plain = f.plain;
        return formatted_works;
    }
    // Clearing leaves plain absent rather than empty, so text() then returns no value.
    void clear() override {
        calls << "clear";
        plain.reset();
    }
    bool formatted_works = false;
    std::optional<QString> plain;
    FormattedText formatted;
    QStringList calls;
};

}  // namespace

// All five special characters are escaped. Text outside the highlighted words is still escaped, so
// "<것>" turns into entities while 않은 and "두 개" get bold underline.
TEST(QuestionCopy, EscapeAndWordHighlights) {
    EXPECT_EQ(escape_html(R"(a&b<c>d"e'f)"), "a&amp;b&lt;c&gt;d&quot;e&#x27;f");
    EXPECT_EQ(apply_word_highlights("옳지 않은 <것>은 두 개", question_words()),
              "옳지 <b><u>않은</u></b> &lt;것&gt;은 <b><u>두 개</u></b>");
    EXPECT_EQ(question_words().size(), 11);
}

// The full rule gives bold underline to [[x]] and <x>, and bold only to <보기>, [보기], slash choices
// and a numbered choice box. Braces become italic. Single-letter labels such as [A] and [E] stay
// as written.
TEST(QuestionCopy, PassageLinesTakeTheFullRule) {
    EXPECT_EQ(format_segment_full("The [[key]] word, <보기> and {italic}.", {}),
              "The <b><u>key</u></b> word, <b>&lt;보기&gt;</b> and <i>italic</i>.");
    EXPECT_EQ(format_segment_full("[A] then [go/went] and (2)❮ ■ a / □ b ❯ [보기] [E]", {}),
              "[A] then <b>[go/went]</b> and <b>(2)❮ ■ a / □ b ❯</b> <b>[보기]</b> [E]");
    // Escaping happens inside the emphasis: the & and the apostrophe are turned into entities
    // within the <b><u> wrap, and plain quotes outside it become &quot;.
    EXPECT_EQ(format_segment_full("<x & y> [it's] \"q\"", {}),
              "<b><u>x &amp; y</u></b> <b><u>it&#x27;s</u></b> &quot;q&quot;");
    // a two-choice box without a number is plain text
    EXPECT_EQ(format_segment_full("❮ a / b ❯", {}), "❮ a / b ❯");
}

// In the first question line, "괄호 한 부분" is rewritten to "밑줄 친 부분" and question words are
// highlighted. The bare [A] stays, and the literal <b> is escaped rather than read as a tag.
TEST(QuestionCopy, FirstAndLaterQuestionLines) {
    EXPECT_EQ(fragment("다음 글의 괄호 한 부분 중 어법상 틀린 것은? [A] <b>"),
              "<div>다음 글의 밑줄 친 부분 중 어법상 <b><u>틀린</u></b> 것은? [A] &lt;b&gt;</div>");
    // A question word inside braces is highlighted within the italic span.
    EXPECT_EQ(format_segment_first_question("{not 다른} 것", question_words()),
              "<i>not <b><u>다른</u></b></i> 것");
    // minimal rule: a mark or label directly before the bracket, else the bracket stays
    EXPECT_EQ(format_segment_minimal("①[went] and ② [went] ⓑ[x] Ⓩ[y]"),
              "①<b><u>went</u></b> and ② [went] ⓑ<b><u>x</u></b> Ⓩ<b><u>y</u></b>");
    // The labels (a), (가) and (ㅎ) open a bracket, but (1) does not. Braces still turn italic,
    // while [[b]] is left as written under the minimal rule.
    EXPECT_EQ(format_segment_minimal("(a)[x] (가)[y] (ㅎ)[z] (1)[w] {it} [[b]]"),
              "(a)<b><u>x</u></b> (가)<b><u>y</u></b> (ㅎ)<b><u>z</u></b> (1)[w] <i>it</i> [[b]]");
    // Lines are joined with <br>, and a blank line gives <br><br>. 없는 is highlighted only in the
    // first line; the later lines take the minimal rule.
    EXPECT_EQ(fragment("Q 없는?\n\n①[a] 없는\n(B)[b]"),
              "<div>Q <b><u>없는</u></b>?<br><br>①<b><u>a</u></b> 없는<br>(B)<b><u>b</u></b></div>");
}

// The content-match rule applies either on a 내용일치 sheet or on a mock sheet whose mock type is
// 내용일치(한). It turns "(1)" into ①, drops the T/F choice boxes and removes the [Question] line. On
// other sheets those lines stay as written.
TEST(QuestionCopy, ContentMatchRuleFollowsTheSheetOrTheMockType) {
    const QString q = "Passage [[line]].\n[Question]\n일치하지 않는 것은?\n(1) He went. ❮ T / F ❯\n(2) She ran. ❮ True / False ❯";
    const QString on = "<div>Passage <b><u>line</u></b>.<br>일치하지 <b><u>않는</u></b> 것은?<br>① He went.<br>② She ran.</div>";
    EXPECT_EQ(fragment(q, "내용일치_Normal"), on);
    EXPECT_EQ(fragment(q, "실전모의고사 1회", "내용일치(한)"), on);
    EXPECT_EQ(fragment(q, "빈칸추론_Normal"),
              "<div>Passage <b><u>line</u></b>.<br>일치하지 <b><u>않는</u></b> 것은?<br>(1) He went. ❮ T / F ❯"
              "<br>(2) She ran. ❮ True / False ❯</div>");
    // The plain text keeps the raw [[line]] markup but takes the same renumbering and the same box
    // removal as the fragment.
    const auto c = build_question_copy(q, "내용일치_Normal", {});
    EXPECT_EQ(c->plain, "Passage [[line]].\n일치하지 않는 것은?\n① He went.\n② She ran.");
}

// Leading blanks are trimmed and CRLF is treated like LF. Each 문제N) line counts as a first
// question line, so it gets word highlights and the 밑줄 친 rewrite. The plain text keeps the
// original wording, and the trailing newline is dropped.
TEST(QuestionCopy, SubQuestionBlocksAndThePlainText) {
    const QString q = "  지문\r\n[Question]\r\n문제1) 다음 중 틀린 것은?\n①[a] b\n\n문제2) 괄호 한 부분 중 다른 것은?\n②[c]\n";
    const auto c = build_question_copy(q, "어법2단계_Normal", {});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->fragment, "<div>지문<br>문제1) 다음 중 <b><u>틀린</u></b> 것은?<br>①<b><u>a</u></b> b<br><br>"
                           "문제2) 밑줄 친 부분 중 <b><u>다른</u></b> 것은?<br>②<b><u>c</u></b></div>");
    EXPECT_EQ(c->plain, "지문\n문제1) 다음 중 틀린 것은?\n①[a] b\n\n문제2) 괄호 한 부분 중 다른 것은?\n②[c]");
    // one 문제N) only: the plain line rule (later first lines take the minimal rule)
    EXPECT_EQ(fragment("문제1) 틀린 것?\n\n다른 것?"), "<div>문제1) <b><u>틀린</u></b> 것?<br><br>다른 것?</div>");
    // the plain text never holds the marker
    EXPECT_EQ(build_question_copy("a\n[Question]\nb [Question] c", {}, {})->plain, "a\nb  c");
    // Input made only of whitespace yields no copy at all.
    EXPECT_FALSE(build_question_copy(" \n\t ", {}, {}));
}

// Only a blank directly after a closing tag becomes &nbsp; (</b> y, </i> w). A blank before an
// opening tag stays a plain blank.
TEST(QuestionCopy, BlanksAfterClosingTagsSurvivePasting) {
    EXPECT_EQ(keep_blanks_after_tags("<b><u>x</u></b> y <i>z</i> w <b>v</b>"),
              "<b><u>x</u></b>&nbsp;y <i>z</i>&nbsp;w <b>v</b>");
}

// The header holds four eight-digit decimal offsets. Each is a byte position in the UTF-8 output:
// StartHTML is the header length, and StartFragment is the end of the 20-character
// "<!--StartFragment-->" comment.
TEST(QuestionCopy, HtmlFormatOffsetsCountUtf8Bytes) {
    const QString frag = "<div>다음 글의 <b><u>틀린</u></b> 것은?</div>";
    const QByteArray cf = make_cf_html(frag);
    const QRegularExpression header(
        "^Version:0\\.9\r\nStartHTML:(\\d{8})\r\nEndHTML:(\\d{8})\r\nStartFragment:(\\d{8})\r\nEndFragment:(\\d{8})\r\n");
    // The header is ASCII, so reading the first 120 bytes as Latin-1 is enough to match it.
    const QRegularExpressionMatch m = header.match(QString::fromLatin1(cf.left(120)));
    ASSERT_TRUE(m.hasMatch()) << cf.toStdString();
    const int start_html = m.captured(1).toInt(), end_html = m.captured(2).toInt();
    const int start_frag = m.captured(3).toInt(), end_frag = m.captured(4).toInt();
    EXPECT_EQ(start_html, m.capturedLength(0));
    EXPECT_EQ(cf.indexOf("<!DOCTYPE html>"), start_html);
    EXPECT_EQ(cf.indexOf("<!--StartFragment-->") + 20, start_frag);
    EXPECT_EQ(cf.indexOf("<!--EndFragment-->"), end_frag);
    // EndHTML equals the whole size, so nothing may follow the closing </html>.
    EXPECT_EQ(end_html, cf.size());
    EXPECT_EQ(cf.mid(start_frag, end_frag - start_frag), frag.toUtf8());
    EXPECT_GT(frag.toUtf8().size(), frag.size());  // the Korean counts in bytes, not characters
    EXPECT_TRUE(cf.endsWith("<!--EndFragment--></body></html>"));
}

TEST(QuestionCopy, MacDocumentWrapsTheFragment) {
    EXPECT_EQ(mac_html_document("<div>x</div>"),
              "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"></head>\n"
              "<body style=\"font-family: -apple-system, BlinkMacSystemFont, sans-serif;\">\n<div>x</div>\n</body>\n</html>");
}

// The sink gathers the app logger's Info messages into the local list. It is removed at the end so
// that it does not outlive the list it captures.
TEST(QuestionCopy, TheClipboardRoadFallsBackToPlainTextAndLogs) {
    QStringList log;
    logging::get("app").set_level(logging::Level::Info);
    const int sink = logging::get("app").add_sink([&](const logging::Record& r) { log << r.message; });
    FakeClipboard clip;
    // no formatted way: cleared, plain text, log line
    EXPECT_TRUE(copy_question_to_clipboard("P\n[Question]\nQ <b> 없는", "빈칸추론_Normal", {}, clip));
    EXPECT_EQ(clip.calls, (QStringList{"formatted", "clear", "text"}));
    EXPECT_EQ(clip.plain, std::optional<QString>("P\nQ <b> 없는"));
    EXPECT_EQ(log, QStringList{"문제가 클립보드에 복사되었습니다."});
    // what the formatted way receives
    EXPECT_EQ(clip.formatted.plain, "P\nQ <b> 없는");
    EXPECT_TRUE(clip.formatted.html_format.contains("Q &lt;b&gt; <b><u>없는</u></b>"));
    EXPECT_TRUE(clip.formatted.html_document.contains("<div>P<br>Q &lt;b&gt; <b><u>없는</u></b></div>"));
    // a formatted way that works: no plain-text write
    clip.calls.clear();
    clip.formatted_works = true;
    log.clear();
    // When the formatted write succeeds, there is a single call and still exactly one log line.
    copy_question_to_clipboard("x [y] z", {}, {}, clip);
    EXPECT_EQ(clip.calls, QStringList{"formatted"});
    EXPECT_EQ(log.size(), 1);
    // With no [Question] marker, the single line is the question line, and its bare bracket stays
    // unformatted.
    EXPECT_TRUE(clip.formatted.html_format.contains("<div>x [y] z</div>"));
    // an empty question: nothing copied, nothing logged
    clip.calls.clear();
    log.clear();
    // An empty question returns false before the clipboard or the log is touched.
    EXPECT_FALSE(copy_question_to_clipboard(" \n ", {}, {}, clip));
    EXPECT_TRUE(clip.calls.isEmpty());
    EXPECT_TRUE(log.isEmpty());
    logging::get("app").remove_sink(sink);
}
