// The generation client over real HTTP against the stand-in server.
#include <gtest/gtest.h>

#include "generation/generation_client.h"
#include "generation/nlp_utils.h"
#include "generation/process_result_from_flask.h"
#include "platform/sleeper.h"
#include "platform/ui_poster.h"
#include "core/app_state.h"
#include "support/nouns_pipeline.h"
#include "support/run_fakes.h"
#include "support/standin.h"
#include "support/test_support.h"

using testing_support::StandinReply;
using testing_support::StandinServer;

namespace {

struct E2E {
    testing_support::TempHome home;
    StandinServer server;
    StandinServer::EnvScope env = server.point_program_here();
    // The client is handed this same FakeSleeper, so a test can read back every wait the client
    // asked for through wait_seconds().
    std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>();
    std::unique_ptr<generation::GenerationClient> client;

    E2E() {
        // The poster is installed before the client is built and cleared again in the destructor,
        // so it holds only while this fixture lives.
        set_ui_poster(std::make_shared<ImmediateUiPoster>());
        // Signed in as "demo" with the token "demo-token" and two roles; the first test checks
        // that these reach the server as the Bearer authorization header and as the user_role
        // array.
        client = std::make_unique<generation::GenerationClient>(
            testing_support::signed_in_as("demo", "demo-token", {"subscriber", "administrator"}), nullptr, nullptr,
            sleeper);
    }
    ~E2E() { set_ui_poster(nullptr); }
};

}  // namespace

TEST(GenerationStandin, PassageAndReviewRequestsGetTheirResults) {
    E2E e;
    ASSERT_TRUE(e.server.running());
    auto o = e.client->fetch_result({"빈칸추론_Normal", "P7", "People learn from the past every single day.",
                                    std::nullopt, "gpt-4o"});
    ASSERT_TRUE(o.result.has_value());
    EXPECT_TRUE(o.result->contains("__________")) << o.result->toStdString();
    EXPECT_TRUE(o.result->contains("\nAnswer: "));
    EXPECT_TRUE(o.result->contains("\nOriginal expression: <"));
    EXPECT_TRUE(o.result->contains("1. Option Analysis:"));
    EXPECT_FALSE(o.premadedata_flag);

    // Recorded requests come back as JSON with lower-cased header names and the parsed body;
    // exactly one request shows that a good first reply leads to no retry.
    auto seen = e.server.requests("/process_passage");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["headers"]["authorization"], "Bearer demo-token");
    EXPECT_EQ(seen[0]["headers"]["content-type"], "application/json");
    // With no options file in the fresh temp home, the payload's mode arrives as the string "1",
    // not as a number.
    EXPECT_EQ(seen[0]["json"]["option"]["mode"], "1");
    EXPECT_EQ(seen[0]["json"]["user_role"], (nlohmann::json{"subscriber", "administrator"}));

    // The question lists five circled choices with ④ as the answer; the reply must open with the
    // option analysis naming ④ and quote the fourth choice's text 'four'.
    auto re = e.client->fetch_result_재해설("빈칸추론_Normal", "P7", "People learn from the past.",
                                            "Q\n① one\n② two\n③ three\n④ four\n⑤ five", "④", "e");
    ASSERT_TRUE(re.has_value());
    EXPECT_TRUE(re->startsWith("1. Option Analysis:\n정답 ④")) << re->toStdString();
    EXPECT_TRUE(re->contains("\n④ 정답: 'four'"));
    // The extra-choice request must come back with a sixth circled choice beyond the five in the
    // question.
    auto extra = e.client->fetch_result_추가선지("빈칸추론_Normal", "P7", "People learn from the past.", "q", "④", "e");
    ASSERT_TRUE(extra.has_value());
    EXPECT_TRUE(extra->contains("⑥"));
}

TEST(GenerationStandin, ScriptedFailuresThenSuccessOverRealHttp) {
    E2E e;
    ASSERT_TRUE(e.server.running());
    ASSERT_TRUE(e.server.script("/process_passage",
                                {StandinReply::json(500, {{"error", "boom"}}), StandinReply::dropped(),
                                 StandinReply::json(200, {{"result", "late"}}).until_released()}));
    e.client->set_generation_timeouts(http::Timeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(400)});
    auto o = e.client->fetch_result({"주제_Normal", "P1", "A passage.", std::nullopt, "gpt-4o"});
    ASSERT_TRUE(o.result.has_value());
    EXPECT_TRUE(o.result->contains("What is the most appropriate topic of the passage?\n①"));
    EXPECT_TRUE(o.result->contains("\nAnswer: "));
    // 500 (attempt 0: 1 s), dropped reply (attempt 1: 8 s), time-out (attempt 2: 11 s)
    EXPECT_EQ(e.sleeper->wait_seconds(), (std::vector<double>{1, 8, 11}));
    // Four requests in all: the three scripted replies plus the one that succeeds.
    EXPECT_EQ(e.server.requests("/process_passage").size(), 4u);

    // an expired token without a re-sign-in hook gives up after one try
    ASSERT_TRUE(e.server.configure({{"generation", {{"tokens", {"someone-else"}}}}}));
    EXPECT_FALSE(e.client->fetch_result({"주제_Normal", "P1", "A passage.", std::nullopt, "gpt-4o"}).result.has_value());
}

TEST(GenerationStandin, ResultShapesPerSheetType) {
    E2E e;
    ASSERT_TRUE(e.server.running());
    ASSERT_TRUE(e.server.configure({{"generation", {{"premade_titles", {"PRE"}}}}}));
    struct Case {
        const char* sheet;
        const char* title;
        std::vector<const char*> markers;
    };
    const Case cases[] = {
        {"내용일치(한)_Hard", "P1", {"Questions:\n(1) ", " ❮ T / F ❯\n(2) ", "Answers:\n(1) ", "[해석]"}},
        {"어법2단계_Normal", "P1", {"\n밑줄 친 부분 중 어법상 틀린 것을 고르시오.\nAnswer: ", "\nOriginal form: ", "[전문해석]"}},
        {"순서_Normal", "P1", {"\n(A) ", "\n(B) ", "\n(C) ", "\nAnswer: "}},
        {"동형문제", "P1", {"[Passage]", "[Question]", "[Answer]", "[Explanation]"}},
        {"동반의어_Normal", "P1", {"| 단어 | 뜻 | 동의어 | 반의어 |\n|---|---|---|---|\n| "}},
        {"한글해석", "P1", {"다."}},
        {"빈칸추론_Hard", "PRE", {"ColumnCdata:", "ColumnDdata:", "ColumnEdata:"}},
    };
    const char* passage =
        "Some people change their plans every day. However, others keep the same plan for years. Both ways can "
        "work. What matters is that the plan fits the person. A plan that is too strict soon breaks down.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        auto o = e.client->fetch_result({QString::fromUtf8(c.sheet), c.title, passage, std::nullopt, "gpt-4o"});
        ASSERT_TRUE(o.result.has_value());
        for (const char* m : c.markers) EXPECT_TRUE(o.result->contains(QString::fromUtf8(m))) << m << "\n" << o.result->toStdString();
        EXPECT_EQ(o.premadedata_flag, std::string(c.title) == "PRE");
    }
}


// NounsPipeline replaces the NLP pipeline while both writing-exercise sheets are fetched and
// parsed, and is removed again at the end so later tests don't inherit it.
TEST(GenerationStandin, WritingExerciseResultsParseIntoOneWordListAndTheirNotes) {
    E2E e;
    ASSERT_TRUE(e.server.running());
    testing_support::NounsPipeline nouns;
    nlp_utils::set_pipeline_for_tests(&nouns);
    for (const char* sheet : {"영작1_Normal", "영작2_Hard"}) {
        SCOPED_TRACE(sheet);
        // the teacher's hand mark chooses the span
        auto o = e.client->fetch_result({QString::fromUtf8(sheet), "P1",
                                        "Wise people [[learn from the past]] every day. They do not repeat it.",
                                        std::nullopt, "gpt-4o"});
        ASSERT_TRUE(o.result.has_value());
        // Parsing with an empty passage must give three parts: the question with exactly one [보기]
        // line and the hand-marked span replaced, the fixed text "해설참조", and the answer followed
        // by 추가 설명; both sheet types must give these same parts.
        const ResultParts parts = process_result_based_on_sheet_type(*o.result, QString::fromUtf8(sheet), "");
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts[0].count("\n[보기] "), 1) << parts[0].toStdString();
        EXPECT_TRUE(parts[0].contains("Wise people [[배우다에 관한 부분]] every day.")) << parts[0].toStdString();
        EXPECT_FALSE(parts[0].contains("해석:"));
        EXPECT_EQ(parts[1], "해설참조");
        EXPECT_EQ(parts[2], "정답: learn from the past\n\n추가 설명: 밑줄 친 부분은 글에 쓰인 표현 그대로이다.");
    }
    nlp_utils::set_pipeline_for_tests(nullptr);
}
