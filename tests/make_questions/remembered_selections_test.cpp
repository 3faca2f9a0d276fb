/*
 * Tests how the make-questions window's choices are remembered and rebuilt: the unified JSON state
 * file and its sections, migration from older files, the named preset store, the 실전모의 plan's
 * counts and spread, and the helpers that pick passage ids for option openers. Each test that
 * touches files runs under a fresh TempHome, so it starts with no state file. Most saved results
 * are read back with Python through run_python rather than with the C++ loader. This checks the
 * file as another program sees it, not just a C++ round trip.
 */
#include <gtest/gtest.h>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "make_questions/option_openers.h"
#include "make_questions/remembered_selections.h"
#include "make_questions/selection_presets.h"
#include "platform/log.h"
#include "support/test_support.h"

using namespace make_questions;
using testing_support::run_python;
using testing_support::TempHome;

namespace {

// ASSERT_TRUE inside a void helper returns only from the helper, so a failed open skips the write
// while the calling test goes on and fails later on the content.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty bytes, so a missing .bak fails the comparison
// instead of stopping the test.
QByteArray read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Reads a JSON file with Python and prints one expression of it.
QString py_json(const QString& path, const QString& expr) {
    // The script loads the file as UTF-8 and prints with sort_keys, so expected strings list keys
    // in code point order rather than file order: "last_tts_folder" comes before "빈칸추론_Hard"
    // because ASCII sorts before Hangul. ensure_ascii=False keeps Korean as written.
    auto r = run_python(QStringLiteral("import json,sys\nd=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                                       "print(json.dumps(%1, ensure_ascii=False, sort_keys=True))")
                            .arg(expr),
                        {path});
    // EXPECT rather than ASSERT, so a failing script still returns its possibly empty output for
    // the caller's own comparison; trimmed() drops the newline that print adds.
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).trimmed();
}

}  // namespace

TEST(RememberedSelections, MissingAndUnparsableFilesGiveDefaultsAndNothingIsLost) {
    TempHome home;
    MakeQuestionsSelection sel;
    RememberedSelections r(sel);
    // With no state file, every loader returns defaults: last tab "문제출제", 총문항수 as the text "15",
    // and only 문제checked_var set.
    const ojson st = r.load_unified_state();
    EXPECT_EQ(st["last_tab"], "문제출제");
    EXPECT_EQ(r.load_last_state실모()["총문항수"], "15");
    EXPECT_EQ(r.load_last_tab(), "문제출제");
    r.load_checkbox_states();
    EXPECT_TRUE(sel.문제checked_var);
    EXPECT_FALSE(sel.자료checked_var || sel.교재checked_var || sel.실모checked_var);

    // A broken file reads as the defaults, with a warning, and is kept aside at the next save.
    QStringList warnings;
    // The sink collects warning records from the "app" logger into a local list; it must be
    // removed at the end of the test, before `warnings` goes out of scope.
    const int sink = logging::get("app").add_sink([&](const logging::Record& rec) {
        if (rec.level == logging::Level::Warning) warnings << rec.message;
    });
    write_file(UNIFIED_STATE_FILE(), "{not json");
    write_file(MAKE_QUESTIONS_PRESETS_FILE(), "[1,");
    EXPECT_EQ(r.load_last_tab(), "문제출제");
    EXPECT_TRUE(r.MAKE_QUESTIONS_load_presets_from_file().empty());
    // At least one warning per broken file, so two or more.
    EXPECT_GE(warnings.size(), 2);
    // Saving over an unparsable file first keeps its exact bytes as a .bak, then writes a valid
    // file; both checks on the .bak rely on these saves succeeding.
    ASSERT_TRUE(r.save_last_tab("자료제작"));
    ASSERT_TRUE(r.MAKE_QUESTIONS_save_presets_to_file(ojson{{"a", ojson::object()}}));
    logging::get("app").remove_sink(sink);
    EXPECT_EQ(read_file(UNIFIED_STATE_FILE() + ".bak"), "{not json");
    EXPECT_EQ(read_file(MAKE_QUESTIONS_PRESETS_FILE() + ".bak"), "[1,");
    EXPECT_EQ(py_json(UNIFIED_STATE_FILE(), "d['last_tab']").toStdString(), "\"자료제작\"");
}

TEST(RememberedSelections, SectionsAreMergedOrReplacedAndReadBackByPython) {
    TempHome home;
    MakeQuestionsSelection sel;
    RememberedSelections r(sel);
    // The TTS folder lives in the checkbox_states section, as the expected JSON at the end of this
    // test shows.
    ASSERT_TRUE(r.set_last_tts_folder("/tmp/음성"));
    ASSERT_TRUE(r.save_last_state(ojson{{"빈칸추론_Hard", true}, {"주제_Normal", false}}));
    // save_last_state merges keys into that section: 주제_Normal turns true, while 빈칸추론_Hard and
    // last_tts_folder stay.
    ASSERT_TRUE(r.save_last_state(ojson{{"주제_Normal", true}}));
    EXPECT_EQ(r.get_last_tts_folder(), "/tmp/음성");
    // save_last_state실모, unlike save_last_state, replaces the mocktest section: after the second
    // call entry_vars is gone.
    ASSERT_TRUE(r.save_last_state실모(ojson{{"entry_vars", {{"주제", "2"}}}}));
    ASSERT_TRUE(r.save_last_state실모(ojson{{"checkbox_vars", ojson::object()}}));  // replaced whole
    sel.자료checked_var = true;
    sel.문제checked_var = false;
    ASSERT_TRUE(r.save_checkbox_states());
    ASSERT_TRUE(r.save_last_tab("교재제작"));
    const QString path = UNIFIED_STATE_FILE();
    EXPECT_EQ(py_json(path, "d['checkbox_states']").toStdString(),
              "{\"last_tts_folder\": \"/tmp/음성\", \"빈칸추론_Hard\": true, \"주제_Normal\": true}");
    EXPECT_EQ(py_json(path, "d['mocktest']").toStdString(), "{\"checkbox_vars\": {}}");
    EXPECT_TRUE(read_file(path).contains("\n  \""));  // indented by 2, Korean as is
    EXPECT_TRUE(read_file(path).contains("교재제작"));
    // the remembered tab's flag joins the stored flags
    MakeQuestionsSelection again;
    RememberedSelections(again).load_checkbox_states();
    EXPECT_FALSE(again.문제checked_var);
    EXPECT_TRUE(again.자료checked_var);
    EXPECT_TRUE(again.교재checked_var);
}

TEST(RememberedSelections, RememberFlagsAndListsFollowTheSyncFlag) {
    TempHome home;
    MakeQuestionsSelection sel;
    RememberedSelections r(sel);
    // Every tab's list gets passages 1, 2 and 3, all checked, so any copy between tabs shows up as
    // a change.
    for (const QString& tab : tab_names()) {
        sel.list_for(tab)->set_passage_list({"1", "2", "3"});
        sel.list_for(tab)->select_all();
    }
    // sync off: independent
    sel.출제창_실모지문번호기억_var = true;
    // With sync off, saving one tab's remember flag leaves the other tabs' flags as they were.
    r.save_remember_flag(kTab실전모의);
    EXPECT_FALSE(sel.출제창_문제출제지문번호기억_var);
    sel.지문번호입력창in문제제작->set_checked_passages(QStringLiteral("2"));
    // With sync off this call copies nothing, so 자료제작 keeps all three passages.
    r.sync_지문번호입력창(sel.지문번호입력창in문제제작.get());
    EXPECT_EQ(sel.지문번호입력창in자료제작->get(), "1\n2\n3");

    // turning sync on from 문제출제 copies its selection and remember flag
    sel.지문번호동기화_var = true;
    // Turning sync on from 문제출제 copies its checked "2" to the 자료제작 and 교재제작 lists and its remember
    // flag (false) onto 실전모의, whose flag had been true.
    r.on_sync_checkbox_changed(kTab문제출제);
    EXPECT_EQ(sel.지문번호입력창in자료제작->get(), "2");
    EXPECT_EQ(sel.지문번호입력창in교재제작->get(), "2");
    EXPECT_EQ(sel.지문번호입력창->get(), "1\n2\n3");  // 실전모의 is never a target
    EXPECT_FALSE(sel.출제창_실모지문번호기억_var);
    // with sync on, the 실전모의 remember box turns all four on, and all four are stored
    sel.출제창_실모지문번호기억_var = true;
    // With sync on, one remember box set to true sets all four flags; the file then holds all four
    // plus sync_enabled.
    r.save_remember_flag(kTab실전모의);
    EXPECT_TRUE(sel.출제창_문제출제지문번호기억_var && sel.출제창_자료제작지문번호기억_var &&
                sel.출제창_교재제작지문번호기억_var);
    EXPECT_EQ(py_json(UNIFIED_STATE_FILE(), "d['passage_numbers']").toStdString(),
              "{\"create_data\": true, \"create_mocktest\": true, \"create_questions\": true, "
              "\"create_textbook\": true, \"sync_enabled\": true}");

    // saved ids come back; ids no longer listed are ignored; nothing saved → none checked
    sel.지문번호입력창in자료제작->set_checked_passages(QStringLiteral("1\n3"));
    r.save_passage_ids(kTab자료제작);
    MakeQuestionsSelection next;
    RememberedSelections rn(next);
    next.지문번호입력창in자료제작->set_passage_list({"3", "4"});
    next.지문번호입력창in교재제작->set_passage_list({"3", "4"});
    next.지문번호입력창in교재제작->select_all();
    // Saved ids for 자료제작 were 1 and 3, but the new list holds 3 and 4, so only 3 comes back. 교재제작
    // had nothing saved, so its select_all is cleared.
    rn.load_passage_ids(kTab자료제작);
    rn.load_passage_ids(kTab교재제작);
    EXPECT_EQ(next.지문번호입력창in자료제작->get(), "3");
    EXPECT_EQ(next.지문번호입력창in교재제작->get(), "");
    rn.load_remember_flag(kTab교재제작);
    EXPECT_TRUE(next.출제창_교재제작지문번호기억_var);
    EXPECT_TRUE(rn.load_지문번호동기화_state());
}

TEST(RememberedSelections, MigrationFoldsOlderFilesOnce) {
    TempHome home;
    const QString dir = home.app_data();
    // passagenum.json in cp949, MOCKTEST_last_state.json broken, checked_var_states.json fine
    auto py = run_python(
        "import sys,json\n"
        "open(sys.argv[1]+'/passagenum.json','wb').write(json.dumps({'입력된지문번호_문제제작':'가1\\n2',"
        "'create_questions':True}, ensure_ascii=False).encode('cp949'))\n",
        {dir});
    ASSERT_EQ(py.exit_code, 0) << py.err.toStdString();
    write_file(dir + "/MOCKTEST_last_state.json", "{oops");
    write_file(dir + "/checked_var_states.json", R"({"문제": false, "자료": true})");
    // Migration reports to stdout, so the output is captured and searched for each status line.
    testing::internal::CaptureStdout();
    migrate_old_state_files_once();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[OK] Migrated: passagenum.json (encoding: cp949)"), std::string::npos) << out;
    EXPECT_NE(out.find("[ERROR] Error migrating MOCKTEST_last_state.json: "), std::string::npos);
    EXPECT_NE(out.find("[OK] Created unified state file: make_questions_state.json"), std::string::npos);
    EXPECT_NE(out.find("[OK] Deleted old file: passagenum.json"), std::string::npos);
    EXPECT_NE(out.find("[OK] Migration completed successfully!"), std::string::npos);
    // Old files that migrated are deleted; the one that failed to parse is kept.
    EXPECT_FALSE(QFileInfo::exists(dir + "/passagenum.json"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/checked_var_states.json"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/MOCKTEST_last_state.json"));  // failed: kept
    const QString path = UNIFIED_STATE_FILE();
    // The passagenum.json content moves into passage_numbers unchanged, Korean text and embedded
    // newline included.
    EXPECT_EQ(py_json(path, "d['passage_numbers']").toStdString(), "{\"create_questions\": true, \"입력된지문번호_문제제작\": \"가1\\n2\"}");
    // checked_var_states.json becomes action_buttons; the failed mocktest source leaves that
    // section at its default 총문항수 "15"; last_tab and checkbox_states take their defaults.
    EXPECT_EQ(py_json(path, "[d['last_tab'], d['checkbox_states'], d['action_buttons'], d['mocktest']['총문항수']]").toStdString(),
              "[\"문제출제\", {}, {\"문제\": false, \"자료\": true}, \"15\"]");

    // present state file: the older files are left alone
    write_file(dir + "/passagenum.json", "{}");
    testing::internal::CaptureStdout();
    migrate_old_state_files_once();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(QFileInfo::exists(dir + "/passagenum.json"));
}

TEST(SelectionPresets, BuildApplyAndOrderedStore) {
    MakeQuestionsSelection sel;
    sel.문제checkbox_vars.set("빈칸추론_Hard", true);
    sel.교재checkbox_vars.set("한글해석_선택", true);
    // The preset has 57 keys, each made of a tab prefix and a box name, starting at
    // 문제_어휘1단계_Normal.
    const ojson preset = build_selection_preset(sel);
    EXPECT_EQ(preset.size(), 57u);
    EXPECT_EQ(preset.begin().key(), "문제_어휘1단계_Normal");
    EXPECT_TRUE(preset["교재_한글해석_선택"].get<bool>());

    MakeQuestionsSelection other;
    other.자료checkbox_vars.set("커스텀_Normal", true);
    // Only 문제_빈칸추론_Hard matches a known box. The unknown type and the key "x" without a tab prefix
    // are ignored, and boxes not named in the preset keep their values.
    apply_selection_preset(other, ojson{{"문제_빈칸추론_Hard", true}, {"문제_없는유형_Normal", true}, {"x", true}});
    EXPECT_TRUE(other.문제checkbox_vars.get("빈칸추론_Hard"));
    EXPECT_TRUE(other.자료checkbox_vars.get("커스텀_Normal"));  // not mentioned: kept
    // Exactly one 문제 box is on, so nothing else was turned on by the ignored keys.
    EXPECT_EQ(other.문제checkbox_vars.count_on(), 1);

    ojson store = ojson::object();
    // An empty name is rejected.
    EXPECT_FALSE(put_preset(store, "", preset));
    put_preset(store, "b", ojson{{"v", 1}});
    put_preset(store, " a ", ojson{{"v", 2}});
    put_preset(store, "b", ojson{{"v", 3}});  // replaced in place
    // Names keep insertion order and are not trimmed (" a " stays as is); replacing "b" keeps its
    // first position.
    EXPECT_EQ(preset_names(store), (QStringList{"b", " a "}));
    EXPECT_EQ(store["b"]["v"], 3);
    // remove_preset returns false for kPresetRestingText.
    EXPECT_FALSE(remove_preset(store, kPresetRestingText));
    EXPECT_TRUE(remove_preset(store, "b"));
    EXPECT_EQ(preset_names(store), QStringList{" a "});
}

TEST(MocktestPlan, TotalsSpreadAndRecords) {
    MocktestPlan plan = MocktestPlan::fresh();
    // A fresh plan has 20 count entries and 9 checkboxes, the first checkbox key being
    // 내용일치(한)_Hard.
    ASSERT_EQ(plan.entry_vars.size(), 20u);
    EXPECT_EQ(plan.checkbox_vars.keys().first(), "내용일치(한)_Hard");
    EXPECT_EQ(plan.checkbox_vars.size(), 9);
    plan.set_count("주제", "3");
    // The set count "x" adds 0, so the total is 3 + 0 + 2 = 5.
    plan.set_count("제목", "x");  // restored values are not filtered, add nothing
    plan.set_count("요지", "2");
    EXPECT_EQ(plan.calculate_total_entries(), 5);
    // restored counts past int: the total stops at the largest, never wraps below zero
    plan.set_count("주제", "2147483647");
    // INT_MAX + 0 + 2 would overflow, so the total clamps to INT_MAX; below, INT_MIN + 0 + (-1)
    // clamps to INT_MIN.
    EXPECT_EQ(plan.calculate_total_entries(), std::numeric_limits<int>::max());
    plan.set_count("주제", "-2147483648");
    plan.set_count("요지", "-1");
    EXPECT_EQ(plan.calculate_total_entries(), std::numeric_limits<int>::min());
    plan.set_count("주제", "3");
    plan.set_count("요지", "2");
    plan.checkbox_vars.set("추론_Hard", true);
    for (int n : {1, 12, 1000}) {
        // For each target n (1, 12, 1000) the spread's counts sum to exactly n, and every count is
        // empty or positive; a checkbox set before the spread stays set.
        plan.random_spread(n, shared_rng());
        EXPECT_EQ(plan.calculate_total_entries(), n);
        for (const auto& [t, v] : plan.entry_vars) EXPECT_TRUE(v.isEmpty() || v.toInt() > 0);
    }
    EXPECT_TRUE(plan.checkbox_vars.get("추론_Hard"));

    MocktestPlan restored = MocktestPlan::fresh();
    // The type 없는유형 and the recorded 총문항수 99 are ignored; the total is recomputed from known
    // counts: 3 + 0 + 2 = 5.
    restored.apply_record(ojson{{"entry_vars", {{"주제", "3"}, {"제목", ""}, {"요지", "2"}, {"없는유형", "9"}}},
                                {"checkbox_vars", {{"영작1_Hard", true}}},
                                {"총문항수", 99}});
    EXPECT_EQ(restored.총문항수, 5);
    EXPECT_TRUE(restored.checkbox_vars.get("영작1_Hard"));

    QString msg;
    // Non-numeric input and values below 1 give different messages; surrounding spaces are
    // accepted, so " 12 " parses to 12.
    EXPECT_FALSE(parse_spread_number("abc", &msg));
    EXPECT_EQ(msg, "유효한 숫자를 입력하세요.");
    EXPECT_FALSE(parse_spread_number("-3", &msg));
    EXPECT_EQ(msg, "1 이상의 숫자를 입력하세요.");
    EXPECT_EQ(parse_spread_number(" 12 ", &msg), 12);
    // Empty text counts as a valid count; mixed digits and letters do not.
    EXPECT_TRUE(is_count_text(""));
    EXPECT_FALSE(is_count_text("1a"));
}

TEST(OptionOpeners, NamesAndHandedPassageIds) {
    // The type name loses its parentheses and gains "_option".
    EXPECT_EQ(opener_name_for_type("내용일치(한)"), "내용일치한_option");
    EXPECT_EQ(opener_name_for_type("빈칸추론"), "빈칸추론_option");
    MakeQuestionsSelection sel;
    sel.지문번호입력창in문제제작->set_passage_list({"1", "2"});
    sel.지문번호입력창in문제제작->set_checked(0, true);
    sel.지문번호입력창->set_passage_list({"7", "8"});
    sel.지문번호입력창->set_checked(1, true);
    OpenerArgs none;
    OpenerArgs mock;
    mock.자동실모flag = true;
    // With no flags, 빈칸추론 takes the checked id from the 문제제작 list ("1"). With 자동실모flag it takes
    // the 실전모의 list's "8", but 순서 still takes "1", and 주제 gets empty text.
    EXPECT_EQ(passage_ids_for_opener("빈칸추론", none, sel), "1");
    EXPECT_EQ(passage_ids_for_opener("빈칸추론", mock, sel), "8");
    EXPECT_EQ(passage_ids_for_opener("순서", mock, sel), "1");
    EXPECT_EQ(passage_ids_for_opener("주제", none, sel), "");
    OpenerArgs given;
    given.실모flag = true;
    given.수동출제할지문번호 = "5";
    // With 실모flag and a manual id, the given "5" is returned as is.
    EXPECT_EQ(passage_ids_for_opener("함축의미", given, sel), "5");
    OptionOpeners openers(sel);
    EXPECT_EQ(openers.빈칸추론_option(), nullptr);  // not available yet
}
