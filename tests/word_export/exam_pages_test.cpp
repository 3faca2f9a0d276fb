// The mock-exam and past-exam pages on fixture workbooks, read back by python-docx: the
// walk (numbering, duplicates, warnings, page breaks, the empty-answer stop), sets, writing
// lines, sources, and the item pictures against the stand-in server.
#include <gtest/gtest.h>

#include "answer_pages_helpers.h"
#include "converter_helpers.h"
#include "docx_helpers.h"
#include "export_fixture_helpers.h"
#include "platform/xlsx/workbook.h"
#include "support/standin.h"
#include "word_export/exam_pages.h"

using nlohmann::json;
using testing_support::StandinReply;
using testing_support::StandinServer;
using word_export::AnswerEntries;
using word_export::ExcelToWordConverter;
using word_export::ExportWarning;
using strings = std::vector<std::string>;

namespace {

const char* kMock = "실전모의고사 1회";
const char* kPast = "기출문제세트1";
const char* k주제Line = "다음 글의 주제로 가장 적절한 것은?";

// Builds a five-cell sheet row in column order A to E: id, passage, question cell, answer,
// explanation. The passage parameter comes last so callers can leave it out and give only the id,
// the question cell and the answer.
json row(const std::string& a, const std::string& c, const std::string& d = "①", const std::string& e = "해설",
         const std::string& b = "Passage text.") {
    return json::array({a, b, c, d, e});
}
// A topic item: the id gets the " // 주제_Normal" suffix that the walk splits on. The default
// question cell holds two choice lines.
json topic(const std::string& id, const std::string& c = "① a\n② b") { return row(id + " // 주제_Normal", c); }

// Matches whole paragraph texts only, so a heading such as "1." is not found inside "10.".
bool has(const strings& texts, const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); }

// Runs one exam handler on a fixture workbook and returns the body as python-docx reads it. pages
// collects the answer entries per section title, and prompts keeps the error dialogs the handler
// raises.
class ExamPages : public ::testing::Test {
protected:
    export_test::SectionPages pages;
    answer_test::PromptRecorder prompts;

    json write(const json& sheets, const std::function<void(ExcelToWordConverter&, docx::Document&, xlsx::Workbook&)>& w) {
        // The recorder is attached before the handler runs, so a dialog raised during the walk
        // lands in prompts.
        pages.make_converter().prompts = &prompts;
        return pages.run(sheets, w);
    }
    // Section number 2 is passed, which is why the mock heading reads "2. 실전모의고사 1회" and its
    // answer entries sit under that title.
    strings mock(const json& rows, bool two_columns = false) {
        return export_test::body_texts(write({{kMock, rows}}, [&](ExcelToWordConverter& c, docx::Document& doc, xlsx::Workbook& wb) {
            c.row_needs_two_column = two_columns;
            // The two-column switch is set on the converter before the handler runs, so it applies
            // to every row of the sheet.
            c.handle_mock_test_문제지(wb, kMock, doc, 2, pages.sections);
        }));
    }
    // Section number 1 is passed, so past-exam entries are filed under "1. 기출문제세트1".
    strings past(const json& rows) {
        return export_test::body_texts(write({{kPast, rows}}, [&](ExcelToWordConverter& c, docx::Document& doc, xlsx::Workbook& wb) {
            c.handle_past_test_문제지(wb, kPast, doc, 1, pages.sections);
        }));
    }
    // An absent section yields a static empty list rather than null, so tests can compare sizes
    // and titles directly. The static keeps the returned reference valid after the call.
    const AnswerEntries& entries(const QString& title) {
        static const AnswerEntries none;
        const AnswerEntries* e = pages.sections.find(title);
        return e ? *e : none;
    }
    QStringList entry_titles(const QString& title) {
        QStringList out;
        for (const auto& e : entries(title)) out << e.title;
        return out;
    }
};

}  // namespace

// Checks the pure helpers. Text before the first 문제N) marker is dropped, a body may span lines,
// and a trailing marker gets an empty body. The second call splits on a given marker word. For
// explanations a repeated marker keeps the last body: 문제1) maps to "c", not "a".
TEST(ExamCuts, SubQuestionsAnswersAndSources) {
    using word_export::SubQuestions;
    EXPECT_EQ(word_export::split_sub_questions(QStringLiteral("intro 문제1) A\nx 문제12)B 문제3)")),
              (SubQuestions{{"문제1)", "A\nx"}, {"문제12)", "B"}, {"문제3)", ""}}));
    EXPECT_EQ(word_export::split_sub_questions(QStringLiteral("정답1) ① 정답2) ②"), QStringLiteral("정답")),
              (SubQuestions{{"정답1)", "①"}, {"정답2)", "②"}}));
    EXPECT_TRUE(word_export::split_multi_questions(QStringLiteral("no marker")).empty());
    EXPECT_EQ(word_export::split_answers(QStringLiteral("①④")), (QStringList{"①", "④"}));
    const auto ex = word_export::split_explanations(QStringLiteral("문제1) a 문제2) b 문제1) c"));
    EXPECT_EQ(ex.at(QStringLiteral("문제1)")), QStringLiteral("c"));
    // A month-11 고3 id becomes the 수능 of the next year (23 gives 24 수능). Other ids name grade,
    // year and month. An id with three parts, or with non-numeric parts, gives no source. 99 gives
    // 100, and the largest int still gives the next year.
    const std::vector<std::pair<const char*, const char*>> sources = {
        {"23-11-고3-18", "24 수능 18번"},
        {"23-03-고2-18", "고2 23년 03월 18번"},
        {"23-11-고2-41~42", "고2 23년 11월 41~42번"},
        {"23-03-고2", ""},
        {"a-b-c-d-e", ""},
        {"99-11-고3-1", "100 수능 1번"},
        {"2147483647-11-고3-5", "2147483648 수능 5번"},  // the next year past any int
    };
    for (const auto& [id, source] : sources) EXPECT_EQ(word_export::past_exam_source(QString::fromUtf8(id)), QString::fromUtf8(source)) << id;
    // The grade's 고 is dropped from the picture segment. Slash, question mark, hash, space and
    // percent are percent-encoded, so the id stays one path segment.
    EXPECT_EQ(word_export::item_picture_segment(QStringLiteral("23-03-고2-25")), QStringLiteral("23-03-2-25"));
    EXPECT_EQ(word_export::item_picture_segment(QStringLiteral("a/b?c#d %e")), QStringLiteral("a%2Fb%3Fc%23d%20%25e"));
}

TEST_F(ExamPages, MockWalkNumbersWarnsAndKeepsFirstPlace) {
    // Rows: m1 twice, two error texts (m3, m5), a key with no separator, a type without a handler
    // (m8) and an unissued item (m9). Only m1, m2 and m4 are numbered 1 to 3.
    const strings texts = mock({topic("m1", "first text"), topic("m2"), topic("m3", "Error: boom"), topic("m4"),
                                topic("m5", "Error"), topic("m1", "second text"), row("bad key", "x"),
                                row("m8 // 목적_Normal", "x"), topic("m9", "문제 미출제 (문장 수 부족)")});
    EXPECT_EQ(texts[0], "2. 실전모의고사 1회");
    const strings headings = {std::string("1. ") + k주제Line, std::string("2. ") + k주제Line, std::string("3. ") + k주제Line};
    for (const auto& h : headings) EXPECT_TRUE(has(texts, h)) << h;
    EXPECT_FALSE(has(texts, std::string("4. ") + k주제Line));
    EXPECT_TRUE(has(texts, "second text"));
    // The second m1 row's text is printed, because the last duplicate is the one processed.
    EXPECT_FALSE(has(texts, "first text"));
    // m1 keeps the first place
    EXPECT_EQ(entry_titles("2. 실전모의고사 1회"), (QStringList{"1. m1", "2. m2", "3. m4"}));
    // The duplicate warning comes before the per-row ones although the second m1 is the sixth row.
    // It names the full key, while the other warnings name only the id part.
    const std::vector<ExportWarning> expected = {
        {kMock, "m1 // 주제_Normal", "중복 지문 ID (엑셀에서 같은 지문번호가 2번 이상 나타남, 마지막 것만 처리됨)"},
        {kMock, "m3", "출제 오류: Error: boom"},
        {kMock, "m5", "출제 오류: Error"},
        {kMock, "bad key", "지문 ID 형식 오류 (' // ' 구분자 없음)"},
        {kMock, "m8", "처리 함수 없음: 목적_편집_실모"},
        {kMock, "m9", "문제 미출제: 문제 미출제 (문장 수 부족)"},
    };
    EXPECT_EQ(pages.converter->export_warnings, expected);
    const QStringList errors = pages.cap.messages(logging::Level::Error);
    // The bad key and the missing handler are also logged as errors, and the skipped error item as
    // an info line with its full key.
    EXPECT_TRUE(errors.contains(QStringLiteral("Invalid passage_id format: bad key")));
    EXPECT_TRUE(errors.contains(QStringLiteral("Function 목적_편집_실모 not found in FUNCTION_MAP.")));
    EXPECT_TRUE(pages.cap.messages(logging::Level::Info).contains(QStringLiteral("m3 // 주제_Normal: 문제 조건에 맞지 않아 추출하지 않습니다.")));
}

TEST_F(ExamPages, MockSameFormSetTakesTwoNumbers) {
    // One shared passage with two 문제N) sub-questions. Answers come from 정답N) markers and
    // explanations from 해설N) markers.
    const std::string c = "Shared passage.\n[Question]\n문제1) 첫 질문\n① a ② b\n문제2) 둘째 질문\n① c ② d";
    const strings texts = mock({topic("m1"), topic("m2"), topic("m3"),
                                row("s // 동형문제_Normal", c, "정답1) ①\n정답2) ②", "해설1) 하나\n해설2) 둘"), topic("m5"),
                                row("t // 동형문제_Normal", "Only.\n[Question]\n문제1) 하나뿐\n① x", "①")});
    // The set sits after m1 to m3, so it takes numbers 4 and 5 under a "[4-5]" header, and the
    // next topic item becomes 6.
    EXPECT_TRUE(has(texts, "[4-5] 다음 글을 읽고 물음에 답하시오."));
    EXPECT_TRUE(has(texts, "4. 첫 질문"));
    EXPECT_TRUE(has(texts, "5. 둘째 질문"));
    EXPECT_TRUE(has(texts, std::string("6. ") + k주제Line));
    // A set with a single sub-question takes one number, 7, and its heading is the bare "7.".
    EXPECT_TRUE(has(texts, "7."));  // one sub-question: a single item
    const AnswerEntries& e = entries("2. 실전모의고사 1회");
    // Seven entries in all: three topics, two for the set, m5 and t.
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[3], (word_export::AnswerEntry{"4. s", "①", "하나"}));
    EXPECT_EQ(e[4], (word_export::AnswerEntry{"5. s", "②", "둘"}));
    EXPECT_EQ(e[5].title, QStringLiteral("6. m5"));
    EXPECT_EQ(e[6].title, QStringLiteral("7. t"));
}

TEST_F(ExamPages, MockWritingLines) {
    const std::string c = "다음의 밑줄 친 부분을 영작하시오. (조건 참고)\nThe passage body.\n[보기]\n(1) 첫째\n(2) 둘째\n(3) 셋째";
    // Each column mode runs the same two rows. Answer lines are 92 underscores in one column and
    // 45 in two.
    for (bool two : {false, true}) {
        SCOPED_TRACE(two);
        const strings texts = mock({row("w // 영작1_Normal", c, ""), row("v // 영작1_Normal", "다음의 영작 (조건)\nBody.\n[보기] 힌트", "")}, two);
        const std::string line = std::string(two ? 45 : 92, '_');
        for (int i = 1; i <= 3; ++i) EXPECT_TRUE(has(texts, "→ (" + std::to_string(i) + ")" + line)) << i;
        EXPECT_TRUE(has(texts, "[보기]"));
        EXPECT_TRUE(has(texts, "(1) 첫째"));
        EXPECT_TRUE(has(texts, "The passage body."));
        // A [보기] with no numbered items gets one bare arrow line: 92 underscores in one column, 48
        // in two.
        EXPECT_TRUE(has(texts, "→ " + std::string(two ? 48 : 92, '_')));
        EXPECT_TRUE(has(texts, "[보기] 힌트"));
        EXPECT_TRUE(prompts.errors.empty());  // writing items may have no answer
    }
}

TEST_F(ExamPages, MockPageBreaksEveryFour) {
    json rows = json::array();
    for (int i = 1; i <= 10; ++i) rows.push_back(topic("m" + std::to_string(i)));
    // With a count of 4, a break follows items 4 and 8 but not the last item, 10.
    pages.options.page_break_after_passages_enabled = true;
    pages.options.page_break_after_passages_count = 4;
    const strings texts = mock(rows);
    strings marks;
    for (const auto& t : texts) {
        if (t == "<PB>") marks.push_back("PB");
        else if (t.find(k주제Line) != std::string::npos) marks.push_back(t.substr(0, t.find('.')));
    }
    EXPECT_EQ(marks, (strings{"1", "2", "3", "4", "PB", "5", "6", "7", "8", "PB", "9", "10"}));
    // LibreOffice lays the items out on three pages: 1-4, 5-8, 9-10
    const QString pdf = docx_test::soffice_convert(pages.docx_path, pages.dir.filePath(QStringLiteral("pdf")), QStringLiteral("pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    const auto laid = docx_test::read_pdf(pdf);
    ASSERT_EQ(laid.size(), 3u);
    EXPECT_TRUE(laid[1].text.contains(QStringLiteral("5. ")) && !laid[1].text.contains(QStringLiteral("4. ")));
    EXPECT_TRUE(laid[2].text.contains(QStringLiteral("10. ")));
}

TEST_F(ExamPages, MockEmptyAnswerDropsTheRestOfTheSheet) {
    json rows = json::array();
    // Only m3 has an empty answer cell.
    for (int i = 1; i <= 10; ++i) rows.push_back(row("m" + std::to_string(i) + " // 주제_Normal", "① a", i == 3 ? "" : "①"));
    const json sheets = {{kMock, rows}, {"실전모의고사 2회", {topic("n1")}}};
    const strings texts = export_test::body_texts(write(sheets, [&](ExcelToWordConverter& c, docx::Document& doc, xlsx::Workbook& wb) {
        c.handle_mock_test_문제지(wb, kMock, doc, 1, pages.sections);
        c.handle_mock_test_문제지(wb, QStringLiteral("실전모의고사 2회"), doc, 2, pages.sections);
        // The third sheet is absent from the workbook.
        c.handle_mock_test_문제지(wb, QStringLiteral("실전모의고사 9회"), doc, 3, pages.sections);
    }));
    // A single dialog is raised, and it names the sheet and the item number 3.
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0].title, QStringLiteral("오류"));
    EXPECT_EQ(prompts.errors[0].text, QStringLiteral("오류: '실전모의고사 1회' 유형의 '3.' 지문에서 문제 오류가 발견되었습니다.\n"
                                                     "(오류내용: '정답'칸이 비어 있음)\n해당 문제를 삭제하거나 재출제하세요."));
    // Item 3 is still printed, but its entry and every later row of that sheet are dropped.
    EXPECT_TRUE(has(texts, std::string("3. ") + k주제Line));
    EXPECT_FALSE(has(texts, std::string("4. ") + k주제Line));
    EXPECT_EQ(entry_titles("1. 실전모의고사 1회"), (QStringList{"1. m1", "2. m2"}));
    // The stop covers only its own sheet: 2회 is printed and answered normally.
    EXPECT_TRUE(has(texts, "2. 실전모의고사 2회"));
    EXPECT_EQ(entry_titles("2. 실전모의고사 2회"), (QStringList{"1. n1"}));
    // A missing sheet prints no heading and only logs an error.
    EXPECT_FALSE(has(texts, "3. 실전모의고사 9회"));
    EXPECT_TRUE(pages.cap.messages(logging::Level::Error).contains(QStringLiteral("Sheet 실전모의고사 9회 does not exist in the workbook.")));
}

TEST_F(ExamPages, PastSourcesAndLongReadingSet) {
    json rows = json::array();
    rows.push_back(row("23-11-고3-18 // 빈칸추론_Normal", "다음 빈칸에 들어갈 말은?\nText ____.\n① a ② b", "①", "[해설] 풀이"));
    rows.push_back(row("23-03-고2-18 // 주제_Normal", "다음 글의 주제로 가장 적절한 것은?\nText.\n① a ② b", "②", "풀이"));
    rows.push_back(row("odd-id // 주제_Normal", "다음 글의 주제로?\nText.\n① a", "③", "풀이"));
    // Rows 4 to 18 fill numbers 4 to 18, so the long-reading set takes 19 and 20.
    for (int i = 4; i <= 18; ++i) rows.push_back(row("23-03-고1-" + std::to_string(i) + " // 주제_Normal", "① a", "①"));
    const std::string set = "다음 글을 읽고, 물음에 답하시오.\nLong passage.\n문제1) 윗글의 제목으로 가장 적절한 것은?\n① a ② b\n"
                            "문제2) 밑줄 친 (a)~(e) 중에서 가리키는 대상이 나머지 넷과 다른 것은?\n① (a) ② (b) ③ (c) ④ (d) ⑤ (e)";
    rows.push_back(row("23-03-고2-41~42 // 장문독해1_Normal", set, "③", "문제1) 첫 풀이 [해설] 둘째 풀이"));
    rows.push_back(row("23-03-고2-20 // 주제_Normal", "① a", "④"));
    const strings texts = past(rows);
    // 21 entries: three sourced rows, fifteen fillers, two for the set, one after it.
    const AnswerEntries& e = entries("1. 기출문제세트1");
    ASSERT_EQ(e.size(), 21u);
    // The source is appended after "\n[출처] ". The odd id gets none, and past-exam entry titles are
    // bare numbers.
    EXPECT_TRUE(e[0].explanation.endsWith(QStringLiteral("\n[출처] 24 수능 18번"))) << e[0].explanation.toStdString();
    EXPECT_TRUE(e[1].explanation.endsWith(QStringLiteral("\n[출처] 고2 23년 03월 18번")));
    EXPECT_EQ(e[2].explanation, QStringLiteral("풀이"));
    EXPECT_EQ(e[2].title, QStringLiteral("3"));
    // Past sets use a tilde in the range header, "[19~20]". Choices written on one line come out
    // tab-separated.
    EXPECT_TRUE(has(texts, "[19~20] 다음 글을 읽고, 물음에 답하시오."));
    EXPECT_TRUE(has(texts, "19. 윗글의 제목으로 가장 적절한 것은?"));
    EXPECT_TRUE(has(texts, "20. 밑줄 친 (a)~(e) 중에서 가리키는 대상이 나머지 넷과 다른 것은?"));
    EXPECT_TRUE(has(texts, "① (a)\t② (b)\t③ (c)\t④ (d)\t⑤ (e)"));
    // The single answer "③" goes to the first sub-question; the second shows "N/A". The set's
    // source goes only on the last entry's explanation.
    EXPECT_EQ(e[18], (word_export::AnswerEntry{"19", "③", "첫 풀이 [해설]"}));
    EXPECT_EQ(e[19].title, QStringLiteral("20"));
    EXPECT_EQ(e[19].answer, QStringLiteral("N/A"));
    EXPECT_EQ(e[19].explanation, QStringLiteral("[해설] 둘째 풀이\n[출처] 고2 23년 03월 41~42번"));
    EXPECT_EQ(e[20].title, QStringLiteral("21"));
    EXPECT_TRUE(has(texts, "21."));
}

// ---- item pictures ---------------------------------------------------------------------------------

namespace {

class ItemPictures : public ExamPages {
protected:
    StandinServer server;
    // env is declared after server, so it is built after the server starts and destroyed before
    // it. The destructor body runs before both members are destroyed, so the converter is gone
    // before the server stops.
    StandinServer::EnvScope env = server.point_program_here();
    // the converter's client keeps its connection open; the server stops at once without it
    ~ItemPictures() override { pages.converter.reset(); }

    // A 도표 row with an empty passage. The 0.5 s image timeout keeps the held-reply case short.
    json picture_item(const std::string& id) {
        const json rows = {row(id + " // 도표_Normal", "다음 도표의 내용과 일치하지 않는 것은?\n① a\n② b", "②", "풀이", "")};
        return write({{kPast, rows}}, [&](ExcelToWordConverter& c, docx::Document& doc, xlsx::Workbook& wb) {
            c.user_token = QStringLiteral("secret-token");
            c.image_timeout_seconds = 0.5;
            c.handle_past_test_문제지(wb, kPast, doc, 1, pages.sections);
        });
    }
    // Gathers the pictures of every paragraph block in body order.
    static std::vector<json> pictures(const json& body) {
        std::vector<json> out;
        for (const json& b : body)
            if (b["kind"] == "p")
                for (const json& p : b["pictures"]) out.push_back(p);
        return out;
    }
};

}  // namespace

TEST_F(ItemPictures, PictureOfAChartItem) {
    ASSERT_TRUE(server.running());
    const json body = picture_item("23-03-고2-25");
    const json seen = server.requests("/get_image/");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["method"], "GET");
    // The request path is the item picture segment plus ".png". No authorization header is sent
    // even though a user token is set.
    EXPECT_EQ(seen[0]["target"], "/get_image/23-03-2-25.png");
    EXPECT_FALSE(seen[0]["headers"].contains("authorization"));
    const std::vector<json> pics = pictures(body);
    ASSERT_EQ(pics.size(), 1u);
    // 2743200 EMU is three inches at 914400 EMU an inch.
    EXPECT_EQ(pics[0][0], 2743200);
    const strings texts = export_test::body_texts(body);
    EXPECT_TRUE(has(texts, "1. 다음 도표의 내용과 일치하지 않는 것은?"));
    EXPECT_TRUE(has(texts, "① a"));
}

TEST_F(ItemPictures, FailuresLeaveTheItemWithoutPicture) {
    ASSERT_TRUE(server.running());
    const QString address = server.base_url() + QStringLiteral("/get_image/23-03-2-25.png");
    struct Case {
        const char* name;
        StandinReply reply;
        logging::Level level;
        QString line;
    };
    // Three failure replies: a 404 is logged as a warning with its status. A reply held past the
    // timeout and a non-image body served as image/png are each logged as an error with the
    // address.
    const std::vector<Case> cases = {
        {"404", StandinReply::text(404, "no"), logging::Level::Warning,
         QStringLiteral("Image fetch failed for %1, status=404").arg(address)},
        {"slow", StandinReply::text(200, "late", "image/png").until_released(), logging::Level::Error,
         QStringLiteral("Exception fetching image from %1: ").arg(address)},
        {"not a picture", StandinReply::text(200, "<html>", "image/png"), logging::Level::Error,
         QStringLiteral("Exception fetching image from %1: ").arg(address)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Logs and sections are cleared per case, so the single-line and single-entry checks count
        // only that case.
        pages.cap.clear();
        ASSERT_TRUE(server.script("/get_image/", c.reply));
        const json body = picture_item("23-03-고2-25");
        EXPECT_TRUE(pictures(body).empty());
        EXPECT_TRUE(has(export_test::body_texts(body), "① a"));
        const QStringList lines = pages.cap.messages(c.level);
        ASSERT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines[0].startsWith(c.line)) << lines[0].toStdString();
        // The item keeps its text, choices and answer entry when its picture fails.
        EXPECT_EQ(entries("1. 기출문제세트1").size(), 1u);  // the item is printed and answered
        pages.sections = {};
    }
}

TEST_F(ItemPictures, IdCannotChangeTheRoute) {
    ASSERT_TRUE(server.running());
    picture_item("x/../고y?z=1#w");
    const json seen = server.requests("/get_image/");
    ASSERT_EQ(seen.size(), 1u);
    // Slash, "..", query and fragment are all encoded into one segment and 고 is dropped, so the
    // request stays under /get_image/ with no query parameters.
    EXPECT_EQ(seen[0]["target"], "/get_image/x%2F..%2Fy%3Fz%3D1%23w.png");
    EXPECT_TRUE(seen[0]["params"].empty());
}
