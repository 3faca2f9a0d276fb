// The mock exam's rules without a server: sheet names, keys, the retry rule, the parser
// table, the cleaning of cell texts, both assemblies and the hand-off's selection keys.
#include <gtest/gtest.h>

#include <map>

#include "core/app_state.h"
#include "generation/run_control.h"
#include "generation/run_state.h"
#include "mocktest/manual_mocktest.h"
#include "mocktest/mocktest_assembly.h"
#include "platform/xlsx/workbook.h"
#include "support/null_run_view.h"
#include "support/test_support.h"

using namespace mocktest;

namespace {

// Builds a JSON object from key/value pairs. A repeated key takes its last value.
ojson j(std::initializer_list<std::pair<const char*, ojson>> kv) {
    ojson o = ojson::object();
    for (const auto& [k, v] : kv) o[k] = v;
    return o;
}

// Builds a queue of (id, text) pairs P1 to Pn with the text "Passage n text.".
Queue queue_of(int n) {
    Queue q;
    for (int i = 1; i <= n; ++i) q.emplace_back(QStringLiteral("P%1").arg(i), QStringLiteral("Passage %1 text.").arg(i));
    return q;
}

}  // namespace

TEST(MocktestSheetName, NextNumberIgnoresNamesWithoutAWholeNumber) {
    // No sheet matches the pattern, so numbering starts at 1.
    EXPECT_EQ(next_mocktest_sheet_name({"대기열", "주제_Normal"}), "실전모의고사 1회");
    // "2회 복사" has text after 회 and is ignored. The highest of the remaining numbers is 3, so the
    // next sheet is 4.
    EXPECT_EQ(next_mocktest_sheet_name({"대기열", "실전모의고사 1회", "실전모의고사 3회", "실전모의고사 2회 복사"}),
              "실전모의고사 4회");
    EXPECT_EQ(next_mocktest_sheet_name({"실전모의고사 복사본"}), "실전모의고사 1회");
    // The space between the prefix and the number is optional.
    EXPECT_EQ(next_mocktest_sheet_name({"실전모의고사12회"}), "실전모의고사 13회");
    // numbers past any machine integer go on counting, and a leading zero changes nothing
    EXPECT_EQ(next_mocktest_sheet_name({"실전모의고사 9223372036854775807회"}), "실전모의고사 9223372036854775808회");
    EXPECT_EQ(next_mocktest_sheet_name({"실전모의고사 99999999999999999999999회", "실전모의고사 5회"}),
              "실전모의고사 100000000000000000000000회");
    // "009" reads as 9, and the higher 10 decides, so the next sheet is 11.
    EXPECT_EQ(next_mocktest_sheet_name({"실전모의고사 009회", "실전모의고사 10회"}), "실전모의고사 11회");
    // A top number of 0 gives 1.
    EXPECT_EQ(next_mocktest_sheet_name({"실전모의고사 0회"}), "실전모의고사 1회");
}

TEST(MocktestItemKeyParse, SplitsTitleTypeAndLevel) {
    // The key splits at " // " into the title and the type-level. The type-level then splits at
    // the underscore into type and level.
    const auto k = MocktestItemKey::parse("P1 (2) // 내용일치(한)_Hard");
    EXPECT_EQ(k.title, "P1 (2)");
    EXPECT_EQ(k.type_level, "내용일치(한)_Hard");
    EXPECT_EQ(k.type, "내용일치(한)");
    EXPECT_EQ(k.level, "Hard");
}

TEST(MocktestRetry, CasesOfTheRule) {
    // A result holding all four sections that 동형문제 requires.
    const QString full = "[Passage]\np\n[Question]\nq\n[Answer]\n②\n[Explanation]\ne";
    struct Case {
        QString type_level;
        std::optional<QString> result;
        RetryCheck expected;
    } cases[] = {
        {"빈칸추론_Normal", std::nullopt, {}},
        {"동형문제_Normal", QString("   \n"), {}},
        {"빈칸추론_Normal", QString("This answer CANNOT be Used in worksheets."),
         {true, "Server flagged the response as unusable ('cannot be used in worksheets')."}},
        {"동형문제_Normal", QString("[Passage]\np\n[Answer]\n②"), {true, "Missing sections: [Question], [Explanation]"}},
        {"동형문제_Normal", QString(full).replace("[Passage]", "[passage]"), {true, "Missing sections: [Passage]"}},
        {"동형문제_Normal", full, {}},
        {"순서_Normal", QString("no sections at all"), {}},
    };
    // A default RetryCheck means no retry. An absent or blank result is not retried. The "cannot
    // be used in worksheets" phrase is matched without regard to case and forces a retry. Only
    // 동형문제 checks its sections, listing each missing header in order and matching headers
    // case-sensitively.
    for (const auto& c : cases) EXPECT_EQ(_needs_mock_exam_retry(c.type_level, c.result), c.expected) << c.type_level.toStdString() << " " << c.result.value_or("<none>").toStdString();
}

TEST(MocktestParsers, TypeLevelChoosesTheMockParser) {
    const QString r = "[P1] 다음 글의 빈칸에 들어갈 말로 가장 적절한 것은?\n① a\n② b\nAnswer: ②\nExplanation: 해설";
    // Level does not affect the choice of parser, so Hard and Normal go to the same one.
    EXPECT_EQ(parse_mock_result(r, "빈칸추론_Hard"), result가공_빈칸추론(r));
    EXPECT_EQ(parse_mock_result(r, "추론불가_Normal"), result가공_문제만(r));
    EXPECT_EQ(parse_mock_result(r, "주제_Normal"), result가공_문제만(r));
    EXPECT_EQ(parse_mock_result(r, "내용일치(한)_Normal"), result가공_내용일치_실모(r));
    const QString w = "[P1] text [[learn from the past]] today.\n주제: the value\n[보기] value, learning\n해석: 가치";
    // The 주제영작 parser also receives the type-level.
    EXPECT_EQ(parse_mock_result(w, "주제영작_Hard"), result가공_주제영작(w, "주제영작_Hard"));
}

TEST(MocktestSanitize, RemovesExactlyTheCharactersAWorkbookCannotHold) {
    QString bad;
    // The list holds the ends of each removed range: controls other than tab, newline and carriage
    // return, 0x7F to 0x9F, and the two noncharacters.
    for (char16_t c : {0x00, 0x08, 0x0B, 0x0C, 0x0E, 0x1F, 0x7F, 0x9F, 0xFFFE, 0xFFFF}) bad += QChar(c);
    const QString kept = QStringLiteral("a\tb\nc\rd 한글 \u00A0\u2028");
    // Removed characters vanish from both ends. Tab, newline, carriage return, Hangul, a no-break
    // space and U+2028 are kept.
    EXPECT_EQ(sanitize_for_excel(bad + kept + bad), kept);
    // Values that are not strings come back unchanged.
    EXPECT_EQ(sanitize_for_excel(QVariant(42)), QVariant(42));
    EXPECT_EQ(sanitize_for_excel(QVariant(2.5)), QVariant(2.5));
}

TEST(MocktestAutomatic, TypeLevelsFollowTheTableAndTheHardBoxes) {
    const ojson entries = j({{"순서", "1"}, {"빈칸추론", " 2 "}, {"주제", ""}, {"제목", "0"}});
    const ojson boxes = j({{"빈칸추론_Hard", true}, {"순서_Hard", true}});
    // Counts are read from trimmed strings, so " 2 " gives two questions. Empty and "0" entries
    // add none, and a type's level is Hard only when its _Hard box is ticked.
    EXPECT_EQ(automatic_type_levels(entries, boxes), QStringList({"빈칸추론_Hard", "빈칸추론_Hard", "순서_Normal"}));
}

TEST(MocktestAutomatic, UniqueModeUsesEachPassageOnce) {
    std::mt19937_64 random(7);
    const QStringList tls{"빈칸추론_Hard", "빈칸추론_Hard", "순서_Normal"};
    // Twenty rounds on one engine test many draws, and each must use every passage exactly once.
    for (int round = 0; round < 20; ++round) {
        const Assembly a = assemble_automatic(3, {"P1", "P2", "P3"}, tls, queue_of(3), {}, random);
        ASSERT_TRUE(a.ok);
        EXPECT_FALSE(a.passages_repeat);
        std::set<QString> ids;
        for (const auto& q : a.questions) ids.insert(q.title);
        EXPECT_EQ(ids.size(), 3u);
    }
}

TEST(MocktestAutomatic, RepeatModeNeverRepeatsAPairAndEarlierPairsGiveWayInPhaseTwo) {
    std::mt19937_64 random(11);
    const QStringList tls{"빈칸추론_Normal", "빈칸추론_Normal", "순서_Normal", "순서_Normal"};
    PairSet earlier;
    for (const char* id : {"P1", "P2"})
        for (const char* tl : {"빈칸추론_Normal", "순서_Normal"}) earlier.insert({id, tl});
    // Four questions on two passages force repeats. Every pair already appears on an earlier
    // sheet, yet assembly still succeeds. Each pair is used exactly once even so.
    const Assembly a = assemble_automatic(4, {"P1", "P2"}, tls, queue_of(2), earlier, random);
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(a.passages_repeat);
    std::multiset<std::pair<QString, QString>> pairs;
    for (const auto& q : a.questions) pairs.insert({q.title, q.type_level});
    EXPECT_EQ(pairs, (std::multiset<std::pair<QString, QString>>{{"P1", "빈칸추론_Normal"}, {"P1", "순서_Normal"},
                                                                  {"P2", "빈칸추론_Normal"}, {"P2", "순서_Normal"}}));
}

TEST(MocktestAutomatic, RefusalsCarryTheirBoxesAndLines) {
    std::mt19937_64 random(1);
    const Assembly too_many =
        assemble_automatic(4, {"P1", "P2", "P3"}, QStringList(4, "빈칸추론_Normal"), queue_of(3), {}, random);
    EXPECT_FALSE(too_many.ok);
    EXPECT_EQ(too_many.box_title, "오류");
    EXPECT_EQ(too_many.box_text,
              "선택한 3개의 지문으로 요청된 문제를 만들 수 없습니다.\n\n각 지문은 동일한 유형에 두 번 사용될 수 없습니다.\n\n"
              "문제가 있는 유형:\n  • 빈칸추론_Normal: 4개 요청 (사용 가능한 지문: 3개)\n\n더 많은 지문을 선택하거나 문제 유형 "
              "구성을 조정하세요.");
    EXPECT_EQ(too_many.error_lines, QStringList{"실전모의고사 출제 실패: 동일 유형 문제 수가 지문 수보다 많음"});

    // An id that is not in the queue is refused with a different title and two log lines.
    const Assembly missing = assemble_automatic(1, {"P9"}, {"순서_Normal"}, queue_of(3), {}, random);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.box_title, "Error");
    EXPECT_EQ(missing.box_text, "지문번호 'P9'가 '대기열'에 없습니다.");
    EXPECT_EQ(missing.error_lines, QStringList({"지문번호 'P9'가 '대기열'에 없습니다.", "실전모의고사 출제 실패"}));
}

TEST(MocktestWorkbook, AStrayCellFarDownAddsOneEntryNotAMillion) {
    // a teacher's workbook with one cell typed on the last row of 대기열 and of an earlier
    // mock sheet: the queue and the earlier pairs hold the rows with cells, nothing between
    auto wb = xlsx::Workbook::create("대기열");
    xlsx::Sheet& queue = wb->sheet("대기열");
    queue.set_text(1, 1, "P1");
    queue.set_text(1, 2, "Passage one.");
    queue.set_text(3, 1, "P2");
    queue.set_text(3, 2, "Passage two.");
    // Row 1048576 is the last row an xlsx sheet can hold.
    queue.set_text(1048576, 3, "stray");
    xlsx::Sheet& mock = wb->append_sheet("실전모의고사 1회");
    mock.set_text(1, 1, "P1 // 빈칸추론_Normal");
    mock.set_text(1048576, 1, "P2 // 주제_Normal");
    const Queue q = read_queue(*wb);
    // The stray row has a cell only in column 3, so it adds one empty pair. Blank row 2 adds
    // nothing.
    EXPECT_EQ(q, (Queue{{"P1", "Passage one."}, {"P2", "Passage two."}, {"", ""}}));
    EXPECT_EQ(lookup(q, "P2"), std::optional<QString>("Passage two."));
    // Pairs are read from the sheet's first column, split like the item keys.
    EXPECT_EQ(earlier_pairs(*wb), (PairSet{{"P1", "빈칸추론_Normal"}, {"P2", "주제_Normal"}}));
}

TEST(MocktestManual, EditedPassagesOnlyForTheirOwnIdAndMissingIdsRefused) {
    const ojson sel = j({{"entered_titles", {"P1 (1)", "P1 (2)", "P2"}},
                         {"original_titles", {"P1", "P1", "P2"}},
                         {"entered_types", {"빈칸추론_Normal", "빈칸추론_Normal", "순서_Normal"}},
                         {"edited_passages", j({{"2", j({{"passage_id", "P1"}, {"text", "edited"}})},
                                                {"3", j({{"passage_id", "P1"}, {"text", "other id"}})}})}});
    const Assembly a = assemble_manual(sel, queue_of(2));
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.questions, (std::vector<AssembledQuestion>{{"P1 (1)", "Passage 1 text.", "빈칸추론_Normal"},
                                                           {"P1 (2)", "edited", "빈칸추론_Normal"},
                                                           {"P2", "Passage 2 text.", "순서_Normal"}}));
    // Without original_titles the entered title is looked up, and P7 is not in the queue.
    const Assembly missing = assemble_manual(j({{"entered_titles", {"P7"}}, {"entered_types", {"순서_Normal"}}}), queue_of(2));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error_lines, QStringList({"지문번호 'P7'가 '대기열'에 없습니다.", "실전모의고사 출제 실패"}));
}

TEST(MocktestSampleTransform, ReadsTheTransformBlock) {
    // Keys and values are trimmed, and "TRUE" is read without regard to case.
    EXPECT_EQ(transformation_from_sample("[Passage]\np\n[Transform]\nenabled=TRUE\ndifficulty = 3\nlength=1\ncontent_change=2"),
              j({{"paraphrase_enabled", true}, {"difficulty_level", 3}, {"length_level", 1}, {"content_change_mode", 2}}));
    // A sample without a block gives an empty object.
    EXPECT_EQ(transformation_from_sample("[Passage]\np"), ojson::object());
    // A non-numeric level throws instead of being skipped.
    EXPECT_THROW(transformation_from_sample("[Transform]\ndifficulty=hard"), std::invalid_argument);
    // the teacher's explanation quoting the header is text, not the block
    EXPECT_EQ(transformation_from_sample("[Explanation]\nsee [Transform]\nlength=long\n[Transform]\nenabled=False\nlength=3"),
              j({{"paraphrase_enabled", false}, {"length_level", 3}}));
}

namespace {

// A run state whose run control records the start instead of running a worker.
struct RecordingRun {
    testing_support::NullRunView view;
    RunState run;
    std::vector<bool> starts;  // the hand-composed flag of each start
    // Installs a run control whose start callback records the manual flag and returns a function
    // that does nothing.
    RecordingRun() {
        run.install(nullptr, std::make_unique<RunControl>(
                                 &view, [this](std::shared_ptr<RunToken>, const QString&, bool manual) {
                                     starts.push_back(manual);
                                     return std::function<void()>([] {});
                                 }));
    }
};

}  // namespace

TEST(MocktestHandOff, RowsLandAsGivenAndOnlyRealOverridesAreMapped) {
    testing_support::TempHome home;
    // The immediate poster runs UI posts at once, so results are visible right after the call.
    set_ui_poster(std::make_shared<ImmediateUiPoster>());
    // The flag is cleared so the wrapper is not refused as busy.
    state::processing_flag = false;
    RecordingRun rec;
    rec.view.workbook = home.path() + "/x.xlsx";
    // An earlier key is seeded to show that the hand-off keeps it.
    rec.run.set_collected_data(j({{"총문항수", 9}}));
    HandOffRows rows;
    // Repeated pairs of passage and type are numbered, as in the composer, and the 순서 row keeps
    // the bare id.
    rows.selected_waiting = manual_mocktest_titles({"P1", "P1", "P1", "P1"},
                                                   {"빈칸추론_Normal", "빈칸추론_Normal", "빈칸추론_Normal", "순서_Normal"});
    EXPECT_EQ(rows.selected_waiting, QStringList({"P1 (1)", "P1 (2)", "P1 (3)", "P1"}));
    rows.selected_types = {"빈칸추론_Normal", "빈칸추론_Normal", "빈칸추론_Normal", "순서_Normal"};
    rows.original_waiting = QStringList{"P1", "P1", "P1", "P1"};
    // Element 1 has an empty raw and is not mapped. Element 2 is mapped under the one-based key
    // "3".
    rows.row_option_overrides = ojson::array({nullptr, j({{"storage_key", "빈칸추론"}, {"raw", ojson::object()}}),
                                              j({{"storage_key", "순서"}, {"raw", j({{"순서x", 1}})}})});
    std::vector<QString> boxes;
    auto box = [&](const QString&, const QString& t, const QString& m) { boxes.push_back(t + "|" + m); };
    // The wrapper returns true and starts one run with the hand-composed flag set.
    EXPECT_TRUE(process_excel_실모_wrapper(rec.run, rows, {}, box));
    EXPECT_EQ(rec.starts, std::vector<bool>{true});
    const ojson sel = rec.run.collected_data();
    EXPECT_EQ(sel["총문항수"], 9);  // keys of an earlier run stay
    EXPECT_EQ(sel["entered_titles"], ojson({"P1 (1)", "P1 (2)", "P1 (3)", "P1"}));
    EXPECT_EQ(sel["original_titles"], ojson({"P1", "P1", "P1", "P1"}));
    EXPECT_EQ(sel["row_option_overrides_map"], j({{"3", j({{"storage_key", "순서"}, {"raw", j({{"순서x", 1}})}})}}));
    EXPECT_EQ(sel["copy_question_contents"], ojson::object());
    EXPECT_EQ(sel["edited_passages"], ojson::object());
    EXPECT_TRUE(sel["transformation_settings"].contains("빈칸추론"));
    EXPECT_TRUE(boxes.empty());
    // Reset so the busy case below starts from a known state.
    state::processing_flag = false;

    // while a run is busy: the box, nothing written, nothing started
    state::processing_flag = true;
    // Marker data shows that a refused hand-off writes nothing.
    rec.run.set_collected_data(j({{"총문항수", 1}}));
    EXPECT_FALSE(process_excel_실모_wrapper(rec.run, rows, {}, box));
    EXPECT_EQ(rec.starts.size(), 1u);
    EXPECT_EQ(rec.run.collected_data(), j({{"총문항수", 1}}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error|진행중인 작업이 있습니다. 문제를 출제하려면 'STOP' 버튼을 눌러 기존 작업을 중단하세요.");
    state::processing_flag = false;
    // Removes the poster so later tests do not share it.
    set_ui_poster(nullptr);
}
