/*
 * Exercises the passage editor's text tools as plain functions from QString to QString or
 * ToolResult. The deleter is driven by a table of option sets, and each case starts from default
 * options and switches on only what it tests. A refusal comes back as a null text with a message.
 * Sentence split and join, find and replace, scramble, bilingual interleaving and word-meaning
 * splitting are each checked on small worked inputs. The scramble runs through a fake tagger and a
 * seeded generator, and its chunks are sorted before comparing.
 */
#include <gtest/gtest.h>

#include <random>

#include "passage_editor/text_tools.h"
#include "platform/nlp/nlp.h"

using namespace passage_editor;

namespace {
QString Q(const char* s) { return QString::fromUtf8(s); }

struct DeleteCase {
    const char* name;
    std::function<void(DeleteOptions&)> set;
    const char* in;
    const char* out;
};

DeleteOptions none() {
    DeleteOptions o;
    return o;
}
}  // namespace

// Worked cases: with the default N of 10 and mode 2, the empty line and the nine-word line are
// dropped. Mode 1 instead drops the ten-word line and keeps "short". No-break and ideographic
// spaces separate words, so that line still counts ten. A word count that fails to parse leaves
// the text as it was.
TEST(Deleter, Table) {
    const std::vector<DeleteCase> cases{
        {"four blanks to two", [](DeleteOptions& o) { o.double_blanks = true; }, "A    B", "A  B"},
        {"three blanks to two", [](DeleteOptions& o) { o.double_blanks = true; }, "A   B", "A  B"},
        {"blank line of blanks stays", [](DeleteOptions& o) { o.blank_lines = true; }, "a\n\n\n   \nb", "a\n   \nb"},
        {"exception untrimmed",
         [](DeleteOptions& o) { o.korean = true; o.trim = true; o.exception_box = Q(" \n# \n"); },
         "#  한글 줄  \n  한글\nEnglish", "#  한글 줄  \nEnglish"},
        {"korean mode 0", [](DeleteOptions& o) { o.korean = true; }, "ㅁ 표시\nApple 사과\n 가나", "ㅁ 표시\nApple 사과"},
        {"korean mode 1", [](DeleteOptions& o) { o.korean = true; o.korean_mode = 1; }, "ㅁ ㅂ\nApple 사과", "ㅁ ㅂ"},
        {"upper only", [](DeleteOptions& o) { o.english = true; o.lower = false; }, "lower start\n  Upper start", "lower start"},
        {"kind 1 marks only", [](DeleteOptions& o) { o.numbering = true; o.numbering_method = 1; },
         "In 1990, 5 people came.", "In , people came."},
        {"kind 4 whole", [](DeleteOptions& o) { o.numbering = true; o.kinds = {}; o.kinds[3] = true; },
         "(12) text\n( 3 ) text\n⑸ text\nkeep (1)", "keep (1)"},
        {"kind 4 two digits whole", [](DeleteOptions& o) { o.numbering = true; o.kinds[3] = true; o.numbering_method = 1; },
         "a (12) b", "a b"},
        {"kind 2 whole", [](DeleteOptions& o) { o.numbering = true; o.kinds = {}; o.kinds[1] = true; },
         "  ③ text\ntext ③", "text ③"},
        {"kind 9 marks", [](DeleteOptions& o) { o.numbering = true; o.kinds = {}; o.kinds[8] = true; o.numbering_method = 1; },
         "⒝ 보기", " 보기"},
        {"string start", [](DeleteOptions& o) { o.strings = true; o.strings_box = Q("note\n"); },
         "Note: x\n Note: x", " Note: x"},
        {"string start trimmed", [](DeleteOptions& o) { o.strings = true; o.trim = true; o.strings_box = Q("note"); },
         "Note: x\n Note: x\nrest", "rest"},
        {"string contain", [](DeleteOptions& o) { o.strings = true; o.strings_start = false; o.strings_contain = true; o.strings_box = Q("X"); },
         "axb\nab", "ab"},
        {"N=10 mode 2", [](DeleteOptions& o) { o.word_count = true; },
         "\none two three four five six seven eight nine\none two three four five six seven eight nine ten",
         "one two three four five six seven eight nine ten"},
        {"N=10 mode 1", [](DeleteOptions& o) { o.word_count = true; o.word_mode = 1; },
         "one two three four five six seven eight nine ten\nshort", "short"},
        {"N=10 no-break and ideographic spaces part words", [](DeleteOptions& o) { o.word_count = true; },
         "one\u00a0two three four five six seven eight nine\u3000ten\nshort", "one\u00a0two three four five six seven eight nine\u3000ten"},
        {"N unset idles", [](DeleteOptions& o) { o.word_count = true; o.n = parse_word_count(Q("abc")); }, "\nx", "\nx"},
        {"instruction lines", [](DeleteOptions& o) { o.instructions = true; },
         "다음 글의 주제로 가장 적절한 것은?\n이 도시에 관한 다음 글의 내용과 일치하지 않는 것은?\n  → 정답\nkeep",
         "keep"},
        {"instruction test on unchanged paragraph",
         [](DeleteOptions& o) { o.instructions = true; o.numbering = true; o.numbering_method = 1; },
         "1다음 글\nx", "다음 글\nx"},
    };
    for (const auto& c : cases) {
        DeleteOptions o = none();
        c.set(o);
        const ToolResult r = run_deleter(Q(c.in), o);
        // A missing text means the deleter refused; its message, printed with the case name, gives
        // the reason.
        ASSERT_TRUE(r.text) << c.name << ": " << r.message.toStdString();
        EXPECT_EQ(r.text->toStdString(), std::string(c.out)) << c.name;
    }
}

// With no type chosen, the deleter refuses before it looks at the text. With a type chosen, the
// input " Write here. " gets the prompt to enter a passage. parse_word_count trims the text and
// accepts a sign, but rejects decimals and empty input.
TEST(Deleter, PreCheckAndEntry) {
    DeleteOptions o;
    ToolResult r = run_deleter(QString(), o);
    EXPECT_FALSE(r.text);
    EXPECT_EQ(r.message, Q("삭제할 유형을 선택하세요."));
    o.blank_lines = true;
    r = run_deleter(Q(" Write here. "), o);
    EXPECT_EQ(r.message, Q("지문을 입력하세요"));
    EXPECT_EQ(parse_word_count(Q(" +12 ")), 12);
    EXPECT_EQ(parse_word_count(Q("-3")), -3);
    EXPECT_FALSE(parse_word_count(Q("1.5")));
    EXPECT_FALSE(parse_word_count(Q("")));
}

// Abbreviations such as Mr., U.S. and ft. do not end a sentence, and a closing quote stays with
// its sentence. Blank lines are dropped, and a line break after "Mr." is joined back into one
// sentence.
TEST(Transforms, SplitAndJoin) {
    const std::vector<std::pair<const char*, const char*>> split{
        {"Mr. Kim arrived. He sat down.", "Mr. Kim arrived.\nHe sat down."},
        {"The U.S. Army won. It was over.", "The U.S. Army won.\nIt was over."},
        {"It is 5 ft. tall. Yes.", "It is 5 ft. tall.\nYes."},
        {"One.\n\nTwo.", "One.\nTwo."},
        {"He said “Go.” Then left.", "He said “Go.”\nThen left."},
        {"Mr.\nKim came.", "Mr. Kim came."},
    };
    for (const auto& [in, out] : split) EXPECT_EQ(split_sentences(Q(in)).toStdString(), std::string(out)) << in;

    // Joining trims each line, drops blank lines and collapses inner runs of spaces. With a
    // marker, the text before the first marker is dropped, each marker keeps its own line, and the
    // lines after it join with a trailing space. If the marker never appears the result is empty,
    // and transform 2 then returns no text and no message.
    EXPECT_EQ(join_sentences(Q(" a\n\n b  c \nd"), QString()), Q("a b c d"));
    EXPECT_EQ(join_sentences(Q("intro\n[문제]\nline a\nline b\n[문제]\nline c"), Q("[문제]\n")),
              Q("[문제]\nline a line b \n[문제]\nline c"));
    EXPECT_EQ(join_sentences(Q("a\nb"), Q("[문제]")), QString());
    const ToolResult unchanged = run_transform(2, Q("a\nb"), Q("[문제]"));
    EXPECT_FALSE(unchanged.text);
    EXPECT_TRUE(unchanged.message.isEmpty());
    EXPECT_EQ(run_transform(0, Q("x"), {}).message, Q("편집할 유형을 선택하세요."));
}

TEST(Transforms, FindReplace) {
    // The typed \n and \t in the boxes become a line break and a tab. The match is case-sensitive,
    // so "aAa" keeps its "A".
    EXPECT_EQ(*find_replace(Q("a\nb\nc"), Q("\\n"), Q(" ")).text, Q("a b c"));
    EXPECT_EQ(*find_replace(Q("aAa"), Q("a"), Q("\\t")).text, Q("\tA\t"));
    EXPECT_EQ(find_replace(Q("abc"), Q("x"), Q("y")).message, Q("일치하는 텍스트를 찾지 못했습니다."));
    EXPECT_EQ(find_replace(Q("abc"), QString(), Q("y")).message, Q("찾을 텍스트를 왼쪽 텍스트창에 입력하세요."));
}

namespace {
// Tags the first token PROPN when it is "Seoul", else NOUN.
class FakePipeline : public nlp::Pipeline {
public:
    // Splits on single spaces, dropping empty parts. A word is tagged PROPN only when it is
    // exactly "Seoul", at any position, and VERB otherwise.
    std::vector<nlp::Token> tokens(const QString& text) const override {
        std::vector<nlp::Token> out;
        for (const QString& w : text.split(u' ', Qt::SkipEmptyParts)) {
            nlp::Token t;
            t.text = w;
            t.pos = w == QStringLiteral("Seoul") ? QStringLiteral("PROPN") : QStringLiteral("VERB");
            out.push_back(t);
        }
        return out;
    }
};
QStringList sorted_chunks(const QString& line) {
    QStringList l = line.split(QStringLiteral(" / "));
    l.sort();
    return l;
}
}  // namespace

TEST(Transforms, Scramble) {
    FakePipeline p;
    std::mt19937_64 random(7);
    // Square brackets group a phrase into one token, and a bracket with no partner is stripped
    // from its word.
    EXPECT_EQ(tokenize_keep_brackets(Q("a [shape and weight] b] [c")), (QStringList{Q("a"), Q("[shape and weight]"), Q("b"), Q("c")}));
    // jumble_line drops punctuation and lowercases the first word unless it is tagged PROPN, so
    // "It" becomes "it" while "Seoul" stays. A bracketed group comes out as one chunk without its
    // brackets, and a line of punctuation alone gives an empty string.
    EXPECT_EQ(sorted_chunks(jumble_line(Q("It has [shape and weight]."), p, random)),
              (QStringList{Q("has"), Q("it"), Q("shape and weight")}));
    EXPECT_EQ(sorted_chunks(jumble_line(Q("Seoul is big."), p, random)), (QStringList{Q("Seoul"), Q("big"), Q("is")}));
    EXPECT_EQ(sorted_chunks(jumble_line(Q("Don't worry."), p, random)), (QStringList{Q("don't"), Q("worry")}));
    EXPECT_EQ(jumble_line(Q(",.,"), p, random), QString());
    EXPECT_EQ(scramble_sentences(Q("  A b\n,\n"), p, random).count(u'\n'), 1);
}

TEST(Transforms, BilingualAndMeanings) {
    // The (A) and (B) lines are paired in order, and each numbered pair is followed by a blank
    // line. Three Korean lines against two English ones return the error text followed by the
    // input, unchanged.
    EXPECT_EQ(process_bilingual_text(Q("(A)\n가\n나\n(B)\na\nb")), Q("1. 가\na\n\n2. 나\nb\n"));
    EXPECT_EQ(process_bilingual_text(Q("(A)\n1\n2\n3\n(B)\na\nb")),
              Q("Error: The number of Korean and English sentences does not match.\n\n(A)\n1\n2\n3\n(B)\na\nb"));
    // Text without the (A)/(B) markers comes back behind a 14-line guide that ends in a 34-dash
    // rule, followed by a blank line.
    const QString guided = process_bilingual_text(Q("text"));
    EXPECT_TRUE(guided.startsWith(Q("교차할 문장들을 아래와 같이 (A)와 (B)로 구분한 뒤 \"편집 실행\"을 클릭하세요. \n\n(A)\n")));
    EXPECT_TRUE(guided.endsWith(QString(34, u'-') + Q("\n\ntext")));
    EXPECT_EQ(guided.split(u'\n').size(), 14 + 2);
    // Each English head, of one word or more, is split from its Korean meaning by a tab, one pair
    // per line. A line with no Korean, such as "12 34", is kept as it is, and a final line break
    // is added.
    EXPECT_EQ(split_word_meanings(Q("apple 사과 banana 바나나")), Q("apple\t사과\nbanana\t바나나\n"));
    EXPECT_EQ(split_word_meanings(Q("give up 포기하다, 그만두다\n\n12 34")), Q("give up\t포기하다, 그만두다\n\n12 34\n"));
}
