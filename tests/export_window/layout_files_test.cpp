// The stored layout files (as an earlier version of the program wrote them, fixtures in
// tests/fixtures/export_layout): the layout window reads and writes them byte for byte, and
// the main frame's typed layout reads every key of them and leaves the file as it is.
#include <gtest/gtest.h>

#include "core/app_state.h"
#include "export_files.h"
#include "export_window/export_layout_state.h"
#include "export_window/layout_options_owner.h"
#include "export_window/layout_record.h"
#include "support/test_support.h"

using export_files::read_file;
using export_files::write_file;
using word_export::NaeyongilchiForm;

namespace {

// Builds the path under the source tree's fixture folder, and takes the name as UTF-8 so that
// non-ASCII file names survive.
QString fixture(const char* name) {
    return testing_support::source_dir() + "/tests/fixtures/export_layout/" + QString::fromUtf8(name);
}

// A record read into the layout window's values (the cover is the window's selection) and
// made again from them.
ojson through_the_window(const ojson& rec) {
    // Each call starts from fresh variables, margins and entries, so nothing from one record
    // carries into the next one remade.
    LayoutOptionVars vars("나눔고딕");
    ExportLayoutState margins;
    auto entries = layout_record::LayoutEntries::new_window("나눔고딕");
    layout_record::apply_record(rec, entries, vars, margins, "나눔고딕");
    // The cover belongs to the window's selection, so the stored last_clicked_button is copied
    // into the entries directly; rec.at throws if a record lacks that key.
    entries.last_clicked_button = QString::fromStdString(rec.at("last_clicked_button").get<std::string>());
    const auto made = layout_record::make_record(entries, vars, margins);
    // On failure bad_key names the key that make_record refused. The record is still returned, so
    // the byte comparison reports the difference as well.
    EXPECT_TRUE(made.ok()) << made.bad_key.toStdString();
    return made.record;
}

}  // namespace

// Byte equality with the fixture checks key order, number forms such as 10.0 against 10, and
// JsonStore::dump's layout all at once, not just the values.
TEST(LayoutFiles, TheLayoutWindowWritesTheStoredRecordsBackByteForByte) {
    const QByteArray last_state = read_file(fixture("export_options_presets_last_state.json"));
    // ASSERT stops the test here, so the parse below never sees an empty text.
    ASSERT_FALSE(last_state.isEmpty());
    EXPECT_EQ(JsonStore::dump(through_the_window(ojson::parse(last_state.toStdString()))), last_state);

    const QByteArray presets = read_file(fixture("edit_presets.json"));
    // ojson keeps insertion order, so the presets come out in the same order as the file.
    ojson again = ojson::object();
    const ojson stored = ojson::parse(presets.toStdString());
    // Each value is a whole layout record under its preset name, and each one goes through the
    // window on its own.
    for (auto it = stored.begin(); it != stored.end(); ++it) again[it.key()] = through_the_window(it.value());
    EXPECT_EQ(JsonStore::dump(again), presets);

    // through the window's own file writer too
    testing_support::TempHome home;
    const QString path = home.path() + "/state.json";
    // The window's writer must give the same bytes as JsonStore::dump. Otherwise a saved state
    // would drift from the stored file.
    ASSERT_TRUE(layout_owner::write_last_state(path, through_the_window(ojson::parse(last_state.toStdString())), nullptr));
    EXPECT_EQ(read_file(path), last_state);
}

// Reading must not rewrite the file: the bytes after the load are compared with the bytes written
// before it.
TEST(LayoutFiles, TheMainFramesLayoutReadsEveryStoredKeyAndLeavesTheFile) {
    // The older fixture differs only in size_heading, tagremoval_flag and the page-break count,
    // which are chosen through older below.
    for (const char* name : {"export_options_presets_last_state.json", "export_options_presets_last_state_older.json"}) {
        SCOPED_TRACE(name);
        testing_support::TempHome home;
        const QByteArray bytes = read_file(fixture(name));
        const QString path = home.path() + "/export_options_presets_last_state.json";
        ASSERT_TRUE(write_file(path, bytes));
        ExportLayoutState s;
        // The loader reads the copy in the temporary home, so any write it made would land there
        // and not in the fixture.
        export_layout::load_편집옵션_for_save_document_as(s, path);
        EXPECT_EQ(read_file(path), bytes);

        const bool older = QString::fromUtf8(name).contains("older");
        const word_export::LayoutOptions& l = s.layout;
        EXPECT_EQ(l.selected_font_for_title.name(), "나눔명조");
        EXPECT_EQ(l.selected_font_for_text.name(), "맑은 고딕");
        EXPECT_EQ(l.size_heading, older ? 12 : 12.5);
        EXPECT_EQ(l.size_num, 10);
        EXPECT_EQ(l.color_num.hex(), "#4B76B0");
        EXPECT_EQ(l.color_exp.hex(), "#222222");
        EXPECT_EQ(l.line_text, 1.2);
        EXPECT_EQ(l.line_exp, 1.1);
        EXPECT_EQ(l.tagremoval_flag, !older);
        // The cover stored in the fixture does not exist on this machine, so the layout falls back
        // to the default cover path.
        EXPECT_EQ(l.book_cover_path, s.book_cover_path_default);  // the stored cover is gone
        EXPECT_TRUE(l.two_column);
        EXPECT_FALSE(l.border_flag);
        EXPECT_TRUE(l.passage_number_numeric);
        EXPECT_TRUE(l.separate_answer_key);
        EXPECT_FALSE(l.new_page_per_section);
        // The older file gives 4 and the newer one 6.
        EXPECT_EQ(l.page_break_after_passages(), older ? 4 : 6);
        EXPECT_EQ(l.text_school_grade, "2025 한빛고 2학년 1학기");
        EXPECT_EQ(l.text_exam_type, "기말고사 내신대비");
        EXPECT_EQ(l.text_week, "3주차 숙제");
        EXPECT_EQ(l.jimun_analysis_font.name(), "나눔명조");
        EXPECT_EQ(l.jimun_analysis_font_size, 9.5);
        EXPECT_EQ(l.jimun_analysis_font_color.hex(), "#333333");
        EXPECT_EQ(l.jimun_analysis_line_spacing, 1.3);
        EXPECT_TRUE(l.jimun_analysis_sentence_split);
        EXPECT_TRUE(l.jimun_analysis_interpretation_right);
        EXPECT_EQ(l.hanjul_haesuk_font.name(), "나눔고딕");
        EXPECT_EQ(l.hanjul_haesuk_font_size, 6);
        EXPECT_EQ(l.hanjul_haesuk_line_spacing, 1);
        EXPECT_FALSE(l.hanjul_interpretation_include_answer);
        EXPECT_TRUE(l.hanjul_writing_include_answer);
        EXPECT_FALSE(l.hanjul_writing_word_scramble);
        EXPECT_TRUE(l.hanjul_writing_word_form_change);
        EXPECT_TRUE(l.hanjul_writing_korean_only);
        EXPECT_EQ(l.naeyongilchi_question_type, NaeyongilchiForm::FiveChoices);
        // the margins as the margin dialog shows them, and as the converter reads them
        EXPECT_EQ(s.margin_top.get(), "2.0");
        EXPECT_EQ(s.margin_left.get(), "2.5");
        // Comparing all five as one vector puts every mismatch into a single failure message.
        EXPECT_EQ(std::vector<double>({l.margin_top, l.margin_bottom, l.margin_left, l.margin_right, l.col_spacing}),
                  std::vector<double>({2.0, 1.6, 2.5, 1.9, 1.27}));
        EXPECT_TRUE(l.enable_mirror_margins);
    }
}

// The margin variables are text, and each assignment also updates the matching numeric field of
// layout.
TEST(LayoutFiles, TheMarginVariablesAndTheLayoutStayOneFact) {
    ExportLayoutState s;
    s.margin_left = "3.25";
    EXPECT_EQ(s.layout.margin_left, 3.25);
    // Text that is not a number leaves the layout at 1.27 instead of failing.
    s.col_spacing = "abc";  // typed in the dialog, not yet corrected: the converter's fallback
    EXPECT_EQ(s.layout.col_spacing, 1.27);
    s.mirror_margins = true;
    EXPECT_TRUE(s.layout.enable_mirror_margins);
    // The reset brings both views back together: the text "1.9" and the double 1.9, with mirror
    // margins off.
    export_layout::set_default_values_for_save_document_as(s);
    EXPECT_EQ(s.margin_left.get(), "1.9");
    EXPECT_EQ(s.layout.margin_left, 1.9);
    EXPECT_EQ(s.layout.col_spacing, 1.27);
    EXPECT_FALSE(s.layout.enable_mirror_margins);
}
