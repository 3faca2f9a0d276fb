// The audio road's pure parts: file names, the dialogue split, the grouping of paragraphs,
// the passage look-up, the speech body and the speech settings of app_options.json.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/app_state.h"
#include "generation/speech_client.h"
#include "generation/tts_audio.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"

using namespace tts;

// Judging by the cases, dots, slashes and hyphens become underscores, as does each character
// outside the kept classes (the Roman numeral, both parentheses and the accented letter), while
// blanks stay and ".mp3" is appended.
TEST(TtsFileName, KeepsLettersDigitsHangulAndBlanks) {
    const std::pair<const char*, const char*> cases[] = {
        {"23-03-고2-18", "23_03_고2_18.mp3"},
        {"2024/06 모의.12", "2024_06 모의_12.mp3"},
        {"a.b/c", "a_b_c.mp3"},
        {"Unit 3 Ⅱ (é)", "Unit 3 _ ___.mp3"},
    };
    for (const auto& [id, want] : cases) EXPECT_EQ(tts_file_name(QString::fromUtf8(id)), QString::fromUtf8(want)) << id;
}

// In every case the first string of a Piece names the voice: "M:" lines go to verse, "W:" lines to
// sage, and lines are trimmed, with CR LF endings handled.
TEST(TtsDialogue, SplitsDirectionsAndVoices) {
    const QString dir = QStringLiteral("십 오번. 대화를 듣고, 남자의 의견으로 가장 적절한 것을 고르시오");
    struct Case {
        const char* name;
        QString passage;
        std::vector<Piece> want;
    };
    // The pause piece has empty text and style, so it is a gap between the spoken directions and
    // the dialogue rather than speech.
    const Piece pause{"pause", "", ""};
    // A speaker line with nothing after its colon is dropped, an unlabelled line is spoken in
    // sage, and instruction lines are voiced in alloy only when they contain 듣고.
    const std::vector<Case> cases = {
        {"directions with 듣고, then the dialogue",
         dir + "\n\n  M: Shall we go?  \nW:  Yes, let's.\nM:   \nThen they left.\n",
         {{"alloy", dir, "directions"}, pause, {"verse", "Shall we go?", "normal"}, {"sage", "Yes, let's.", "normal"},
          {"sage", "Then they left.", "normal"}}},
        {"two instruction lines joined",
         "다음을 듣고\n답하시오.\nW: Hello.",
         {{"alloy", "다음을 듣고\n답하시오.", "directions"}, pause, {"sage", "Hello.", "normal"}}},
        {"instructions without 듣고 are not spoken", "Read this.\nM: Hi.\nW: Hi.",
         {{"verse", "Hi.", "normal"}, {"sage", "Hi.", "normal"}}},
        {"no dialogue, no 듣고: every line in sage", "One line.\n\n Two line. \r\nThree.",
         {{"sage", "One line.", "normal"}, {"sage", "Two line.", "normal"}, {"sage", "Three.", "normal"}}},
        {"no dialogue, with 듣고: the instructions alone", "대화를 듣고\n물음에 답하시오.",
         {{"alloy", "대화를 듣고\n물음에 답하시오.", "directions"}, pause}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_passage_by_gender(c.passage), c.want) << c.name;
}

// The cases fix the batch limit at 7200 characters: paragraphs are joined with a blank line while
// they fit, so 3000 + 2 + 3000 = 6002 passes but a third paragraph would give 9004.
TEST(TtsBatches, GroupsParagraphsAndCutsLongOnes) {
    const QString p3000(3000, QLatin1Char('a'));
    // 3000 + 3000 + 2 fits; the third would make 9004
    const QStringList three = create_batches({p3000, p3000, p3000});
    ASSERT_EQ(three.size(), 2);
    EXPECT_EQ(three[0].size(), 6002);
    EXPECT_EQ(three[0], p3000 + "\n\n" + p3000);
    EXPECT_EQ(three[1].size(), 3000);

    // ten thousand characters of words without a qualifying sentence end
    QString words;
    while (words.size() < 10000) words += QStringLiteral("word. ");  // ". " never followed by a quote or LF
    words.truncate(10000);
    const QStringList cut = create_batches({words});
    ASSERT_EQ(cut.size(), 2);
    // The cut uses the last blank at or before index 7199, and that blank belongs to neither
    // piece.
    const qsizetype blank = words.lastIndexOf(QLatin1Char(' '), 7199);
    EXPECT_EQ(cut[0], words.left(blank));
    EXPECT_EQ(cut[1], words.mid(blank + 1));

    // a sentence end followed by a quote qualifies; the quote starts the rest
    QString quoted = QString(7000, QLatin1Char('b')) + QStringLiteral(". \"Next part") + QString(500, QLatin1Char('c'));
    const QStringList q = create_batches({quoted});
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q[0], QString(7000, QLatin1Char('b')) + QStringLiteral(". "));
    EXPECT_TRUE(q[1].startsWith(QStringLiteral("\"Next part")));

    // a line feed after the ending qualifies too and is skipped
    QString lf = QString(7190, QLatin1Char('d')) + QStringLiteral("?\n\n") + QString(100, QLatin1Char('r'));
    const QStringList l = create_batches({lf});
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0], QString(7190, QLatin1Char('d')) + QStringLiteral("?\n"));
    EXPECT_EQ(l[1], QString(100, QLatin1Char('r')));

    // no blank at all: a hard cut at the limit
    const QStringList hard = create_batches({QString(8000, QLatin1Char('e'))});
    ASSERT_EQ(hard.size(), 2);
    EXPECT_EQ(hard[0].size(), 7200);
    EXPECT_EQ(hard[1].size(), 800);

    // An empty paragraph list gives no batches at all.
    EXPECT_TRUE(create_batches({}).isEmpty());
}

// Both the queue cell (leading blank, trailing CR LF) and the searched id are trimmed before
// matching; with a duplicated id the first row wins, and an absent id gives an empty optional.
TEST(TtsPassage, FoundByTrimmedIdInTheQueue) {
    testing_support::TempHome home;
    auto wb = xlsx::Workbook::create("대기열");
    wb->sheet("대기열").set_text(1, 1, QStringLiteral(" 23-01\r\n"));
    wb->sheet("대기열").set_text(1, 2, QStringLiteral("first"));
    wb->sheet("대기열").set_text(2, 1, QStringLiteral("23-02"));
    wb->sheet("대기열").set_text(2, 2, QStringLiteral("second"));
    wb->sheet("대기열").set_text(3, 1, QStringLiteral("23-02"));
    wb->sheet("대기열").set_text(3, 2, QStringLiteral("duplicate"));
    EXPECT_EQ(find_passage_in_waiting_sheet(QStringLiteral("23-01 "), *wb), QStringLiteral("first"));
    EXPECT_EQ(find_passage_in_waiting_sheet(QStringLiteral("23-02"), *wb), QStringLiteral("second"));
    EXPECT_FALSE(find_passage_in_waiting_sheet(QStringLiteral("23-09"), *wb).has_value());
}

// The body lists model, voice, input, speed and instructions in that order, and an unset model
// comes out as gpt-4o-mini-tts.
TEST(TtsSpeechBody, InstructionsOnlyForTheDefaultModel) {
    speech::SpeechRequest r;
    r.voice = "sage";
    r.input = "Hello";
    r.speed = 1.25;
    r.instructions = "Slowly.";
    EXPECT_EQ(speech::speech_body(r).dump(),
              R"({"model":"gpt-4o-mini-tts","voice":"sage","input":"Hello","speed":1.25,"instructions":"Slowly."})");
    // Whitespace-only instructions are left out, as are any instructions once the model is tts-1.
    r.instructions = "   ";
    EXPECT_FALSE(speech::speech_body(r).contains("instructions"));
    r.instructions = "Slowly.";
    r.model = "tts-1";
    EXPECT_FALSE(speech::speech_body(r).contains("instructions"));
}

TEST(TtsOptions, ReadFromAppOptionsWithDefaults) {
    testing_support::TempHome home;
    QString error;
    // With no options file under the temporary home, no error is reported and the defaults are
    // returned.
    TtsOptions o = load_tts_options(&error);  // no file
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(o.model, "gpt-4o-mini-tts");
    EXPECT_EQ(o.speed, 1.0);
    EXPECT_TRUE(o.instructions.isEmpty());

    QFile f(state::OPTIONS_FILE());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Keys without the tts_ prefix, such as last_ai, have no effect on these options.
    f.write(R"({"last_ai": "gpt-5", "tts_speed": 1.5, "tts_instructions": "Calm.", "tts_model": "tts-1"})");
    f.close();
    o = load_tts_options(&error);
    EXPECT_EQ(o.model, "tts-1");
    EXPECT_EQ(o.speed, 1.5);
    EXPECT_EQ(o.instructions, "Calm.");

    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A truncated JSON body sets the error, and the speed falls back to the default 1.0 instead of
    // the 1.5 read before.
    f.write("{\"tts_speed\": 1.5,");
    f.close();
    o = load_tts_options(&error);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(o.speed, 1.0);
}
