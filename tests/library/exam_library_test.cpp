// The exam library's listing, menus and names, the right list's arithmetic, the merge (read
// back with openpyxl) and the calls against the stand-in server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "account/loginwindowapp.h"
#include "library/exam_library.h"
#include "library/exam_library_merge.h"
#include "library/import_list.h"
#include "library/openpyxl_dump.h"
#include "platform/xlsx/workbook.h"
#include "support/standin.h"
#include "support/test_support.h"

using namespace library;
using library_test::openpyxl_dump;
using testing_support::StandinReply;
using testing_support::StandinServer;

namespace {

// Builds a reply with only a status and a body, no headers, which is all parse_listing is given
// here.
http::Response json_reply(int status, const std::string& body) {
    http::Response r;
    r.status = status;
    r.body = body;
    return r;
}

}  // namespace

TEST(ExamLibraryListing, EntriesMenusAndNames) {
    // Seven entries, one of them a duplicate of 2024/3, one with a numeric year and one with no
    // year.
    const auto entries = parse_listing(json_reply(200, R"({"files": [
        {"grade": "1학년", "year": "2024", "month": "11"},
        {"grade": "1학년", "year": "2024", "month": "3"},
        {"grade": "1학년", "year": "2024", "month": "3"},
        {"grade": "1학년", "year": "2023", "month": "9월"},
        {"grade": "1학년", "year": 2022, "month": "3"},
        {"grade": "1학년", "month": "6"},
        {"grade": "2학년", "year": "2025", "month": "6"}], "other": 1})"));
    // Five of the seven are kept, the duplicate 2024/3 among them; years_for and months_for remove
    // the repeats.
    ASSERT_EQ(entries.size(), 5u);  // the entries without text year are skipped
    // Years for the grade only, newest first; months come in numeric order, so "3" comes before
    // "11" although it sorts after it as text.
    EXPECT_EQ(years_for(entries, "1학년"), (QStringList{"2024", "2023"}));
    EXPECT_EQ(months_for(entries, "1학년", "2024"), (QStringList{"3", "11"}));
    // 2023 is still listed by years_for, so a year can be offered with an empty month menu.
    EXPECT_TRUE(months_for(entries, "1학년", "2023").isEmpty());  // "9월" is never offered
    EXPECT_TRUE(years_for(entries, "3학년").isEmpty());
    EXPECT_EQ(month_label("3"), "3월");
    // keep_or_first keeps the current value when the list holds it, otherwise takes the first
    // entry, and gives an empty string for an empty list.
    EXPECT_EQ(keep_or_first({"3", "11"}, "11"), "11");
    EXPECT_EQ(keep_or_first({"3", "11"}, "6"), "3");
    EXPECT_EQ(keep_or_first({}, "6"), "");

    // Two-digit year, zero-padded month, and the grade's digit: 2024, 3, 1학년 gives 24-03-g1.xlsx.
    EXPECT_EQ(passage_file_name("2024", "3", "1학년"), "24-03-g1.xlsx");
    EXPECT_EQ(passage_file_name("2024", "11", "2학년"), "24-11-g2.xlsx");
    // The variant name takes a month label, drops 월 and keeps the digits as written: "3월" gives 3,
    // "03월" gives 03, an empty label gives nothing between the dashes.
    EXPECT_EQ(variant_file_name("2024", "3월", "1학년"), "24-3-g1.xlsx");
    EXPECT_EQ(variant_file_name("2024", "03월", "3학년"), "24-03-g3.xlsx");
    EXPECT_EQ(variant_file_name("2024", "", "1학년"), "24--g1.xlsx");

    // A slash, a backslash or ".." anywhere in the name makes it unsafe.
    for (const char* bad : {"20/4-03-g1.xlsx", "..\\x.xlsx", "../x.xlsx", "a..b.xlsx"}) EXPECT_FALSE(is_safe_file_name(bad)) << bad;
    EXPECT_TRUE(is_safe_file_name("24-03-g1.xlsx"));

    // A non-200 status, a body that is not JSON, "files" that is not an array and a top level that
    // is not an object all give an empty listing.
    for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{
             {500, R"({"files": []})"}, {200, "<html>"}, {200, R"({"files": 3})"}, {200, "[]"}})
        EXPECT_TRUE(parse_listing(json_reply(status, body)).empty()) << body;
}

TEST(ExamLibraryListing, AuthorisationFollowsTheSession) {
    UserSession s;
    // An empty session gives no headers.
    EXPECT_TRUE(library_auth(s).headers.empty());
    s.set_username_value(QStringLiteral("kim"));
    s.set_user_role_value({"a", "b"});
    // Name and roles without a token give nothing at all.
    EXPECT_TRUE(library_auth(s).params.empty());  // no token: neither header nor query
    s.set_user_token(QStringLiteral("tok"));
    const LibraryAuth a = library_auth(s);
    EXPECT_EQ(a.headers, (http::Headers{{"Authorization", "Bearer tok"}}));
    // With a token, the roles are joined with ", " into one query value next to the username.
    EXPECT_EQ(a.params, (QueryParams{{"username", "kim"}, {"user_role", "a, b"}}));
    s.set_user_role_value({});
    // An empty role list drops user_role and keeps username.
    EXPECT_EQ(library_auth(s).params, (QueryParams{{"username", "kim"}}));
}

TEST(ImportListArithmetic, CopyReorderMoveAndRemove) {
    const std::vector<ImportRow> present{{"a", "f1"}, {"b", "f1"}};
    // Rows are matched by id only, whatever their file: "a" is refused because it is already
    // present, the second "c" because the first was just appended. Refused ids are listed in
    // incoming order.
    const CopyOutcome c = copy_rows(present, {{"c", "f2"}, {"a", "f2"}, {"d", "f2"}, {"c", "f1"}});
    EXPECT_EQ(c.appended, (std::vector<ImportRow>{{"c", "f2"}, {"d", "f2"}}));
    EXPECT_EQ(c.refused, (QStringList{"a", "c"}));

    struct Case {
        int count;
        std::vector<int> selected;
        int gap;
        std::vector<int> order;
    };
    for (const Case& k : std::vector<Case>{
             {4, {1}, 4, {0, 2, 3, 1}},           // onto the lower half of the last row: last
             {4, {2}, 0, {2, 0, 1, 3}},           // onto the upper half of the first row: first
             {6, {0, 2, 3}, 5, {1, 4, 0, 2, 3, 5}},  // three as a block, in order, at g - k
             {5, {3, 1}, 2, {0, 1, 3, 2, 4}},
             {3, {1}, 1, {0, 1, 2}},
         }) {
        // The block keeps index order and goes in at the gap minus the selected rows above it: for
        // {5, {3,1}, 2}, one selected row lies above gap 2, so rows 1 and 3 go after row 0 of the
        // rest, giving 0, 1, 3, 2, 4.
        EXPECT_EQ(reorder_block(k.count, k.selected, k.gap), k.order) << k.gap;
    }
    // A selected row already at the top stays put, while row 2 swaps with row 1.
    EXPECT_EQ(move_selected_up(4, {0, 2}), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(move_selected_up(4, {0, 1}), (std::vector<int>{1, 0, 2, 3}));  // the neighbour passes the first
    // Rows 1 and 2 move down as a pair and row 3 takes their place; the last row moved down stays
    // where it is.
    EXPECT_EQ(move_selected_down(4, {1, 2}), (std::vector<int>{0, 3, 1, 2}));
    EXPECT_EQ(move_selected_down(3, {2}), (std::vector<int>{0, 1, 2}));
    // The selection goes to the row now standing at the first removed index, or to the new last
    // row; -1 means nothing is left.
    EXPECT_EQ(selection_after_removal(5, {4}), 3);     // the last row removed: the new last
    EXPECT_EQ(selection_after_removal(5, {1, 2}), 1);  // the row now standing there
    EXPECT_EQ(selection_after_removal(2, {0, 1}), -1);
}

// ---- the merge -------------------------------------------------------------------------------

namespace {

// The first sheet comes from create and later ones are appended, so sheets keep the listed order.
std::unique_ptr<xlsx::Workbook> book(const std::vector<std::pair<QString, std::vector<QStringList>>>& sheets) {
    auto wb = xlsx::Workbook::create(sheets.front().first);
    for (size_t i = 0; i < sheets.size(); ++i) {
        xlsx::Sheet& sh = i == 0 ? wb->sheet(sheets[i].first) : wb->append_sheet(sheets[i].first);
        sh.replace_rows(sheets[i].second);
    }
    return wb;
}

// Saves a workbook to bytes and opens it read-only from them, as a download would be.
std::unique_ptr<xlsx::Workbook> as_download(xlsx::Workbook& wb, const QString& dir, const QString& name) {
    wb.save_as(dir + "/" + name);
    QFile f(dir + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // Opened read-only from the saved bytes, like the library files the merge reads.
    return xlsx::Workbook::open_bytes(std::string(b.constData(), b.size()), {.read_only = true});
}

}  // namespace

TEST(ExamLibraryMerge, RowsInListOrderPerSheetDuplicatesAndGaps) {
    QTemporaryDir dir;
    // The march book has 24-03-고1-18 twice in 대기열 and a row without an id in 빈칸추론.
    auto march = book({{"대기열", {{"24-03-고1-18", "p18"}, {"24-03-고1-19", "p19"}, {"24-03-고1-18", "p18 again"}}},
                       {"빈칸추론", {{"24-03-고1-19", "q19", "②"}, {"", "no id"}}}});
    // a formula and a number, copied as written
    march->sheet("빈칸추론").set_number(1, 4, 3);
    xlsx::CellValue six;
    six.type = xlsx::CellValue::Type::Number;
    six.number = 6;
    march->sheet("빈칸추론").set_formula(1, 5, "D1*2", six);
    auto nov = book({{"대기열", {{"24-11-고1-20", "p20"}, {"24-11-고1-21", "p21"}}}});
    auto m = as_download(*march, dir.path(), "24-03-g1.xlsx");
    auto n = as_download(*nov, dir.path(), "24-11-g1.xlsx");
    // Sources are keyed by file name, the key each ImportRow's second field refers to.
    const std::map<QString, xlsx::Workbook*> sources{{"24-03-g1.xlsx", m.get()}, {"24-11-g1.xlsx", n.get()}};

    // the target: 대기열 of 12 rows holding 24-03-고1-19, a gap at 14 with a row below it,
    // and no 빈칸추론 sheet
    std::vector<QStringList> queue;
    for (int i = 1; i <= 12; ++i) queue.push_back({QStringLiteral("t-%1").arg(i), "x"});
    queue[5] = {"24-03-고1-19", "mine"};
    queue.push_back({"", ""});
    queue.push_back({"", "kept B"});  // row 14: no id, but a value
    queue.push_back({"t-15", "kept"});
    auto target_book = book({{"대기열", queue}, {"기타", {{"z"}}}});
    const QString path = dir.path() + "/target.xlsx";
    target_book->save_as(path);
    // Reopened from disk, so save() writes the merged workbook back to path.
    std::unique_ptr<xlsx::Workbook> target = xlsx::Workbook::open(path);

    const std::vector<ImportRow> chosen{{"24-11-고1-20", "24-11-g1.xlsx"},
                                        {"24-03-고1-19", "24-03-g1.xlsx"},
                                        {"24-11-고1-21", "24-11-g1.xlsx"},
                                        {"24-03-고1-18", "24-03-g1.xlsx"},
                                        {"24-05-고1-1", "missing.xlsx"}};
    const MergeOutcome out = write_in_user_order(chosen, sources, target);
    target->save();
    // Four rows: 20, 21 and 18 in 대기열 and 19 in 빈칸추론. 19 is held back from 대기열 as a duplicate of
    // row 6, and the row from missing.xlsx is dropped.
    EXPECT_EQ(out.rows_written, 4);
    EXPECT_EQ(out.sheets_created, (QStringList{"빈칸추론"}));
    ASSERT_EQ(out.duplicates.size(), 1u);
    EXPECT_EQ(out.duplicates[0].first, "대기열");
    EXPECT_EQ(out.duplicates[0].second, (QStringList{"24-03-고1-19"}));
    EXPECT_EQ(duplicate_report_text(out.duplicates), "\n• 대기열:\n  24-03-고1-19\n");

    // The dump marks each sheet with "#" and joins each row's cells with "|".
    const QString dump = openpyxl_dump(path);
    QStringList expected{"#대기열"};
    for (int i = 1; i <= 12; ++i) expected << (i == 6 ? "24-03-고1-19|mine" : QStringLiteral("t-%1|x").arg(i));
    // The first new row fills row 13, the first row with nothing in it; row 14 has no id but holds
    // a value, so it is kept and the later rows go after t-15.
    expected << "24-11-고1-20|p20"  // row 13, the first empty A
             << "|kept B"           // row 14 kept
             << "t-15|kept"
             << "24-11-고1-21|p21"
             << "24-03-고1-18|p18 again"  // the last of equal ids
             << "#기타" << "z"
             << "#빈칸추론" << "24-03-고1-19|q19|②|3|=D1*2";
    EXPECT_EQ(dump, expected.join("\n"));
}

TEST(ExamLibraryMerge, ANewTargetGetsItsSheetsInOrderOfFirstUse) {
    QTemporaryDir dir;
    auto src = book({{"대기열", {{"a", "pa"}, {"b", "pb"}}},
                     {"순서배열", {{"b", "qb"}, {"a", "qa"}}},
                     {"빈칸추론", {{"a", "ba"}}}});
    auto s = as_download(*src, dir.path(), "24-3-g1.xlsx");
    std::unique_ptr<xlsx::Workbook> target;
    // With no source row found, target stays null, so nothing is created.
    const MergeOutcome none = write_in_user_order({{"a", "gone.xlsx"}}, {{"24-3-g1.xlsx", s.get()}}, target);
    EXPECT_FALSE(target);  // nothing written: no workbook to save
    EXPECT_EQ(none.rows_written, 0);
    // Rows follow the user's order, b before a, and the sheets are created in the order they are
    // first met.
    write_in_user_order({{"b", "24-3-g1.xlsx"}, {"a", "24-3-g1.xlsx"}}, {{"24-3-g1.xlsx", s.get()}}, target);
    ASSERT_TRUE(target);
    target->save_as(dir.path() + "/new.xlsx");
    EXPECT_EQ(openpyxl_dump(dir.path() + "/new.xlsx"),
              "#대기열\nb|pb\na|pa\n#순서배열\nb|qb\na|qa\n#빈칸추론\na|ba");
}

// A library workbook, or the target, with one cell in column XFD (1,500 rows): the import
// reads the cells that exist, and the far cell travels with its row alone.
TEST(ExamLibraryMerge, AFarCellCostsOnlyItsOwnRow) {
    QTemporaryDir dir;
    const QString far = QDir(testing_support::fixtures_dir()).filePath("hostile_xlsx/far_column.xlsx");
    QFile f(far);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Opened read-only from its bytes, like any downloaded library file.
    auto source = xlsx::Workbook::open_bytes(std::string(bytes.constData(), bytes.size()), {.read_only = true});
    std::unique_ptr<xlsx::Workbook> target;
    // Row 420 is written first, so its far cell lands in XFD1 of the new sheet.
    const MergeOutcome out = write_in_user_order({{"420", "far.xlsx"}, {"1", "far.xlsx"}}, {{"far.xlsx", source.get()}}, target);
    EXPECT_EQ(out.rows_written, 2);
    ASSERT_TRUE(target);
    target->save_as(dir.path() + "/new.xlsx");
    const QJsonObject cells = library_test::openpyxl_cells(dir.path() + "/new.xlsx", "빈칸추론_Normal");
    EXPECT_EQ(cells["count"].toInt(), 5);  // 420: A, B and XFD; 1: A and B
    EXPECT_EQ(cells["past_e"].toObject(), (QJsonObject{{"XFD1", "먼 열"}}));

    // into the far workbook itself: its rows are scanned as their cells
    const QString copy = dir.path() + "/far.xlsx";
    ASSERT_TRUE(QFile::copy(far, copy));
    // The copy is made readable and writable by its owner so the merge can save into it.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    target = xlsx::Workbook::open(copy);
    // "420" already exists in the target, so only "new-id" is written.
    auto small = book({{"빈칸추론_Normal", {{"420", "dup"}, {"new-id", "p"}}}});
    auto s = as_download(*small, dir.path(), "small.xlsx");
    const MergeOutcome again =
        write_in_user_order({{"420", "small.xlsx"}, {"new-id", "small.xlsx"}}, {{"small.xlsx", s.get()}}, target);
    target->save();
    EXPECT_EQ(again.rows_written, 1);
    ASSERT_EQ(again.duplicates.size(), 1u);
    const QJsonObject back = library_test::openpyxl_cells(copy, "빈칸추론_Normal");
    // 1500 rows of two cells, the one XFD cell and the new row's two cells: 3003.
    EXPECT_EQ(back["count"].toInt(), 1500 * 2 + 1 + 2);
    // The new row goes below the last existing row.
    EXPECT_EQ(back["column_a"].toArray().last().toString(), "new-id");
}

// ---- against the stand-in ----------------------------------------------------------------------

TEST(ExamLibraryStandin, ListingDownloadsAuthorisationAndTheCache) {
    StandinServer server;
    ASSERT_TRUE(server.running());
    // Emptied so no earlier download is served from the cache; it is emptied again at the end for
    // the tests that follow.
    clear_cache();
    const QString base = server.base_url();
    const auto entries = fetch_listing(base);
    EXPECT_EQ(months_for(entries, "1학년", "2024"), (QStringList{"3", "11"}));

    UserSession s;
    s.set_user_token(QStringLiteral("tok"));
    s.set_username_value(QStringLiteral("kim"));
    s.set_user_role_value({"a", "b"});
    // The passage name for 2024, 3, 1학년 is 24-03-g1.xlsx, fetched with the signed-in session's
    // header and query.
    auto [f, status] = download_library_file(base, passage_file_name("2024", "3", "1학년"), library_auth(s));
    ASSERT_TRUE(f);
    EXPECT_EQ(status, 200);
    auto wb = xlsx::Workbook::open_bytes(f->data(), {.read_only = true});
    EXPECT_EQ(wb->sheet("대기열").text(1, 1), "24-03-고1-18");
    // a second fetch within 60 s sends nothing
    download_library_file(base, "24-03-g1.xlsx", library_auth(s));
    auto seen = server.requests("/get_excel_file_tolvex/");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["headers"]["authorization"], "Bearer tok");
    EXPECT_EQ(seen[0]["params"]["username"], "kim");
    EXPECT_EQ(seen[0]["params"]["user_role"], "a, b");

    // signed out: neither header nor query; the variant name
    auto [v, vs] = download_library_file(base, variant_file_name("2024", "3월", "1학년"), library_auth(UserSession{}));
    ASSERT_TRUE(v);
    seen = server.requests("/get_excel_file_tolvex/");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1]["path"], "/get_excel_file_tolvex/24-3-g1.xlsx");
    EXPECT_FALSE(seen[1]["headers"].contains("authorization"));
    EXPECT_TRUE(seen[1]["params"].empty());

    // missing and unsafe names
    EXPECT_EQ(download_library_file(base, "99-01-g1.xlsx", {}).second, 404);
    EXPECT_EQ(download_library_file(base, "20/4-03-g1.xlsx", {}).second, 404);
    EXPECT_EQ(server.requests("/get_excel_file_tolvex/").size(), 3u);  // the unsafe one never asked

    // a listing that never answers ends at the time-out
    server.script("/list_excel_files_tolvex", StandinReply::json(200, {{"files", nlohmann::json::array()}}).until_released());
    EXPECT_TRUE(fetch_listing(base, 0.5).empty());
    clear_cache();
}
