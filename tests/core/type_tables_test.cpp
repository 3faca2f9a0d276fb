/*
 * Checks the static type tables and the functions that map sheet names to keys, sheet kinds and
 * result parsers. The size and order tests fix each list's contents. The key tests show which
 * types take _Normal and _Hard levels and how a sheet name is reduced to its storage key. The
 * parser tests build every sheet name a run writes, and every mock-exam type with its levels. They
 * check that each name reaches one parser per context, with only the listed review and mock-exam
 * exceptions.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/type_tables.h"

using namespace tables;

TEST(TypeTables, Counts) {
    // Each pair is a table and its expected length. The failure message joins the whole table, so
    // a wrong count shows which entries were added or lost.
    const std::vector<std::pair<const QStringList*, int>> cases = {
        {&문제rows, 27}, {&문제rows_with_hard_level, 16}, {&문제rows_with_options, 24},
        {&문제rows_with_options_in_검토창, 24}, {&자료rows, 8}, {&자료rows_with_hard_level, 0},
        {&교재rows, 6}, {&교재rows_with_options, 1}, {&교재rows_with_options_in_검토창, 1},
        {&실모rows, 20}, {&실모rows_with_hard_level, 9}, {&DEFAULT_ROWS_ORDER, 42},
        {&시트_DEFAULT_ORDER, 43}, {&tools::DEFAULT_ROWS_ORDER, 35}, {&tools::시트_DEFAULT_ORDER, 36}};
    for (auto [table, n] : cases) EXPECT_EQ(table->size(), n) << table->join(",").toStdString();
    // The expected count is the other 26 question types at _Normal, the 16 hard-level types at
    // _Hard, and 동형문제 once without a level, as the checks further down confirm.
    EXPECT_EQ(문제_type_level_keys().size(), 26 + 16 + 1);
}

TEST(TypeTables, OrdersThatDiffer) {
    // The same two types stand in a different order in different tables, so no table can be built
    // by reordering another.
    EXPECT_LT(실모rows.indexOf("함축의미"), 실모rows.indexOf("내용일치(한)"));
    EXPECT_LT(문제rows.indexOf("내용일치(한)"), 문제rows.indexOf("내용일치"));
    EXPECT_LT(문제rows_with_options.indexOf("내용일치"), 문제rows_with_options.indexOf("내용일치(한)"));
    // DEFAULT_ROWS_ORDER is six leading material rows, then all 27 question rows unchanged from
    // index 6 to 32, then seven more, then the two set rows at 40 and 41, for 42 in all.
    EXPECT_EQ(DEFAULT_ROWS_ORDER.mid(0, 6),
              (QStringList{"지문분석", "한글해석", "단어정리", "직독직해", "한줄해석연습", "한줄영작연습"}));
    EXPECT_EQ(DEFAULT_ROWS_ORDER.mid(6, 27), 문제rows);
    EXPECT_EQ(DEFAULT_ROWS_ORDER.mid(40), (QStringList{"실전모의고사", "기출문제세트"}));
    EXPECT_FALSE(DEFAULT_ROWS_ORDER.contains("음성파일"));
    // 시트_DEFAULT_ORDER has one entry more than DEFAULT_ROWS_ORDER (43 against 42), and its first
    // entry is the queue sheet.
    EXPECT_EQ(시트_DEFAULT_ORDER.first(), "대기열");
    EXPECT_EQ(tools::DEFAULT_ROWS_ORDER.at(24), "영작2");
    EXPECT_EQ(tools::DEFAULT_ROWS_ORDER.at(25), "동형문제");
    EXPECT_FALSE(tools::DEFAULT_ROWS_ORDER.contains("주제영작"));
    EXPECT_FALSE(tools::DEFAULT_ROWS_ORDER.contains("지문분석"));
}

TEST(TypeTables, KeysAndSheets) {
    const QStringList q = 문제_type_level_keys();
    EXPECT_TRUE(q.contains("빈칸추론_Normal"));
    EXPECT_TRUE(q.contains("빈칸추론_Hard"));
    EXPECT_TRUE(q.contains("주제_Normal"));
    EXPECT_FALSE(q.contains("주제_Hard"));
    EXPECT_TRUE(q.contains("동형문제"));
    EXPECT_FALSE(q.contains("동형문제_Normal"));
    for (const QString& k : 자료_type_level_keys()) EXPECT_FALSE(k.endsWith("_Hard"));
    EXPECT_TRUE(교재_type_level_keys().contains("한글해석_선택"));
    // The _선택 suffix of a textbook key is dropped from the sheet name, but a level suffix such as
    // _Hard stays part of it.
    EXPECT_EQ(sheet_name_for_key("한글해석_선택"), "한글해석");
    EXPECT_EQ(sheet_name_for_key("빈칸추론_Hard"), "빈칸추론_Hard");
    // sheet_kind cuts a level suffix, a " N회" round number or a directly appended digit, leaving
    // the bare type name.
    EXPECT_EQ(sheet_kind("동반의어_Normal"), "동반의어");
    EXPECT_EQ(sheet_kind("동형문제 2회"), "동형문제");
    EXPECT_EQ(sheet_kind("실전모의고사 3회"), "실전모의고사");
    EXPECT_EQ(sheet_kind("기출문제세트1"), "기출문제세트");
}

TEST(TypeTables, StorageKeys) {
    // Storage keys drop the level, the round number, the parentheses and surrounding spaces, and
    // by default the _실모 tag. For example, "내용일치(한)_Hard" gives "내용일치한". An empty name stays
    // empty.
    const std::vector<std::pair<QString, QString>> cases = {
        {"내용일치(한)_Hard", "내용일치한"}, {"동형문제 2회", "동형문제"}, {"동형문제 3회", "동형문제"},
        {"빈칸추론_Hard", "빈칸추론"},       {" 주제 ", "주제"},          {"", ""},
        {"내용일치_Normal_실모", "내용일치"}};
    for (auto& [in, out] : cases) EXPECT_EQ(storage_key_from_sheet(in), out) << in.toStdString();
    // Passing false keeps the _실모 tag while still dropping the level between it and the type.
    EXPECT_EQ(storage_key_from_sheet("내용일치_Normal_실모", false), "내용일치_실모");
    // a decomposed (NFD) name gives the composed key
    const QString nfd = QStringLiteral("내용일치(한)").normalized(QString::NormalizationForm_D);
    // Without this guard, an NFD form identical to the composed one would let the next check pass
    // without testing anything.
    ASSERT_NE(nfd, QStringLiteral("내용일치(한)"));
    EXPECT_EQ(_normalize_storage_key(nfd), QStringLiteral("내용일치한"));
}

namespace {

// Every sheet type a run writes: the question and material types with their levels, the
// textbook types by their bare names, 동형문제 alone.
QStringList run_sheet_types() {
    // Textbook keys are passed through sheet_name_for_key, so "한글해석_선택" enters the list as plain
    // "한글해석".
    QStringList types = 문제_type_level_keys() + 자료_type_level_keys();
    for (const QString& key : 교재_type_level_keys()) types << sheet_name_for_key(key);
    return types;
}

// Each mock-exam type gives a _Normal name, and those also in 실모rows_with_hard_level give a _Hard
// name, so the 20 types and 9 hard ones give 29 names.
QStringList mock_type_levels() {
    QStringList types;
    for (const QString& t : 실모rows) {
        types << t + "_Normal";
        if (실모rows_with_hard_level.contains(t)) types << t + "_Hard";
    }
    return types;
}

}  // namespace

TEST(ResultParserTable, TheRunReachesEachTypesParser) {
    using P = ResultParser;
    // The map is keyed by bare type, so every level of a type must share one parser during
    // generation.
    const std::map<QString, P> by_type = {
        {"어휘1단계", P::Vocab12},     {"어휘2단계", P::Vocab12},        {"어법1단계", P::Grammar1},
        {"어법2단계", P::Grammar2},    {"어휘3단계", P::Vocab3},         {"내용일치", P::Agreement},
        {"내용일치(한)", P::Agreement}, {"밑줄의미", P::OptionExplanation}, {"함축의미", P::ThreePart},
        {"무관한문장", P::OptionExplanation}, {"빈칸추론", P::Blank},    {"추론", P::QuestionOnly},
        {"추론불가", P::QuestionOnly}, {"순서", P::Order},               {"삽입", P::Insert},
        {"주제", P::QuestionOnly},     {"제목", P::QuestionOnly},        {"요지", P::OptionExplanation},
        {"연결어", P::Connective},     {"요약문", P::Raw},               {"요약", P::QuestionOnly},
        {"빈칸암기", P::Raw},          {"영작1", P::Writing1},           {"영작2", P::Writing2},
        {"주제영작", P::TopicWriting}, {"동형문제", P::SameForm},        {"어휘종합", P::VocabSum},
        {"내용종합", P::ContentSum},   {"동반의어", P::Raw},             {"동반의어문제1", P::SynonymQuiz},
        {"동반의어문제2", P::SynonymQuiz}, {"영영정의", P::Raw},         {"영영정의문제", P::DefinitionQuiz},
        {"커스텀", P::Custom},         {"음성파일", P::Raw},
        {"지문분석", P::Raw}, {"한글해석", P::Raw}, {"직독직해", P::Raw}, {"단어정리", P::Raw},
        {"한줄해석연습", P::Raw}, {"한줄영작연습", P::Raw}};
    for (const QString& type : run_sheet_types()) {
        // The text before the first underscore is the kind. "빈칸추론_Hard" gives "빈칸추론", and a name
        // with no underscore, such as "동형문제", is its own kind.
        const QString kind = type.section('_', 0, 0);
        // ASSERT stops the loop at the first sheet name whose kind has no expected parser, before
        // at() would throw.
        ASSERT_TRUE(by_type.count(kind)) << type.toStdString();
        EXPECT_EQ(result_parser_for(type, ParseContext::Generation), by_type.at(kind)) << type.toStdString();
    }
}

TEST(ResultParserTable, EveryTypeTakesOneParserInEveryContextButTheListedVariants) {
    using P = ResultParser;
    // the review window makes these quizzes locally; its table would take them whole
    const std::map<QString, P> review_variants = {
        {"동반의어문제1_Normal", P::Raw}, {"동반의어문제2_Normal", P::Raw}, {"영영정의문제_Normal", P::Raw}};
    // Review uses the generation parser for every run sheet except the three quiz sheets in
    // review_variants, which it takes as Raw.
    for (const QString& type : run_sheet_types()) {
        const P run = result_parser_for(type, ParseContext::Generation);
        const auto variant = review_variants.find(type);
        EXPECT_EQ(result_parser_for(type, ParseContext::Review), variant == review_variants.end() ? run : variant->second)
            << type.toStdString();
    }
    // on a mock-exam sheet: 내용일치 in its mock form, in the mock-exam generation and in the
    // review window alike
    for (const QString& type : mock_type_levels()) {
        const P run = result_parser_for(type, ParseContext::Generation);
        // Any 내용일치 sheet, including 내용일치(한), switches to AgreementMock in the mock-exam context,
        // and every other type keeps its generation parser.
        const P mock = type.startsWith("내용일치") ? P::AgreementMock : run;
        EXPECT_EQ(result_parser_for(type, ParseContext::MockExam), mock) << type.toStdString();
        // In review, the third argument says whether the sheet is a mock-exam sheet. True gives
        // the mock-exam parser and false the generation parser.
        EXPECT_EQ(result_parser_for(type, ParseContext::Review, true), mock) << type.toStdString();
        EXPECT_EQ(result_parser_for(type, ParseContext::Review, false), run) << type.toStdString();
    }
    // the tie-breaks the order carries
    EXPECT_EQ(result_parser_for("빈칸추론_Hard", ParseContext::Generation), P::Blank);
    EXPECT_EQ(result_parser_for("요약문_Normal", ParseContext::Review), P::Raw);
    EXPECT_EQ(result_parser_for("주제영작_Hard", ParseContext::MockExam), P::TopicWriting);
    // the contexts' own edges: the review takes 요약 only at Normal, the mock-exam generation
    // knows no material type
    EXPECT_EQ(result_parser_for("요약_Hard", ParseContext::Review), P::Raw);
    // The same 요약_Hard name is Raw in review but QuestionOnly in generation, so the contexts do
    // not share one table.
    EXPECT_EQ(result_parser_for("요약_Hard", ParseContext::Generation), P::QuestionOnly);
    EXPECT_EQ(result_parser_for("연결어_Normal", ParseContext::MockExam), P::Raw);
}
