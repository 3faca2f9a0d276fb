// The layout record of "편집 옵션" and the font picker's list rules, headless.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "export_window/export_layout_state.h"
#include "export_window/layout_options_owner.h"
#include "export_window/layout_record.h"

using namespace layout_record;

namespace {
// Parses a JSON literal into an ordered value. parse throws on bad text, so every literal here
// must be valid JSON.
ojson J(const char* text) { return ojson::parse(text); }
}  // namespace

// read_number accepts surrounding spaces, but not a unit suffix, empty text or "nan". A non-number
// gives an empty optional, not 0.
TEST(LayoutRecord, NumbersFromEntries) {
    struct Case { const char* text; std::optional<double> v; };
    const Case cases[] = {{"12", 12.0}, {" 12.5 ", 12.5}, {"abc", {}}, {"", {}}, {"12pt", {}}, {"nan", {}}};
    for (const auto& c : cases) EXPECT_EQ(read_number(c.text), c.v) << c.text;
}

// value_to_entry keeps a number's written form, so 12.0 stays "12.0". A string is given without
// its quotes and keeps trailing zeros, as in "1.20".
TEST(LayoutRecord, ValuesToEntryTexts) {
    EXPECT_EQ(value_to_entry(J("12")), "12");
    EXPECT_EQ(value_to_entry(J("12.0")), "12.0");
    EXPECT_EQ(value_to_entry(J("1.2")), "1.2");
    EXPECT_EQ(value_to_entry(J("12.5")), "12.5");
    EXPECT_EQ(value_to_entry(J("\"1.20\"")), "1.20");
    EXPECT_EQ(value_to_entry(J("4")), "4");
}

TEST(LayoutRecord, MirrorAndTagRemovalReadings) {
    for (const char* t : {"\"Yes\"", "\"TRUE\"", "\"1\"", "true", "1", "2.5"}) EXPECT_TRUE(read_mirror(J(t))) << t;
    for (const char* t : {"\"no\"", "\"0\"", "false", "0", "\"\"", "null"}) EXPECT_FALSE(read_mirror(J(t))) << t;
    EXPECT_EQ(read_tag_removal(J("1")), 1);
    EXPECT_EQ(read_tag_removal(J("true")), 1);
    EXPECT_EQ(read_tag_removal(J("false")), 0);
    EXPECT_EQ(read_tag_removal(J("0")), 0);
    EXPECT_FALSE(read_tag_removal(J("2")));
    EXPECT_FALSE(read_tag_removal(J("\"1\"")));
}

// The record must hold kKeyCount keys in the order of keys(), with number entries turned into
// reals.
TEST(LayoutRecord, RecordHasTheFortyEightKeysInOrderWithReals) {
    LayoutOptionVars vars("나눔고딕");
    ExportLayoutState margins;
    auto e = LayoutEntries::new_window("나눔고딕");
    // Padded text must still be read, giving 12.5.
    e.size_heading = " 12.5 ";
    const auto r = make_record(e, vars, margins);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.record.size(), std::size_t(kKeyCount));
    QStringList order;
    for (auto it = r.record.begin(); it != r.record.end(); ++it) order << QString::fromStdString(it.key());
    EXPECT_EQ(order, keys());
    EXPECT_EQ(r.record["size_heading"], 12.5);
    // The new window's size_num entry becomes a float dumped as "10.0". Other keys stay strings
    // (the page-break count, hanjul_haesuk_font_size, margin_top), and border_flag is an int.
    EXPECT_TRUE(r.record["size_num"].is_number_float());
    EXPECT_EQ(JsonStore::dump(r.record["size_num"]), "10.0");
    EXPECT_EQ(r.record["last_clicked_button"], "No button clicked");
    EXPECT_EQ(r.record["page_break_after_passages_count"], "4");
    EXPECT_EQ(r.record["border_flag"], 1);
    EXPECT_EQ(r.record["hanjul_haesuk_font_size"], "6");
    EXPECT_EQ(r.record["mirror_margins"], false);
    EXPECT_EQ(r.record["margin_top"], "1.5");

    // Each bad text must make make_record name the key that failed. Zero and negatives are refused
    // as well as non-numbers.
    for (const char* key : {"size_num", "line_exp"})
        for (const char* text : {"abc", "0", "-1", " -0.5 "}) {  // no number, or none above 0
            // A fresh copy for each case, so only one field is ever bad.
            auto bad = e;
            (QString(key) == "size_num" ? bad.size_num : bad.line_exp) = text;
            EXPECT_EQ(make_record(bad, vars, margins).bad_key, key) << text;
        }
}

TEST(LayoutRecord, ApplyingARecordFillsMissingKeysWithTheirDefaults) {
    LayoutOptionVars vars("Arial");
    ExportLayoutState margins;
    auto e = LayoutEntries::new_window("Arial");
    // Set beforehand to show that a missing tagremoval_flag leaves the box as it was.
    e.tagremoval_flag = 1;
    apply_record(J(R"({"last_clicked_button": "/x.docx"})"), e, vars, margins, "Arial");
    // Missing title and explanation fonts take 나눔고딕 even though Arial is passed. The jimun
    // analysis font takes the passed Arial.
    EXPECT_EQ(e.font_title, "나눔고딕");
    EXPECT_EQ(e.font_exp, "나눔고딕");
    EXPECT_EQ(vars.hanjul_haesuk_font_size_var.get(), "8");
    EXPECT_EQ(vars.hanjul_haesuk_line_spacing_var.get(), "1.2");
    EXPECT_EQ(vars.jimun_analysis_font_var.get(), "Arial");
    EXPECT_EQ(e.tagremoval_flag, 1);  // a missing flag leaves the box
    EXPECT_EQ(e.size_heading, "12");

    // the export path's types
    apply_record(J(R"({"page_break_after_passages_count": 4, "tagremoval_flag": false, "mirror_margins": "Yes",
                      "size_heading": 12, "size_num": 12.0, "two_column": true, "margin_top": 2})"),
                 e, vars, margins, "Arial");
    EXPECT_EQ(vars.page_break_after_passages_count_var.get(), "4");
    EXPECT_EQ(e.tagremoval_flag, 0);
    EXPECT_TRUE(margins.mirror_margins.get());
    EXPECT_EQ(e.size_heading, "12");
    EXPECT_EQ(e.size_num, "12.0");
    EXPECT_EQ(vars.multicol_var.get(), 1);
    EXPECT_EQ(margins.margin_top.get(), "2");

    // a flag no int holds counts as missing; so does a page-break count past int
    apply_record(J(R"({"two_column": 1e300, "border_flag": 4294967296, "new_page_per_section": -1e300})"), e, vars,
                 margins, "Arial");
    EXPECT_EQ(vars.multicol_var.get(), 0);
    EXPECT_EQ(vars.border_flag_var.get(), 1);
    EXPECT_EQ(vars.new_page_per_section_var.get(), 1);
    ExportLayoutState saved;
    // The stored-file reader follows the same rule. 4294967297 leaves two_column false, the
    // oversized count gives 4, and tagremoval keeps a fresh state's value.
    export_layout::apply_layout_record(
        saved, J(R"({"two_column": 4294967297, "page_break_after_passages_count": 4294967296, "tagremoval_flag": 1e300})"),
        export_layout::RecordSource::StoredFile);
    EXPECT_FALSE(saved.layout.two_column);
    EXPECT_EQ(saved.layout.page_break_after_passages_count, 4);
    EXPECT_EQ(saved.layout.tagremoval_flag, ExportLayoutState().layout.tagremoval_flag);
}

// reset_values restores the defaults of the entries, the variables and the margins, but leaves
// last_clicked_button untouched.
TEST(LayoutRecord, ResetSetsTheResetColumn) {
    LayoutOptionVars vars("Arial");
    ExportLayoutState margins;
    margins.margin_left = "3";
    margins.mirror_margins = true;
    auto e = LayoutEntries::new_window("Arial");
    e.size_text = "20";
    e.week = "x";
    e.last_clicked_button = "/c.docx";
    reset_values(e, vars, margins, "Arial");
    EXPECT_EQ(e.size_text, "8");
    EXPECT_EQ(e.week, "1주차 숙제");
    EXPECT_EQ(e.last_clicked_button, "/c.docx");  // the cover is the caller's
    EXPECT_EQ(vars.hanjul_haesuk_font_size_var.get(), "8");
    EXPECT_EQ(vars.hanjul_haesuk_line_spacing_var.get(), "1.2");
    EXPECT_EQ(margins.margin_left.get(), "1.9");
    EXPECT_FALSE(margins.mirror_margins.get());
}

// A missing 003_a.docx is matched by 005_a.docx in the folder, despite the different numeric
// prefix. A path in a missing folder is looked up by file name in the given folder. An existing
// file is returned even when the folder does not exist. No match, the placeholder text or empty
// text give no result.
TEST(LayoutRecord, ACoverIsFoundUnderANewPrefix) {
    QTemporaryDir dir;
    // Creates an empty file. An ASSERT inside the lambda returns only from the lambda, but it
    // still fails the test.
    const auto touch = [&](const char* name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch("005_a.docx");
    touch("b.docx");
    EXPECT_EQ(resolve_cover(dir.filePath("003_a.docx"), dir.path()), dir.filePath("005_a.docx"));
    EXPECT_EQ(resolve_cover("/gone/b.docx", dir.path()), dir.filePath("b.docx"));
    EXPECT_EQ(resolve_cover(dir.filePath("b.docx"), "/nowhere"), dir.filePath("b.docx"));
    EXPECT_FALSE(resolve_cover(dir.filePath("003_c.docx"), dir.path()));
    EXPECT_FALSE(resolve_cover("No button clicked", dir.path()));
    EXPECT_FALSE(resolve_cover("", dir.path()));
}

TEST(FontPickerRules, FamilyListFilterGeometryWheelAndScroll) {
    // The result drops "@Gulim" and "1Font" but keeps "1학년체", removes the duplicate Arial, and
    // puts Hangul names before Latin ones.
    EXPECT_EQ(layout_owner::fonts_from_families({"@Gulim", "1Font", "1학년체", "Arial", "Zed", "나눔고딕", "Arial", "가"}),
              (QStringList{"1학년체", "가", "나눔고딕", "Arial", "Zed"}));

    const QStringList all{"Arial", "Arial Black", "DejaVu Sans", "arimo", "나눔고딕"};
    // The filter is trimmed and case-blind and matches the start of a name. "ari" finds arimo, but
    // "sans" does not find "DejaVu Sans". An empty filter returns everything.
    EXPECT_EQ(filter_families(all, "  ARI "), (QStringList{"Arial", "Arial Black", "arimo"}));
    EXPECT_EQ(filter_families(all, "sans"), QStringList{});
    EXPECT_EQ(filter_families(all, ""), all);
    EXPECT_EQ(filter_families(all, "나눔"), QStringList{"나눔고딕"});

    const QRect screen(0, 0, 1920, 1080);
    // The list opens below the picker at y 100+28=128 and is at least 280 wide. Three rows give a
    // height of 106, forty are capped at 330, and none still give 50. The right edge stays 10
    // inside the screen, and near the bottom the list opens above, ending at the picker's top.
    EXPECT_EQ(list_geometry(QRect(100, 100, 180, 28), screen, 3), QRect(100, 128, 280, 106));
    EXPECT_EQ(list_geometry(QRect(100, 100, 300, 28), screen, 40), QRect(100, 128, 300, 330));
    EXPECT_EQ(list_geometry(QRect(100, 100, 180, 28), screen, 0).height(), 50);
    EXPECT_EQ(list_geometry(QRect(1800, 100, 180, 28), screen, 3).right() + 1, 1910);
    const QRect low = list_geometry(QRect(100, 900, 180, 28), screen, 10);
    EXPECT_EQ(low.bottom() + 1, 900);  // above the picker

    // On Mac the delta is simply negated. On Windows it is divided by 120 and negated, so 60 gives
    // 0. Other uses the button (4 gives -3, 5 gives 3) and otherwise falls back to the delta over
    // 120.
    EXPECT_EQ(wheel_units(WheelPlatform::Mac, 3), -3);
    EXPECT_EQ(wheel_units(WheelPlatform::Mac, 0), 0);
    EXPECT_EQ(wheel_units(WheelPlatform::Windows, 120), -1);
    EXPECT_EQ(wheel_units(WheelPlatform::Windows, -240), 2);
    EXPECT_EQ(wheel_units(WheelPlatform::Windows, 60), 0);
    EXPECT_EQ(wheel_units(WheelPlatform::Other, 0, 4), -3);
    EXPECT_EQ(wheel_units(WheelPlatform::Other, 0, 5), 3);
    EXPECT_EQ(wheel_units(WheelPlatform::Other, -120), 1);

    // rows of 32 in a 320-high view over 640 of content
    EXPECT_FALSE(scroll_into_view(64, 30, 320, 640, 0.0, 0.5));
    EXPECT_DOUBLE_EQ(*scroll_into_view(320, 30, 320, 640, 0.0, 0.5), (350.0 - 320) / 640);
    EXPECT_DOUBLE_EQ(*scroll_into_view(32, 30, 320, 640, 0.25, 0.75), 32.0 / 640);
    EXPECT_FALSE(scroll_into_view(0, 30, 320, 0, 0, 1));
}
