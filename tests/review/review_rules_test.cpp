// The review window's rules without a window: the mock key split and level rule, the word
// count label, the option base, the server-button rule, the bracket spans with their
// error set, the guidance and help tables and the two size files.
#include <gtest/gtest.h>

#include <QFile>

#include "core/type_tables.h"
#include "review/review_files.h"
#include "review/review_rules.h"
#include "review/review_state.h"
#include "review/review_texts.h"
#include "support/test_support.h"

using namespace review;

// Each case gives the column-A text, then the expected passage id, type, menu level and whether
// the level menu is enabled. The 어휘3단계 and 순서 cases show the level menu fixed at Normal, and an
// unknown level falls back to Normal while the menu stays enabled. Outer blanks are trimmed.
// Without " // " (as in "P1 //") the whole text becomes the id, and the type falls back to 어휘3단계.
TEST(ReviewMockKey, SplitsAsTheEdgeCasesSay) {
    struct Case {
        const char* column_a;
        const char* id;
        const char* type;
        const char* level;
        bool level_enabled;
    } cases[] = {
        {"23-03-고2-18 // 빈칸추론_Hard", "23-03-고2-18", "빈칸추론", "Hard", true},
        {"23-03-고2-18 // 어휘3단계_Hard", "23-03-고2-18", "어휘3단계", "Normal", false},
        {"23-03-고2-18 // 순서", "23-03-고2-18", "순서", "Normal", false},
        {"  23-03-고2-18 // 주제영작_Hard  ", "23-03-고2-18", "주제영작", "Hard", true},
        {"23-03-고2-18 // 내용일치(한)_Weird", "23-03-고2-18", "내용일치(한)", "Normal", true},
        {"23-03-고2-18", "23-03-고2-18", "어휘3단계", "Normal", false},
        {"P1 //빈칸추론_Hard", "P1 //빈칸추론_Hard", "어휘3단계", "Normal", false},
    };
    for (const Case& c : cases) {
        const MockKeyParts p = split_mock_key(QString::fromUtf8(c.column_a));
        const LevelMenu m = level_menu_for(p.type, p.level);
        EXPECT_EQ(p.passage_id, QString::fromUtf8(c.id)) << c.column_a;
        EXPECT_EQ(p.type, QString::fromUtf8(c.type)) << c.column_a;
        EXPECT_EQ(m.value, QString::fromUtf8(c.level)) << c.column_a;
        EXPECT_EQ(m.enabled, c.level_enabled) << c.column_a;
        // An enabled menu offers two levels; a disabled one offers only the single value shown.
        EXPECT_EQ(m.values.size(), c.level_enabled ? 2 : 1) << c.column_a;
    }
    // The fall-back type in the cases above equals the first entry of tables::실모rows.
    EXPECT_EQ(tables::실모rows.value(0), QStringLiteral("어휘3단계"));
}

// The label turns red below 50 words or above 800. Only above 800 does the text get the 지문길이 초과
// suffix.
TEST(ReviewWordCount, LabelTextAndColourAtTheLimits) {
    struct Case {
        int words;
        const char* text;
        bool red;
    } cases[] = {
        {0, "'지문' 단어 수: 0 / 800", true},
        {49, "'지문' 단어 수: 49 / 800", true},
        {50, "'지문' 단어 수: 50 / 800", false},
        {800, "'지문' 단어 수: 800 / 800", false},
        {801, "'지문' 단어 수: 801 / 800 (지문길이 초과)", true},
    };
    for (const Case& c : cases) {
        QStringList w;
        // Every seventh word carries a newline, and words are joined by blanks and a tab inside an
        // outer padding. This checks that any run of whitespace separates words.
        for (int i = 0; i < c.words; ++i) w << (i % 7 == 0 ? QStringLiteral("word\n") : QStringLiteral("word"));
        const QString passage = QStringLiteral("  ") + w.join(QStringLiteral("  \t")) + QStringLiteral(" \n");
        EXPECT_EQ(count_words(passage), c.words);
        const WordCountLabel l = word_count_label(count_words(passage));
        EXPECT_EQ(l.text, QString::fromUtf8(c.text));
        EXPECT_EQ(l.red, c.red) << c.words;
    }
}

// In these cases the base drops a "_level" suffix or a " N회" suffix. Only the first four bases
// enable the button.
TEST(ReviewOptionButton, BaseAndEnabling) {
    struct Case {
        const char* type;
        const char* base;
        bool enabled;
    } cases[] = {
        {"동형문제 2회", "동형문제", true},    {"빈칸추론_Hard", "빈칸추론", true},
        {"내용일치(한)_Normal", "내용일치(한)", true}, {"단어정리", "단어정리", true},
        {"대기열", "대기열", false},          {"한글해석", "한글해석", false},
        {"동반의어_Normal", "동반의어", false},  {"실전모의고사 3회", "실전모의고사", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(option_base(QString::fromUtf8(c.type)), QString::fromUtf8(c.base)) << c.type;
        EXPECT_EQ(option_button_enabled(option_base(QString::fromUtf8(c.type))), c.enabled) << c.type;
    }
    // on a mock sheet the menus choose the type
    EXPECT_EQ(option_type(QStringLiteral("실전모의고사 1회"), QStringLiteral("빈칸추론"), QStringLiteral("Hard")),
              QStringLiteral("빈칸추론_Hard"));
    EXPECT_EQ(option_type(QStringLiteral("주제_Normal"), QString(), QString()), QStringLiteral("주제_Normal"));
}

// Each case passes the sheet, the type field, the mock part and the question, along with the
// keyword lists of a default ReviewState. 대기열 or an empty sheet turns all three flags off. A
// question that is blank or reads "Error" after trimming clears the second flag. On a mock sheet
// the part decides instead of the sheet name.
TEST(ReviewServerButtons, KeywordRuleWithItsExceptions) {
    const ReviewState st;
    struct Case {
        const char* sheet;
        const char* type_field;
        const char* part;
        const char* question;
        ServerButtonStates expected;
    } cases[] = {
        {"대기열", "대기열", "", "Q", {false, false, false}},
        {"", "", "", "Q", {false, false, false}},
        {"주제영작_Normal", "주제영작_Normal", "", "Q", {true, false, false}},
        {"추론불가_Hard", "추론불가_Hard", "", "Q", {true, true, true}},
        {"함축의미_Normal", "함축의미_Normal", "", "Q", {true, true, false}},
        {"순서_Normal", "순서_Normal", "", "Q", {true, false, false}},
        {"내용일치(한)_Normal", "내용일치(한)_Normal", "", "Q", {true, true, true}},
        {"빈칸추론_Normal", "빈칸추론_Normal", "", " Error ", {true, false, true}},
        {"빈칸추론_Normal", "빈칸추론_Normal", "", "  ", {true, false, true}},
        {"실전모의고사 1회", "실전모의고사 1회", "빈칸추론", "Q", {true, true, true}},
        {"실전모의고사 1회", "실전모의고사 1회", "주제영작", "Q", {true, false, false}},
        {"실전모의고사 1회", "실전모의고사 1회", "어휘3단계", "Q", {true, false, false}},
    };
    for (const Case& c : cases) {
        const ServerButtonStates s = server_button_states(
            {QString::fromUtf8(c.sheet), QString::fromUtf8(c.type_field), QString::fromUtf8(c.part),
             QString::fromUtf8(c.question)},
            st.재해설keywords, st.추가선지keywords);
        EXPECT_EQ(s, c.expected) << c.sheet << " / " << c.part << " / " << c.question;
    }
}

// Spans are half-open: in "a [b] c" the [ sits at 2 and the ] at 4, giving 2 to 5. The ❮…❯ box
// spans 0 to 13, and the third field is the error flag.
TEST(ReviewBrackets, SpansOfEachKind) {
    const QString none;
    using V = std::vector<BracketSpan>;
    EXPECT_EQ(bracket_spans(QStringLiteral("a [b] c"), none), (V{{2, 5, false}}));
    EXPECT_EQ(bracket_spans(QStringLiteral("a <b> c"), none), (V{{2, 5, false}}));
    EXPECT_EQ(bracket_spans(QStringLiteral("❮ ■ a / □ b ❯"), none), (V{{0, 13, false}}));
    // a double bracket is coloured by the single and the double kind
    EXPECT_EQ(bracket_spans(QStringLiteral("x [[ab]] y"), none), (V{{2, 7, false}, {2, 8, false}}));
    // an opener without closer ends that kind; the other kinds go on
    EXPECT_EQ(bracket_spans(QStringLiteral("[a] [b <c>"), none), (V{{0, 3, false}, {7, 10, false}}));
    // The only [ has no ] after it, and the ] before it is not matched backwards, so no span
    // results.
    EXPECT_TRUE(bracket_spans(QStringLiteral("no ] closer [ here"), none).empty());
    // several spans of one kind, searched on after each closer
    EXPECT_EQ(bracket_spans(QStringLiteral("[a][b]"), none), (V{{0, 3, false}, {3, 6, false}}));
}

// Only 어법2단계 types, or a mock sheet whose type menu reads 어법2단계, give an error set; it is the
// trimmed answer. A span is red when the character before its opener is in that set. In q, ② at 7
// precedes the [ at 8, so 8 to 14 is red.
TEST(ReviewBrackets, ErrorSetOf어법2단계FollowsTheAnswer) {
    const QString q = QStringLiteral("①[was] ②[were] ③[had]");
    EXPECT_EQ(bracket_error_set(QStringLiteral("빈칸추론_Normal"), QString(), QStringLiteral("②")), QString());
    QString errors = bracket_error_set(QStringLiteral("어법2단계_Hard"), QString(), QStringLiteral(" ② "));
    EXPECT_EQ(errors, QStringLiteral("②"));
    using V = std::vector<BracketSpan>;
    EXPECT_EQ(bracket_spans(q, errors), (V{{1, 6, false}, {8, 14, true}, {16, 21, false}}));
    // the answer edited to ④③: the span after ③ turns red, the one after ② blue
    errors = bracket_error_set(QStringLiteral("어법2단계_Normal"), QString(), QStringLiteral("③"));
    EXPECT_EQ(bracket_spans(q, errors), (V{{1, 6, false}, {8, 14, false}, {16, 21, true}}));
    // an answer "②, ④": a span after a blank or a comma is red too
    errors = bracket_error_set(QStringLiteral("어법2단계_Normal"), QString(), QStringLiteral("②, ④"));
    EXPECT_EQ(bracket_spans(QStringLiteral("a [b],[c]"), errors), (V{{2, 5, true}, {6, 9, true}}));
    // on a mock sheet the type menu decides
    EXPECT_EQ(bracket_error_set(QStringLiteral("실전모의고사 1회"), QStringLiteral("어법2단계"), QStringLiteral("③")),
              QStringLiteral("③"));
    EXPECT_EQ(bracket_error_set(QStringLiteral("실전모의고사 1회"), QStringLiteral("빈칸추론"), QStringLiteral("③")),
              QString());
    // an opener at offset 0 examines the opener itself
    EXPECT_EQ(bracket_spans(QStringLiteral("[a]"), QStringLiteral("[")), (V{{0, 3, true}}));
    EXPECT_EQ(bracket_spans(QStringLiteral("[a]"), QStringLiteral("①")), (V{{0, 3, false}}));
}

// Each text is followed by one blank and the result is trimmed. So the empty third text leaves two
// blanks between "pass" and "q", and six empty texts give an empty string.
TEST(ReviewSnapshot, SixTextsEachFollowedByABlankTrimmed) {
    EXPECT_EQ(snapshot_text({"P1", "pass", "", "q", "", ""}), QStringLiteral("P1 pass  q"));
    EXPECT_EQ(snapshot_text({"", "", "", "", "", ""}), QString());
}

// The help texts put each heading on its own line with blank lines between sections, while the
// guidance texts keep each heading on the line it starts. The six textbook sheets have guidance
// but no help.
TEST(ReviewTexts, EveryKeyHasItsTextAndTheQuotedOnesAreExact) {
    const QStringList guidance = guidance_keys();
    const QStringList help = help_keys();
    EXPECT_EQ(guidance.size(), 56);
    EXPECT_EQ(help.size(), 50);
    EXPECT_EQ(guidance.first(), QStringLiteral("대기열"));
    for (const QString& k : guidance) EXPECT_FALSE(guidance_text(k).trimmed().isEmpty()) << k.toStdString();
    for (const QString& k : help) {
        const auto h = help_text(k);
        ASSERT_TRUE(h.has_value()) << k.toStdString();
        EXPECT_FALSE(h->contains(QStringLiteral("\n\n\n"))) << k.toStdString();
    }
    for (const char* textbook : {"지문분석", "한글해석", "직독직해", "단어정리", "한줄해석연습", "한줄영작연습"}) {
        EXPECT_TRUE(guidance.contains(QString::fromUtf8(textbook)));
        EXPECT_FALSE(help.contains(QString::fromUtf8(textbook)));
    }
    // every question and material part starts with one of the four headings
    for (const QString& k : help) {
        for (const QString& line : guidance_text(k).split(u'\n'))
            EXPECT_TRUE(line.startsWith(QStringLiteral("[유형설명] ")) || line.startsWith(QStringLiteral("[주의사항] ")) ||
                        line.startsWith(QStringLiteral("[수동 재출제 가능] ")) ||
                        line.startsWith(QStringLiteral("[수동 재출제 방법] ")))
                << line.toStdString();
    }
    EXPECT_EQ(guidance_text(QStringLiteral("어휘1단계_Normal")),
              QStringLiteral("[유형설명] 본문과 동일한 단어를 정답, 반의어를 오답으로 출제합니다.\n[주의사항] '■'로 표시된 "
                             "단어가 정답이며 정답은 반드시 왼쪽에 있어야 합니다. (추출본에서 좌/우 랜덤으로 섞입니다.)"));
    EXPECT_EQ(guidance_text(QStringLiteral("순서_Normal")),
              QStringLiteral("[유형설명] 주어진 글과 (A), (B), (C)로 구성되며, 수능과 동일한 5지선다 객관식 순서 "
                             "유형입니다. 문장 개수가 모자라면 문제를 출제하지 않습니다.\n[수동 재출제 가능] '지문'의 "
                             "원하는 위치에 슬래시 2개(//)를 3번 넣은 후 '문제 재출제'를 클릭하면 해당 위치대로 지문을 "
                             "분할하여 재출제합니다."));
    EXPECT_EQ(guidance_text(QStringLiteral("한글해석")), QStringLiteral("영어 지문의 한글 번역을 제시합니다."));
    const QString mock = QStringLiteral(
        "[수동 재출제 가능] 우측 상단에서 '유형'과 '난이도(Normal, Hard)'를 변경한 후 '문제 재출제'를 클릭하면 해당 "
        "유형으로 재출제합니다.");
    EXPECT_EQ(guidance_text(QStringLiteral("실전모의고사 2회")), mock);
    EXPECT_EQ(guidance_text(QStringLiteral("동형문제 2회")), QString());
    // Lookups match whole names, so a type without its level suffix finds no guidance.
    EXPECT_EQ(guidance_text(QStringLiteral("어휘1단계")), QString());  // exact names only
    EXPECT_EQ(help_text(QStringLiteral("어휘1단계_Normal")),
              QStringLiteral("[유형설명]\n본문과 동일한 단어를 정답, 반의어를 오답으로 출제합니다.\n\n[주의사항]\n'■'로 "
                             "표시된 단어가 정답이며 정답은 반드시 왼쪽에 있어야 합니다. (추출본에서 좌/우 랜덤으로 "
                             "섞입니다.)\n\n[어휘1단계 매크로 사용법]\nF1: 단어 1개로 괄호 만들기\nF2: 단어 2개로 괄호 "
                             "만들기\nF3: 기존 괄호 없애기"));
    // the macro types carry their macro headings
    EXPECT_TRUE(help_text(QStringLiteral("어휘2단계_Hard"))->contains(QStringLiteral("\n\n[어휘2단계 매크로 사용법]\n")));
    EXPECT_TRUE(help_text(QStringLiteral("어법1단계_Normal"))->contains(QStringLiteral("\n\n[어법1단계 매크로 사용법]\n")));
    for (const char* k : {"어휘3단계_Normal", "어휘3단계_Hard", "어법2단계_Normal", "어법2단계_Hard"}) {
        const QString h = *help_text(QString::fromUtf8(k));
        EXPECT_TRUE(h.contains(QStringLiteral("\n\n[문제 출제 매크로]\n")) && h.contains(QStringLiteral("\n\n[문제 수정 매크로]\n")))
            << k;
    }
    // no help: 동형문제 on a mock row (key 동형문제_Normal), a numbered 동형문제 sheet, a textbook sheet
    EXPECT_FALSE(help_text(help_key(QStringLiteral("실전모의고사 1회"), QStringLiteral("동형문제"), QStringLiteral("Normal"))));
    EXPECT_FALSE(help_text(QStringLiteral("동형문제 2회")));
    EXPECT_FALSE(help_text(QStringLiteral("한글해석")));
    EXPECT_EQ(help_key(QStringLiteral("실전모의고사 1회"), QStringLiteral("빈칸추론"), QStringLiteral("Hard")),
              QStringLiteral("빈칸추론_Hard"));
    EXPECT_EQ(QString::fromUtf8(kNoHelpText), QStringLiteral("현재 유형은 도움말이 없습니다."));
}

// TempHome redirects both size files into a temporary home. Without a file the defaults are a font
// size of 12 and a window of 1250 by 680.
TEST(ReviewFiles, DefaultsOnMissingOrBrokenFilesAndRoundTrip) {
    testing_support::TempHome home;
    EXPECT_EQ(load_font_size(), 12);
    EXPECT_EQ(load_window_size().width, 1250);
    EXPECT_EQ(load_window_size().height, 680);
    // numbers no int holds count as absent (not cut to one that does)
    for (const QByteArray& broken : {QByteArray("{not json"), QByteArray("[1,2]"), QByteArray(R"({"font_size":"big"})"),
                                     QByteArray(R"({"font_size":1e300})"), QByteArray(R"({"font_size":4294967308})"),
                                     QByteArray(R"({"font_size":18446744073709551615})")}) {
        // Each broken content overwrites the font-size file before it is loaded.
        QFile f(font_size_file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(broken);
        f.close();
        EXPECT_EQ(load_font_size(), 12) << broken.constData();
    }
    ASSERT_TRUE(save_font_size(3));
    EXPECT_EQ(load_font_size(), 3);
    ASSERT_TRUE(save_window_size(1400, 900));
    EXPECT_EQ(load_window_size().width, 1400);
    EXPECT_EQ(load_window_size().height, 900);
    QFile f(window_size_file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    // The saved JSON puts a blank after each colon; the test checks the written bytes as well as
    // the values read back.
    EXPECT_TRUE(saved.contains("\"width\": 1400") && saved.contains("\"height\": 900")) << saved.constData();
}
