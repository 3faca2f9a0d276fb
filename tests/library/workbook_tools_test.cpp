// The workbook tools' logic on real files: the canonical sheet order, the row sorts, the
// sheet-order tool, the merger, the passage deletion and the single-sheet tools. Workbooks
// are made with openpyxl and what we wrote is read back with openpyxl.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "core/type_tables.h"
#include "library/exam_library_merge.h"
#include "library/openpyxl_dump.h"
#include "library/workbook_tools.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"
#include "workbook/project_workbook.h"
#include "tableedit_fake_host.h"

namespace wt = workbook_tools;
using tableedit_test::column_of;
using tableedit_test::read_workbook;
using tableedit_test::sheet_spec;

namespace {

// Builds a workbook with openpyxl, the sheets in order.
void make_workbook(const QString& path, const std::vector<QJsonObject>& list) {
    QJsonArray sheets;
    for (const QJsonObject& s : list) sheets.append(s);
    tableedit_test::make_workbook(path, sheets);
}
QJsonObject sheet(const QString& name, const QJsonArray& rows) { return sheet_spec(name, rows); }
// Each row holds the id in column A, or null for an empty id so that the cell is left out, and
// "text of <id>" in B, which shows whether a row moved whole.
QJsonArray ids(const QStringList& values) {
    QJsonArray rows;
    for (const QString& v : values) rows.append(QJsonArray{v.isEmpty() ? QJsonValue() : QJsonValue(v), QStringLiteral("text of ") + v});
    return rows;
}

// The sheet names in workbook order, as the reader lists them under "__order__".
QStringList names_of(const QJsonObject& wb) {
    QStringList out;
    for (const auto& v : wb["__order__"].toArray()) out << v.toString();
    return out;
}
QStringList column_a(const QJsonObject& wb, const QString& sheet) { return column_of(wb, sheet, 0); }
QJsonObject data(const QJsonObject& wb, const QString& sheet) { return wb[sheet].toObject(); }
double width(const QJsonObject& wb, const QString& sheet, const char* column) {
    return data(wb, sheet)["widths"].toObject()[column].toDouble();
}
// A SHA-256 of the file's bytes. Comparing it before and after a call shows that a refused tool
// wrote nothing.
QByteArray digest(const QString& path) {
    return QCryptographicHash::hash(tableedit_test::file_bytes(path), QCryptographicHash::Sha256);
}

// One tool run over a file, and the file it writes its result to.
struct ToolRun {
    const char* tool;
    std::function<void()> run;
    // The file the run wrote and the test reads back, or, where a run must fail, the failure text
    // it must give.
    QString result;
};

// Each test works in its own temporary home directory, and path() names a file inside it.
class WorkbookTools : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(home.path()).filePath(name); }
    testing_support::TempHome home;
};

}  // namespace

// ---- the canonical order ---------------------------------------------------------------------

TEST(SheetSortKey, OrdersByKindThenLevelThenName) {
    const QStringList sheets = {"주제_Normal", "실전모의고사 1회", "빈칸추론_Hard", "대기열", "어휘1단계_Normal",
                                "빈칸추론_Normal", "메모", "순서_Normal"};
    // Listed kinds come in table order, Normal before Hard within a kind, and names the table
    // lacks come after them, 메모 before 실전모의고사 1회.
    EXPECT_EQ(wt::sort_sheet_names(sheets, tables::시트_DEFAULT_ORDER),
              (QStringList{"대기열", "어휘1단계_Normal", "빈칸추론_Normal", "빈칸추론_Hard", "순서_Normal", "주제_Normal",
                           "메모", "실전모의고사 1회"}));
    // a bare listed kind sorts with its levelled sheets, after them
    EXPECT_EQ(wt::sort_sheet_names({"지문분석", "지문분석_Normal", "기출문제세트1", "동형문제 1회"}, tables::시트_DEFAULT_ORDER),
              (QStringList{"지문분석_Normal", "지문분석", "기출문제세트1", "동형문제 1회"}));
    // the merger's own list lacks 주제영작: it comes after every listed kind
    ASSERT_EQ(tables::tools::시트_DEFAULT_ORDER.size(), 36);
    EXPECT_EQ(wt::sort_sheet_names({"주제영작_Normal", "커스텀_Normal", "대기열", "실전모의고사"}, tables::tools::시트_DEFAULT_ORDER),
              (QStringList{"대기열", "커스텀_Normal", "실전모의고사", "주제영작_Normal"}));
}

// ---- row sorter ------------------------------------------------------------------------------

TEST_F(WorkbookTools, RowSortsPutEmptyIdsLastBothWays) {
    const QString file = path("rows.xlsx");
    make_workbook(file, {sheet("대기열", ids({"B2", "", "A1", "C3"}))});
    // Ascending puts the empty id last, and descending below keeps it last too.
    ASSERT_TRUE(wt::sort_current_sheet(file, "대기열", false, SavedInto::not_open()));
    EXPECT_EQ(column_a(read_workbook(file), "대기열"), (QStringList{"A1", "B2", "C3", ""}));
    ASSERT_TRUE(wt::sort_current_sheet(file, "대기열", true, SavedInto::not_open()));
    const QJsonObject wb = read_workbook(file);
    EXPECT_EQ(column_a(wb, "대기열"), (QStringList{"C3", "B2", "A1", ""}));
    // the row travels whole, and the sheet gets the tools' layout
    EXPECT_EQ(column_of(wb, "대기열", 1).first(), "text of C3");
    // The sorter also sets the column widths and wrapping that the tools give a sheet they write.
    EXPECT_EQ(width(wb, "대기열", "E"), 60);
    EXPECT_EQ(width(wb, "대기열", "B"), 80);
    EXPECT_TRUE(data(wb, "대기열")["wrap"].toBool());
}

TEST_F(WorkbookTools, QueueOrderUsesLastOccurrenceAndLeavesQueueAlone) {
    const QString file = path("queue.xlsx");
    make_workbook(file, {sheet("대기열", ids({"P2", "P1", "P3", "P1"})), sheet("빈칸추론_Normal", ids({"P1", "X9", "P3", "P2", "A0"})),
                         sheet("실전모의고사 1회", ids({"P2 // 순서_Normal", "P1 // 빈칸추론_Normal"})),
                         sheet("빈 시트", QJsonArray{})});
    wt::sort_all_sheets_by_queue(file, SavedInto::not_open());
    const QJsonObject wb = read_workbook(file);
    // The queue reads P2, P1, P3, P1, so the last positions are P2 at 0, P3 at 2 and P1 at 3. Ids
    // the queue lacks follow in ascending order, A0 before X9.
    EXPECT_EQ(column_a(wb, "빈칸추론_Normal"), (QStringList{"P2", "P3", "P1", "A0", "X9"}));
    EXPECT_EQ(column_a(wb, "대기열"), (QStringList{"P2", "P1", "P3", "P1"}));
    // This sheet does not take the queue's order, which would have put P2 first.
    EXPECT_EQ(column_a(wb, "실전모의고사 1회"), (QStringList{"P1 // 빈칸추론_Normal", "P2 // 순서_Normal"}));
    EXPECT_NE(width(wb, "대기열", "E"), 60);  // not rewritten

    const QString no_queue = path("noqueue.xlsx");
    make_workbook(no_queue, {sheet("순서_Normal", ids({"b", "a"}))});
    const QByteArray before = digest(no_queue);
    try {
        wt::sort_all_sheets_by_queue(no_queue, SavedInto::not_open());
        FAIL() << "no 대기열 must be refused";
    } catch (const wt::ToolError& e) {
        // The refusal comes before anything is written, so the file's bytes stay as they were.
        EXPECT_EQ(e.text(), "Sheet '대기열' not found.");
    }
    EXPECT_EQ(digest(no_queue), before);
}

TEST_F(WorkbookTools, NumbersStayNumbersThroughARewrite) {
    const QString file = path("numbers.xlsx");
    make_workbook(file, {sheet("대기열", QJsonArray{QJsonArray{12, "b"}, QJsonArray{3, "a"}, QJsonArray{"x", "c"}})});
    ASSERT_TRUE(wt::sort_current_sheet(file, "대기열", false, SavedInto::not_open()));
    const QJsonObject back = read_workbook(file);
    const QJsonArray rows = data(back, "대기열")["rows"].toArray();
    // 3 sorts before 12 as a number does, where as text "12" would come first. The text x comes
    // after both, and the numbers are written back as numbers.
    EXPECT_EQ(rows[0].toArray().at(0).toDouble(), 3);
    EXPECT_EQ(rows[1].toArray().at(0).toDouble(), 12);
    EXPECT_EQ(rows[2].toArray().at(0).toString(), "x");
}

// One cell in column XFD in a sheet of 1,500 rows (a 20 KB file): the row sorter reads and
// writes the cells that exist; the far cell moves with its row and widens no other.
TEST_F(WorkbookTools, TheRowSorterKeepsAFarColumnSheetSparse) {
    const QString file = path("far.xlsx");
    // The copy is made writable, since the tool rewrites it in place.
    ASSERT_TRUE(QFile::copy(QDir(testing_support::fixtures_dir()).filePath("hostile_xlsx/far_column.xlsx"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(wt::sort_current_sheet(file, "빈칸추론_Normal", false, SavedInto::not_open()));
    QStringList ids;
    // The expected column A is the ids sorted as text ("1", "10", "100", ...), the order the
    // ascending sort leaves them in.
    for (int i = 1; i <= 1500; ++i) ids << QString::number(i);
    std::sort(ids.begin(), ids.end());
    const QJsonObject cells = library_test::openpyxl_cells(file, "빈칸추론_Normal");
    // After the rewrite only A to E of each row and the one far cell exist, so the range up to XFD
    // is not filled in.
    EXPECT_EQ(cells["count"].toInt(), 1500 * 5 + 1);  // A-E of every row wrapped, and the far cell
    EXPECT_EQ(cells["wrapped"].toInt(), 1500 * 5 + 1);
    EXPECT_EQ(cells["past_e"].toObject(),
              (QJsonObject{{QStringLiteral("XFD%1").arg(ids.indexOf("420") + 1), "먼 열"}}));
    EXPECT_EQ(cells["column_a"].toVariant().toStringList(), ids);
    // The file stays small because only the cells that exist are written.
    EXPECT_LT(QFileInfo(file).size(), 200 * 1024);
}

// ---- sheet-order tool -------------------------------------------------------------------------

TEST_F(WorkbookTools, SheetOrderToolOrdersAndDropsEmptySheetsButTheQueue) {
    const QString file = path("order.xlsx");
    make_workbook(file, {sheet("주제_Normal", ids({"1"})), sheet("실전모의고사 1회", ids({"1 // 순서_Normal"})),
                         sheet("빈칸추론_Hard", ids({"1"})), sheet("대기열", QJsonArray{}), sheet("어휘1단계_Normal", ids({"1"})),
                         sheet("빈칸추론_Normal", QJsonArray{}), sheet("메모", ids({"memo"})), sheet("순서_Normal", ids({"1"}))});
    const QStringList removed = wt::order_sheets_and_drop_empty(file, tables::시트_DEFAULT_ORDER, SavedInto::not_open());
    // Only the empty 빈칸추론_Normal goes; the empty 대기열 is kept.
    EXPECT_EQ(removed, (QStringList() << "빈칸추론_Normal"));
    // The success text adds a line naming the removed sheets only when there are any.
    EXPECT_EQ(wt::sheet_order_success_text(removed), "실행이 완료되었습니다.\n빈 시트 삭제됨: 빈칸추론_Normal");
    EXPECT_EQ(wt::sheet_order_success_text({}), "실행이 완료되었습니다.");
    const QJsonObject wb = read_workbook(file);
    EXPECT_EQ(names_of(wb), (QStringList{"대기열", "어휘1단계_Normal", "빈칸추론_Hard", "순서_Normal", "주제_Normal", "메모",
                                          "실전모의고사 1회"}));
    // 메모, which the table lacks, still gets the tools' width and wrapping.
    EXPECT_EQ(width(wb, "메모", "A"), 10);
    EXPECT_TRUE(data(wb, "메모")["wrap"].toBool());
}

// ---- merger --------------------------------------------------------------------------------------

TEST_F(WorkbookTools, MergeJoinsSheetsInListOrderAndSortsThem) {
    const QString first = path("first.xlsx"), second = path("second.xlsx"), out = path("merged.xlsx");
    make_workbook(first, {sheet("대기열", ids({"f1", "f2", "f3"})), sheet("빈칸추론_Normal", ids({"f1", "f2"})),
                          sheet("주제영작_Normal", ids({"w1"}))});
    make_workbook(second, {sheet("순서_Normal", ids({"s1"})), sheet("대기열", ids({"s1", "s2"})), sheet("커스텀_Normal", ids({"c1"}))});
    wt::merge_excel_files({first, second}, out, tables::tools::시트_DEFAULT_ORDER, SavedInto::not_open());
    const QJsonObject wb = read_workbook(out);
    EXPECT_EQ(names_of(wb), (QStringList{"대기열", "빈칸추론_Normal", "순서_Normal", "커스텀_Normal", "주제영작_Normal"}));
    // 대기열 holds the first file's rows and then the second's, in input order. The sheets follow the
    // tools' list, with 주제영작_Normal, which the list lacks, last.
    EXPECT_EQ(column_a(wb, "대기열"), (QStringList{"f1", "f2", "f3", "s1", "s2"}));
    EXPECT_EQ(column_a(wb, "빈칸추론_Normal"), (QStringList{"f1", "f2"}));
    EXPECT_EQ(width(wb, "대기열", "D"), 20);
    // Wrapping reaches the empty cells of A to E as well as the filled ones.
    EXPECT_TRUE(data(wb, "대기열")["wrap_ae"].toBool());  // empty cells of A-E too

    // the same input twice gives its rows twice
    wt::merge_excel_files({second, second}, out, tables::tools::시트_DEFAULT_ORDER, SavedInto::not_open());
    // Inputs are not checked for repeats, so the rows come in once for each time their file is
    // named.
    EXPECT_EQ(column_a(read_workbook(out), "대기열"), (QStringList{"s1", "s2", "s1", "s2"}));

    // our own output (inline strings, copied as their bytes) merged again reads back the same
    const QString again = path("again.xlsx");
    wt::merge_excel_files({out, first}, again, tables::tools::시트_DEFAULT_ORDER, SavedInto::not_open());
    const QJsonObject twice = read_workbook(again);
    // The merged output, read as an input again, gives back its rows and column B unchanged,
    // before the rows of first.
    EXPECT_EQ(column_a(twice, "대기열"), (QStringList{"s1", "s2", "s1", "s2", "f1", "f2", "f3"}));
    EXPECT_EQ(column_of(twice, "대기열", 1),
              (QStringList{"text of s1", "text of s2", "text of s1", "text of s2", "text of f1", "text of f2", "text of f3"}));
}

TEST_F(WorkbookTools, MergeOutputPathsAndAFailedMergeLeavesTheOutputWhole) {
    // ".xlsx" is appended unless the name already ends in .xlsx in any letter case; ".xls" does
    // not count.
    EXPECT_EQ(wt::merge_output_path("/x/out"), "/x/out.xlsx");
    EXPECT_EQ(wt::merge_output_path("/x/out.XLSX"), "/x/out.XLSX");
    EXPECT_EQ(wt::merge_output_path("/x/out.xls"), "/x/out.xls.xlsx");
    const QString first = path("first.xlsx");
    make_workbook(first, {sheet("대기열", ids({"a"}))});
    EXPECT_TRUE(wt::same_file(first, path("FIRST.xlsx")));  // only the letter case differs
    // The ".." in the path is resolved before the comparison.
    EXPECT_TRUE(wt::same_file(first, QDir(home.path()).filePath("sub/../first.xlsx")));
    EXPECT_FALSE(wt::same_file(first, path("second.xlsx")));

    const QString out = path("out.xlsx");
    wt::merge_excel_files({first}, out, tables::tools::시트_DEFAULT_ORDER, SavedInto::not_open());
    const QByteArray before = digest(out);
    QFile broken(path("broken.xlsx"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a workbook");
    broken.close();
    try {
        // broken is named second, so the merge fails after first has already been read.
        wt::merge_excel_files({first, broken.fileName()}, out, tables::tools::시트_DEFAULT_ORDER, SavedInto::not_open());
        FAIL() << "a broken input must stop the merge";
    } catch (const wt::ToolError& e) {
        // The failure names the input that could not be read, followed by the reason.
        EXPECT_TRUE(e.text().startsWith("Failed to read " + broken.fileName() + ": ")) << e.text().toStdString();
    }
    // The output keeps its earlier bytes, and no ".~*" file is left behind in the directory.
    EXPECT_EQ(digest(out), before);
    EXPECT_EQ(QDir(home.path()).entryList({".~*"}, QDir::Files | QDir::Hidden).size(), 0);
}

// ---- passage deletion ------------------------------------------------------------------------------

TEST(PassageDeletion, PathShorteningAndTickRanges) {
    const QString long_path = "/home/teacher/documents/2026/semester-two/english/classes2/project.xlsx";
    ASSERT_EQ(long_path.size(), 71);
    // The 71-character path is cut to its file name behind "/.../". The 50-character one is kept
    // whole, so only paths longer than 50 characters are cut.
    EXPECT_EQ(wt::format_path_for_display(long_path), "/.../project.xlsx");
    EXPECT_EQ(wt::format_path_for_display("/home/t/project.xlsx"), "/home/t/project.xlsx");
    const QString fifty = "/" + QString(44, 'a') + ".xlsx";
    ASSERT_EQ(fifty.size(), 50);
    EXPECT_EQ(wt::format_path_for_display(fifty), fifty);

    std::vector<bool> states(7, false);
    std::optional<int> anchor;
    states[2] = true;  // box 2 pressed
    // A plain press makes box 2 the anchor.
    wt::apply_checkbox_press(states, anchor, 2, false);
    states[5] = true;  // Shift on box 5
    // Shift on box 5 gives boxes 2 to 5 the state box 5 now has, ticked, and box 5 becomes the
    // anchor.
    wt::apply_checkbox_press(states, anchor, 5, true);
    EXPECT_EQ(states, (std::vector<bool>{false, false, true, true, true, true, false}));
    states[3] = false;  // Shift on box 3 unticks 3-5
    // With the anchor at 5, Shift on box 3 gives boxes 3 to 5 its new state, unticked, and box 2
    // keeps its tick.
    wt::apply_checkbox_press(states, anchor, 3, true);
    EXPECT_EQ(states, (std::vector<bool>{false, false, true, false, false, false, false}));
    std::vector<bool> fresh(3, false);
    std::optional<int> none;
    fresh[1] = true;  // Shift with no earlier press only toggles its box
    wt::apply_checkbox_press(fresh, none, 1, true);
    EXPECT_EQ(fresh, (std::vector<bool>{false, true, false}));

    // The ticked ids come first, then the typed lines, trimmed and without blank lines. The
    // repeated P1 is kept.
    EXPECT_EQ(wt::deletion_list({"P1"}, " P2 \n\n P1\n"), (QStringList{"P1", "P2", "P1"}));
    EXPECT_EQ(wt::deletion_confirm_text({"P1", "P2"}, true),
              "아래 지문(들)을 현재 작업중인 파일의 대기열을 제외한 모든 유형에서 삭제합니다.\n"
              "삭제 후엔 복구할 수 없습니다. 삭제 하시겠습니까?\n\nP1 / P2");
}

TEST_F(WorkbookTools, DeletionMatchesWholeCellsAndRemovesEmptiedSheets) {
    const QString file = path("project.xlsx");
    make_workbook(file, {sheet("대기열", ids({"P1", "P2"})), sheet("빈칸추론_Normal", ids({"P1"})), sheet("순서_Normal", ids({"P1", "P2"})),
                         sheet("실전모의고사 1회", ids({"P1 // 빈칸추론_Normal"}))});
    const QByteArray before = digest(file);
    // letter case differs: nothing goes
    wt::DeletionOutcome none = wt::perform_deletion(file, wt::deletion_list({}, "p1"), false, "순서_Normal", SavedInto::not_open());
    EXPECT_TRUE(none.removed_sheets.isEmpty());
    EXPECT_EQ(column_a(read_workbook(file), "순서_Normal"), (QStringList{"P1", "P2"}));
    (void)before;

    // " P1 " is trimmed and matches. P1 leaves every sheet, the queue too since it is not spared,
    // and the emptied 빈칸추론_Normal is removed. That was the shown sheet, so the outcome shows 대기열
    // instead.
    const wt::DeletionOutcome out = wt::perform_deletion(file, wt::deletion_list({}, " P1 "), false, "빈칸추론_Normal", SavedInto::not_open());
    EXPECT_EQ(out.removed_sheets, (QStringList() << "빈칸추론_Normal"));
    EXPECT_EQ(out.shown_sheet, "대기열");
    const QJsonObject wb = read_workbook(file);
    EXPECT_EQ(names_of(wb), (QStringList{"대기열", "순서_Normal", "실전모의고사 1회"}));
    EXPECT_EQ(column_a(wb, "대기열"), (QStringList() << "P2"));
    EXPECT_EQ(column_a(wb, "순서_Normal"), (QStringList() << "P2"));
    // The cell "P1 // 빈칸추론_Normal" is more than the whole id, so it stays.
    EXPECT_EQ(column_a(wb, "실전모의고사 1회"), (QStringList() << "P1 // 빈칸추론_Normal"));

    // spared queue keeps its rows; an emptied queue stays
    wt::perform_deletion(file, {"P2"}, true, "대기열", SavedInto::not_open());
    EXPECT_EQ(names_of(read_workbook(file)), (QStringList{"대기열", "실전모의고사 1회"}));
    EXPECT_EQ(column_a(read_workbook(file), "대기열"), (QStringList() << "P2"));
    // Now the queue loses its last row but is kept as an empty sheet.
    wt::perform_deletion(file, {"P2"}, false, "대기열", SavedInto::not_open());
    EXPECT_EQ(names_of(read_workbook(file)), (QStringList{"대기열", "실전모의고사 1회"}));

    // An empty queue gives a message that is no error. No file name and a missing file give their
    // own messages, the last one starting "오류: ".
    const wt::QueueItems items = wt::load_items_from_waiting_sheet(file);
    EXPECT_EQ(items.message, "대기열에 항목이 없습니다.");
    EXPECT_FALSE(items.message_is_error);
    EXPECT_EQ(wt::load_items_from_waiting_sheet("").message, "엑셀 파일이 로딩되지 않았습니다.");
    EXPECT_TRUE(wt::load_items_from_waiting_sheet(path("missing.xlsx")).message.startsWith("오류: "));
}

TEST_F(WorkbookTools, AnIdStoredWithBlanksIsDeletedWhenTicked) {
    // ids pasted from elsewhere often bring a blank along; the tick list shows them trimmed
    const QString file = path("blanks.xlsx");
    make_workbook(file, {sheet("대기열", ids({"P1 ", " P2", "P3"})), sheet("빈칸추론_Normal", ids({"P1 ", "P3"}))});
    const wt::QueueItems items = wt::load_items_from_waiting_sheet(file);
    ASSERT_EQ(items.ids, (QStringList{"P1", "P2", "P3"}));
    // The trimmed P1 and P2 match the stored "P1 " and " P2". 빈칸추론_Normal still holds P3, so no
    // sheet is removed.
    const wt::DeletionOutcome out = wt::perform_deletion(file, wt::deletion_list({items.ids[0]}, "P2"), false, "빈칸추론_Normal", SavedInto::not_open());
    EXPECT_TRUE(out.removed_sheets.isEmpty());
    const QJsonObject wb = read_workbook(file);
    EXPECT_EQ(column_a(wb, "대기열"), (QStringList() << "P3"));
    EXPECT_EQ(column_a(wb, "빈칸추론_Normal"), (QStringList() << "P3"));
}

TEST_F(WorkbookTools, DatesStayDatesThroughEveryRewrite) {
    // Excel turns an id typed as "3-1" into a date; the tools must not turn it into its serial
    const QString file = path("dates.xlsx");
    const auto made = testing_support::run_python(QStringLiteral(R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "대기열"
for a in [datetime.datetime(2025, 3, 1), "P2", datetime.datetime(2025, 1, 1)]: ws.append([a, "text"])
wb.create_sheet("순서_Normal").append([datetime.datetime(2025, 3, 1), "text", "Q"])
wb.save(sys.argv[1])
)"), {file});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    const QString merged = path("merged.xlsx");
    // The runs take the one file in turn, each tool rewriting what the one before it wrote, and
    // the merger writes its own file from the result.
    const ToolRun cases[] = {
        {"row sort", [&] { wt::sort_current_sheet(file, "대기열", false, SavedInto::not_open()); }, file},
        {"all sheets", [&] { wt::sort_all_sheets(file, true, SavedInto::not_open()); }, file},
        {"deletion", [&] { wt::perform_deletion(file, {"P2"}, false, "대기열", SavedInto::not_open()); }, file},
        {"merger", [&] { wt::merge_excel_files({file}, merged, tables::tools::시트_DEFAULT_ORDER, SavedInto::not_open()); }, merged},
    };
    for (const auto& c : cases) {
        c.run();
        const QStringList ids = wt::load_items_from_waiting_sheet(c.result).ids;
        // The queue loader shows a date as its "yyyy-mm-dd hh:mm:ss" text.
        EXPECT_TRUE(ids.contains("2025-03-01 00:00:00") && ids.contains("2025-01-01 00:00:00")) << c.tool << ": " << ids.join(", ").toStdString();
        const auto read = testing_support::run_python(QStringLiteral(R"(
import sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(" ".join(str(isinstance(r[0], datetime.datetime)) for ws in wb for r in ws.iter_rows(values_only=True) if r[0] != "P2"))
)"), {c.result});
        // Every row but P2 must still start with a date: two in 대기열 and one in 순서_Normal.
        EXPECT_EQ(read.out.trimmed(), "True True True") << c.tool << ": " << read.err.toStdString();
    }

    // a workbook counting its dates from 1904: the merged workbook counts from 1900, and
    // the same dates stand in it
    const QString mac = path("mac.xlsx"), mac_merged = path("mac-merged.xlsx");
    const auto made_mac = testing_support::run_python(QStringLiteral(R"(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
wb = openpyxl.Workbook(); wb.epoch = CALENDAR_MAC_1904; ws = wb.active; ws.title = "대기열"
ws.append(["P1", datetime.datetime(2025, 3, 1, 12, 30)])
wb.save(sys.argv[1])
)"), {mac});
    ASSERT_EQ(made_mac.exit_code, 0) << made_mac.err.toStdString();
    wt::merge_excel_files({mac}, mac_merged, tables::tools::시트_DEFAULT_ORDER, SavedInto::not_open());
    const auto read_mac = testing_support::run_python(
        "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1])['대기열']['B1'].value)", {mac_merged});
    // The merged workbook shows the same 2025-03-01 12:30 that was written into the 1904 workbook.
    EXPECT_EQ(read_mac.out.trimmed(), "2025-03-01 12:30:00") << read_mac.err.toStdString();
}

// One text longer than a cell holds, a shared string several cells use (written once for
// each, it would cost its length times theirs): every rewriting road refuses it before it
// writes anything, naming the sheet and the cell where the text stands in the file as
// opened (the sort would move it), in the table save's words.
TEST_F(WorkbookTools, ATextLongerThanACellIsRefusedBeforeAnythingIsWritten) {
    const QString file = path("long.xlsx");
    // openpyxl cuts such a text when it writes it: the shared string is put in by hand
    const auto made = testing_support::run_python(QStringLiteral(R"(
import sys, zipfile, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "대기열"
for a in ["P3", "P2", "P1"]: ws.append([a, "text"])
ws = wb.create_sheet("주제_Normal")
for a in ["P3", "P2", "P1"]: ws.append([a, "LONG" if a != "P2" else "short"])
wb.save(sys.argv[1] + ".in")
ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
with zipfile.ZipFile(sys.argv[1] + ".in") as zin, zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == "xl/worksheets/sheet2.xml":
            data = data.replace(b't="inlineStr"><is><t>LONG</t></is>', b't="s"><v>0</v>')
        if item.filename == "xl/_rels/workbook.xml.rels":
            data = data.replace(b"</Relationships>", b'<Relationship Id="rIdS" Target="sharedStrings.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"/></Relationships>')
        zout.writestr(item, data)
    zout.writestr("xl/sharedStrings.xml", f'<sst xmlns="{ns}"><si><t>{"x" * 40000}</t></si></sst>')
)"), {file});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    const QByteArray before = digest(file);
    // The refusal names row 1, column B, the first cell of 주제_Normal that uses the long shared
    // string in the file as opened.
    const QString refusal = "엑셀 한 칸에는 32,767자까지만 넣을 수 있습니다.\n1행 B열의 내용이 40000자여서 '주제_Normal' 시트를 저장하지 않았습니다.";
    const QString merged = path("merged.xlsx");
    // Every road that rewrites the file must give the table save's refusal, and the merger gives
    // it inside its own message naming the sheet and file it was reading.
    const ToolRun cases[] = {
        {"row sort", [&] { wt::sort_current_sheet(file, "주제_Normal", false, SavedInto::not_open()); }, refusal},
        {"all sheets", [&] { wt::sort_all_sheets(file, false, SavedInto::not_open()); }, refusal},
        {"by the queue", [&] { wt::sort_all_sheets_by_queue(file, SavedInto::not_open()); }, refusal},
        {"deletion", [&] { wt::perform_deletion(file, {"P2"}, false, "대기열", SavedInto::not_open()); }, refusal},
        {"merger", [&] { wt::merge_excel_files({file}, merged, tables::tools::시트_DEFAULT_ORDER, SavedInto::not_open()); },
         QStringLiteral("Failed to read sheet 주제_Normal from %1: %2").arg(file, refusal)},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.tool << ": wrote the text";
        } catch (const std::exception& e) {
            EXPECT_EQ(wt::failure_text(e).toStdString(), c.result.toStdString()) << c.tool;
        }
        // After each road the file's bytes are as they were, and the merger never creates its
        // output.
        EXPECT_EQ(digest(file), before) << c.tool;
    }
    EXPECT_FALSE(QFileInfo::exists(merged));
}

TEST_F(WorkbookTools, FormulasAreCopiedAsTheirLastValues) {
    // a formula moved to another row would point at another passage's cells; the tools copy
    // what it showed (a formula without a stored result has nothing to copy)
    const QString file = path("formulas.xlsx");
    make_workbook(file, {sheet("대기열", ids({"P2", "P1"})), sheet("순서_Normal", ids({"P2", "P1"}))});
    {
        auto wb = xlsx::Workbook::open(file);
        for (const char* name : {"대기열", "순서_Normal"}) {
            xlsx::CellValue shown;
            shown.type = xlsx::CellValue::Type::String;
            shown.text = "shown by P2";
            // C1 gets a formula with a stored result and D1 one without. After each tool, P2's row
            // must hold "shown by P2" as a plain value in C and nothing in D.
            wb->sheet(name).set_formula(1, 3, "B1", shown);
            wb->sheet(name).set_formula(1, 4, "B1&\"x\"");
        }
        wb->save();
    }
    const QString merged = path("merged.xlsx");
    // The runs go in order: the merger reads the file before the two sorts rewrite it.
    const ToolRun cases[] = {
        {"merger", [&] { wt::merge_excel_files({file}, merged, tables::tools::시트_DEFAULT_ORDER, SavedInto::not_open()); }, merged},
        {"all sheets", [&] { wt::sort_all_sheets(file, true, SavedInto::not_open()); }, file},
        {"by queue", [&] { wt::sort_all_sheets_by_queue(file, SavedInto::not_open()); }, file},
    };
    for (const auto& c : cases) {
        c.run();
        const auto read = testing_support::run_python(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(" | ".join(f"{ws.title}:{r[0]}:{r[2]}:{r[3]}" for ws in wb for r in ws.iter_rows(min_col=1, max_col=4, values_only=True) if r[0] == "P2"))
)"), {c.result});
        EXPECT_EQ(read.out.trimmed(), "대기열:P2:shown by P2:None | 순서_Normal:P2:shown by P2:None") << c.tool << ": " << read.err.toStdString();
    }
}

// ---- single-sheet tools ---------------------------------------------------------------------------

TEST_F(WorkbookTools, SheetToolsCreateRenameDelete) {
    const QString file = path("tools.xlsx");
    make_workbook(file, {sheet("대기열", ids({"P1"})), sheet("ABC", ids({"x"}))});
    // Names are compared trimmed and without letter case.
    EXPECT_TRUE(wt::sheet_name_exists({"대기열", "ABC"}, " abc "));
    EXPECT_FALSE(wt::sheet_name_exists({"대기열", "ABC"}, "abd"));

    wt::create_sheet(file, "새 시트", SavedInto::not_open());
    const QJsonObject wb = read_workbook(file);
    EXPECT_EQ(names_of(wb).last(), "새 시트");
    // A new sheet goes last and holds 30 rows.
    EXPECT_EQ(data(wb, "새 시트")["rows"].toArray().size(), 30);

    const QByteArray before = digest(file);
    // A colon, a slash, brackets or 32 characters make a name the workbook layer refuses. Create
    // and rename both throw before writing, so the digest below is unchanged.
    for (const QString& bad : {QString("a:b"), QString("a/b"), QString("a[b]"), QString(32, 'x')}) {
        EXPECT_THROW(wt::create_sheet(file, bad, SavedInto::not_open()), xlsx::Error) << bad.toStdString();
        EXPECT_THROW(wt::rename_sheet(file, "ABC", bad, SavedInto::not_open()), xlsx::Error) << bad.toStdString();
    }
    EXPECT_EQ(digest(file), before);

    EXPECT_THROW(wt::create_sheet(file, "abc", SavedInto::not_open()), wt::SheetExists);
    // Renaming a sheet to its own name counts as a clash as well.
    EXPECT_THROW(wt::rename_sheet(file, "ABC", "ABC", SavedInto::not_open()), wt::SheetExists);
    EXPECT_THROW(wt::rename_sheet(file, "ABC", "새 시트", SavedInto::not_open()), wt::SheetExists);
    EXPECT_EQ(digest(file), before);
    wt::rename_sheet(file, "대기열", "queue", SavedInto::not_open());
    EXPECT_EQ(names_of(read_workbook(file)).first(), "queue");
    wt::delete_sheet(file, "ABC", SavedInto::not_open());
    EXPECT_EQ(names_of(read_workbook(file)), (QStringList{"queue", "새 시트"}));
    // Deleting a sheet that no longer exists is a ToolError.
    EXPECT_THROW(wt::delete_sheet(file, "ABC", SavedInto::not_open()), wt::ToolError);
}

// ---- unusual workbooks ----------------------------------------------------------------------------

// Workbooks office suites read whole (tests/fixtures/unusual_xlsx: ISO dates, times of day
// and durations in workbooks counting from 1900 and from 1904, shared strings holding CDATA
// and comments, parts in UTF-16 and Latin-1, texts that look like escapes, texts in several
// pieces, control characters, a byte-order mark) go through every road that rewrites a
// workbook; openpyxl reads every value back as it read it before, a date, time or duration
// in the same number format (the roads of one sheet take 주제_Normal, which holds every
// workbook's values). Open File takes each of them. A workbook counting from 1904
// merged with one counting from 1900, and imported into it, keeps its values too: its dates
// move by the 1,462 days between the two, its times of day and durations stay as they are.
TEST_F(WorkbookTools, UnusualWorkbooksKeepEveryValueThroughEveryRoad) {
    const QDir fixtures(QDir(testing_support::fixtures_dir()).filePath("unusual_xlsx"));
    const QStringList files = fixtures.entryList({"*.xlsx"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 17);
    const QStringList order = tables::tools::시트_DEFAULT_ORDER;
    struct Road {
        const char* name;
        // Each road gets a fresh copy and returns the file it wrote.
        std::function<QString(const QString& copy)> run;  // the file it wrote
        // Ids the road deletes, which the checker must not expect afterwards.
        QJsonArray drop;
        // The sheet the table save went through, passed on to the checker.
        QString as_text;
    };
    const Road roads[] = {
        {"sort of one sheet", [](const QString& f) { wt::sort_current_sheet(f, "주제_Normal", true, SavedInto::not_open()); return f; }, {}, {}},
        {"sort of every sheet", [](const QString& f) { wt::sort_all_sheets(f, false, SavedInto::not_open()); return f; }, {}, {}},
        {"sort by the queue", [](const QString& f) { wt::sort_all_sheets_by_queue(f, SavedInto::not_open()); return f; }, {}, {}},
        {"merger",
         [&](const QString& f) {
             const QString out = f + ".merged.xlsx";
             wt::merge_excel_files({f}, out, order, SavedInto::not_open());
             return out;
         },
         {},
         {}},
        {"passage deletion", [](const QString& f) { wt::perform_deletion(f, {"zz-delete"}, false, "대기열", SavedInto::not_open()); return f; },
         {"zz-delete"}, {}},
        {"sheet order", [&](const QString& f) { wt::order_sheets_and_drop_empty(f, order, SavedInto::not_open()); return f; }, {}, {}},
        {"table save",
         [](const QString& f) {
             SheetTable table;
             EXPECT_TRUE(load_excel_into_table(table, f, "주제_Normal"));
             const SaveResult r = save_table_to_excel(table, f, "주제_Normal");
             EXPECT_EQ(r.outcome, SaveOutcome::Wrote) << r.message.toStdString();
             return f;
         },
         {},
         "주제_Normal"},
    };
    QJsonArray checks;
    int n = 0;
    for (const QString& name : files) {
        // Open File takes each of them (its check reads every part, the shared strings too)
        const QString opened = path(QStringLiteral("open-%1").arg(name));
        ASSERT_TRUE(QFile::copy(fixtures.filePath(name), opened));
        // Copies are made writable, since the roads rewrite them in place.
        QFile(opened).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Open File gets its own copy, so every road starts from the untouched fixture.
        const project_workbook::OpenOutcome o = project_workbook::open_and_prepare(opened);
        EXPECT_TRUE(o.ok) << name.toStdString() << ": " << o.box_text.toStdString();
        for (const Road& road : roads) {
            const QString label = name + ", " + road.name;
            // n numbers the copies, so each road of each fixture writes its own file.
            const QString copy = path(QStringLiteral("%1-%2").arg(++n).arg(name));
            ASSERT_TRUE(QFile::copy(fixtures.filePath(name), copy));
            QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QString written;
            try {
                written = road.run(copy);
            } catch (const std::exception& e) {
                ADD_FAILURE() << label.toStdString() << ": " << wt::failure_text(e).toStdString();
                continue;
            }
            QJsonObject check{{"label", label}, {"before", fixtures.filePath(name)}, {"after", written}};
            if (!road.drop.isEmpty()) check["drop"] = road.drop;
            if (!road.as_text.isEmpty()) check["as_text"] = road.as_text;
            checks.append(check);
        }
    }
    const QString from_1900 = fixtures.filePath("t09_times_1900.xlsx"), from_1904 = fixtures.filePath("t10_times_1904.xlsx");
    const QJsonArray both{from_1900, from_1904};
    const QString merged = path("1900-and-1904.merged.xlsx");
    // Both fixtures go into one merge, so the output holds values from both date systems.
    wt::merge_excel_files({from_1900, from_1904}, merged, order, SavedInto::not_open());
    checks.append(QJsonObject{{"label", "merger of a 1900 and a 1904 workbook"}, {"before", both}, {"after", merged}});
    struct Import {
        QString into, from;
        QStringList ids;
    };
    // Each workbook imports two rows from the other, one import going from 1904 into 1900 and the
    // other the opposite way.
    for (const Import& i : {Import{from_1900, from_1904, {"id-b1", "id-b2"}}, Import{from_1904, from_1900, {"id-a1", "id-a2"}}}) {
        const QString target = path("import-into-" + QFileInfo(i.into).fileName());
        ASSERT_TRUE(QFile::copy(i.into, target));
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The source is opened read-only; only the target copy is changed and saved.
        auto source = xlsx::Workbook::open(i.from, {.read_only = true});
        auto into = xlsx::Workbook::open(target);
        std::vector<library::ImportRow> chosen;
        for (const QString& id : i.ids) chosen.push_back({id, "library.xlsx"});
        library::write_in_user_order(chosen, {{"library.xlsx", source.get()}}, into);
        into->save();
        checks.append(QJsonObject{{"label", "import into " + QFileInfo(i.into).fileName()}, {"before", both}, {"after", target}});
    }
    // Every check goes to the oracle script on standard input as one JSON array. It must exit with
    // 0, and the test expects it to print nothing.
    const auto r = testing_support::run_process(
        QStringLiteral("/usr/bin/python3"), {QDir(testing_support::fixtures_dir()).filePath("xlsx_values_oracle.py")},
        QJsonDocument(checks).toJson());
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "");
}
