// Hostile and extreme workbooks (tests/fixtures/hostile_xlsx, made by xlsx_hostile.py):
// each ends in a clear error or reads in bounded time and memory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "platform/xlsx/workbook.h"
#include "platform/xlsx/xlsx_internal.h"
#include "support/test_support.h"

using xlsx::ErrorKind;

namespace {

QString fixture(const char* name) {
    return QDir(testing_support::fixtures_dir()).filePath(QStringLiteral("hostile_xlsx/%1.xlsx").arg(name));
}

// The error of reading the second sheet ("빈칸추론_Normal"), or nothing.
std::optional<xlsx::Error> second_sheet_error(const QString& path) {
    auto wb = xlsx::Workbook::open(path, {.read_only = true});
    EXPECT_EQ(wb->sheet(QStringLiteral("대기열")).text(1, 1), "id-1");
    try {
        wb->sheet(QStringLiteral("빈칸추론_Normal")).max_row();
    } catch (const xlsx::Error& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace

TEST(XlsxHostile, RowsColumnsAndSizesBeyondTheLimitsAreBadParts) {
    struct Case {
        const char* name;
        const char* says;  // a piece of the message
    };
    for (const Case& c : {Case{"row_int_max", "Row 2147483647"}, Case{"row_100m", "Row 100000000"},
                          Case{"column_beyond", "XFE1"}, Case{"row_attr_beyond", "Row 1048577"},
                          Case{"size_claim_2g", "xl/worksheets/sheet2.xml"},
                          Case{"size_claim_ratio", "xl/worksheets/sheet2.xml"},
                          Case{"deep_rich_text", "XML이 256단계보다 깊게 중첩되어 있습니다: xl/worksheets/sheet2.xml"}}) {
        SCOPED_TRACE(c.name);
        const double cpu_before = testing_support::thread_cpu_ms();
        auto e = second_sheet_error(fixture(c.name));
        const double cpu = testing_support::thread_cpu_ms() - cpu_before;
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->kind(), ErrorKind::BadPart);
        EXPECT_TRUE(e->message().contains(QString::fromUtf8(c.says))) << e->message().toStdString();
        EXPECT_LT(cpu, 5000);  // bounded: no allocation of the claimed size, no loop over rows
        // a verifying open refuses the workbook as a whole
        try {
            xlsx::Workbook::open(fixture(c.name), {.read_only = true, .verify_sheets = true});
            ADD_FAILURE() << "verified";
        } catch (const xlsx::Error& v) {
            EXPECT_EQ(v.kind(), ErrorKind::BadPart);
        }
    }
}

TEST(XlsxHostile, OneLegalFarCellCostsAboutASmallSheet) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("far.xlsx"));
    QFile::copy(fixture("far_legal"), path);
    auto wb = xlsx::Workbook::open(path);
    xlsx::Sheet& s = wb->sheet(QStringLiteral("빈칸추론_Normal"));
    EXPECT_EQ(s.max_row(), 1048576);
    EXPECT_EQ(s.used_rows(), (std::vector<int>{1, 1048576}));
    EXPECT_EQ(s.row(1048576, 2)[0].text, "먼 행");
    EXPECT_TRUE(s.row(500000, 2)[0].is_empty());
    s.set_text(1048576, 2, QStringLiteral("바뀜"));
    EXPECT_THROW(s.set_text(1048577, 1, QStringLiteral("x")), xlsx::Error);
    wb->save();
    auto again = xlsx::Workbook::open(path, {.read_only = true});
    EXPECT_EQ(again->sheet(QStringLiteral("빈칸추론_Normal")).text(1048576, 2), "바뀜");
}

TEST(XlsxHostile, DateSerialsNoDateCanHaveReadAsNumbers) {
    auto wb = xlsx::Workbook::open(fixture("date_1e308"), {.read_only = true});
    xlsx::Sheet& s = wb->sheet(QStringLiteral("빈칸추론_Normal"));
    EXPECT_EQ(s.cell(1, 1).type, xlsx::CellValue::Type::Number);
    EXPECT_EQ(s.text(1, 1), "1e+308");
    EXPECT_EQ(s.text(1, 2), "-1e+308");
    EXPECT_EQ(s.cell(1, 3).type, xlsx::CellValue::Type::Date);
    EXPECT_EQ(s.text(1, 3), "2023-03-15 12:00:00");
    EXPECT_EQ(s.cell(1, 4).type, xlsx::CellValue::Type::Number);  // after 9999-12-31
    using xlsx::detail::serial_date_text;
    EXPECT_EQ(serial_date_text(std::numeric_limits<double>::infinity(), false), "inf");
    EXPECT_EQ(serial_date_text(9.3e18, true), "9.3e+18");
    EXPECT_EQ(serial_date_text(std::numeric_limits<double>::quiet_NaN(), false), "nan");
}

// Six sheets of 480 MB of blanks in a 2.9 MB file: each part under the per-part limit,
// together far over the workbook's. Refused at open, before anything is inflated.
TEST(XlsxHostile, PartsInflatingBeyondTheWorkbookLimitTogetherAreRefusedAtOpen) {
    QTemporaryDir dir;
    const auto made = testing_support::run_process(
        QStringLiteral("/usr/bin/python3"),
        {QDir(testing_support::fixtures_dir()).filePath(QStringLiteral("xlsx_hostile.py")), dir.path(),
         QStringLiteral("whitespace_bomb")});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    const QString path = dir.filePath(QStringLiteral("whitespace_bomb.xlsx"));
    for (bool verify : {false, true}) {
        const double cpu_before = testing_support::thread_cpu_ms();
        try {
            xlsx::Workbook::open(path, {.read_only = true, .verify_sheets = verify});
            ADD_FAILURE() << "opened";
        } catch (const xlsx::Error& e) {
            EXPECT_TRUE(e.is_invalid_file());
            EXPECT_TRUE(e.message().startsWith("너무 큽니다: 압축을 풀면 2747 MB(으)로 한도 1024 MB을(를) 넘습니다"))
                << e.message().toStdString();
        }
        EXPECT_LT(testing_support::thread_cpu_ms() - cpu_before, 1000);  // nothing inflated
    }
}

// One cell in column XFD: the row holding it reads as its cells, the other rows are not
// widened to it.
TEST(XlsxHostile, AFarColumnCostsItsOwnCellOnly) {
    auto wb = xlsx::Workbook::open(fixture("far_column"), {.read_only = true});
    const xlsx::Sheet& s = wb->sheet(QStringLiteral("빈칸추론_Normal"));
    EXPECT_EQ(s.max_column(), 16384);
    const std::vector<xlsx::RowCell> first = s.row_cells(1);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2].column, 16384);
    EXPECT_EQ(first[2].value.text, "먼 열");
    EXPECT_EQ(s.used_columns(1), (std::vector<int>{1, 2, 16384}));
    EXPECT_EQ(s.used_columns(2), (std::vector<int>{1, 2}));
    EXPECT_TRUE(s.row_cells(1501).empty());
}
