#include <gtest/gtest.h>

#include "core/type_tables.h"

using namespace tables;

TEST(TypeTables, Counts) {
    const std::vector<std::pair<const QStringList*, int>> cases = {
        {&문제rows, 27}, {&문제rows_with_hard_level, 16}, {&문제rows_with_options, 24},
        {&문제rows_with_options_in_검토창, 24}, {&자료rows, 8}, {&자료rows_with_hard_level, 0},
        {&교재rows, 6}, {&교재rows_with_options, 1}, {&교재rows_with_options_in_검토창, 1},
        {&실모rows, 20}, {&실모rows_with_hard_level, 9}, {&DEFAULT_ROWS_ORDER, 42},
        {&시트_DEFAULT_ORDER, 43}, {&tools::DEFAULT_ROWS_ORDER, 35}, {&tools::시트_DEFAULT_ORDER, 36}};
    for (auto [table, n] : cases) EXPECT_EQ(table->size(), n) << table->join(",").toStdString();
    EXPECT_EQ(문제_type_level_keys().size(), 26 + 16 + 1);
}

TEST(TypeTables, OrdersThatDiffer) {
    EXPECT_LT(실모rows.indexOf("함축의미"), 실모rows.indexOf("내용일치(한)"));
    EXPECT_LT(문제rows.indexOf("내용일치(한)"), 문제rows.indexOf("내용일치"));
    EXPECT_LT(문제rows_with_options.indexOf("내용일치"), 문제rows_with_options.indexOf("내용일치(한)"));
    EXPECT_EQ(DEFAULT_ROWS_ORDER.mid(0, 6),
              (QStringList{"지문분석", "한글해석", "단어정리", "직독직해", "한줄해석연습", "한줄영작연습"}));
    EXPECT_EQ(DEFAULT_ROWS_ORDER.mid(6, 27), 문제rows);
    EXPECT_EQ(DEFAULT_ROWS_ORDER.mid(40), (QStringList{"실전모의고사", "기출문제세트"}));
    EXPECT_FALSE(DEFAULT_ROWS_ORDER.contains("음성파일"));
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
    EXPECT_EQ(sheet_name_for_key("한글해석_선택"), "한글해석");
    EXPECT_EQ(sheet_name_for_key("빈칸추론_Hard"), "빈칸추론_Hard");
    EXPECT_EQ(sheet_kind("동반의어_Normal"), "동반의어");
    EXPECT_EQ(sheet_kind("동형문제 2회"), "동형문제");
    EXPECT_EQ(sheet_kind("실전모의고사 3회"), "실전모의고사");
    EXPECT_EQ(sheet_kind("기출문제세트1"), "기출문제세트");
}

TEST(TypeTables, StorageKeys) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"내용일치(한)_Hard", "내용일치한"}, {"동형문제 2회", "동형문제"}, {"동형문제 3회", "동형문제"},
        {"빈칸추론_Hard", "빈칸추론"},       {" 주제 ", "주제"},          {"", ""},
        {"내용일치_Normal_실모", "내용일치"}};
    for (auto& [in, out] : cases) EXPECT_EQ(storage_key_from_sheet(in), out) << in.toStdString();
    EXPECT_EQ(storage_key_from_sheet("내용일치_Normal_실모", false), "내용일치_실모");
    // a decomposed (NFD) name gives the composed key
    const QString nfd = QStringLiteral("내용일치(한)").normalized(QString::NormalizationForm_D);
    ASSERT_NE(nfd, QStringLiteral("내용일치(한)"));
    EXPECT_EQ(_normalize_storage_key(nfd), QStringLiteral("내용일치한"));
}
