// The rules of the review window's server actions, headless: the request's row type, the
// checks of "문제 재출제", the parser table of a re-made question, the passage cuts, the
// premade split and the clean-up of re-explain and extra-choice results.
#include <gtest/gtest.h>

#include "generation/process_result_from_flask.h"
#include "review/review_state.h"
#include "review/server_action_rules.h"
#include "support/test_support.h"

using namespace review;

namespace {

// Joins n tokens w0 … w(n-1) with single spaces, so the passage has exactly n words; for example,
// words(3) gives "w0 w1 w2".
QString words(int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("w%1").arg(i);
    return w.join(u' ');
}

}  // namespace

// On a mock sheet, the type is the two menus joined by "_" (빈칸추론 + Hard → 빈칸추론_Hard). The id box
// is passed on as it stands: " P1 " keeps its spaces.
TEST(ServerActionRules, RowTypeAndIdOfARequest) {
    // a mock row: the menus, joined by "_"; the id box as it stands
    EXPECT_EQ(row_request("실전모의고사 1회", "빈칸추론", "Hard", "실전모의고사 1회", "23-03-고2-18").sheet_type, "빈칸추론_Hard");
    EXPECT_EQ(row_request("실전모의고사 1회", "빈칸추론", "Hard", "실전모의고사 1회", "23-03-고2-18").passage_id, "23-03-고2-18");
    // any other row: the sheet given (type field or selector)
    EXPECT_EQ(row_request("동형문제 2회", "", "", "동형문제 2회", " P1 ").sheet_type, "동형문제 2회");
    EXPECT_EQ(row_request("동형문제 2회", "", "", "동형문제 2회", " P1 ").passage_id, " P1 ");
    // a mock sheet whose menus are missing sends the sheet
    EXPECT_EQ(row_request("실전모의고사 1회", "", "", "실전모의고사 1회", "X").sheet_type, "실전모의고사 1회");
}

// Each case is a type, a passage and an exempt flag, with the warning regenerate_check should
// give. The bounds are inclusive: 50 and 800 words pass, 49 and 801 do not. Exempt accounts skip
// both limits.
TEST(ServerActionRules, ChecksOfARemakeInOrder) {
    struct Case {
        QString type;
        QString passage;
        bool exempt;
        // An empty title means no warning is expected, and text is then empty too.
        QString title;  // empty: sent
        QString text;
    };
    const QString short_text = QStringLiteral("지문이 너무 짧습니다 (현재 49단어, 50단어 이상 필요)");
    const QString long_text = QStringLiteral("지문이 너무 깁니다 (현재 801단어, 800단어 미만 필요)");
    const QString mark_text = QStringLiteral(
        "어휘3단계_Hard 유형으로 수동출제를 하려면 '지문'에서 정답(반의어)으로 출제할 단어를 2개 이상 < >로 표시해야 합니다.");
    // For 어휘3단계_Hard, one <big> mark is refused and two pass. 어휘3단계_Normal needs no marks. In the
    // last case the mark counts as a word: 10 words plus "<big>" is reported as 11.
    const Case cases[] = {
        {"주제_Normal", words(49), false, "경고", short_text},
        {"주제_Normal", words(50), false, "", ""},
        {"주제_Normal", words(800), false, "", ""},
        {"주제_Normal", words(801), false, "경고", long_text},
        {"주제_Normal", words(3), true, "", ""},
        {"주제_Normal", words(900), true, "", ""},
        {"어휘3단계_Hard", words(60) + " <big>", false, "Warning", mark_text},
        {"어휘3단계_Hard", words(60), false, "", ""},
        {"어휘3단계_Hard", words(60) + " <big> <fast>", false, "", ""},
        {"어휘3단계_Normal", words(60) + " <big>", false, "", ""},
        // the word limits come first
        {"어휘3단계_Hard", words(10) + " <big>", false, "경고", QStringLiteral("지문이 너무 짧습니다 (현재 11단어, 50단어 이상 필요)")},
    };
    for (const Case& c : cases) {
        const auto f = regenerate_check(c.type, c.passage, c.exempt);
        // The trace shows the passage's length in characters, not in words.
        SCOPED_TRACE(c.type.toStdString() + " " + std::to_string(c.passage.size()));
        if (c.title.isEmpty()) {
            EXPECT_FALSE(f.has_value());
            continue;
        }
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->title, c.title);
        EXPECT_EQ(f->text, c.text);
        // Only the word-limit warnings, titled "경고", move focus to the passage. The mark warning,
        // titled "Warning", leaves focus where it is.
        EXPECT_EQ(f->focus_passage, c.title == "경고");
    }
}

// Each case pairs a row type and a type field with the parser parse_regenerated must pick. The
// parts must equal what that parser function returns when called directly on the same result.
TEST(ServerActionRules, ParserTableOfARemadeQuestion) {
    testing_support::TempHome home;  // the writing parsers read the options file
    const QString r = QStringLiteral("[P1] 다음 글의 주제로 가장 적절한 것은?\nThe text.\n① a\n② b\n③ c\n④ d\n⑤ e\nAnswer: ②\n"
                                     "1. Option Analysis: ②가 글의 주제이다.");
    struct Case {
        QString row_type;
        QString type_field;
        tables::ResultParser parser;
        QStringList parts;
    };
    using P = tables::ResultParser;
    // The type field chooses the mock variant only for 내용일치 (AgreementMock). 빈칸추론 on a mock sheet
    // still uses Blank. Raw types return the whole result as one part.
    const Case cases[] = {
        {"어휘2단계_Hard", "어휘2단계_Hard", P::Vocab12, result가공_어휘12단계(r)},
        {"어법2단계_Hard", "어법2단계_Hard", P::Grammar2, result가공_어법2단계(r, "어법2단계_Hard")},
        {"내용일치_Normal", "내용일치_Normal", P::Agreement, result가공_내용일치(r)},
        {"내용일치_Normal", "실전모의고사 2회", P::AgreementMock, result가공_내용일치_실모(r)},
        {"내용일치(한)_Hard", "내용일치(한)_Hard", P::Agreement, result가공_내용일치(r)},
        {"함축의미_Normal", "함축의미_Normal", P::ThreePart, result가공_3단분리(r)},
        {"빈칸추론_Hard", "실전모의고사 1회", P::Blank, result가공_빈칸추론(r)},
        {"추론불가_Normal", "추론불가_Normal", P::QuestionOnly, result가공_문제만(r)},
        {"주제_Normal", "주제_Normal", P::QuestionOnly, result가공_문제만(r)},
        {"요지_Normal", "요지_Normal", P::OptionExplanation, result가공_옵션anal말고exp(r)},
        {"요약_Normal", "요약_Normal", P::QuestionOnly, result가공_문제만(r)},
        {"빈칸암기_Hard", "빈칸암기_Hard", P::Raw, {r}},
        {"주제영작_Normal", "주제영작_Normal", P::TopicWriting, result가공_주제영작(r, "주제영작_Normal")},
        {"동형문제", "동형문제 2회", P::SameForm, result가공_동형문제(r)},
        {"동반의어_Normal", "동반의어_Normal", P::Raw, {r}},
        {"영영정의_Normal", "영영정의_Normal", P::Raw, {r}},
        {"요약문_Normal", "요약문_Normal", P::Raw, {r}},
        {"커스텀_Normal", "커스텀_Normal", P::Custom, result가공_커스텀(r)},
        {"한글해석", "한글해석", P::Raw, {r}},
        {"한줄해석연습", "한줄해석연습", P::Raw, {r}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row_type.toStdString());
        // The passage argument matters only for 어휘종합, checked below; every other parser here
        // ignores it.
        const RegeneratedParts p = parse_regenerated(r, c.row_type, c.type_field, QStringLiteral("passage"));
        EXPECT_EQ(p.parser, c.parser);
        EXPECT_EQ(p.parts, c.parts);
        // A well-formed result never produces an error log.
        EXPECT_FALSE(p.error_log.has_value());
    }
    // 어휘종합 parses with the passage sent
    EXPECT_EQ(parse_regenerated(r, "어휘종합_Normal", "어휘종합_Normal", "The sent passage").parts,
              result가공_어휘종합("The sent passage", r));
}

// For the writing types, a result of "Error: reason" becomes the parts {"Error", "", ""}. The
// reason is logged after the "⚠️ [오류] " prefix.
TEST(ServerActionRules, WritingExerciseErrorResultIsLoggedWithItsReason) {
    for (const QString& type : {QStringLiteral("영작1_Normal"), QStringLiteral("영작2_Hard")}) {
        const RegeneratedParts p = parse_regenerated("Error: 밑줄 범위를 찾지 못했습니다", type, type, "p");
        EXPECT_EQ(p.parts, (QStringList{"Error", "", ""}));
        ASSERT_TRUE(p.error_log.has_value());
        EXPECT_EQ(*p.error_log, QStringLiteral("⚠️ [오류] 밑줄 범위를 찾지 못했습니다"));
    }
    // "Error" alone is no such report: it goes through the parser
    EXPECT_FALSE(parse_regenerated("Error", "영작1_Normal", "영작1_Normal", "p").error_log.has_value());
}

TEST(ServerActionRules, PassageCutsAndTranslationBlock) {
    // The whole line holding "Summary:" is dropped, and the lines on either side are joined with a
    // single newline.
    EXPECT_EQ(without_summary_lines("First line.\nSummary: [[a]] and [[b]].\nLast line."), "First line.\nLast line.");
    // Only 요약_Normal strips that line; 요약문_Normal, a different type, keeps it.
    EXPECT_TRUE(strips_summary_line("요약_Normal"));
    EXPECT_FALSE(strips_summary_line("요약문_Normal"));

    // Both line-practice types need the translation step, while 한글해석 does not.
    EXPECT_TRUE(needs_translation_step("한줄해석연습"));
    EXPECT_TRUE(needs_translation_step("한줄영작연습_Normal"));
    EXPECT_FALSE(needs_translation_step("한글해석"));
    // with_translation puts a blank line between the text and the translation, then the [해석]
    // header on its own line.
    EXPECT_EQ(with_translation("Text.", "번역."), QStringLiteral("Text.\n\n[해석]\n번역."));

    const QString sent = QStringLiteral("Text.\n\n[해석]\n번역.");
    // If the sent passage held the translation block and the type needs no translation step, the
    // result is cut at "[해석]" and trailing blanks are trimmed: "Text. \n" becomes "Text.". For
    // 한줄해석연습 the block stays. If the sent passage had no block, a "[해석]" in the result is left
    // alone.
    EXPECT_EQ(passage_after_result("Text. \n[해석]\n번역.", sent, "주제_Normal"), "Text.");
    EXPECT_EQ(passage_after_result("Text.\n[해석]\n번역.", sent, "한줄해석연습"), "Text.\n[해석]\n번역.");
    EXPECT_EQ(passage_after_result("Box [해석] x", "no block", "주제_Normal"), "Box [해석] x");
}

TEST(ServerActionRules, PremadeSectionsFillWhatTheyHave) {
    // Sections C, D and E fill the three parts in that order. Text on the header line after the
    // colon is dropped, and each body line is trimmed.
    EXPECT_EQ(premade_parts("ColumnCdata: dropped\n Q line 1\nQ line 2 \nColumnEdata:\n E text \n"),
              (QStringList{"Q line 1\nQ line 2", "", "E text"}));
    // a later section of the same letter replaces an earlier one; an empty one is ignored
    EXPECT_EQ(premade_parts("ColumnCdata:\nold\nColumnDdata:\nColumnCdata:\nnew"), (QStringList{"new", "", ""}));
}

// Tables of expected clean-ups for re-explain and extra-choice results.
TEST(ServerActionRules, ReexplainAndExtraChoiceNormalisations) {
    struct Case {
        QString in, out;
    };
    const Case reexplain[] = {
        {"첫 줄\n\n\n둘째 줄", "첫 줄\n둘째 줄"},
        {"해설입니다. [해석] 번역", "해설입니다. \n[해석] 번역"},
        {"a\n\n[어휘] w", "a\n\n[어휘] w"},
        {"한 줄", "한 줄"},
    };
    for (const Case& c : reexplain) EXPECT_EQ(normalize_reexplain(c.in), c.out) << c.in.toStdString();

    const Case extra[] = {
        {"⑥ a\n\n\n⑦ b", "⑥ a\n\n⑦ b"},
        {"⑥ a\n\n\n\n⑦ b", "⑥ a\n\n⑦ b"},
        {"⑥ a\n\n⑦ b", "⑥ a\n⑦ b"},
        {"⑥ a\n⑦ b", "⑥ a\n⑦ b"},
    };
    for (const Case& c : extra) EXPECT_EQ(normalize_extra_choices(c.in), c.out) << c.in.toStdString();

    // Re-explaining removes the "1. Option Analysis:" line for 빈칸추론 and 추론불가, and keeps it for
    // 내용일치 and 제목. 주제영작 and 순서 give no explanation at all.
    const QString analysed = QStringLiteral("정답 ②\n1. Option Analysis:\n② 설명");
    EXPECT_EQ(reexplained_explanation("내용일치_Normal", analysed), analysed);
    EXPECT_EQ(reexplained_explanation("빈칸추론_Hard", analysed), QStringLiteral("정답 ②\n② 설명"));
    EXPECT_EQ(reexplained_explanation("추론불가_Normal", analysed), QStringLiteral("정답 ②\n② 설명"));
    EXPECT_EQ(reexplained_explanation("제목_Normal", analysed), analysed);
    EXPECT_FALSE(reexplained_explanation("주제영작_Normal", analysed).has_value());
    EXPECT_FALSE(reexplained_explanation("순서_Normal", analysed).has_value());
}

// While a kept explanation exists, a box showing the failure text saves the kept one instead. A
// single trailing newline after the failure text still counts as that text.
TEST(ServerActionRules, TheSaveWritesTheRealExplanationWhileTheFailureTextShows) {
    ReviewState st;
    EXPECT_EQ(st.explanation_to_save("해설"), "해설");
    st.kept_explanation = ReviewState::KeptExplanation{"진짜 해설", kReexplainFailedText};
    EXPECT_EQ(st.explanation_to_save(kReexplainFailedText), "진짜 해설");
    EXPECT_EQ(st.explanation_to_save(kReexplainFailedText + "\n"), "진짜 해설");
    // the teacher wrote over the failure text: that is what is saved
    EXPECT_EQ(st.explanation_to_save("새로 쓴 해설"), "새로 쓴 해설");
    // Once the kept explanation is forgotten, the failure text is saved as it stands.
    st.forget_kept_explanation();
    EXPECT_EQ(st.explanation_to_save(kReexplainFailedText), kReexplainFailedText);
}
