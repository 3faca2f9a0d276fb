// A workbook saved through the fast path (changed sheets in deflated pieces, the others
// copied as stored) against openpyxl, unzip and LibreOffice.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "package_oracle_helpers.h"
#include "platform/xlsx/workbook.h"

// Fills three sheets, takes a first snapshot, then saves twice with only the second sheet changed.
// After that it checks raw bytes, openpyxl values and LibreOffice's CSV.
TEST(XlsxSaveOracles, ChangedSheetsReadBackEverywhereAndUntouchedOnesStayByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("과제.xlsx"));
    const QStringList names = {QStringLiteral("대기열"), QStringLiteral("빈칸추론_Normal"), QStringLiteral("순서_Normal")};
    {
        auto wb = xlsx::Workbook::create(names[0]);
        // s == 0 reuses the sheet that create() made; the others are appended, so the sheet order
        // follows `names`.
        for (int s = 0; s < 3; ++s) {
            xlsx::Sheet& sheet = s ? wb->append_sheet(names[s]) : wb->sheet_at(0);
            for (int r = 1; r <= 120; ++r)
                for (int c = 1; c <= 3; ++c) sheet.set_text(r, c, QStringLiteral("%1 시트 %2행 passage %3").arg(s).arg(r).arg(c));
        }
        wb->save_as(path);
    }
    // The baseline is the first full save, before any fast-path save.
    const auto before = package_oracle::zip_view(path);
    // two saves of the same open workbook: the second reuses the pieces of the first
    auto wb = xlsx::Workbook::open(path);
    xlsx::Sheet& sheet = wb->sheet(names[1]);
    sheet.set_text(50, 2, QStringLiteral("바뀐 문제 one"));
    wb->save();
    // Row 121 is new and holds leading spaces, quotes, & and < plus a newline, all of which the
    // writer must escape.
    sheet.set_text(121, 1, QStringLiteral("  새 행, \"따옴표\" & <꺾쇠>\n둘째 줄"));
    sheet.set_text(7, 3, QStringLiteral("바뀐 문제 two"));
    wb->save();

    EXPECT_TRUE(package_oracle::unzip_test(path));
    const auto after = package_oracle::zip_view(path);
    // The same hash of local header and data means these parts were copied as stored, not
    // rewritten.
    for (const char* untouched : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet3.xml", "xl/styles.xml"})
        EXPECT_EQ(after[untouched]["raw"], before[untouched]["raw"]) << untouched;
    EXPECT_NE(after["xl/worksheets/sheet2.xml"]["raw"], before["xl/worksheets/sheet2.xml"]["raw"]);

    const auto cells = package_oracle::openpyxl_cells(path);
    for (int s = 0; s < 3; ++s) {
        const auto& got = cells[names[s].toStdString()];
        for (int r = 1; r <= 120; ++r)
            for (int c = 1; c <= 3; ++c) {
                QString want = QStringLiteral("%1 시트 %2행 passage %3").arg(s).arg(r).arg(c);
                if (s == 1 && r == 50 && c == 2) want = QStringLiteral("바뀐 문제 one");
                if (s == 1 && r == 7 && c == 3) want = QStringLiteral("바뀐 문제 two");
                // Builds openpyxl's coordinate key, e.g. c=2, r=50 gives "B50".
                const std::string ref = (xlsx::column_letter(c) + QString::number(r)).toStdString();
                EXPECT_EQ(got[ref], want.toStdString()) << names[s].toStdString() << " " << ref;
            }
    }
    EXPECT_EQ(cells[names[1].toStdString()]["A121"], "  새 행, \"따옴표\" & <꺾쇠>\n둘째 줄");

    const auto csv = package_oracle::libreoffice_csv(path);
    ASSERT_TRUE(csv.contains(names[1].toStdString())) << csv.dump();
    const QString text = QString::fromStdString(csv[names[1].toStdString()].get<std::string>());
    EXPECT_TRUE(text.contains(QStringLiteral("바뀐 문제 one")));
    EXPECT_TRUE(text.contains(QStringLiteral("바뀐 문제 two")));
    EXPECT_TRUE(text.contains(QStringLiteral("1 시트 120행 passage 3")));
}
