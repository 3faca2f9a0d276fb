// The past-exam import's rules: the composed block and key, the rate text, months and
// filters, the sorts, set names, and the set rows written into a workbook (read back with
// openpyxl); the banks against the stand-in.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "library/past_exam_import.h"
#include "platform/xlsx/workbook.h"
#include "support/standin.h"
#include "support/test_support.h"

using namespace library;

namespace {

// A bank row where only the id, type, rate and explanation vary. The vocabulary cell has padded
// and blank lines to show how they are cleaned, and the last value checks that a column past the
// known ones is carried along.
BankRow row(const QString& id, const QString& type, const QString& rate, const QString& e = {}) {
    return {id, "passage " + id, "question", "②", e, "해석", "word 단어\n term 용어 \n\n", rate,
            "0.05", "0.65", "0.1", "0.1", "0.1", type, "extra"};
}

}  // namespace

TEST(PastExamRules, BlockKeyAndSetRow) {
    const BankRow r = row("24-03-고1-18", "빈칸추론", "0.65");
    const QStringList s = set_row(r);
    EXPECT_EQ(s[0], "24-03-고1-18 // 빈칸추론_Normal");
    // The vocabulary lines are trimmed, the blank ones dropped, and the rest joined with " / ".
    EXPECT_EQ(s[4], "[해석] 해석\n[어휘] word 단어 / term 용어\n[정답률] 0.65\n"
                    "[선지 선택 비율] ①: 0.05 ②: 0.65 ③: 0.1 ④: 0.1 ⑤: 0.1");
    EXPECT_EQ(s[1], "passage 24-03-고1-18");
    EXPECT_EQ(s[14], "extra");  // a further bank column lands in the same set column
    // A non-empty explanation goes first, as a [해설] line before the [해석] line.
    EXPECT_TRUE(compose_explanation(row("x", "t", "1", "풀이")).startsWith("[해설] 풀이\n[해석] 해석\n"));
    // An empty type still gives the " // " and the "_Normal" level.
    EXPECT_EQ(set_row(row("24-03-고1-18", "", "0.65"))[0], "24-03-고1-18 // _Normal");
    // Leading blanks before the id are ignored, and everything from " // " on is dropped.
    EXPECT_EQ(passage_id_of_key(" 24-03-고1-18 // 빈칸추론_Normal"), "24-03-고1-18");
    EXPECT_TRUE(preview_text(r).startsWith("question\n\n정답: ②\n정답률: 65%\n선지 선택 비율: ①: 0.05 ②: 0.65"));

    // Rates are read as fractions and shown as whole percents. 0.65 gives 65%, while 0.125 and
    // 0.375 (12.5 and 37.5) give 12% and 38%, so a tie goes to the even number. -0.004 shows as
    // 0%, not -0%, and text that is no number passes through unchanged.
    const std::vector<std::pair<QString, QString>> rates{
        {"0.65", "65%"}, {"0.125", "12%"}, {"0.375", "38%"}, {"", ""}, {"n/a", "n/a"}, {"1", "100%"},
        // a rate far outside 0..1 is a short number, never hundreds of digits; one past a double's
        // range stays text
        {"9999.99", "999999%"}, {"10000", "1e+06%"}, {"1e300", "1e+302%"}, {"-1e17", "-1e+19%"},
        {"123456.7", "1.23457e+07%"}, {"-0.004", "0%"}, {"1e307", "1e307"}, {"nan", "nan"}};
    for (const auto& [in, out] : rates) EXPECT_EQ(rate_text(in), out) << in.toStdString();
}

TEST(PastExamRules, MonthsFiltersSortsAndNames) {
    const std::vector<BankRow> bank{row("24-03-고1-18", "빈칸추론", "0.65"), row("24-11-고1-20", "빈칸추론", "n/a"),
                                    row("24-3-고1-5", "목적", ""),           row("24-03-고2-18", "빈칸추론", ""),
                                    row("24-03-고1-41~42", "장문독해1", ""), row("24-03-고1-18", "빈칸추론", "0.65"),
                                    row("24-06-고1-18x", "빈칸추론", "")};
    // Months come from every id of that year and grade, zero-padded or not ("24-3-고1-5" gives 3).
    // Each month appears once, in numeric order, so 11 follows 6, and the 고2 id adds nothing.
    EXPECT_EQ(bank_months(bank, "2024", "고1"), (QStringList{"3", "6", "11"}));
    EXPECT_EQ(whole_exam_prefix("2024", "3월", "1학년"), "24-03-고1");
    // An empty month or one that is no number gives no prefix.
    EXPECT_EQ(whole_exam_prefix("2024", "", "1학년"), "");
    EXPECT_EQ(whole_exam_prefix("2024", "x월", "1학년"), "");
    // The prefix needs the zero-padded month, so "24-3-고1-5" is not part of this exam. The second
    // copy of 24-03-고1-18 is kept out of the rows and reported as a duplicate.
    const BankListing whole = list_whole_exam(bank, "24-03-고1");
    ASSERT_EQ(whole.rows.size(), 2u);
    EXPECT_EQ(cell(whole.rows[1], 0), "24-03-고1-41~42");
    EXPECT_EQ(whole.duplicates, (QStringList{"24-03-고1-18"}));
    const BankListing by_type = list_by_type(bank, "2024", "1학년", "빈칸추론");
    QStringList ids;
    for (const auto& r : by_type.rows) ids << cell(r, 0);
    // The grade and the whole question number must match, so the 고2 id and "18x" are left out.
    EXPECT_EQ(ids, (QStringList{"24-03-고1-18", "24-11-고1-20"}));  // not 고2, not "18x"
    EXPECT_TRUE(is_question_id_of("24-03-고1-41~42", "2024", "고1"));

    // Ascending by the rate's number, with empty rates last either way: n/a as 0, then 7%, then
    // 65%, then the empty one.
    EXPECT_EQ(order_by_rate({"65%", "", "7%", "n/a"}, true), (std::vector<int>{3, 2, 0, 1}));   // n/a counts as 0
    EXPECT_EQ(order_by_rate({"65%", "", "7%"}, true), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(order_by_rate({"65%", "", "7%"}, false), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(order_by_rate({"7%", "7%", ""}, false), (std::vector<int>{0, 1, 2}));  // equal keys keep their order
    // The two equal ids keep their input order, index 0 before index 2.
    EXPECT_EQ(order_by_id({"24-03-고1-2", "24-03-고1-18", "24-03-고1-2"}, true), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(order_by_id({"24-03-고1-2", "24-03-고1-18"}, false), (std::vector<int>{0, 1}));

    // The lowest unused number is chosen, so the gap at 2 is filled before any number past 3.
    EXPECT_EQ(next_set_name({"대기열", "기출문제세트1", "기출문제세트3"}), "기출문제세트2");
    EXPECT_EQ(existing_sets({"대기열", "기출문제세트", "빈칸추론", "기출문제세트2"}), (QStringList{"기출문제세트", "기출문제세트2"}));
    EXPECT_EQ(bank_file_for_id("24-03-고1-18"), "2024.xlsx");
    EXPECT_EQ(bank_file_for_id("24-03-고1"), "");

    http::Response r;
    r.status = 200;
    r.body = R"({"years": []})";
    // An empty year list from the server gives the fallback years.
    EXPECT_EQ(parse_years(r), (QStringList{"2024", "2023"}));
    r.body = R"({"years": ["2025", "2019"]})";
    EXPECT_EQ(parse_years(r), (QStringList{"2025", "2019"}));
}

TEST(PastExamRules, SetRowsWrittenOnceEachReadByOpenpyxl) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/p.xlsx";
    auto wb = xlsx::Workbook::create("대기열");
    wb->append_sheet("기출문제세트1").set_text(1, 1, "24-03-고1-2 // 목적_Normal");
    wb->save_as(path);
    // The id already in 기출문제세트1 is skipped and returned, and the other row goes below it. A set
    // sheet that does not exist yet is created.
    EXPECT_EQ(write_set_rows(*wb, "기출문제세트1", {row("24-03-고1-2", "목적", "0.1"), row("24-03-고1-18", "빈칸추론", "0.65")}),
              (QStringList{"24-03-고1-2"}));
    EXPECT_TRUE(write_set_rows(*wb, "기출문제세트2", {row("24-03-고1-18", "빈칸추론", "0.65")}).isEmpty());
    wb->save();
    const auto r = testing_support::run_python(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames)
ws = wb["기출문제세트1"]
print(ws.max_row, ws["A2"].value, ws["O2"].value)
print(repr(ws["E2"].value))
)"),
                                               {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // Row 2 is the appended row. Its extra value lands in O, the 15th column, and the explanation
    // block keeps its line feeds inside one cell.
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(),
              "['대기열', '기출문제세트1', '기출문제세트2']\n2 24-03-고1-18 // 빈칸추론_Normal extra\n"
              "'[해석] 해석\\n[어휘] word 단어 / term 용어\\n[정답률] 0.65\\n[선지 선택 비율] ①: 0.05 ②: 0.65 ③: 0.1 ④: 0.1 ⑤: 0.1'");
}

TEST(PastExamStandin, YearsBanksAndTheCache) {
    testing_support::StandinServer server;
    ASSERT_TRUE(server.running());
    clear_cache();
    const QString base = server.base_url();
    EXPECT_EQ(fetch_years(base), (QStringList{"2024", "2023"}));
    auto [f, status] = download_bank(base, "2024.xlsx", {});
    ASSERT_TRUE(f);
    const BankRead bank = read_bank(f->data());
    ASSERT_EQ(bank.outcome, BankRead::Outcome::Ok);
    EXPECT_EQ(bank_months(bank.rows, "2024", "고1"), (QStringList{"3", "11"}));
    EXPECT_EQ(cell(bank.rows[0], 14), "extra 24-03-고1-18");
    EXPECT_EQ(download_bank(base, "1999.xlsx", {}).second, 404);
    EXPECT_EQ(download_bank(base, "../2024.xlsx", {}).second, 404);
    EXPECT_EQ(server.requests("/get_excel_file/").size(), 2u);
    EXPECT_EQ(read_bank("not a workbook").outcome, BankRead::Outcome::Unreadable);
    // the year list that never answers gives the fallback
    server.script("/list_excel_files", testing_support::StandinReply::json(200, {{"years", {"2030"}}}).until_released());
    EXPECT_EQ(fetch_years(base, 0.5), (QStringList{"2024", "2023"}));
    clear_cache();
}
