// The markdown renderer, the diagram text encoding (decoded back by Python's zlib) and the
// diagram fetch against the stand-in server over real HTTP, waits recorded.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <set>

#include "converter_helpers.h"
#include "docx_helpers.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/sleeper.h"
#include "support/standin.h"
#include "support/test_support.h"
#include "textbook_helpers.h"
#include "word_export/textbook_blocks.h"

using nlohmann::json;
using testing_support::StandinReply;
using testing_support::StandinServer;
using word_export::ExcelToWordConverter;

namespace {

// Route prefixes the server records requests under: the first is the signed-in route, which
// answers 401 without a bearer token, and the second is the public one.
const std::string kPrivate = "/api/plantuml/png/";
const std::string kPublic = "/plantuml/plantuml/png/";
const QString kDiagram = QStringLiteral("```plantuml\n@startuml\nA -> B\n@enduml\n```");
const QString kDiagramText = QStringLiteral("@startuml\nA -> B\n@enduml");

// The app logger's records while it lives, as "LEVEL:message".
class LogCapture {
public:
    // Each record the logger hands to its sinks arrives here and is stored as LEVEL:message.
    LogCapture() : id_(logging::get(QStringLiteral("app")).add_sink([this](const logging::Record& r) {
        lines.push_back((logging::level_name(r.level) + u':' + r.message).toStdString());
    })) {
        logging::get(QStringLiteral("app")).set_level(logging::Level::Info);  // the program's level
    }
    // Removing the sink on destruction keeps the logger from calling into a capture that no longer
    // exists in later tests.
    ~LogCapture() { logging::get(QStringLiteral("app")).remove_sink(id_); }
    std::vector<std::string> lines;

private:
    int id_;
};

// A small real PNG (4 × 2 pixels).
QByteArray docx_test_png() { return docx_test::make_png(4, 2); }

// What one render returns: the body blocks read back and the waits the fake sleeper recorded, in
// order.
struct Export {
    json body;
    std::vector<double> waits;
};

// Renders markdown with a converter signed in as `token` against `base`.
Export render(const QString& markdown, std::optional<QString> token = std::nullopt,
              std::optional<QString> base = std::nullopt,
              const std::function<void(ExcelToWordConverter&, docx::Document&)>& more = {}) {
    // The directory and the saved document are removed on return, after read_blocks has already
    // parsed the file.
    QTemporaryDir dir;
    converter_test::ConverterOptions o = converter_test::required_options(QStringLiteral("/nonexistent-base"));
    o.user_token = token;
    o.base_url = base;
    ExcelToWordConverter c(o, o);
    // The converter waits through this sleeper, so retry pauses are recorded as seconds instead of
    // slept.
    FakeSleeper sleeper;
    c.sleeper = &sleeper;
    auto doc = docx::Document::create();
    c.define_styles(*doc);
    // Drops the body's last paragraph so it does not show up in the read-back body ahead of the
    // markdown output.
    doc->body().last_paragraph().remove();
    c.add_markdown_content(*doc, markdown);
    if (more) more(c, *doc);
    const QString path = dir.filePath(QStringLiteral("md.docx"));
    doc->save(path);
    return {textbook_test::read_blocks(path)["body"], sleeper.wait_seconds()};
}

// Builds one expected run as read back; index 4 is the font size and index 5 the font name, which
// expect_code_block checks directly.
json run(const char* text, bool bold = false, bool italic = false, json size = nullptr, json font = nullptr) {
    return json::array({text, bold, italic, false, size, font, nullptr});
}

class Diagrams : public ::testing::Test {
protected:
    // Members are initialised in declaration order before SetUp, so env is taken from a server
    // that already exists; the assertion stops tests whose server did not start.
    void SetUp() override { ASSERT_TRUE(server.running()); }
    StandinServer server;
    StandinServer::EnvScope env = server.point_program_here();
    std::optional<QString> base() const { return server.base_url(); }
    size_t count(const std::string& route) const { return server.requests(route).size(); }
};

// The code block of the diagram text: one Courier New run at size_text - 1 with line breaks.
void expect_code_block(const json& p, const QString& code = kDiagramText) {
    EXPECT_EQ(p["style"], "Normal_code_block");
    ASSERT_EQ(p["runs"].size(), 1u);
    EXPECT_EQ(p["runs"][0][0], code.toStdString());
    EXPECT_EQ(p["runs"][0][4], 7.0);
    EXPECT_EQ(p["runs"][0][5], "Courier New");
    // One break per newline: kDiagramText has two newlines, so its block holds two breaks inside a
    // single run.
    EXPECT_EQ(p["breaks"], code.count(u'\n'));
}

}  // namespace

// Traced: heading levels 1 to 3 become bold runs at 10, 9 and 8 points, level 4 stays literal, and
// spaces around "## **Main** idea" are dropped. The quote is indented 720 and italic, and "---"
// gives an empty Normal paragraph. The blank line and the empty fence pair write nothing, while a
// lone "*" or unbalanced "**" stays as typed, giving 11 blocks.
TEST(Markdown, LinesHeadingsQuotesBulletsAndBold) {
    const Export e = render(QStringLiteral(
        "# **Top**\n  ## **Main** idea  \n### Small\n#### Detail\n> **Note:** read again\n- **a** and b\n---\n"
        "Cost is 5 * 3\n**a*b** stays\n\n```\n```\n```text\n  keep  \n\tthis\n```\nplain **end**"));
    const json& b = e.body;
    ASSERT_EQ(b.size(), 11u) << b.dump(1);
    EXPECT_EQ(b[0]["runs"], json::array({run("Top", true, false, 10.0)}));
    EXPECT_EQ(b[1]["runs"], json::array({run("Main idea", true, false, 9.0)}));
    EXPECT_EQ(b[2]["runs"], json::array({run("Small", true, false, 8.0)}));
    EXPECT_EQ(b[3]["runs"], json::array({run("#### Detail")}));
    EXPECT_EQ(b[4]["ind"], "720");
    EXPECT_EQ(b[4]["runs"], json::array({run("Note:", true, true), run(" read again", false, true)}));
    EXPECT_EQ(b[5]["runs"], json::array({run("• "), run("a", true), run(" and b")}));
    EXPECT_EQ(b[6]["text"], "");
    EXPECT_EQ(b[6]["style"], "Normal");
    EXPECT_EQ(b[7]["runs"], json::array({run("Cost is 5 * 3")}));
    EXPECT_EQ(b[8]["runs"], json::array({run("**a*b** stays")}));
    expect_code_block(b[9], QStringLiteral("  keep  \n\tthis"));  // the empty fence pair writes nothing
    EXPECT_EQ(b[10]["runs"], json::array({run("plain "), run("end", true)}));
    // Indices 6 and 9 are left out: the rule paragraph is Normal and the code block has its own
    // style.
    for (size_t i : {0, 1, 2, 3, 4, 5, 7, 8, 10}) EXPECT_EQ(b[i]["style"], "Normal_modified") << i;
}

TEST(Markdown, AFenceLeftOpenStillWritesItsLines) {
    // The opening fence is never closed, so every line up to the end of the text still forms the
    // code block after "Intro".
    const Export e = render(QStringLiteral("Intro\n```\nline one\n  line two"));
    ASSERT_EQ(e.body.size(), 2u);
    expect_code_block(e.body[1], QStringLiteral("line one\n  line two"));
}

// JSON-encodes the list so it can reach the Python script as one command-line argument.
QString strings(const QStringList& list) {
    json j = json::array();
    for (const QString& t : list) j.push_back(t.toStdString());
    return QString::fromStdString(j.dump());
}

// The texts are picked so that their deflated lengths meet every remainder modulo 3, which the
// final check requires.
TEST(Encoding, LengthRuleAndPythonDecodesItBack) {
    const QStringList texts = {kDiagramText, QStringLiteral("@startuml\n제목 -> 요지 : 한국어 설명\n@enduml"),
                               QStringLiteral("a"), QStringLiteral("ab"), QString(500, u'x') + QStringLiteral("y z")};
    QStringList encoded;
    for (const QString& t : texts) {
        const QString e = word_export::encode_plantuml(t);
        // python's raw deflate at level 6 gives the same bytes: the length follows from them
        encoded << e;
    }
    // Reads each character as a 6-bit index into A and emits a byte whenever eight bits are
    // gathered, dropping leftover bits. It then inflates the bytes as raw deflate; n is the
    // level-6 raw deflate length of the text.
    auto r = testing_support::run_python(QStringLiteral(R"PY(
import json, sys, zlib
A = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_"
out = []
for enc, text in zip(json.loads(sys.argv[1]), json.loads(sys.argv[2])):
    bits, have, data = 0, 0, bytearray()
    for ch in enc:
        bits = (bits << 6) | A.index(ch); have += 6
        if have >= 8:
            have -= 8; data.append((bits >> have) & 0xFF)
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    n = len(c.compress(text.encode()) + c.flush())
    out.append({"text": zlib.decompress(bytes(data), -15).decode(), "n": n})
print(json.dumps(out, ensure_ascii=False))
)PY"),
                                          {strings(encoded), strings(texts)});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const json back = json::parse(r.out.toStdString());
    ASSERT_EQ(back.size(), static_cast<size_t>(texts.size()));
    std::set<int> remainders;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(back[i]["text"], texts[i].toStdString());
        const int n = back[i]["n"];
        // Each full 3 bytes takes 4 characters and a tail of 1 or 2 bytes takes 2 or 3: n = 5
        // gives 4 * 1 + 3 = 7 characters, n = 4 gives 4 + 2 = 6.
        const int extra = n % 3 == 0 ? 0 : n % 3 == 1 ? 2 : 3;
        EXPECT_EQ(encoded[i].size(), 4 * (n / 3) + extra) << i;
        remainders.insert(n % 3);
        for (QChar ch : encoded[i]) EXPECT_TRUE(ch.isLetterOrNumber() || ch == u'-' || ch == u'_');
    }
    EXPECT_EQ(remainders.size(), 3u);  // the three tails are all met
}

TEST_F(Diagrams, StandinRoutesCheckTokenAndText) {
    http::Client client;
    const std::string enc = word_export::encode_plantuml(kDiagramText).toStdString();
    // Checks the server's own behaviour first, so the later tests can rely on its answers: no
    // Authorization header gives 401 on the signed-in route.
    EXPECT_EQ(client.get(server.base_url_std() + kPrivate + enc).status, 401);
    const auto ok = client.get(server.base_url_std() + kPrivate + enc, {{"Authorization", "Bearer t"}});
    EXPECT_EQ(ok.status, 200);
    // Bytes 1 to 3 of a PNG signature read "PNG".
    EXPECT_EQ(ok.body.substr(1, 3), "PNG");
    const std::string bad = word_export::encode_plantuml(QStringLiteral("A -> B")).toStdString();
    // Text without "@startuml" is refused with 400, as is a path with characters outside the
    // encoding's alphabet.
    EXPECT_EQ(client.get(server.base_url_std() + kPublic + bad).status, 400);
    EXPECT_EQ(client.get(server.base_url_std() + kPublic + "not!valid").status, 400);
    EXPECT_EQ(client.get(server.base_url_std() + kPublic + enc).status, 200);
}

TEST_F(Diagrams, GenerationServerPictureAndCache) {
    LogCapture log;
    // Two identical diagrams separated by a newline; each picture is followed by an empty
    // paragraph, so four blocks come back.
    const Export e = render(kDiagram + u'\n' + kDiagram, QStringLiteral("tok-1"), base());
    const json seen = server.requests(kPrivate);
    ASSERT_EQ(seen.size(), 1u);  // the second diagram comes from the cache
    EXPECT_EQ(seen[0]["path"], kPrivate + word_export::encode_plantuml(kDiagramText).toStdString());
    EXPECT_EQ(seen[0]["headers"]["authorization"], "Bearer tok-1");
    EXPECT_EQ(seen[0]["headers"]["user-agent"], "Tolvex/2.4.4");
    EXPECT_EQ(count(kPublic), 0u);
    // A signed-in success waits for nothing and logs nothing.
    EXPECT_TRUE(e.waits.empty());
    ASSERT_EQ(e.body.size(), 4u);
    for (int i : {0, 2}) {
        // 120 × 60 pixels (three lines) at 2 inches: 1828800 × 914400 EMU
        EXPECT_EQ(e.body[i]["pictures"], json::array({json::array({1828800, 914400})}));
        EXPECT_EQ(e.body[i + 1]["text"], "");
        EXPECT_TRUE(e.body[i + 1]["pictures"].empty());
    }
    EXPECT_TRUE(log.lines.empty());
}

// Without a token the signed-in route is skipped and the public one is asked after a 0.5 s wait;
// 120 × 80 pixels at 2 inches wide give 80 / 120 × 1828800 = 1219200 EMU high.
TEST_F(Diagrams, NoTokenGoesToThePublicServerAfterHalfASecond) {
    LogCapture log;
    // The fence carries no language tag; the "@startuml" line alone makes it a diagram.
    const Export e = render(QStringLiteral("```\n@startuml\nX -> Y\nY -> Z\n@enduml\n```"), std::nullopt, base());
    EXPECT_EQ(count(kPrivate), 0u);
    const json seen = server.requests(kPublic);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["headers"]["user-agent"], "Tolvex/2.4.4");
    EXPECT_FALSE(seen[0]["headers"].contains("authorization"));
    EXPECT_EQ(e.waits, std::vector<double>{0.5});
    EXPECT_EQ(log.lines, std::vector<std::string>{"INFO:PlantUML diagram generated via public API"});
    EXPECT_EQ(e.body[0]["pictures"], json::array({json::array({1828800, 1219200})}));  // 120 × 80
}

TEST_F(Diagrams, PrivateServerFailuresAndRetries) {
    const std::string warn404 = "WARNING:Private PlantUML API returned 404, retrying in 1s... (attempt 1)";
    const std::string public_ok = "INFO:PlantUML diagram generated via public API";
    // Each case scripts the first replies of the signed-in route. A single 404 is retried once
    // after 1 s, while a second 404 or a 500 falls back to the public route after 0.5 s, so "404
    // twice" records waits of 1.0 then 0.5.
    const struct Case {
        const char* name;
        std::vector<StandinReply> replies;
        size_t private_requests, public_requests;
        std::vector<double> waits;
        std::vector<std::string> log;
    } cases[] = {
        {"404 then 200", {StandinReply::text(404, "no")}, 2, 0, {1.0}, {warn404}},
        {"404 twice", {StandinReply::text(404, "no").repeat(2)}, 2, 1, {1.0, 0.5},
         {warn404, "WARNING:Private PlantUML API returned 404, falling back to public API", public_ok}},
        {"500 once", {StandinReply::text(500, "boom")}, 1, 1, {0.5},
         {"WARNING:Private PlantUML API returned 500, falling back to public API", public_ok}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // reset clears the requests and scripts left by the previous case, and each case gets its
        // own LogCapture so log lines do not carry over.
        ASSERT_TRUE(server.reset());
        ASSERT_TRUE(server.script(kPrivate, c.replies));  // then the route's own 200 and picture
        LogCapture log;
        const Export e = render(kDiagram, QStringLiteral("tok"), base());
        EXPECT_EQ(count(kPrivate), c.private_requests);
        EXPECT_EQ(count(kPublic), c.public_requests);
        EXPECT_EQ(e.waits, c.waits);
        EXPECT_EQ(log.lines, c.log);
        ASSERT_FALSE(e.body.empty());
        EXPECT_EQ(e.body[0]["pictures"].size(), 1u);
    }
}

TEST_F(Diagrams, PrivateConnectionErrorFallsBack) {
    // A dropped connection is logged with an error text rather than a status and takes the same
    // 0.5 s fallback as a 500.
    ASSERT_TRUE(server.script(kPrivate, StandinReply::dropped()));
    LogCapture log;
    const Export e = render(kDiagram, QStringLiteral("tok"), base());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].rfind("WARNING:Private PlantUML API error: ", 0), 0u) << log.lines[0];
    EXPECT_NE(log.lines[0].find(", falling back to public API"), std::string::npos);
    EXPECT_EQ(e.waits, std::vector<double>{0.5});
    EXPECT_EQ(e.body[0]["pictures"].size(), 1u);
}

// The public route fails three ways: 503, 503, then a dropped connection. Waits trace 0.5 before
// the first public try, then 3 and 6 between tries. After the third failure the diagram text is
// written as a code block following "Before".
TEST_F(Diagrams, EveryRequestFailsGivesTheCodeBlock) {
    ASSERT_TRUE(server.script(kPrivate, StandinReply::text(500, "boom")));
    ASSERT_TRUE(server.script(kPublic, {StandinReply::text(503, "busy").repeat(2), StandinReply::dropped()}));
    LogCapture log;
    const Export e = render(QStringLiteral("Before\n") + kDiagram, QStringLiteral("tok"), base());
    EXPECT_EQ(count(kPrivate), 1u);
    EXPECT_EQ(count(kPublic), 3u);
    EXPECT_EQ(e.waits, (std::vector<double>{0.5, 3, 6}));
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0], "WARNING:Private PlantUML API returned 500, falling back to public API");
    const std::string url = server.base_url_std() + kPublic + word_export::encode_plantuml(kDiagramText).toStdString();
    EXPECT_EQ(log.lines[1], "WARNING:Public API attempt 1 failed: 503 서버 오류: " + url + ". Retrying in 3s...");
    EXPECT_EQ(log.lines[2], "WARNING:Public API attempt 2 failed: 503 서버 오류: " + url + ". Retrying in 6s...");
    EXPECT_EQ(log.lines[3].rfind("ERROR:Failed to generate PlantUML diagram after 3 public API attempts: ", 0), 0u)
        << log.lines[3];
    ASSERT_EQ(e.body.size(), 2u);
    expect_code_block(e.body[1]);
}

TEST_F(Diagrams, UnreadableBytesFallBackToTheCodeBlock) {
    // A 200 whose body is not an image ends the attempt without trying the public route, and the
    // diagram becomes a code block.
    ASSERT_TRUE(server.script(kPrivate, StandinReply::text(200, "<html>not a picture</html>", "image/png")));
    LogCapture log;
    const Export e = render(kDiagram + QStringLiteral("\n```\nplain code\n```"), QStringLiteral("tok"), base());
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "ERROR:PlantUML private API returned unreadable image bytes; falling back to code block"});
    EXPECT_EQ(count(kPublic), 0u);
    ASSERT_EQ(e.body.size(), 2u);
    expect_code_block(e.body[0]);
    expect_code_block(e.body[1], QStringLiteral("plain code"));
    EXPECT_EQ(count(kPrivate), 1u);  // the block without "@startuml" asks nobody
}

TEST(DiagramRequests, FifteenSecondTimeOutsAndATimedOutServer) {
    // The scripted transport answers in order: the first request times out and the second returns
    // the PNG, so the timeout falls back and the fallback request succeeds.
    auto transport = std::make_shared<http::ScriptedTransport>();
    http::Response png;
    png.status = 200;
    const QByteArray bytes = docx_test_png();
    png.body.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    transport->fail(http::TransportError::Kind::Timeout, "Operation timed out after 15000 milliseconds")
        .step([png](const http::Request&) { return png; });
    converter_test::ConverterOptions o = converter_test::required_options(QStringLiteral("/nonexistent-base"));
    o.user_token = QStringLiteral("tok");
    o.base_url = QStringLiteral("http://gen.invalid");
    ExcelToWordConverter c(o, o);
    // Swapping in a client over the scripted transport means no request leaves the process; the
    // invalid host appears only in the recorded URLs.
    c.http_client = std::make_shared<http::Client>(transport);
    FakeSleeper sleeper;
    c.sleeper = &sleeper;
    LogCapture log;
    const auto got = c.generate_diagram_from_plantuml(kDiagramText);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, bytes);
    const auto seen = transport->requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].url, "http://gen.invalid/api/plantuml/png/" + word_export::encode_plantuml(kDiagramText).toStdString());
    for (const http::Request& r : seen) {
        EXPECT_EQ(r.method, "GET");
        // Both requests, the signed-in one and the fallback, carry a 15-second total timeout.
        EXPECT_EQ(r.timeouts.total, std::chrono::seconds(15));
    }
    EXPECT_EQ(log.lines.front(),
              "WARNING:Private PlantUML API error: Operation timed out after 15000 milliseconds, falling back to public API");
    EXPECT_EQ(sleeper.wait_seconds(), std::vector<double>{0.5});
    // the same text again: from the cache, no request
    EXPECT_EQ(c.generate_diagram_from_plantuml(kDiagramText), got);
    EXPECT_EQ(transport->requests().size(), 2u);
}
