// The mock sheet's type order: the settings file, the sort key, the sort of a sheet in the
// file (read back with openpyxl) and the drag move.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/type_tables.h"
#include "mocktest/question_type_order.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"

namespace {

// Runs openpyxl over the saved workbook so the check does not read back through the project's own
// xlsx code. It prints the sheet names in order, and for each sheet its first three columns of
// every row up to max_row plus the width of column E, as one JSON object.
QJsonObject read_back(const QString& path) {
    const auto r = testing_support::run_python(R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "data": {}}
for ws in wb.worksheets:
    rows = [[c.value for c in row] for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=3)]
    out["data"][ws.title] = {"rows": rows, "E": ws.column_dimensions["E"].width}
print(json.dumps(out))
)PY",
                                               {path});
    // A failed script shows its stderr here. Its stdout is then not JSON, so fromJson gives a null
    // document and object() is empty, which makes the later lookups fail instead of crashing.
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

}  // namespace

// Each key is (type_rank, level_rank). The type is the text after the first " // ", trimmed, up to
// "_Normal" or "_Hard". Its rank is its index in the order, or 999 when it is not listed. The
// level is 0 for Normal, 1 for Hard, 2 with no suffix, and 3 when there is no " // " field at all.
TEST(QuestionTypeOrder, SortKeys) {
    const QStringList order = {"어휘3단계", "빈칸추론", "순서"};
    struct Case {
        QString a;
        int type, level;
    } cases[] = {
        {"P1 // 빈칸추론_Normal", 1, 0}, {"P1 // 빈칸추론_Hard", 1, 1}, {"P1 // 순서", 2, 2},
        {"P1 (2) // 어휘3단계_Normal // x", 0, 0}, {"P1 //  순서_Hard ", 2, 1}, {"P1 // 주제_Normal", 999, 0},
        {"", 999, 3}, {"plain", 999, 3},
    };
    // Permutation example with (type, level) keys: a (999,1), b (999,0), c 순서 (2,0), d 제목 (999,2).
    // Sorting them gives c, b, a, d, which as original indices is {2, 1, 0, 3}.
    for (const Case& c : cases) {
        const auto k = mocktest::type_sort_key(c.a, order);
        EXPECT_EQ(k.type_rank, c.type) << c.a.toStdString();
        EXPECT_EQ(k.level_rank, c.level) << c.a.toStdString();
    }
    // unlisted types after the listed ones, by level then position, whatever their types
    EXPECT_EQ(mocktest::type_sort_permutation({"a // 주제_Hard", "b // 요지_Normal", "c // 순서_Normal", "d // 제목"}, order),
              (std::vector<int>{2, 1, 0, 3}));
}

TEST(QuestionTypeOrder, SettingsFileAndDialogOrder) {
    testing_support::TempHome home;
    // The settings folder does not exist yet. The save below has to create it, and the first load
    // must fall back to the default.
    const QString file = mocktest::sort_settings_path(QDir(home.path()).filePath("new/folder"));
    EXPECT_EQ(mocktest::load_question_type_order(file, tables::실모rows), tables::실모rows);  // missing
    QStringList mine = tables::실모rows;
    // Moving the last type to the front makes the saved order differ from the default, so a load
    // that ignored the file would fail.
    mine.move(mine.size() - 1, 0);
    ASSERT_TRUE(mocktest::save_question_type_order(file, mine));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Two-space indented JSON with the order under the key question_type_order.
    EXPECT_TRUE(text.startsWith("{\n  \"question_type_order\": [\n    \"")) << text.toStdString();
    EXPECT_TRUE(text.contains(mine.first().toUtf8()));  // non-ASCII kept
    EXPECT_EQ(mocktest::load_question_type_order(file, tables::실모rows), mine);

    // an order saved before a type existed: the sort uses it as stored, the dialog appends
    QStringList old = tables::실모rows.mid(0, 5);
    // An order of only five types, reversed, like one saved before the other fifteen types
    // existed.
    std::reverse(old.begin(), old.end());
    ASSERT_TRUE(mocktest::save_question_type_order(file, old));
    EXPECT_EQ(mocktest::load_question_type_order(file, tables::실모rows), old);
    // The dialog shows the stored five first and then the missing types, so all 20 can be dragged.
    const QStringList dialog = mocktest::order_for_dialog(file, tables::실모rows);
    EXPECT_EQ(dialog.mid(0, 5), old);
    EXPECT_EQ(dialog.last(), tables::실모rows.last());
    EXPECT_EQ(dialog.size(), tables::실모rows.size());

    // unreadable or without the key: the default
    for (const QByteArray& bad : {QByteArray("{not json"), QByteArray("{\"other\": 1}"), QByteArray("[1]")}) {
        QFile w(file);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(bad);
        w.close();
        EXPECT_EQ(mocktest::load_question_type_order(file, tables::실모rows), tables::실모rows) << bad.toStdString();
    }
}

// The moved type lands just before the target index, counted in the list before the move. Moving
// forward therefore ends one place lower: from index 0 to target 19 it ends at 18.
TEST(QuestionTypeOrder, DragMovesJustBeforeTheTarget) {
    const QStringList order = tables::실모rows;
    ASSERT_EQ(order.size(), 20);
    const int vocab = static_cast<int>(order.indexOf("어휘3단계"));
    ASSERT_GE(vocab, 0);
    EXPECT_EQ(mocktest::move_dragged_type(order, vocab, 19).indexOf("어휘3단계"), 18);  // 19th
    const int same_form = static_cast<int>(order.indexOf("동형문제"));
    ASSERT_GE(same_form, 0);
    EXPECT_EQ(mocktest::move_dragged_type(order, same_form, 0).first(), "동형문제");
    EXPECT_EQ(mocktest::move_dragged_type(order, 0, 19).indexOf(order[0]), 18);
    EXPECT_EQ(mocktest::move_dragged_type(order, 19, 0).first(), order[19]);
    // Target equal to source is a no-op, and a target of 20, one past the last index, leaves the
    // order unchanged too.
    EXPECT_EQ(mocktest::move_dragged_type(order, 4, 4), order);
    EXPECT_EQ(mocktest::move_dragged_type(order, 4, 20), order);
}

TEST(QuestionTypeOrder, SortRewritesTheSheetInPlace) {
    testing_support::TempHome home;
    const QString file = QDir(home.path()).filePath("mock.xlsx");
    auto wb = xlsx::Workbook::create("대기열");
    xlsx::Sheet& s = wb->append_sheet("실전모의고사 1회");
    // Row 3 gets only column 2, so it has no sort text; "plain" has no " // " field. Both sort
    // last with key (999,3).
    const QStringList a = {"a // 순서_Normal", "b // 빈칸추론_Hard", "", "c // 빈칸추론_Normal", "plain", "d // 어휘3단계_Normal"};
    for (int i = 0; i < a.size(); ++i) {
        // Column 2 holds q0..q5, so the check can see that whole rows move together and not just
        // column 1.
        if (!a[i].isEmpty()) s.set_text(i + 1, 1, a[i]);
        s.set_text(i + 1, 2, QStringLiteral("q%1").arg(i));
    }
    // A second sheet named like a type, with no rows, used below for the empty case.
    wb->append_sheet("순서_Normal");
    wb->save_as(file);
    ASSERT_TRUE(mocktest::sort_mock_sheet_by_type(file, "실전모의고사 1회", tables::실모rows, SavedInto::not_open()));
    const QJsonObject back = read_back(file);
    QStringList got, b;
    for (const auto& row : back["data"]["실전모의고사 1회"]["rows"].toArray()) {
        got << row.toArray().at(0).toString();
        b << row.toArray().at(1).toString();
    }
    // Listed types come first by rank: 어휘3단계 before 빈칸추론 before 순서, with Normal before Hard within
    // a type. Then "" (row 3) and "plain" (row 5) keep their original relative order.
    EXPECT_EQ(got, (QStringList{"d // 어휘3단계_Normal", "c // 빈칸추론_Normal", "b // 빈칸추론_Hard", "a // 순서_Normal", "", "plain"}));
    EXPECT_EQ(b, (QStringList{"q5", "q3", "q1", "q0", "q2", "q4"}));
    // The sort also sets column E to width 60.
    EXPECT_EQ(back["data"]["실전모의고사 1회"]["E"].toDouble(), 60);
    EXPECT_EQ(back["sheets"].toArray().at(1).toString(), "실전모의고사 1회");  // keeps its place
    // A sheet with no rows is not rewritten and returns false, while a missing sheet throws
    // xlsx::Error.
    EXPECT_FALSE(mocktest::sort_mock_sheet_by_type(file, "순서_Normal", tables::실모rows, SavedInto::not_open()));  // no rows
    EXPECT_THROW(mocktest::sort_mock_sheet_by_type(file, "없는 시트", tables::실모rows, SavedInto::not_open()), xlsx::Error);
}
