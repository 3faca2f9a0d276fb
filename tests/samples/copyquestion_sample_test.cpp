// The same-form sample's text: building it from the panes with the three checks, reading
// it back, the font-size file and the composer's look-ups (question part, preset names).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "core/copyquestion.h"
#include "samples/copyquestion_presets.h"
#include "samples/copyquestion_sample.h"
#include "samples/preset_editing.h"
#include "support/test_support.h"

TEST(CopyQuestionSample, TheExactFileAndTheSettingsBlock) {
    paraphrase::TransformValues off;
    off.content_change_mode = 2;  // selected while paraphrasing is off: written as 0
    const auto b = build_copy_question_sample({" P ", "Q\n", "A", ""}, off);
    ASSERT_TRUE(b.text);
    // The sections always come in the order Passage, Question, Answer, Explanation, Transform. The
    // text has no newline after the last setting. The panes are trimmed: " P " is written as "P"
    // and "Q\n" as "Q". The empty explanation is replaced by the single-question default.
    // Default-constructed values write difficulty=2 and length=2.
    EXPECT_EQ(*b.text,
              "[Passage]\nP\n[Question]\nQ\n[Answer]\nA\n[Explanation]\n(Write your own explanation in Korean.)\n"
              "[Transform]\nenabled=False\ndifficulty=2\nlength=2\ncontent_change=0");
    // Stripping removes the whole tail from the newline before "[Transform]" onward, so the result
    // ends on the explanation line.
    EXPECT_EQ(strip_transform_block(*b.text),
              "[Passage]\nP\n[Question]\nQ\n[Answer]\nA\n[Explanation]\n(Write your own explanation in Korean.)");
    // The aggregate order is enabled, difficulty, length, content_change, as the written block
    // shows: 3, 1, 2 come out as difficulty=3, length=1, content_change=2.
    paraphrase::TransformValues on{true, 3, 1, 2};
    const auto c = build_copy_question_sample({"P", "Q", "A", "E"}, on);
    // With paraphrasing on, content_change keeps its selected value 2, unlike the first case,
    // where the same mode was written as 0.
    EXPECT_TRUE(c.text->endsWith("[Explanation]\nE\n[Transform]\nenabled=True\ndifficulty=3\nlength=1\ncontent_change=2"));

    // a teacher's text that quotes the header keeps its words: only the block written last goes
    const auto quoted = build_copy_question_sample({"P", "Q", "A", "See [Transform] below.\n[Transform] again"}, on);
    ASSERT_TRUE(quoted.text);
    // Both headers inside the explanation survive, because stripping removes only the generated
    // block after them.
    EXPECT_EQ(strip_transform_block(*quoted.text),
              "[Passage]\nP\n[Question]\nQ\n[Answer]\nA\n[Explanation]\nSee [Transform] below.\n[Transform] again");
    // A text that begins with the block strips to empty. A text with no block header comes back
    // unchanged.
    EXPECT_EQ(strip_transform_block("[Transform]\nenabled=True"), "");
    EXPECT_EQ(strip_transform_block("[Passage]\nP"), "[Passage]\nP");
}

// Each row gives the panes, the expected warning, the answer template offered and, when building
// succeeds, the explanation written. An empty warning means the sample was built.
TEST(CopyQuestionSample, ValidationRules) {
    struct Case {
        CopyQuestionFields panes;
        QString warning;   // empty: built
        QString fill;      // the answer template written, "-" for none
        QString explanation_line;  // the explanation section when built
    };
    // This is the explanation written when more than one numbered question is found and the
    // explanation pane is empty.
    const QString multi_default =
        "(Write your own explanations in Korean. Write an explanation for each answer with this format:\n"
        "해설1) explanation for answer 1 in Korean\n해설2) explanation for answer 2 in Korean\n...)";
    // The question numbering 1, 2, 4 yields a two-line template, so the count stops at the gap.
    // Three questions with an unnumbered answer warn about answers and offer three lines. Numbered
    // answers with an unnumbered explanation warn about explanations and offer no template. An
    // empty passage warns without a template.
    const Case cases[] = {
        {{"P", "문제1) a\n문제2) b\n문제4) c", "", ""}, "'지문', '문제', '정답'란을 모두 채워주세요.", "정답1)\n정답2)", ""},
        {{"P", "문제1) a\n문제2) b\n문제3) c", "③", ""},
         "복수 개의 문제가 발견되었습니다. 정답도 '정답'란에 '정답1)' '정답2)' 형식으로 구분해서 입력해주세요.", "정답1)\n정답2)\n정답3)", ""},
        {{"P", "문제1) a\n문제2) b", "정답1) ①\n정답2) ②", "because"},
         "복수 개의 문제가 발견되었습니다. 해설도 '해설'란에 '해설1)' '해설2)' 형식으로 구분해서 입력해주세요.", "-", ""},
        {{"P", "문제1) a\n문제2) b", "정답1) ①\n정답2) ②", ""}, "", "-", multi_default},
        {{"", "Q", "A", ""}, "'지문', '문제', '정답'란을 모두 채워주세요.", "-", ""},
    };
    for (const Case& c : cases) {
        // Every row uses default transform values, because only the pane checks are under test
        // here.
        const auto b = build_copy_question_sample(c.panes, {});
        EXPECT_EQ(b.warning, c.warning);
        // value_or("-") turns "no template offered" into "-", so one string column covers both
        // outcomes.
        EXPECT_EQ(b.answer_fill.value_or("-"), c.fill);
        if (c.warning.isEmpty()) {
            ASSERT_TRUE(b.text);
            // On success the explanation sits directly between its own header and the Transform
            // header, with nothing added around it.
            EXPECT_TRUE(b.text->contains("[Explanation]\n" + c.explanation_line + "\n[Transform]"));
        } else {
            EXPECT_FALSE(b.text);
        }
    }
}

TEST(CopyQuestionSample, ParserReadsSectionsSettingsAndLineEnds) {
    QString error;
    // Text after "[Passage]" on the header line becomes the section's first line. A
    // whitespace-only explanation reads as empty. The unknown key other=9 is ignored, and
    // upper-case TRUE reads as true.
    const auto a = parse_copy_question_sample(
        "[Passage] word\nsecond line\n[Question]\nQ\n[Answer]\nA\n[Explanation]\n\n   \n[Transform]\nenabled=TRUE\n"
        "difficulty=3\nlength=1\ncontent_change=2\nother=9",
        &error);
    ASSERT_TRUE(a) << error.toStdString();
    EXPECT_EQ(a->fields.지문, "word\nsecond line");
    EXPECT_EQ(a->fields.해설, "");
    EXPECT_EQ(a->transform, (paraphrase::TransformValues{true, 3, 1, 2}));
    // CRLF and LF input must give the same fields. A sample with no Explanation section reads it
    // as empty.
    const auto crlf = parse_copy_question_sample("[Passage]\r\nP\r\n[Question]\r\nQ\r\n[Answer]\r\nA\r\n");
    const auto lf = parse_copy_question_sample("[Passage]\nP\n[Question]\nQ\n[Answer]\nA\n");
    EXPECT_EQ(crlf->fields.지문, lf->fields.지문);
    EXPECT_EQ(crlf->fields.정답, "A");
    EXPECT_TRUE(crlf->fields.해설.isEmpty());
    // A non-numeric difficulty fails the whole parse and fills the error text.
    EXPECT_FALSE(parse_copy_question_sample("[Passage]\nP\n[Transform]\ndifficulty=two\n", &error));
    EXPECT_FALSE(error.isEmpty());
    // a passage line holding "[Transform]" inside stays passage text here
    EXPECT_EQ(parse_copy_question_sample("[Passage]\nA [Transform] B\n")->fields.지문, "A [Transform] B");
    // the panes show the teacher's own explanation: either stored default shows as empty
    EXPECT_EQ(pane_explanation(default_copy_question_explanation("Q")), "");
    // The multi-question default followed by a trailing newline still maps to empty, so trailing
    // whitespace does not stop the match.
    EXPECT_EQ(pane_explanation(default_copy_question_explanation("문제1) a 문제2) b") + "\n"), "");
    // Text that only starts with the default and adds words is the teacher's own, so it is kept
    // whole.
    EXPECT_EQ(pane_explanation("(Write your own explanation in Korean.) 추가"), "(Write your own explanation in Korean.) 추가");
    EXPECT_EQ(pane_texts_of({"P", "Q", "A", "E"}).해설, "E");
}

TEST(CopyQuestionSample, FontSizeFileAndComposerLookUps) {
    testing_support::TempHome home;
    // Each check runs under a temporary home. With no size file yet, the size reads as the default
    // 12.
    EXPECT_EQ(samples::read_copyquestion_font_size(), 12);
    QDir().mkpath(state::app_data_dir());
    const QString size_file = state::app_file("copyquestion_font_size.json");
    {
        QFile f(size_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    }
    // An object without a font_size key also reads as 12.
    EXPECT_EQ(samples::read_copyquestion_font_size(), 12);
    ASSERT_TRUE(samples::write_copyquestion_font_size(13));
    QFile f(size_file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), R"({"font_size":13})");  // one object, no indentation
    EXPECT_EQ(samples::read_copyquestion_font_size(), 13);
    // a size no int holds reads as 12, not as the int it would wrap to
    ASSERT_TRUE(atomic_file::write(size_file, QByteArray(R"({"font_size":4294967308})")));
    EXPECT_EQ(samples::read_copyquestion_font_size(), 12);

    const QString sample = "[Passage]\nP\n[Question]\n Q1 \n[Answer]\nA\n[Explanation]\nE\n[Transform]\nenabled=False";
    // The question part is trimmed, " Q1 " giving "Q1". A text with no headers is returned whole.
    EXPECT_EQ(copy_question_question_part(sample), "Q1");
    EXPECT_EQ(copy_question_question_part("no headers"), "no headers");
    // A sample missing its Question section yields no fields to match against.
    EXPECT_FALSE(copy_question_match_fields("[Passage]\nP\n[Answer]\nA"));
    QFile presets(samples::copyquestion_presets_path());
    ASSERT_TRUE(presets.open(QIODevice::WriteOnly));
    // Preset A matches only if " A " is compared after stripping. _meta starts with an underscore
    // and is skipped even though its texts match. X differs in its question, and C is not an
    // object. The result lists A then B, following category order.
    presets.write(R"({"categories": {"빈칸": {"A": {"지문": "P", "문제": "Q1", "정답": " A "}, "_meta": {"지문": "P", "문제": "Q1", "정답": "A"},
                     "X": {"지문": "P", "문제": "other", "정답": "A"}}, "순서": {"B": {"지문": "P", "문제": "Q1", "정답": "A"}, "C": "no object"}}})");
    presets.close();
    EXPECT_EQ(matching_copyquestion_presets(sample), (QStringList{"A", "B"}));
    // Passage and question agree, but without an answer section nothing matches.
    EXPECT_TRUE(matching_copyquestion_presets("[Passage]\nP\n[Question]\nQ1").isEmpty());
}

// The built-in sample must pass the same checks as a teacher's panes.
TEST(CopyQuestionSample, TheBuiltInSampleIsAValidSample) {
    EXPECT_TRUE(build_copy_question_sample(samples::builtin_sample(), {}).text.has_value());
}
