// The export selection: rows from sheet names, their orders, the passage memory, presets
// and the per-user files that hold them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "export_window/export_selection.h"
#include "export_window/export_selection_store.h"
#include "export_files.h"
#include "support/test_support.h"

using namespace export_window;

namespace {

using export_files::J;
using export_files::read_file;
using export_files::write_file;

// Parses the whole file as one JSON value, so the checks below compare parsed keys and values
// rather than the file's bytes; the raw-byte checks further down read the file directly instead.
ojson read_json(const QString& path) { return ojson::parse(read_file(path).toStdString()); }

}  // namespace

// Sorts sheet names into categories: 대기열 and 메모 get no row, and the _Hard and _Normal sheets of
// one type fold into a single type row whose levels keep sheet order. A name with no level, such
// as 지문분석, is a type row with an empty level list. Type rows do not follow sheet order, since 지문분석
// comes first although its sheet is later. The 동형문제 rows come out in string order, so 동형문제 10회
// precedes 동형문제 2회 here; reset_rows_order below sorts them by number instead.
TEST(ExportRows, RowsAndLevelsFromSheetNames) {
    const auto rows = get_dynamic_rows_and_levels({"대기열", "빈칸추론_Hard", "빈칸추론_Normal", "지문분석", "동형문제 2회",
                                                   "동형문제 10회", "동형문제", "실전모의고사 1회", "메모"});
    EXPECT_EQ(rows.type_rows, (QStringList{"지문분석", "빈칸추론"}));
    EXPECT_EQ(rows.levels.at("빈칸추론"), (QStringList{"Hard", "Normal"}));  // sheet order
    EXPECT_TRUE(rows.levels.at("지문분석").isEmpty());
    EXPECT_EQ(rows.copyquestion_rows, (QStringList{"동형문제", "동형문제 10회", "동형문제 2회"}));
    EXPECT_EQ(rows.mock_test_rows, (QStringList{"실전모의고사 1회"}));
    EXPECT_TRUE(rows.past_test_rows.isEmpty());
    // 메모 matches no category, so it gets no entry in levels at all, not even an empty one.
    EXPECT_EQ(rows.levels.count("메모"), 0u);

    // the prefix test comes first
    EXPECT_EQ(get_dynamic_rows_and_levels({"동형문제_Normal"}).copyquestion_rows, QStringList{"동형문제_Normal"});
    EXPECT_TRUE(get_dynamic_rows_and_levels({"동형문제_Normal"}).type_rows.isEmpty());
}

// reset_rows_order strips the level suffix (빈칸추론_Normal becomes 빈칸추론) and puts type rows first.
// Then come the 동형문제 rows ordered by extract_number with the unnumbered one ahead (none, 2, 10),
// then 실전모의고사 by number (1 before 2), then 기출문제세트. Numeric order is what moves 동형문제 2회 ahead of
// 동형문제 10회.
TEST(ExportRows, ResetOrderByNumberAndTextbookGrouping) {
    EXPECT_EQ(reset_rows_order({"동형문제 10회", "빈칸추론_Normal", "동형문제 2회", "동형문제", "실전모의고사 2회",
                                "실전모의고사 1회", "기출문제세트"}),
              (QStringList{"빈칸추론", "동형문제", "동형문제 2회", "동형문제 10회", "실전모의고사 1회", "실전모의고사 2회",
                           "기출문제세트"}));
    // a single 동형문제 sheet keeps its row
    EXPECT_EQ(reset_rows_order({"동형문제"}), QStringList{"동형문제"});

    // enforce_교재_grouping pulls 한글해석 up to sit directly after 지문분석 and keeps every other row in
    // its relative order, so B and C follow the pair; with no 한글해석 the list comes back unchanged.
    EXPECT_EQ(enforce_교재_grouping({"A", "지문분석", "B", "한글해석", "C"}),
              (QStringList{"A", "지문분석", "한글해석", "B", "C"}));
    EXPECT_EQ(enforce_교재_grouping({"A", "지문분석", "B", "한글해석"}), (QStringList{"A", "지문분석", "한글해석", "B"}));
    EXPECT_EQ(enforce_교재_grouping({"A", "지문분석", "B"}), (QStringList{"A", "지문분석", "B"}));

    // extract_number reads the count in a name such as 동형문제 12회; a name without one gives nullopt,
    // which is why the plain 동형문제 sorts ahead of the numbered ones.
    EXPECT_EQ(extract_number("동형문제 12회"), 12);
    EXPECT_EQ(extract_number("동형문제"), std::nullopt);
}

// apply_row_order_preset places the preset's rows that the window shows first, in preset order,
// and drops 없는유형. It then appends the remaining rows, 지문분석 and 빈칸추론, in their current order.
TEST(ExportRows, OpeningOrderFromStoredOrder) {
    // The default type order from these sheets is 지문분석, 빈칸추론, 주제. With the stored order, the type
    // rows take their stored places (주제, 빈칸추론) and 지문분석 follows them; the 동형문제 group comes after,
    // in its own order.
    const auto rows = get_dynamic_rows_and_levels({"빈칸추론_Normal", "주제_Normal", "지문분석", "동형문제", "동형문제 2회"});
    // 동형문제 stored above the type rows opens after them; a row the stored order lacks
    // (동형문제 2회, 지문분석) ends its category; a vanished row (어법1단계) is not shown
    EXPECT_EQ(opening_rows_order(rows, {"동형문제", "주제", "어법1단계", "빈칸추론"}),
              (QStringList{"주제", "빈칸추론", "지문분석", "동형문제", "동형문제 2회"}));
    // without a stored order: type rows, then the groups
    EXPECT_EQ(opening_rows_order(rows, {}), (QStringList{"지문분석", "빈칸추론", "주제", "동형문제", "동형문제 2회"}));
    // an order preset: its rows the window shows, then the others, grouped
    EXPECT_EQ(apply_row_order_preset({"동형문제", "없는유형", "주제"}, {"지문분석", "빈칸추론", "주제", "동형문제"}),
              (QStringList{"동형문제", "주제", "지문분석", "빈칸추론"}));
}

// arrange_passages keeps the stored order for passages still present (2, 1) and appends new ones
// (4). It sets lost because stored passage 3 is gone, and with nothing missing lost stays false.
// present_checked keeps only the checked passages that are still present: 4 survives, while 3 is
// dropped and flagged as lost.
TEST(ExportRows, PassageMemoryAndPresets) {
    const auto arranged = arrange_passages({"1", "2", "4"}, {"2", "3", "1"});
    EXPECT_EQ(arranged.order, (QStringList{"2", "1", "4"}));
    EXPECT_TRUE(arranged.lost);
    EXPECT_FALSE(arrange_passages({"1", "2"}, {"2", "1"}).lost);
    const auto checked = present_checked({"2", "1", "4"}, {"3", "4"});
    EXPECT_EQ(checked.order, QStringList{"4"});
    EXPECT_TRUE(checked.lost);

    // apply_selection_preset copies values only for keys the window already has: 없는키 is ignored,
    // and 새시트, absent from the preset, keeps its true.
    ExportCheckboxState boxes{{"빈칸추론_Normal", false}, {"주제_Normal", true}, {"새시트", true}};
    apply_selection_preset(boxes, {{"빈칸추론_Normal", true}, {"주제_Normal", false}, {"없는키", true}});
    EXPECT_EQ(boxes, (ExportCheckboxState{{"빈칸추론_Normal", true}, {"주제_Normal", false}, {"새시트", true}}));

    // checkbox_keys expands a row listed in the level map into row_level keys (빈칸추론_Hard,
    // 빈칸추론_Normal) and drops a row whose level list is empty (주제). Rows absent from the map are
    // kept as they are, in row order.
    EXPECT_EQ(checkbox_keys({"지문분석", "빈칸추론", "동형문제 2회", "실전모의고사 1회", "주제"},
                            {{"빈칸추론", {"Hard", "Normal"}}, {"주제", {}}}),
              (QStringList{"지문분석", "빈칸추론_Hard", "빈칸추론_Normal", "동형문제 2회", "실전모의고사 1회"}));
}

// An old file holding only the tick map is read as the checkbox state. The first save rewrites it
// as a bundle object that keeps those ticks under checkbox_states, next to the newly saved key.
TEST(ExportSelectionStore, OldFlatFileAndUnknownKeysSurvive) {
    testing_support::TempHome home;
    ExportSelectionStore store;
    const QString bundle = store.file("export_questions_last_checkbox_state.json");
    write_file(bundle, R"({"빈칸추론_Normal": true})");
    EXPECT_EQ(store.EXPORT_QUESTIONS_load_last_state(), (ExportCheckboxState{{"빈칸추론_Normal", true}}));

    store.save_remember_passage_selection(true);
    ojson b = read_json(bundle);
    EXPECT_EQ(b["checkbox_states"], J(R"({"빈칸추론_Normal": true})"));
    EXPECT_EQ(b["remember_passage_selection"], true);

    // an extra key survives every store
    b["x"] = 1;
    write_file(bundle, QByteArray::fromStdString(b.dump()));
    // The checks after these saves expect x untouched, so each save replaces only its own key.
    // Checked passages arrive as newline-separated text and are stored as an array, and the rows
    // order is also written to rows_order.json.
    store.EXPORT_QUESTIONS_save_last_checkbox_state({{"주제_Normal", true}}, QStringList{"주제"});
    store.save_last_rows_order({"주제", "빈칸추론"});
    store.save_passage_order({"2", "1"});
    store.save_checked_passages(QStringLiteral("2\n1"));
    b = read_json(bundle);
    EXPECT_EQ(b["x"], 1);
    EXPECT_EQ(b["checkbox_states"], J(R"({"주제_Normal": true})"));
    EXPECT_EQ(b["rows_order"], J(R"(["주제", "빈칸추론"])"));
    EXPECT_EQ(b["checked_passages"], J(R"(["2", "1"])"));
    EXPECT_EQ(read_json(store.file("rows_order.json")), J(R"(["주제", "빈칸추론"])"));

    // compact, Korean as is
    const QByteArray raw = read_file(bundle);
    EXPECT_FALSE(raw.contains('\n'));
    EXPECT_TRUE(raw.contains("주제"));
    EXPECT_FALSE(raw.contains("\\u"));

    // a store of ticks alone writes the object form even on a fresh file
    QFile::remove(bundle);
    store.save_passage_order({});
    EXPECT_TRUE(read_json(bundle)["checkbox_states"].is_object());
}

// Each loader reads its key from the bundle first and turns to the older per-purpose file when the
// key is absent or of the wrong type. Here rows_order is a string and remember_passage_selection
// is null, so rows_order.json and extract_window_remember.json answer. passage_order.json answers
// for the absent key. text_input_data.txt is split into lines, trimmed and stripped of blanks, so
// " 8 \n\n9" gives 8, 9.
TEST(ExportSelectionStore, FallbacksOnlyWhenTheBundleLacksTheKey) {
    testing_support::TempHome home;
    ExportSelectionStore store;
    const QString bundle = store.file("export_questions_last_checkbox_state.json");
    write_file(store.file("rows_order.json"), R"(["주제"])");
    write_file(store.file("passage_order.json"), R"(["9", "8"])");
    write_file(store.file("text_input_data.txt"), " 8 \n\n9");
    write_file(store.file("extract_window_remember.json"), R"({"remember": true})");

    // a rows_order that is no array, a null remember flag: the older files answer
    write_file(bundle, R"({"checkbox_states": {}, "rows_order": "주제", "remember_passage_selection": null})");
    EXPECT_EQ(store.load_last_rows_order(), QStringList{"주제"});
    EXPECT_EQ(store.load_passage_order(), (QStringList{"9", "8"}));
    EXPECT_EQ(store.load_checked_passages(), (QStringList{"8", "9"}));
    EXPECT_TRUE(store.load_remember_passage_selection());

    // the bundle's own keys win
    write_file(bundle, R"({"checkbox_states": {}, "rows_order": [], "passage_order": [], "checked_passages": [],
                          "remember_passage_selection": false})");
    // Empty arrays and false count as real values: they win over the older files, which still
    // exist at this point.
    EXPECT_TRUE(store.load_last_rows_order().isEmpty());
    EXPECT_TRUE(store.load_passage_order().isEmpty());
    EXPECT_TRUE(store.load_checked_passages().isEmpty());
    EXPECT_FALSE(store.load_remember_passage_selection());

    // neither: empty (the window then uses and stores the default order)
    QFile::remove(store.file("rows_order.json"));
    write_file(bundle, R"({"checkbox_states": {}, "rows_order": 3})");
    EXPECT_TRUE(store.load_last_rows_order().isEmpty());
    // broken file: empty bundle
    write_file(bundle, "{not json");
    // A load from unparseable JSON returns an empty state rather than letting an exception reach
    // the test.
    EXPECT_TRUE(store.EXPORT_QUESTIONS_load_last_state().empty());
}

// load_applyoption_state gives "0" both when the file is missing and when it cannot be parsed. A
// save writes the compact object {"applyoption":"1"}. Both preset files round-trip their JSON
// values unchanged.
TEST(ExportSelectionStore, FlagFilePresetsAndRefusedWrites) {
    testing_support::TempHome home;
    ExportSelectionStore store;
    EXPECT_EQ(store.load_applyoption_state(), "0");
    store.save_applyoption_state("1");
    EXPECT_EQ(read_file(store.file("applyoption_state.json")), QByteArray(R"({"applyoption":"1"})"));
    EXPECT_EQ(store.load_applyoption_state(), "1");
    write_file(store.file("applyoption_state.json"), "broken");
    EXPECT_EQ(store.load_applyoption_state(), "0");

    store.EXPORT_QUESTIONS_save_presets_to_file(J(R"({"기본": {"주제_Normal": true}})"));
    EXPECT_EQ(store.EXPORT_QUESTIONS_load_presets_from_file(), J(R"({"기본": {"주제_Normal": true}})"));
    store.save_row_order_presets_to_file(J(R"({"순서1": ["주제"]})"));
    EXPECT_EQ(store.load_row_order_presets_from_file(), J(R"({"순서1": ["주제"]})"));

    // write_text_input_data writes the text exactly as given, with no trailing newline added.
    store.write_text_input_data(QStringLiteral("3\n1"));
    EXPECT_EQ(read_file(store.file("text_input_data.txt")), QByteArray("3\n1"));

    // The write gate is static and sees each target path before a write. Returning a StoreError
    // makes the store throw it with its kind and text intact, and the old file keeps its content
    // (still 3\n1). It must be cleared afterwards because it stays installed for later tests.
    ExportSelectionStore::set_write_gate_for_tests([](const QString& path) -> std::optional<StoreError> {
        if (path.endsWith("text_input_data.txt")) return StoreError(StoreError::Kind::Permission, "denied");
        return std::nullopt;
    });
    try {
        store.write_text_input_data("x");
        ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind, StoreError::Kind::Permission);
        EXPECT_EQ(e.text(), "denied");
    }
    ExportSelectionStore::set_write_gate_for_tests({});
    EXPECT_EQ(read_file(store.file("text_input_data.txt")), QByteArray("3\n1"));
}

// selection_counts counts only checked keys. 빈칸추론_Normal and 지문분석 both count as normal (2),
// 빈칸추론_Hard as hard (1), for a total of 3. The unchecked 실전모의고사 1회 and 주제_Normal add nothing.
TEST(ExportRows, CountsTogglesAndTheNote) {
    const ExportCheckboxState t{{"빈칸추론_Normal", true}, {"빈칸추론_Hard", true}, {"지문분석", true},
                                {"실전모의고사 1회", false}, {"주제_Normal", false}};
    const auto c = selection_counts(t);
    EXPECT_EQ(c.normal, 2);
    EXPECT_EQ(c.hard, 1);
    EXPECT_EQ(c.total(), 3);
    EXPECT_FALSE(shows_whole_sheet_note(t));
    EXPECT_TRUE(shows_whole_sheet_note({{"기출문제세트1", true}}));
    // count_denominators counts each row once (4) and adds one Hard slot among these rows, giving
    // 5.
    const auto d = count_denominators({"지문분석", "빈칸추론", "주제", "동형문제 2회"});
    EXPECT_EQ(d.rows, 4);
    EXPECT_EQ(d.hard, 1);
    EXPECT_EQ(d.total(), 5);

    ExportCheckboxState all{{"a_Normal", true}, {"b_Hard", true}};
    // toggle_all clears every box when all are checked and checks every box otherwise; re-checking
    // one box after clearing is enough to make the next toggle check all.
    toggle_all(all);
    EXPECT_EQ(all, (ExportCheckboxState{{"a_Normal", false}, {"b_Hard", false}}));
    all["a_Normal"] = true;
    toggle_all(all);
    EXPECT_EQ(all, (ExportCheckboxState{{"a_Normal", true}, {"b_Hard", true}}));

    ExportCheckboxState hard{{"a_Hard", true}, {"b_Hard", true}, {"a_Normal", false}, {"지문분석", true}};
    // toggle_level applies the same rule only to keys ending in _Hard: all checked become
    // unchecked and a mix becomes all checked. a_Normal and 지문분석 are left as they were.
    toggle_level(hard, "Hard");
    EXPECT_EQ(hard, (ExportCheckboxState{{"a_Hard", false}, {"b_Hard", false}, {"a_Normal", false}, {"지문분석", true}}));
    hard["a_Hard"] = true;
    toggle_level(hard, "Hard");
    EXPECT_TRUE(hard["b_Hard"]);
}

// drop_row takes the dragged row's index and a strip index from 0 (above the first row) to the row
// count (below the last); larger targets are clamped to the end. Rows 0 to 2 form the 교재 block.
// Dragging one of them to a strip inside the block or at its edge reorders it within the block,
// while a strip outside moves the whole block. A drop on the row's own strip or the one below it
// changes nothing.
TEST(ExportRows, DroppingARowOrATextbookBlock) {
    const QStringList rows{"지문분석", "한글해석", "단어정리", "X", "Y"};
    struct Case {
        int start, target;
        QStringList out;
    };
    const Case cases[] = {
        {1, 0, {"한글해석", "지문분석", "단어정리", "X", "Y"}},  // above 지문분석: inside the block
        {1, 4, {"X", "지문분석", "한글해석", "단어정리", "Y"}},  // between X and Y: the block moves
        {1, 3, {"지문분석", "단어정리", "한글해석", "X", "Y"}},  // just below the block: last in it
        {1, 1, rows},                                            // on its own strip
        {3, 3, rows},                                            // a single row on its strip
        {3, 4, rows},                                            // and just below it
        {4, 0, {"Y", "지문분석", "한글해석", "단어정리", "X"}},  // above the first strip: first
        {3, 5, {"지문분석", "한글해석", "단어정리", "Y", "X"}},  // below the last strip: last
        {3, 99, {"지문분석", "한글해석", "단어정리", "Y", "X"}}, // clamped
    };
    // On a mismatch the message shows the start and target of the failing case.
    for (const auto& c : cases) EXPECT_EQ(drop_row(rows, c.start, c.target), c.out) << c.start << "→" << c.target;
    // find_consecutive_교재_group returns the indices of the block that holds the given row, or just
    // that row when it lies outside one.
    EXPECT_EQ(find_consecutive_교재_group(rows, 2), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(find_consecutive_교재_group(rows, 3), (std::vector<int>{3}));
    // a single row dropped into the block stays there (no regrouping on drop)
    EXPECT_EQ(drop_row(rows, 4, 1), (QStringList{"지문분석", "Y", "한글해석", "단어정리", "X"}));
}

// The first argument is a position within a span given by the second. A position less than 24
// pixels from an edge scrolls toward it: 24 gives 0, while 277 is 23 from the bottom and gives 1.
// A third argument of 0.0 stops upward scrolling and a fourth of 1.0 stops downward scrolling.
TEST(ExportRows, AutoscrollNearTheEdgesWhileThereIsRoom) {
    // 24-pixel margins, direction by edge, nothing at the end of the list
    EXPECT_EQ(autoscroll_direction(10, 300, 0.2, 0.8), -1);
    EXPECT_EQ(autoscroll_direction(290, 300, 0.2, 0.8), 1);
    EXPECT_EQ(autoscroll_direction(150, 300, 0.2, 0.8), 0);
    EXPECT_EQ(autoscroll_direction(10, 300, 0.0, 0.8), 0);
    EXPECT_EQ(autoscroll_direction(290, 300, 0.2, 1.0), 0);
    EXPECT_EQ(autoscroll_direction(24, 300, 0.2, 0.8), 0);
    EXPECT_EQ(autoscroll_direction(277, 300, 0.2, 0.8), 1);
}
