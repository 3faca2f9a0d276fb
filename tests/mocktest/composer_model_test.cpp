// The composer's rows without widgets: moves and re-keying, the type and level rules, the
// bulk actions, the start checks with the title rule, presets and the last state, the
// launcher's count and restore rules, and the passage picker's text rules.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "mocktest/composer_files.h"
#include "mocktest/composer_model.h"
#include "mocktest/passage_picker.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"

using namespace mocktest;

namespace {

// Builds a queue whose ids run P1 to Pn in order, each mapped to the text "text of Pn". An n of
// zero or less gives an empty queue.
WaitingQueue queue_of(int n) {
    WaitingQueue q;
    for (int i = 1; i <= n; ++i) {
        const QString id = QStringLiteral("P%1").arg(i);
        q.ids << id;
        q.texts[id] = QStringLiteral("text of %1").arg(id);
    }
    return q;
}

// Collects each row's passage in row order, so a whole row order can be compared as one
// space-joined string.
QStringList passages(const ComposerModel& m) {
    QStringList out;
    for (const auto& r : m.rows()) out << r.passage;
    return out;
}

// Builds an override whose raw object holds one entry: the storage key followed by
// "normal_min_val", with the value as a string. For example, override_of("순서", 3) gives
// {"storage_key":"순서","raw":{"순서normal_min_val":"3"}}.
ojson override_of(const char* key, int v) {
    ojson raw = ojson::object();
    raw[std::string(key) + "normal_min_val"] = std::to_string(v);
    return ojson{{"storage_key", key}, {"raw", raw}};
}

// Gives "w0 w1 … w(n-1)" joined by single spaces, so the word count equals n. An n of zero gives
// an empty string.
QString words(int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("w%1").arg(i);
    return w.join(u' ');
}

}  // namespace

TEST(ComposerModel, MovesFollowTheRuleAndCarryEverythingOfTheRow) {
    struct Case {
        int start, target;
        bool after;
        QString order;
    };
    // Indexes for move_row are zero-based. {0,2,false} puts P1 before P3, and {0,2,true} puts it
    // after P3. {0,0,true} still moves P1 down one place, while {0,0,false} leaves the order as it
    // was. A start of 9 is out of range and changes nothing. A target of 9 with after=true sends
    // the row to the end.
    const Case cases[] = {{0, 2, false, "P2 P1 P3 P4"}, {0, 2, true, "P2 P3 P1 P4"}, {3, 0, false, "P4 P1 P2 P3"},
                          {0, 0, true, "P2 P1 P3 P4"},  {0, 0, false, "P1 P2 P3 P4"}, {9, 0, false, "P1 P2 P3 P4"},
                          {1, 9, true, "P1 P3 P4 P2"}};
    for (const Case& c : cases) {
        // Each case builds a fresh four-row model, so no earlier move carries into the next case.
        ComposerModel m(ComposerTables::defaults(), queue_of(4));
        for (int i = 0; i < 4; ++i) m.add_row();
        m.move_row(c.start, c.target, c.after);
        EXPECT_EQ(passages(m).join(' '), c.order) << c.start << c.target << c.after;
    }

    // a sample, an override and an edit stored on row 3 (P3) follow it to its new number
    ComposerModel m(ComposerTables::defaults(), queue_of(4));
    for (int i = 0; i < 4; ++i) m.add_row();
    m.set_type(3, "빈칸추론");
    m.row(3).sample = "[Passage]\nS";
    m.row(3).option_override = override_of("빈칸추론", 2);
    m.set_edit(3, "P3", "edited P3");
    // move_row counts from zero while row(), set_type and set_edit count from one, so index 2 here
    // is row 3 (P3).
    m.move_row(2, 0, false);  // C to the top
    EXPECT_EQ(passages(m).join(' '), "P3 P1 P2 P4");
    // copy_question_contents is keyed by one-based row number and lists only rows that hold a
    // sample.
    EXPECT_EQ(m.copy_question_contents(), (std::map<int, QString>{{1, "[Passage]\nS"}}));
    EXPECT_EQ(m.row_option_overrides().count(1), 1u);
    EXPECT_EQ(m.edited_passages().at(1).text, "edited P3");
    // While an edit applies to the row's passage, the tooltip shows the edited text rather than
    // the queue text.
    EXPECT_EQ(m.passage_tooltip(1), "edited P3");

    // deleting row 2 of four: row 3's entries become row 2's, row 2's are gone
    ComposerModel d(ComposerTables::defaults(), queue_of(4));
    for (int i = 0; i < 4; ++i) d.add_row();
    d.row(2).sample = "two";
    d.set_edit(2, "P2", "edit two");
    d.row(3).sample = "three";
    d.row(3).option_override = override_of("어휘3단계", 3);
    // delete_row counts from one, unlike move_row. Row 2's sample and edit go with it, and every
    // later row's entries shift down by one.
    d.delete_row(2);
    EXPECT_EQ(d.copy_question_contents(), (std::map<int, QString>{{2, "three"}}));
    // Row 3's override is the only one left, and it is now keyed under row 2.
    EXPECT_EQ(d.row_option_overrides().begin()->first, 2);
    EXPECT_TRUE(d.edited_passages().empty());
}

TEST(ComposerModel, NewRowsTakePassagesTypesAndLevelsByTheAddingRule) {
    // The third argument lists ticked ids, which the first new rows take in that order. After
    // them, each row takes the queue passage at its own position, so row 3 gets P3 again and a
    // passage may appear twice.
    ComposerModel m(ComposerTables::defaults(), queue_of(7), {"P5", "P3"});
    for (int i = 0; i < 4; ++i) m.add_row();
    EXPECT_EQ(passages(m).join(' '), "P5 P3 P3 P4");  // ticked first, then the queue at the row's own position
    // With no row to copy from, the first row takes the first type and the Normal level.
    EXPECT_EQ(m.row(1).type, "어휘3단계");
    EXPECT_EQ(m.row(1).level, "Normal");
    m.set_type(4, "추론");
    m.set_level(4, "Hard");
    // A new row copies the type and level of the last row.
    m.add_row();
    EXPECT_EQ(m.row(5).type, "추론");
    EXPECT_EQ(m.row(5).level, "Hard");
    for (int i = 0; i < 3; ++i) m.add_row();
    // With a queue of seven, rows 5 to 7 take P5 to P7, and row 8 lies past the queue so it gets
    // the placeholder.
    EXPECT_EQ(m.row(8).passage, kPassagePlaceholder);

    // type rules: 주제 offers Normal only; back to 추론 keeps Normal; a type change to
    // another storage key drops the override
    m.set_type(5, "주제");
    // 주제 offers only Normal, so the row's Hard level is lowered to Normal.
    EXPECT_EQ(m.row(5).level, "Normal");
    EXPECT_EQ(m.level_values("주제"), QStringList{"Normal"});
    // set_level returns false and changes nothing when the level is not offered for the row's
    // type.
    EXPECT_FALSE(m.set_level(5, "Hard"));
    m.set_type(5, "추론");
    // Going back to a type that offers Hard does not bring the earlier Hard level back.
    EXPECT_EQ(m.row(5).level, "Normal");
    m.row(5).option_override = override_of("추론", 12);
    // Setting the row's current type again keeps its override.
    m.set_type(5, "추론");
    EXPECT_TRUE(m.row(5).option_override.has_value());
    // 제목 uses another storage key, so the 추론 override is dropped.
    m.set_type(5, "제목");
    EXPECT_FALSE(m.row(5).option_override.has_value());
    // The payload is a zero-based list with one element per row. Index 4 is row 5, which is null
    // when the row has no override.
    EXPECT_TRUE(m.build_option_override_payload()[4].is_null());

    // another passage drops the row's edit, even when the first id comes back
    m.set_edit(1, "P5", "edited");
    EXPECT_TRUE(m.edit_applies_to(1, "P5"));
    m.set_passage(1, "P6");
    // Returning to P5 after P6 does not bring the dropped edit back.
    m.set_passage(1, "P5");
    EXPECT_FALSE(m.row(1).edit.has_value());
    // The status key is the passage, " // ", then the type and level joined by an underscore.
    EXPECT_EQ(m.status_key(1), "P5 // 어휘3단계_Normal");
}

TEST(ComposerModel, BulkActions) {
    ComposerModel m(ComposerTables::defaults(), queue_of(3));
    for (int i = 0; i < 3; ++i) m.add_row();
    m.set_type(1, "추론");
    m.set_level(1, "Hard");
    m.set_type(2, "빈칸추론");
    m.set_type(3, "주제");
    // Not every row is Hard yet, so each row whose type offers Hard is set to Hard. Row 3 is 주제
    // and stays Normal.
    m.set_all_hard();
    EXPECT_EQ(m.row(1).level, "Hard");
    EXPECT_EQ(m.row(2).level, "Hard");
    EXPECT_EQ(m.row(3).level, "Normal");
    // A second call, with every row that can be Hard already Hard, sets every row back to Normal.
    m.set_all_hard();
    EXPECT_EQ(m.row(1).level, "Normal");
    EXPECT_EQ(m.row(2).level, "Normal");
    EXPECT_EQ(m.row(3).level, "Normal");

    // random passages: a queue of 3 and 5 rows
    m.add_row();
    m.add_row();
    m.set_passage(4, "keep4");
    m.set_passage(5, "keep5");
    // A fixed seed makes the shuffle the same on every run.
    rng::Engine e(7);
    std::vector<int> changed;
    // Five rows meet a queue of three, so only rows 1 to 3 get a shuffled queue. Rows 4 and 5 keep
    // their passages, an Info message explains the shortfall, and changed receives the one-based
    // numbers of the rows that were rewritten.
    const auto msg = m.randomize_waiting_items(e, &changed);
    ASSERT_TRUE(msg.has_value());
    EXPECT_EQ(msg->title, "Info");
    EXPECT_EQ(msg->text, "대기열에 3개의 지문만 있어서 처음 3개 문제만 랜덤 배치되었습니다.");
    // The assertion checks only which passages land in the first three rows, not their order,
    // because the order depends on the engine.
    QStringList first3 = passages(m).mid(0, 3);
    first3.sort();
    EXPECT_EQ(first3.join(' '), "P1 P2 P3");
    EXPECT_EQ(m.row(4).passage, "keep4");
    EXPECT_EQ(changed, (std::vector<int>{1, 2, 3}));

    // This model has neither a queue nor rows, and the queue message is the one returned, so the
    // empty queue is checked before the row count.
    ComposerModel empty(ComposerTables::defaults(), {});
    EXPECT_EQ(empty.randomize_waiting_items(e)->text, "대기열에 지문이 없습니다.");
    ComposerModel no_rows(ComposerTables::defaults(), queue_of(2));
    EXPECT_EQ(no_rows.randomize_waiting_items(e)->text, "추가된 문제가 없습니다.");
    // apply_first_type_to_all refuses with the same message when there are no rows.
    EXPECT_EQ(no_rows.apply_first_type_to_all()->text, "추가된 문제가 없습니다.");

    m.set_type(1, "순서");
    // On success it returns no message and copies row 1's type to every row.
    EXPECT_FALSE(m.apply_first_type_to_all().has_value());
    for (const auto& r : m.rows()) EXPECT_EQ(r.type, "순서");
    EXPECT_FALSE(m.randomize_problem_types(e).has_value());
    // Each random type is checked to be one of the 실모rows types in the default tables.
    for (const auto& r : m.rows()) EXPECT_TRUE(ComposerTables::defaults().실모rows.contains(r.type));
}

TEST(ComposerModel, StartChecksInOrderAndTheTitleRule) {
    struct Case {
        std::function<void(ComposerModel&)> setup;
        bool sample_file;
        QString expected;  // title|text, or "ok"
    };
    // In case one, row 1 has no sample and row 3 has an empty string, and both are listed, so an
    // empty sample counts as missing. Case two has its samples but no sample file, so the Info
    // refusal appears. Case four shows that the placeholder, even with spaces around it, counts as
    // no passage.
    const std::vector<Case> cases = {
        {[](ComposerModel& m) { m.set_type(1, "동형문제"), m.set_type(3, "동형문제"), m.row(3).sample = ""; }, true,
         "경고|1, 3번 문제의 동형문제 샘플이 입력되지 않았습니다.\n'옵션'버튼을 클릭하여 동형으로 제작할 샘플을 입력해 주세요."},
        {[](ComposerModel& m) { m.set_type(2, "동형문제"), m.row(2).sample = "s"; }, false,
         "Info|동형문제 샘플이 제작되지 않았습니다. '동형문제'를 선택한 문제의 '옵션'버튼을 클릭하여 동형으로 제작할 샘플을 입력해 주세요."},
        {[](ComposerModel& m) {
             for (int i = 1; i <= 3; ++i) m.set_passage(i, "");
         },
         true, "경고|지문이 없습니다. '+' 버튼을 클릭하여 지문을 1개 이상 추가하세요"},
        {[](ComposerModel& m) { m.set_passage(2, ""), m.set_passage(3, " 지문을 선택하세요 "); }, true,
         "경고|2, 3번 문제의 지문이 선택되지 않았습니다."},
        // a sample kept on a row that is no 동형문제 any more is not asked for
        {[](ComposerModel& m) { m.set_type(1, "동형문제"), m.set_type(1, "제목"); }, false, "ok"},
    };
    // Each case starts from three rows holding P1 to P3, so only its own setup differs.
    for (const Case& c : cases) {
        ComposerModel m(ComposerTables::defaults(), queue_of(3));
        for (int i = 0; i < 3; ++i) m.add_row();
        c.setup(m);
        const auto out = m.start(c.sample_file);
        // A refusal is flattened to "title|text", and a model that may start gives "ok".
        EXPECT_EQ(out.refusal ? out.refusal->title + "|" + out.refusal->text : QStringLiteral("ok"), c.expected);
    }
    // With no rows at all, the refusal is the same no-passage message.
    ComposerModel none(ComposerTables::defaults(), queue_of(3));
    EXPECT_EQ(none.start(true).refusal->text, "지문이 없습니다. '+' 버튼을 클릭하여 지문을 1개 이상 추가하세요");

    // three rows of one combination and a fourth at another level
    ComposerModel m(ComposerTables::defaults(), queue_of(3));
    // There are five rows on a queue of three, so row 5 is given P5 explicitly below.
    for (int i = 0; i < 5; ++i) m.add_row();
    for (int i = 1; i <= 4; ++i) {
        m.set_passage(i, "P1");
        m.set_type(i, "빈칸추론");
    }
    m.set_level(4, "Hard");
    m.set_type(5, "순서");
    m.set_passage(5, "P5");
    m.set_edit(2, "P1", "edited");
    m.row(5).option_override = override_of("순서", 3);
    const auto out = m.start(true);
    ASSERT_FALSE(out.refusal);
    // Rows 1 to 3 share one passage, type and level, so they are numbered " (1)" to " (3)" in row
    // order. Row 4 differs in level and keeps the bare id. original_waiting keeps the bare ids of
    // every row.
    EXPECT_EQ(out.rows.selected_waiting, (QStringList{"P1 (1)", "P1 (2)", "P1 (3)", "P1", "P5"}));
    EXPECT_EQ(*out.rows.original_waiting, (QStringList{"P1", "P1", "P1", "P1", "P5"}));
    // selected_types is zero-based, so index 3 is row 4, with its type and level joined by an
    // underscore.
    EXPECT_EQ(out.rows.selected_types[3], "빈칸추론_Hard");
    // Edited passages are keyed by one-based row number as a string.
    EXPECT_EQ(out.rows.edited_passages->dump(), R"({"2":{"passage_id":"P1","text":"edited"}})");
    // The override list holds one element per row, with null where a row has none.
    EXPECT_EQ(out.rows.row_option_overrides->size(), 5u);
    EXPECT_TRUE((*out.rows.row_option_overrides)[0].is_null());
    EXPECT_EQ((*out.rows.row_option_overrides)[4]["storage_key"], "순서");
}

TEST(ComposerModel, OverrideListsSkipWhatIsNoOverride) {
    ComposerModel m(ComposerTables::defaults(), queue_of(3));
    for (int i = 0; i < 4; ++i) m.add_row();
    m.row(1).option_override = override_of("빈칸추론", 1);
    const ojson list = ojson::parse(R"j([null, {"storage_key": "내용일치(한)", "raw": {"내용일치한mode": 1}},
        {"storage_key": "", "raw": {"a": 1}}, {"storage_key": "순서", "raw": [1]}, {"storage_key": "순서", "raw": {}}])j");
    // The list replaces every override. Element 0 is null, so row 1's earlier override is gone.
    // Element 1 is kept for row 2. Element 2 has an empty key and element 3 has a non-object raw,
    // so neither is kept.
    m.apply_option_overrides_from_list(list);
    const auto o = m.row_option_overrides();
    ASSERT_EQ(o.size(), 1u);
    // The storage key "내용일치(한)" is stored as "내용일치한", without the parentheses.
    EXPECT_EQ(o.at(2)["storage_key"], "내용일치한");
    // the last element lies beyond the last row
}

TEST(ComposerModel, PresetsPadCutAndReplaceSamplesAndEdits) {
    ComposerModel m(ComposerTables::defaults(), queue_of(6));
    for (int i = 0; i < 3; ++i) m.add_row();
    m.set_passage(2, "P6");
    m.row(1).sample = "old";
    // Five types pad the model to five rows. The shorter hardness list sets only rows 1 and 2.
    // copy_contents index 2 becomes row 3's sample, the single override goes to row 1, and the
    // edited_passages key "x" is not a row number and is skipped.
    const ojson five = ojson::parse(R"({"types": ["추론", "주제", "동형문제", "없는유형", "순서"],
        "hardness": ["Hard", "Hard"], "copy_contents": [null, null, "SAMPLE"],
        "option_overrides": [{"storage_key": "추론", "raw": {"추론mode": 0}}],
        "edited_passages": {"4": {"passage_id": "P4", "text": "edited four"}, "x": {}}})");
    m.apply_preset(five);
    ASSERT_EQ(m.row_count(), 5);
    EXPECT_EQ(passages(m).join(' '), "P1 P6 P3 P4 P5");  // rows 1-3 keep theirs, 4-5 by the adding rule
    EXPECT_EQ(m.row(1).level, "Hard");
    EXPECT_EQ(m.row(2).type, "주제");
    EXPECT_EQ(m.row(2).level, "Normal");  // 주제/Hard from an older file loads as Normal
    EXPECT_EQ(m.row(4).type, "어휘3단계");  // a type no longer offered: the first type
    // Row 1's "old" sample is replaced by the preset's null, so samples come only from the preset.
    EXPECT_EQ(m.copy_question_contents(), (std::map<int, QString>{{3, "SAMPLE"}}));
    EXPECT_EQ(m.row_option_overrides().size(), 1u);
    EXPECT_EQ(m.edited_passages().at(4).text, "edited four");

    // round trip: edited_passages keys are strings in the preset and integers in memory
    const ojson p = m.build_preset();
    EXPECT_TRUE(p["edited_passages"].contains("4"));
    // copy_contents is written with one element per row, padded with nulls.
    EXPECT_EQ(p["copy_contents"].dump(), R"([null,null,"SAMPLE",null,null])");

    // A preset with only types cuts the model to two rows. Its missing lists clear every sample,
    // override and edit.
    const ojson two = ojson::parse(R"({"types": ["순서", "삽입"]})");
    m.apply_preset(two);
    EXPECT_EQ(m.row_count(), 2);
    EXPECT_TRUE(m.copy_question_contents().empty());
    EXPECT_TRUE(m.row_option_overrides().empty());
    EXPECT_TRUE(m.edited_passages().empty());
}

TEST(ComposerModel, LastStateRoundTrip) {
    ComposerModel m(ComposerTables::defaults(), queue_of(4));
    for (int i = 0; i < 3; ++i) m.add_row();
    m.set_type(2, "동형문제");
    m.set_type(3, "빈칸추론");
    m.set_level(3, "Hard");
    // A passage that is not in the queue is kept and saved as written.
    m.set_passage(3, "GONE");
    m.row(3).option_override = override_of("빈칸추론", 2);
    m.set_edit(1, "P1", "mine");
    const ojson s = m.build_last_state();
    EXPECT_EQ(s["row_count"], 3);
    // The rows array is zero-based, so index 1 is row 2. That 동형문제 row has no sample and is saved
    // with an empty copy_content.
    EXPECT_EQ(s["rows"][1]["copy_content"], "");
    EXPECT_EQ(s["rows"][2]["waiting_selection"], "GONE");

    // The target model first gets three rows by the adding rule, and apply_last_state then
    // overwrites them.
    ComposerModel r(ComposerTables::defaults(), queue_of(4));
    for (int i = 0; i < 3; ++i) r.add_row();
    r.apply_last_state(s);
    EXPECT_EQ(passages(r).join(' '), "P1 P2 GONE");
    EXPECT_EQ(r.row(3).level, "Hard");
    // An empty copy_content loads as no sample at all, not as an empty string.
    EXPECT_FALSE(r.row(2).sample.has_value());
    // The refusal names row 2, so the restored row asks for its sample again.
    EXPECT_EQ(r.start(true).refusal->text.left(2), "2번");  // the 동형문제 row asks for its sample
    EXPECT_EQ(r.row_option_overrides().size(), 1u);
    EXPECT_EQ(r.passage_tooltip(1), "mine");
    r.add_row();
    EXPECT_EQ(r.row(4).passage, "P4");  // a later row takes the queue passage at its position
}

TEST(ComposerFiles, PresetAndLastStateFilesHaveTheirLayouts) {
    testing_support::TempHome home;
    ComposerModel m(ComposerTables::defaults(), queue_of(2));
    m.add_row();
    m.set_type(1, "빈칸추론");
    m.set_edit(1, "P1", "편집한 지문");
    ojson presets = ojson::object();
    presets["모의 A"] = m.build_preset();
    // TempHome gives the test its own directory, so these paths point into it.
    ASSERT_TRUE(save_presets_to_file(presets_file_path(), presets));
    ASSERT_TRUE(save_last_state(last_state_file_path(), m.build_last_state()));
    QFile pf(presets_file_path()), lf(last_state_file_path());
    ASSERT_TRUE(pf.open(QIODevice::ReadOnly));
    ASSERT_TRUE(lf.open(QIODevice::ReadOnly));
    const QString ptext = QString::fromUtf8(pf.readAll()), ltext = QString::fromUtf8(lf.readAll());
    // The presets file is indented with four spaces and the last-state file with two. Korean text
    // is written as UTF-8, not as escapes.
    EXPECT_EQ(ptext,
              "{\n    \"모의 A\": {\n        \"types\": [\n            \"빈칸추론\"\n        ],\n        \"hardness\": [\n"
              "            \"Normal\"\n        ],\n        \"copy_contents\": [\n            null\n        ],\n"
              "        \"option_overrides\": [\n            null\n        ],\n        \"edited_passages\": {\n"
              "            \"1\": {\n                \"passage_id\": \"P1\",\n                \"text\": \"편집한 지문\"\n"
              "            }\n        }\n    }\n}");
    EXPECT_EQ(ltext,
              "{\n  \"row_count\": 1,\n  \"rows\": [\n    {\n      \"waiting_selection\": \"P1\",\n"
              "      \"problem_type\": \"빈칸추론\",\n      \"hardness\": \"Normal\",\n      \"copy_content\": \"\"\n    }\n  ],\n"
              "  \"option_overrides\": [\n    null\n  ],\n  \"edited_passages\": {\n    \"1\": {\n"
              "      \"passage_id\": \"P1\",\n      \"text\": \"편집한 지문\"\n    }\n  }\n}");
    // read back by an independent reader
    const auto py = testing_support::run_python(
        "import json,sys\np=json.load(open(sys.argv[1],encoding='utf-8'))\ns=json.load(open(sys.argv[2],encoding='utf-8'))\n"
        "print(p['모의 A']['types'][0], list(s['edited_passages'].keys()), s['row_count'])",
        {presets_file_path(), last_state_file_path()});
    // A separate JSON reader also sees the edited_passages keys as strings and row_count as a
    // number.
    EXPECT_EQ(py.out.trimmed(), "빈칸추론 ['1'] 1") << py.err.toStdString();

    // an unreadable presets file: the load error, and a copy aside before the first save
    QFile bad(presets_file_path());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{broken");
    bad.close();
    // An unparsable presets file makes load_presets report an error.
    EXPECT_TRUE(load_presets(presets_file_path()).error);
    QString backed;
    // The last argument receives the backup path. The broken file is copied to ".bak" before the
    // new content is written.
    ASSERT_TRUE(save_presets_to_file(presets_file_path(), presets, nullptr, &backed));
    EXPECT_EQ(backed, presets_file_path() + ".bak");
    QFile kept(backed);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "{broken");
    // After the save, the presets file reads without an error again.
    EXPECT_FALSE(load_presets(presets_file_path()).error);
}

TEST(ComposerFiles, RestoreMessagesAndTheLaunchersCount) {
    testing_support::TempHome home;
    struct Case {
        const char* content;  // nullptr: no file
        QString expected;
    };
    // A missing row_count, a row_count of 0 and a missing rows array all count as empty. A
    // row_count of 2 with an empty rows array passes, so rows may be shorter than the count.
    const Case cases[] = {{nullptr, "알림|저장된 모의고사 설정이 없습니다."},
                          {"{not json", "오류|저장된 설정 파일이 손상되었습니다."},
                          {R"({"row_count": 0, "rows": []})", "알림|저장된 모의고사 설정이 비어있습니다."},
                          {R"({"rows": []})", "알림|저장된 모의고사 설정이 비어있습니다."},
                          {R"({"row_count": 2})", "알림|저장된 모의고사 설정이 비어있습니다."},
                          {R"({"row_count": 2, "rows": []})", "ok"}};
    for (const Case& c : cases) {
        // The file is removed before each case, so the nullptr case really has no file.
        QFile::remove(last_state_file_path());
        if (c.content) {
            // The directory may not exist yet in the temporary home, so it is created before
            // writing.
            QDir().mkpath(QFileInfo(last_state_file_path()).path());
            QFile f(last_state_file_path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const auto r = read_last_state(last_state_file_path());
        const auto m = restore_message(r);
        EXPECT_EQ(m ? m->title + "|" + m->text : QStringLiteral("ok"), c.expected) << (c.content ? c.content : "none");
    }
    // Only a whole number of 1 or more is accepted, after trimming blanks, and a leading plus sign
    // is allowed. Zero, negatives, decimals, an empty string and letters all give no count.
    const std::pair<QString, std::optional<int>> counts[] = {
        {"0", std::nullopt}, {"-2", std::nullopt}, {"2.5", std::nullopt}, {"", std::nullopt},
        {"abc", std::nullopt}, {" 50 ", 50}, {"1", 1}, {"+3", 3}};
    for (const auto& [text, n] : counts) EXPECT_EQ(parse_question_count(text), n) << text.toStdString();
}

TEST(ComposerQueue, ReadsTheQueueSheetAndSkipsBlanks) {
    testing_support::TempHome home;
    auto wb = xlsx::Workbook::create("대기열");
    auto& s = wb->sheet("대기열");
    // Ids and texts are trimmed. The placeholder row is skipped, P2 has no text and gets "내용이
    // 없습니다.", and the second P1 keeps a single id while its text replaces the first.
    s.set_text(1, 1, " P1 ");
    s.set_text(1, 2, " one ");
    s.set_text(2, 1, "지문을 선택하세요");
    s.set_text(3, 1, "P2");
    s.set_text(4, 1, "P1");
    s.set_text(4, 2, "again");
    const QString path = QDir(home.path()).filePath("q.xlsx");
    wb->save_as(path);
    const WaitingQueue q = read_waiting_queue(path);
    EXPECT_EQ(q.ids, (QStringList{"P1", "P2"}));
    EXPECT_EQ(q.texts.value("P1"), "again");
    EXPECT_EQ(q.texts.value("P2"), "내용이 없습니다.");
    // A missing file gives an empty queue.
    EXPECT_TRUE(read_waiting_queue(QDir(home.path()).filePath("missing.xlsx")).ids.isEmpty());
    // A workbook without a 대기열 sheet also gives an empty queue.
    auto other = xlsx::Workbook::create("Sheet1");
    other->save_as(QDir(home.path()).filePath("o.xlsx"));
    EXPECT_TRUE(read_waiting_queue(QDir(home.path()).filePath("o.xlsx")).ids.isEmpty());
}

TEST(PassagePicker, ShorteningHeightsWheelAndTheWordCount) {
    // This measure makes each character 8 px wide, so widths can be worked out by hand.
    const MeasureFn eight = [](const QString& t) { return static_cast<int>(t.size()) * 8; };
    EXPECT_EQ(shorten_to_width("short", 200, eight), "short");
    EXPECT_EQ(shorten_to_width("abcdefghijklmnopqrstuvwxyz", 160, eight), "abcdefghijkl...");  // 15 chars of 8 px in 120
    // A width of 40 leaves no room for text, so only "..." remains.
    EXPECT_EQ(shorten_to_width("abcdef", 40, eight), "...");
    // With no measure function, shortening uses the same 8 px per character arithmetic.
    EXPECT_EQ(shorten_to_width("abcdefghijklmnopqrstuvwxyz", 160, {}), "abcdefghijkl...");  // (160-40)/8 = 15
    // Fifteen characters fit the 120 px exactly, so the text is kept whole.
    EXPECT_EQ(shorten_to_width("abcdefghijklmno", 160, {}), "abcdefghijklmno");
    // An empty id shows the placeholder.
    EXPECT_EQ(picker_display_text("", "지문을 선택하세요", true), "지문을 선택하세요");
    // When the passage is edited, " (수정됨)" is appended to the id.
    EXPECT_EQ(picker_display_text("P1", "x", true), "P1 (수정됨)");
    // Three rows of 30 give 3×30+4 = 94. Sixteen rows give 450 rather than 484, so the height is
    // capped.
    EXPECT_EQ(picker_list_height(16, 30), 450);
    EXPECT_EQ(picker_list_height(3, 30), 94);
    // A 120-unit notch gives one step in the opposite sign, and -240 gives 2. A delta of 3 gives
    // -3 rather than 0, so small deltas are not divided away.
    EXPECT_EQ(picker_wheel_units(120), -1);
    EXPECT_EQ(picker_wheel_units(-240), 2);
    EXPECT_EQ(picker_wheel_units(3), -3);

    struct Case {
        int n;
        QString warning;
        bool can_save;
    };
    // Both bounds are inclusive: 50 and 2000 words may be saved, while 49 and 2001 words get a
    // warning.
    for (const Case& c : {Case{49, " 최소 50 단어 필요", false}, Case{50, "", true}, Case{2000, "", true},
                          Case{2001, " 최대 2000 단어 초과", false}}) {
        // Blanks and tabs around the text do not count as words.
        const auto r = check_passage_edit("  " + words(c.n) + "\n\t ");
        EXPECT_EQ(r.words, c.n);
        EXPECT_EQ(r.warning, c.warning);
        EXPECT_EQ(r.can_save, c.can_save);
    }
    // The label shows the count, the 2000 maximum and the 50 minimum.
    EXPECT_EQ(check_passage_edit(words(49)).count_label, "단어 수: 49/2000 (최소 50)");
    // text pasted from web pages and word processors: words joined by a no-break space or an
    // ideographic space are still words apart
    for (const QChar blank : {QChar(0x00A0), QChar(0x3000), QChar(0x2009)}) {
        QString pasted = words(60);  // every other blank replaced
        int k = 0;
        for (QChar& c : pasted)
            if (c == u' ' && k++ % 2 == 0) c = blank;
        const auto r = check_passage_edit(pasted);
        EXPECT_EQ(r.words, 60) << int(blank.unicode());
        EXPECT_TRUE(r.can_save) << int(blank.unicode());
    }
}
