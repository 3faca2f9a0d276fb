// The writing-exercise parsers and the word scrambler, with a small stand-in pipeline that
// tags a few names as proper nouns.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <ostream>

#include "generation/nlp_utils.h"
#include "generation/process_result_from_flask.h"
#include "platform/nlp/nlp.h"
#include "core/app_state.h"
#include "support/test_support.h"

// Lets gtest print a QString in a failed expectation as quoted UTF-8 text rather than as raw
// bytes.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Splits text on whitespace and tags exactly John, Mary and Seoul as PROPN and every other token
// as NOUN; the match is exact and case-sensitive, so a token with punctuation attached, such as
// "Seoul.", is tagged NOUN.
class NamesPipeline : public nlp::Pipeline {
public:
    std::vector<nlp::Token> tokens(const QString& text) const override {
        std::vector<nlp::Token> out;
        // Runs of whitespace count as one break, and SkipEmptyParts drops the empty pieces that
        // leading or trailing blanks would give, so "  a b " yields two tokens.
        for (const QString& w : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
            nlp::Token t;
            t.text = w;
            t.pos = QStringList{"John", "Mary", "Seoul"}.contains(w) ? "PROPN" : "NOUN";
            out.push_back(t);
        }
        return out;
    }
};

// Installs NamesPipeline for every test here and removes it afterwards, so the WordScrambler
// tests, which use plain TEST, reach the tagger that load_nlp loads. Expectations made before any
// write_options call are those of the default modes.
class WritingParsers : public ::testing::Test {
protected:
    void SetUp() override { nlp_utils::set_pipeline_for_tests(&pipeline_); }
    void TearDown() override { nlp_utils::set_pipeline_for_tests(nullptr); }
    // Each call replaces the options file, since WriteOnly truncates it, and f closes when it
    // leaves scope, before the parser reads it. A failing ASSERT_TRUE here ends only this helper,
    // not the calling test.
    void write_options(const QByteArray& json) {
        QFile f(state::app_file("make_questions_options.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    // The words of a " / "-joined scramble, as a set.
    static QSet<QString> words(const QString& scrambled) {
        // A set ignores the shuffled order; a repeated word would count once.
        const QStringList list = scrambled.split(" / ");
        return QSet<QString>(list.begin(), list.end());
    }

    testing_support::TempHome home_;
    NamesPipeline pipeline_;
};

const QString kOffInstr1 =
    "다음의 밑줄 친 부분을 영작하고자 한다. [보기]에 주어진 단어를 올바르게 배열하시오. (어형변화 불가, 단어추가 불가)";
const QString kOnInstr1 =
    "다음의 빈칸에 들어갈 말을 영작하고자 한다. [보기]에 주어진 단어를 올바르게 배열하시오. (어형변화 불가, 단어추가 불가)";
// The fill that blank mode puts in place of each [[...]] span.
const QString kBlank = "___________________";

}  // namespace

TEST_F(WritingParsers, JumbleSentenceKeepsNamesLowersSentenceStartsDropsCommasAndStops) {
    // Empty input, and input holding only commas, periods and blanks, give the empty string.
    EXPECT_EQ(nlp_utils::jumble_sentence(""), "");
    EXPECT_EQ(nlp_utils::jumble_sentence(" , . "), "");
    // The name keeps its capital, while the common word at the start of a sentence is lowered;
    // trailing periods and commas go.
    EXPECT_EQ(nlp_utils::jumble_sentence("Seoul."), "Seoul");
    EXPECT_EQ(nlp_utils::jumble_sentence("Students,"), "students");
    EXPECT_EQ(words(nlp_utils::jumble_sentence("John met Mary, at the park.")),
              (QSet<QString>{"John", "met", "Mary", "at", "the", "park"}));
    // Only commas and periods are dropped: apostrophes, quotes and a question mark stay on their
    // words.
    EXPECT_EQ(words(nlp_utils::jumble_sentence("The cat's \"toy\" broke?")),
              (QSet<QString>{"the", "cat's", "\"toy\"", "broke?"}));
    // every order turns up: the shuffle is not a fixed permutation
    QSet<QString> orders;
    // Three words have 3! = 6 orders; if each is equally likely, 200 draws miss a given one with
    // chance (5/6)^200, about 1.5e-16.
    for (int i = 0; i < 200; ++i) orders.insert(nlp_utils::jumble_sentence("a b c"));
    EXPECT_EQ(orders.size(), 6);
    // Each line is trimmed and scrambled on its own; blank lines at the ends vanish, while the
    // blank line between the two sentences stays.
    EXPECT_EQ(nlp_utils::scramble_sentences("\n  One.\n\nTwo  \n"), "one\n\ntwo");
}

TEST_F(WritingParsers, 영작1OneSpanWithAndWithoutBlankMode) {
    const QString r = "He said that [[he would come back soon.]].\n해석: 그가 곧 돌아올 것이다.\n\n추가 설명\n";
    const QString expl = "정답: he would come back soon.\n\n추가 설명";
    const QString prefix_off = kOffInstr1 + "\nHe said that [[그가 곧 돌아올 것이다]].\n\n[보기] ";
    // By default the span's text is replaced in the prompt by the translation after 해석: without
    // its final period, the scrambled span words follow [보기], and the explanation is the span
    // after 정답: plus the trimmed text after the first blank line.
    QStringList parts = result가공_영작1(r);
    ASSERT_EQ(parts.size(), 3);
    ASSERT_TRUE(parts[0].startsWith(prefix_off)) << parts[0].toStdString();
    EXPECT_EQ(words(parts[0].mid(prefix_off.size())), (QSet<QString>{"he", "would", "come", "back", "soon"}));
    EXPECT_EQ(parts[1], "해설참조");
    EXPECT_EQ(parts[2], expl);

    // Blank mode replaces the whole span, brackets included, with kBlank; the explanation stays
    // the same.
    write_options(R"({"영작1_blank_mode": 1, "영작2_blank_mode": 0})");
    parts = result가공_영작1(r);
    const QString prefix_on = kOnInstr1 + "\nHe said that " + kBlank + ".\n\n[보기] ";
    ASSERT_TRUE(parts[0].startsWith(prefix_on)) << parts[0].toStdString();
    EXPECT_EQ(parts[2], expl);

    // only the number 1 switches the blank on
    for (const char* json : {R"({"영작1_blank_mode": "1"})", R"({"영작1_blank_mode": 0})", "not json", "{}"}) {
        write_options(json);
        EXPECT_TRUE(result가공_영작1(r)[0].startsWith(prefix_off)) << json;
    }
    // Without a [[...]] span the input comes back unchanged as the question, with an empty
    // explanation.
    EXPECT_EQ(result가공_영작1("no span here"), (QStringList{"no span here", "해설참조", ""}));
}

TEST_F(WritingParsers, 영작1NumberedSpansTakeTheirOwnTranslations) {
    const QString r = "A (1)[[alpha]] B (2)[[Beta,]] C (3)[[gamma.]].\n해석:\n(1) 첫째\n(2) 둘째\n(3) 셋째\n\n추가\n";
    const QString expected_text = "A (1)[[첫째]] B (2)[[둘째]] C (3)[[셋째]].";
    // Each numbered span takes the translation line with its number; [보기] lists each span's words
    // under its number, lowered and without punctuation, while the answer keeps "Beta," and
    // "gamma." as written.
    EXPECT_EQ(result가공_영작1(r), (QStringList{
                                     kOffInstr1 + "\n" + expected_text + "\n\n[보기] \n(1) alpha\n(2) beta\n(3) gamma",
                                     "해설참조", "정답: \n(1) alpha\n(2) Beta,\n(3) gamma.\n\n추가"}));
    write_options(R"({"영작1_blank_mode": 1})");
    EXPECT_EQ(result가공_영작1(r)[0], kOnInstr1 + "\nA (1)" + kBlank + " B (2)" + kBlank + " C (3)" + kBlank +
                                         ".\n\n[보기] \n(1) alpha\n(2) beta\n(3) gamma");
    // item numbers are ordered as texts: 10 before 2
    const QString r10 = "(2)[[two]] (10)[[ten]]\n해석:\n(2) 이\n(10) 십";
    // As text, "(10)" sorts before "(2)" because '1' < '2'; with nothing after the translations,
    // the explanation ends in two newlines and an empty tail.
    EXPECT_EQ(result가공_영작1(r10)[2], "정답: \n(10) ten\n(2) two\n\n");
}

TEST_F(WritingParsers, 영작2CountsWordsAndPlacesTheWordList) {
    const QString r = "I think [[we should leave right now]].\n해석: 우리는 지금 떠나야 한다\n[보기] leave / now / should\n\n추가 내용";
    // The count in the instruction is the number of words in the span: "we should leave right now"
    // has 5. The [보기] line is copied as given, not built from the span.
    EXPECT_EQ(result가공_영작2(r),
              (QStringList{"[보기]에 주어진 단어를 활용하여 밑줄 친 부분을 5단어로 영작하시오. (어형변화 가능, 단어추가 가능)\n"
                           "I think [[우리는 지금 떠나야 한다]].\n[보기] leave / now / should",
                           "해설참조", "정답: we should leave right now\n\n추가 내용"}));

    write_options(R"({"영작2_blank_mode": 1})");
    const QString numbered = "X (1)[[go home]] Y (2)[[eat well]].\n해석:\n(1) 집에 가다\n(2) 잘 먹다\n[보기]\n(1) go, home\n(2) eat, well\n\n추가";
    EXPECT_EQ(result가공_영작2(numbered),
              (QStringList{"[보기]에 주어진 단어를 활용하여 빈칸에 들어갈 말을 영작하시오. (어형변화 가능, 단어추가 가능)\n"
                           "X (1)" + kBlank + " Y (2)" + kBlank + ".\n[보기]\n(1) go, home\n(2) eat, well",
                           "해설참조", "정답: \n(1) go home\n(2) eat well\n\n추가"}));
    const QString plain = "X (1)[[go home]]\n\n Y (2)[[eat well]].\n해석:\n(1) 집에 가다\n[보기] go / eat";
    // The blank line inside the passage is dropped; blank mode shows no translation, so the one
    // missing for (2) leaves the question unchanged.
    EXPECT_EQ(result가공_영작2(plain)[0],
              "[보기]에 주어진 단어를 활용하여 빈칸에 들어갈 말을 영작하시오. (어형변화 가능, 단어추가 가능)\n"
              "X (1)" + kBlank + "\n Y (2)" + kBlank + ".\n[보기] go / eat");
}

TEST_F(WritingParsers, 주제영작ByModeAndLevel) {
    const QString r = "Passage text here.\n주제: Exercise improves health\n해석: 운동은 건강을 향상시킨다\n[보기] exercise, improve, health\n\n추가";
    // The explanation is the topic sentence with its translation in parentheses, in both modes
    // below.
    const QString expl = "정답: Exercise improves health\n(운동은 건강을 향상시킨다)\n\n추가";

    QStringList parts = result가공_주제영작(r, "주제영작_Normal");  // no options file: mode 1
    const QString prefix = "Passage text here.\n윗글의 주제를 영작하고자 한다. [보기]에 주어진 단어를 올바르게 배열하시오. (어형변화 불가, 단어추가 불가)\n[보기] ";
    ASSERT_TRUE(parts[0].startsWith(prefix)) << parts[0].toStdString();
    EXPECT_EQ(words(parts[0].mid(prefix.size())), (QSet<QString>{"exercise", "improves", "health"}));
    EXPECT_EQ(parts[1], "해설참조");
    EXPECT_EQ(parts[2], expl);

    write_options(R"({"주제영작mode": 2})");
    // Mode 2 asks for a sentence of the student's own and shows the [보기] line as given instead of
    // scrambling the topic.
    EXPECT_EQ(result가공_주제영작(r, "주제영작_Hard"),
              (QStringList{"Passage text here.\n윗글의 주제문을 하나의 문장으로 영작하고자 한다. [보기]에 주어진 단어를 활용하여 "
                           "주제문을 영작하시오. (어형변화 가능, 단어추가 가능)\n[보기] exercise, improve, health",
                           "해설참조", expl}));
    write_options(R"({"주제영작mode": 7})");  // unknown modes keep the default
    // The default mode's wording still depends on the level: at Hard it asks to use the given
    // words rather than arrange them.
    EXPECT_TRUE(result가공_주제영작(r, "주제영작_Hard")[0].contains("윗글의 주제를 영작하고자 한다. [보기]에 주어진 단어를 활용하여 주제를 영작하시오."));
}

TEST(WordScrambler, RealTaggerKeepsProperNounsAndLowersCommonWords) {
    QString error;
    // No pipeline is set for tests here, so the tagger that load_nlp loads decides the tags; the
    // lambda checks that the word appears anywhere among the scrambled words, not only first.
    ASSERT_TRUE(nlp_utils::load_nlp(&error)) << error.toStdString();
    const auto first_word_kept = [](const QString& line, const QString& word) {
        const QStringList words = nlp_utils::jumble_sentence(line).split(" / ");
        return words.contains(word);
    };
    EXPECT_TRUE(first_word_kept("John visited his aunt.", "John"));
    EXPECT_TRUE(first_word_kept("Seoul is a large city.", "Seoul"));
    EXPECT_TRUE(first_word_kept("The students, however, kept going.", "the"));
    EXPECT_TRUE(first_word_kept("Exercise improves health", "exercise"));
    // contains is a substring test on the whole result, so no word may hold "The" with its
    // capital.
    EXPECT_FALSE(nlp_utils::jumble_sentence("The students kept going.").contains("The"));
}

TEST(WordScrambler, MissingModelEndsTheProcessWithStatusOne) {
    // The threadsafe style runs the death test in a newly started copy of the test binary, so
    // threads this process started play no part in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Model paths that do not exist end the process with exit code 1; the empty pattern accepts
    // any stderr output.
    EXPECT_EXIT(nlp_utils::load_nlp_or_exit("/nonexistent/tagger-model", "/nonexistent/wordnet"),
                ::testing::ExitedWithCode(1), "");
}
