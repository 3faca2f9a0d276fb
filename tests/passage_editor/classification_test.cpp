// The classification of pasted text into preview rows, and the row checks, as pure
// functions (Qt Core only).
#include <gtest/gtest.h>

#include "editor_fakes.h"
#include "passage_editor/passage_classification.h"

using namespace passage_editor;
using editor_test::words;

namespace {

// Only the mode is set, so every case also depends on the default title rule, title limit and
// chunk limit.
ClassifyOptions mode(int m) {
    ClassifyOptions o;
    o.mode = m;
    return o;
}

// Under the Manual rule a title is a line beginning with one of the typed prefixes. The first
// manual case shows the match is case-sensitive: "Q1 first" opens a passage while "q2 second"
// stays passage text, and the blank lines and spaces around " Q " are ignored.
ClassifyOptions manual(int m, const QString& prefixes) {
    ClassifyOptions o = mode(m);
    o.title_rule = ClassifyOptions::Manual;
    o.title_prefix_text = prefixes;
    return o;
}

// A case gives either the expected rows or an expected error; the rows are compared only when no
// error is expected.
struct Case {
    const char* name;
    QString text;
    ClassifyOptions options;
    std::vector<PreviewRow> rows;
    QString error;
};

QString lines(std::initializer_list<QString> l) { return QStringList(l).join(u'\n'); }

}  // namespace

TEST(Classification, CasesOfTheThreeModes) {
    // words() lines end with a full stop, so they are never titles, while short lines such as "T"
    // or "Unit 1" are.
    const QString s1 = words(60, QStringLiteral("a")), s2 = words(55, QStringLiteral("b")),
                  s3 = words(70, QStringLiteral("c"));
    // For mode 3 these lengths trace as follows: 100+60 words close the first chunk "T (1-2)",
    // 30+10 form "T (3-4)", and a 200-word line stands alone as "T (1)". A single chunk under one
    // title keeps the bare title.
    const QString w100 = words(100), w60 = words(60), w30 = words(30), w10 = words(10), w400 = words(400),
                  w200 = words(200);
    // In mode 1 the lines up to the next title join with '\n'. A title directly followed by
    // another gets an empty passage, and a last title with nothing after it gives no row. Lines
    // before the first title join the first passage, whereas modes 2 and 3 reject them with
    // kFirstTitleError. In mode 2, a title heading a single line stays bare, but a title repeated
    // twice numbers both of its one-line blocks "(1)".
    const Case cases[] = {
        {"mode 1: two units, the first of two lines", lines({"Unit 1", s1, s2, "Unit 2", s3}), mode(1),
         {{"Unit 1", s1 + "\n" + s2}, {"Unit 2", s3}}, {}},
        {"mode 1: two titles in a row, a last title alone", lines({"T1", "T2", s1, "T3"}), mode(1),
         {{"T1", ""}, {"T2", s1}}, {}},
        {"mode 1: lines before the first title open its passage", lines({s1, "T1", s2}), mode(1),
         {{"T1", s1 + "\n" + s2}}, {}},
        {"mode 1: tabs leave the title, lines are trimmed", lines({"\tT\t1", "   " + s1 + "  "}), mode(1),
         {{"T1", s1}}, {}},
        {"mode 1: manual prefixes, case-sensitive", lines({"Q1 first", s1, "q2 second", s2}),
         manual(1, QStringLiteral(" Q \n\n")), {{"Q1 first", s1 + "\nq2 second\n" + s2}}, {}},
        {"mode 1: untouched prefix box under manual rule", lines({"Unit 1", s1}), manual(1, kTitlePrefixPlaceholder),
         {}, kNoTitleError},
        {"mode 1: the placeholder alone", kEditPlaceholder, mode(1), {}, kNoTitleError},
        {"mode 2: three lines numbered", lines({"T", s1, s2, s3}), mode(2),
         {{"T (1)", s1}, {"T (2)", s2}, {"T (3)", s3}}, {}},
        {"mode 2: one line keeps the bare title", lines({"T", s1, "U", s2, s3}), mode(2),
         {{"T", s1}, {"U (1)", s2}, {"U (2)", s3}}, {}},
        {"mode 2: a title repeated adds its counts", lines({"T", s1, "T", s2}), mode(2),
         {{"T (1)", s1}, {"T (1)", s2}}, {}},
        {"mode 2: a line before the first title", lines({s1, "T", s2}), mode(2), {}, kFirstTitleError},
        {"mode 2: the placeholder alone", kEditPlaceholder, mode(2), {}, kFirstTitleError},
        {"mode 2: manual rule, line before the first title", lines({s1, "Q1", s2}), manual(2, "Q"), {},
         kFirstTitleError},
        {"mode 3: chunks counted by lines", lines({"T", w100, w60, w30, w10}), mode(3),
         {{"T (1-2)", w100 + "\n" + w60}, {"T (3-4)", w30 + "\n" + w10}}, {}},
        {"mode 3: one long line keeps the bare title", lines({"T", w400}), mode(3), {{"T", w400}}, {}},
        {"mode 3: a 200-word line is a chunk of its own", lines({"T", w200, w30, w10}), mode(3),
         {{"T (1)", w200}, {"T (2-3)", w30 + "\n" + w10}}, {}},
        {"mode 3: the chunk stops at the next title", lines({"T", w10, w10, "U", w30, w30}), mode(3),
         {{"T (1-2)", w10 + "\n" + w10}, {"U (1-2)", w30 + "\n" + w30}}, {}},
        {"mode 3: a bad limit counts as 150", lines({"T", w100, w60, w30, w10}),
         [] {
             // The unreadable "abc" limit yields the same chunks as the default options in the
             // first mode 3 case.
             ClassifyOptions o = mode(3);
             o.chunk_limit_text = QStringLiteral("abc");
             return o;
         }(),
         {{"T (1-2)", w100 + "\n" + w60}, {"T (3-4)", w30 + "\n" + w10}}, {}},
        {"mode 3: a line before the first title", lines({s1, "T", s2}), mode(3), {}, kFirstTitleError},
        {"mode 3: the placeholder alone", kEditPlaceholder, mode(3), {}, kFirstTitleError},
        {"mode 3: titles only give an empty preview", lines({"T", "U"}), mode(3), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClassifyResult r = classify_passages(c.text, c.options);
        // The error is compared for every case, so a case expecting rows also asserts that no
        // error was given.
        EXPECT_EQ(r.error, c.error);
        if (c.error.isEmpty()) {
            EXPECT_EQ(r.rows, c.rows);
        }
    }
}

// By default a line of up to nine words is a title, ten words is not, and a line ending in "?",
// "!" or "." is not one, even with trailing blanks. The " 3 " limit shows the word count must stay
// below the limit: three words at limit 3 is not a title.
TEST(Classification, AutomaticTitleRule) {
    ClassifyOptions o;
    const QString nine = QStringLiteral("one two three four five six seven eight nine");
    EXPECT_TRUE(is_title(nine, o));
    EXPECT_FALSE(is_title(nine + QStringLiteral(" ten"), o));
    EXPECT_FALSE(is_title(QStringLiteral("Is it?"), o));
    EXPECT_FALSE(is_title(QStringLiteral("Stop!"), o));
    EXPECT_FALSE(is_title(QStringLiteral("Done.  "), o));
    // Clearing not_ending_question lets a question line count as a title.
    o.not_ending_question = false;
    EXPECT_TRUE(is_title(QStringLiteral("Is it?"), o));
    o.title_limit_text = QStringLiteral("x");  // counts as 10
    EXPECT_TRUE(is_title(nine, o));
    o.title_limit_text = QStringLiteral(" 3 ");
    EXPECT_FALSE(is_title(QStringLiteral("one two three"), o));
}

// prepare_lines does several things at once. It straightens curly quotes and the backtick, turns
// the en dash into '-', removes the zero-width space and the form feed, and breaks the line at
// U+2028. It drops lines beginning with an arrow as well as blank lines.
TEST(Classification, LinePreparation) {
    ClassifyOptions o;
    // The drop prefixes keep their inner trailing blanks, so "해설 " drops "해설 dropped" but not "해설은
    // …", and "정답: " spares "정답:3". The box is trimmed at its ends, so the last prefix "출처" loses
    // its blank and matches any line starting with it.
    o.extra_drop_text = QStringLiteral("  해설 \n정답: \n\n출처 ");
    const QString text = QStringLiteral(
        "“Quoted” and ‘single’ and `tick` – dash\u200B\u2028second\f line\n"
        "  → an arrow line\n"
        "해설 dropped\n"
        "해설은 kept: no blank after the prefix\n"
        "정답:3 kept: the blank after the prefix is missing\n"
        "정답: 3 dropped\n"
        "출처 dropped: the last prefix lost its trailing blank\n"
        "   \n");
    const QStringList got = prepare_lines(text, o);
    EXPECT_EQ(got, (QStringList{"\"Quoted\" and 'single' and 'tick' - dash", "second line",
                                "해설은 kept: no blank after the prefix", "정답:3 kept: the blank after the prefix is missing"}));
}

// With drop_korean set, lines starting with Korean are dropped unless they start with an exception
// prefix. A leading blank keeps a line, the placeholder text counts as no exceptions, and under
// the Manual rule lines with a title prefix are kept.
TEST(Classification, KoreanLines) {
    ClassifyOptions o;
    o.drop_korean = true;
    o.korean_exception_text = QStringLiteral(" 해석 \n");
    const QString text = QStringLiteral("해석 kept by the exception\n해설 dropped\n 한글 after a blank is kept\nEnglish kept");
    EXPECT_EQ(prepare_lines(text, o),
              (QStringList{"해석 kept by the exception", " 한글 after a blank is kept", "English kept"}));
    o.korean_exception_text = kKoreanExceptionPlaceholder;
    EXPECT_EQ(prepare_lines(QStringLiteral("해석 dropped\nEnglish"), o), QStringList{"English"});
    // under the manual rule Korean titles with a title prefix stay
    o.title_rule = ClassifyOptions::Manual;
    o.title_prefix_text = QStringLiteral("지문");
    EXPECT_EQ(prepare_lines(QStringLiteral("지문 1\n해설\ntext."), o), (QStringList{"지문 1", "text."}));
    o.drop_korean = false;
    EXPECT_EQ(prepare_lines(QStringLiteral("해설"), o), QStringList{"해설"});
}

// trimmed_list trims every line and drops empty ones. as_typed_list only trims the ends of the
// whole box and drops empty lines, keeping the blanks inside. count_words splits on any
// whitespace.
TEST(Classification, ListsFromBoxes) {
    EXPECT_EQ(trimmed_list(QStringLiteral("  a \n\n b\n  ")), (QStringList{"a", "b"}));
    EXPECT_EQ(as_typed_list(QStringLiteral("  a \n\n b \n c  ")), (QStringList{"a ", " b ", " c"}));
    EXPECT_EQ(count_words(QStringLiteral("  one\ttwo\n three  ")), 3);
    EXPECT_EQ(count_words(QString()), 0);
}

// A row is marked red when its text is outside 50–700 words (inclusive), blank, or lacking an id.
// A row whose id and text are both blank is not marked.
TEST(RowChecks, RedMark) {
    struct {
        QString id, text;
        bool error;
    } cases[] = {
        {"A1", words(50), false}, {"A1", words(700), false}, {"A1", words(49), true}, {"A1", words(701), true},
        {"A1", "  ", true},       {"", words(60), true},     {" ", " ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(row_has_error(c.id, c.text), c.error) << c.id.toStdString() << " " << c.text.size();
}

// Rows 5 and 6 sit exactly on the limits and the all-blank last row is skipped, so only rows 1–4
// are reported.
TEST(RowChecks, SaveLinesInRowOrder) {
    const std::vector<PreviewRow> rows{
        {"A1", words(49)}, {"A2", words(701)}, {"A3", ""}, {"", words(60)}, {"A5", words(50)}, {"A6", words(700)}, {"", ""}};
    EXPECT_EQ(save_check_lines(rows, false),
              (QStringList{
                  "• 행 1: 지문번호 'A1'의 지문이 너무 짧습니다 (현재 49단어, 50단어 이상 필요)",
                  "• 행 2: 지문번호 'A2'의 지문이 너무 깁니다 (현재 701단어, 700단어 이하 필요)",
                  "• 행 3: 지문번호 'A3'에 지문 내용이 없습니다.",
                  "• 행 4: 지문 내용은 있지만 지문번호가 없습니다.",
              }));
    // With the second argument true, the length lines are left out and only the empty-text and
    // missing-id lines remain.
    EXPECT_EQ(save_check_lines(rows, true),
              (QStringList{"• 행 3: 지문번호 'A3'에 지문 내용이 없습니다.", "• 행 4: 지문 내용은 있지만 지문번호가 없습니다."}));
    // a short text without an id makes two lines; an id holding "%1" stays as typed
    EXPECT_EQ(save_check_lines({{"", "too short."}, {"%1 %2", " \t "}}, false),
              (QStringList{"• 행 1: 지문 내용은 있지만 지문번호가 없습니다.",
                           "• 행 1: 지문번호 ''의 지문이 너무 짧습니다 (현재 2단어, 50단어 이상 필요)",
                           "• 행 2: 지문번호 '%1 %2'에 지문 내용이 없습니다."}));
}
