// The options dashboard's logic: baselines from the options defaults, the current values and
// summaries a row shows, has_modified_options, the canonical save, resets and the bulk apply,
// and the option-button painters.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "generation/option_payload.h"
#include "make_questions/dashboard_option.h"
#include "make_questions/make_questions_state.h"
#include "make_questions/option_button_colors.h"
#include "platform/log.h"
#include "support/test_support.h"

using namespace make_questions;
using paraphrase::TransformValues;

namespace {

// The parent directory is made first because the options path may lie in a folder that does not
// exist yet; Truncate replaces earlier content.
void write_file(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Returns JSON null when the file cannot be opened.
ojson read_json(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return ojson::parse(f.readAll().toStdString());
}

}  // namespace

TEST(DashboardTables, TypesClassesAndDefaultsComeFromTheOptionsTables) {
    // The dashboard lists 27 types against 26 dialog classes; 동형문제 maps to an empty class name,
    // and the class name drops the parentheses of 내용일치(한).
    EXPECT_EQ(DASHBOARD_TYPES().size(), 27);
    EXPECT_EQ(QUESTION_TYPE_CLASS_MAP().size(), 26u);
    EXPECT_EQ(option_dialog_class("빈칸추론"), "QuestionOptions빈칸추론");
    EXPECT_EQ(option_dialog_class("내용일치(한)"), "QuestionOptions내용일치한");
    EXPECT_EQ(option_dialog_class("동형문제"), "");
    // COUNT_DEFAULTS gives the four word-count bounds for types that have them, and nothing for
    // 요지.
    const auto c = COUNT_DEFAULTS("빈칸추론");
    ASSERT_TRUE(c);
    EXPECT_EQ((std::vector<int>{c->normal_min, c->normal_max, c->hard_min, c->hard_max}), (std::vector<int>{1, 4, 5, 10}));
    EXPECT_EQ(COUNT_DEFAULTS("추론불가")->hard_max, 22);
    EXPECT_FALSE(COUNT_DEFAULTS("요지"));
    // baselines: the four paraphrase keys, then the type's own keys as integers
    EXPECT_EQ(baseline_for("내용일치(한)").dump(),
              R"({"paraphrase_enabled":false,"difficulty_level":2,"length_level":2,"content_change_mode":0,)"
              R"("normal_min_val":10,"normal_max_val":20,"hard_min_val":15,"hard_max_val":25,"mode":0})");
    EXPECT_EQ(baseline_for("빈칸추론")["mode"], 1);
    EXPECT_EQ(baseline_for("주제영작")["number_of_words"], 10);
    EXPECT_EQ(baseline_for("영작2")["_questions_per_passage"], 1);
    EXPECT_EQ(baseline_for("단어정리")["vocab_level"], 1);
    EXPECT_EQ(baseline_for("어법2단계")["mode"], 1);
    // Baselines hold integers, not strings, and 어휘종합 has only the four paraphrase keys.
    EXPECT_EQ(baseline_for("어휘종합").size(), 4u);
}

// Rows of the dashboard (badge and summary) and has_modified_options, on one file each.
TEST(DashboardRows, BadgeSummaryAndModifiedTestTable) {
    struct Case {
        const char* file;  // nullptr: no options file
        const char* type;
        bool modified;     // badge "수정됨" and has_modified_options
        const char* summary;
    };
    // The pair of 빈칸추론 cases shows stored values are compared after conversion: the string "1"
    // equals the default 1, while "2" differs.
    const Case cases[] = {
        {nullptr, "내용일치", false,
         "• 지문 변형: 미사용\n• Normal 선지 길이: 10 ~ 20 단어\n• Hard 선지 길이: 15 ~ 25 단어\n• 정답(일치) 개수: 랜덤(1~4개)"},
        {nullptr, "어휘종합", false, "• 지문 변형: 미사용"},
        {R"({"빈칸추론normal_min_val": "1"})", "빈칸추론", false,
         "• 지문 변형: 미사용\n• Normal 선지 길이: 1 ~ 4 단어\n• Hard 선지 길이: 5 ~ 10 단어\n• 정답 재진술: 재진술"},
        {R"({"빈칸추론normal_min_val": "2"})", "빈칸추론", true,
         "• 지문 변형: 미사용\n• Normal 선지 길이: 2 ~ 4 단어\n• Hard 선지 길이: 5 ~ 10 단어\n• 정답 재진술: 재진술"},
        // a level stored while the switch is off counts for nothing
        {R"({"순서paraphrase_enabled": false, "순서difficulty_level": 3})", "순서", false, "• 지문 변형: 미사용"},
        {R"({"순서paraphrase_enabled": true, "순서difficulty_level": 3, "순서length_level": 1, "순서content_change_mode": 3})",
         "순서", true, "• 지문 변형: 사용\n• 난이도: 어렵게\n• 길이: 짧게\n• 내용 변경: 간접연계"},
        // the parenthesised name is read when the storage key is absent
        {R"({"내용일치(한)mode": 2})", "내용일치(한)", true,
         "• 지문 변형: 미사용\n• Normal 선지 길이: 10 ~ 20 단어\n• Hard 선지 길이: 15 ~ 25 단어\n• 정답(일치) 개수: 2개"},
        {R"({"주제영작mode": 2, "주제영작number_of_words": "15"})", "주제영작", true,
         "• 지문 변형: 미사용\n• 주제 유형: 문장\n• 주제(문) 길이: 15 단어"},
        {R"({"영작1_blank_mode": 1, "영작1_questions_per_passage": 3})", "영작1", true,
         "• 지문 변형: 미사용\n• 한글 뜻 없이 빈칸 출제: 예\n• 한 지문당 영작 문제 수: 3개"},
        {R"({"어법2단계mode": 0})", "어법2단계", true, "• 지문 변형: 미사용\n• 정답(틀린 것) 개수: 랜덤(2~4개)"},
        {R"({"단어정리vocab_level": 3})", "단어정리", true, "• 지문 변형: 미사용\n• 어휘 수준: 고3"},
        {R"({"추론mode": 2})", "추론", true,
         "• 지문 변형: 미사용\n• Normal 선지 길이: 10 ~ 15 단어\n• Hard 선지 길이: 17 ~ 22 단어\n• 정답 개수: 2개"},
        {R"({"요지mode": "2"})", "요지", true, "• 지문 변형: 미사용\n• 선지 언어: 영어"},
        // a value that does not convert: the row keeps the baseline, the test calls it modified
        {R"({"요지mode": "abc"})", "요지", false, "• 지문 변형: 미사용\n• 선지 언어: 한글"},
        {R"({"동형문제paraphrase_enabled": true})", "동형문제", true,
         "• 지문 변형: 사용\n• 난이도: 같은 난이도\n• 길이: 비슷하게\n• 내용 변경: 내용 변화 없음"},
        {"this is not json", "내용일치", false,
         "• 지문 변형: 미사용\n• Normal 선지 길이: 10 ~ 20 단어\n• Hard 선지 길이: 15 ~ 25 단어\n• 정답(일치) 개수: 랜덤(1~4개)"},
    };
    // Each case gets its own TempHome, so one case's options file never reaches the next.
    for (const Case& c : cases) {
        testing_support::TempHome home;
        const QString path = options::options_file_path();
        if (c.file) write_file(path, c.file);
        OptionsDashboardModel m;
        SCOPED_TRACE(std::string(c.type) + " / " + (c.file ? c.file : "no file"));
        EXPECT_EQ(m.summary(c.type).toStdString(), c.summary);
        // The 요지 "abc" case is the only one where the two checks differ: the model keeps the
        // baseline and shows no badge, while has_modified_options counts the unconvertible raw
        // value as modified.
        const bool unconvertible = std::string(c.file ? c.file : "").find("abc") != std::string::npos;
        EXPECT_EQ(m.is_modified(c.type), c.modified);
        EXPECT_EQ(has_modified_options(c.type), c.modified || unconvertible);
    }
}

TEST(HasModifiedOptions, NamesAndFiles) {
    testing_support::TempHome home;
    const QString path = options::options_file_path();
    EXPECT_FALSE(has_modified_options("동형문제"));  // no file
    // 내용일치(한) is stored here under its parenthesis-free key, and both forms of the name find it.
    write_file(path, R"({"동형문제paraphrase_enabled": true, "내용일치한mode": 2, "요지mode": null,
                         "추론difficulty_level": 3, "주제영작number_of_words": 10})");
    // The name "동형문제 2회" reads the 동형문제 keys.
    EXPECT_TRUE(has_modified_options("동형문제 2회"));
    EXPECT_TRUE(has_modified_options("내용일치(한)"));
    EXPECT_TRUE(has_modified_options("내용일치한"));
    EXPECT_FALSE(has_modified_options("요지"));      // null reads as absent
    EXPECT_FALSE(has_modified_options("추론"));      // a level while the switch is off
    EXPECT_FALSE(has_modified_options("주제영작"));  // 10 equals the default "10"
    // An empty type name and an unknown one both read as unmodified.
    EXPECT_FALSE(has_modified_options(""));
    EXPECT_FALSE(has_modified_options("없는유형"));
    // A file that does not parse reads as having no changes.
    write_file(path, "{broken");
    EXPECT_FALSE(has_modified_options("동형문제"));
}

TEST(DashboardSave, CanonicalFileKeepsUnderscoreKeysAndWritesIntegers) {
    testing_support::TempHome home;
    const QString path = options::options_file_path();
    {
        // no file: every type's keys, integers, content change null, no parenthesised key, no flag
        OptionsDashboardModel m;
        ASSERT_TRUE(m.save_all_options());
        const ojson f = read_json(path);
        // 27 types with four paraphrase keys each make 108 keys; the other 34 are the types' own
        // keys, 142 in all.
        EXPECT_EQ(f.size(), 27u * 4 + 5 * 5 + 1 + 2 + 2 * 2 + 1 + 1);
        EXPECT_EQ(f["빈칸추론normal_min_val"], 1);
        // With the switch off, content change is saved as null, even though the baseline holds 0
        // for it.
        EXPECT_TRUE(f["빈칸추론content_change_mode"].is_null());
        EXPECT_EQ(f["주제영작number_of_words"], 10);
        EXPECT_EQ(f["내용일치한mode"], 0);
        EXPECT_FALSE(f.contains("내용일치(한)mode"));
        EXPECT_FALSE(f.contains(options::MIGRATION_FLAG));
        // With no file, the saved keys come in a fixed order that starts at
        // 어휘1단계paraphrase_enabled.
        EXPECT_EQ(f.begin().key(), "어휘1단계paraphrase_enabled");
    }
    // an unparsable file: read as empty and copied aside before the save replaces it
    write_file(path, "{not json");
    {
        OptionsDashboardModel m;
        // The unparsable content is copied to a .bak beside the file before the save overwrites
        // it, and 요지mode is written with its default 1.
        ASSERT_TRUE(m.save_all_options());
        EXPECT_EQ(read_json(path)["요지mode"], 1);
        QFile bak(path + ".bak");
        ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
        EXPECT_EQ(bak.readAll(), "{not json");
    }
    // Keys beginning with an underscore survive the save, an unknown key such as foreign is
    // dropped, and the parenthesised key's 2 moves to 내용일치한mode.
    write_file(path, R"({"_migration_naeyongilchi_mode_v244_done": true, "_note": "x", "foreign": 1,
                         "내용일치(한)mode": 2, "순서paraphrase_enabled": false, "순서difficulty_level": 3,
                         "요약paraphrase_enabled": true, "요약content_change_mode": 2})");
    OptionsDashboardModel m;
    ASSERT_TRUE(m.save_all_options());
    const ojson f = read_json(path);
    EXPECT_EQ(f["_migration_naeyongilchi_mode_v244_done"], true);
    EXPECT_EQ(f["_note"], "x");
    EXPECT_FALSE(f.contains("foreign"));
    EXPECT_FALSE(f.contains("내용일치(한)mode"));
    EXPECT_EQ(f["내용일치한mode"], 2);
    // 순서's switch is off, so its stored level 3 is replaced by the default 2 and content change
    // becomes null; 요약's switch is on, so its mode 2 stays.
    EXPECT_EQ(f["순서difficulty_level"], 2);
    EXPECT_TRUE(f["순서content_change_mode"].is_null());
    EXPECT_EQ(f["요약content_change_mode"], 2);
    // After a save, the model's in-memory data equals the file exactly.
    EXPECT_EQ(m.data(), f);
}

TEST(DashboardSave, ResetsAndBulkApply) {
    testing_support::TempHome home;
    const QString path = options::options_file_path();
    write_file(path, R"({"_migration_naeyongilchi_mode_v244_done": true, "빈칸추론mode": 2,
                         "동형문제paraphrase_enabled": true, "동형문제difficulty_level": 3, "요지mode": 2})");
    OptionsDashboardModel m;
    // 주제 is selected but has nothing stored; resetting the selection restores 빈칸추론, leaves the
    // unselected 요지 modified and clears the selection.
    m.set_selected("빈칸추론", true);
    m.set_selected("주제", true);
    m.reset_types(m.selected());
    EXPECT_FALSE(m.is_modified("빈칸추론"));
    EXPECT_TRUE(m.is_modified("요지"));
    EXPECT_EQ(m.selected_count(), 0);

    m.set_selected("주제", true);
    m.set_selected("요약", true);
    // The summary further down shows the field order: switch, difficulty, length, content change;
    // with the switch false the levels count for nothing, and the selection stays as it was.
    m.apply_transform(m.selected(), TransformValues{false, 3, 1, 2});
    EXPECT_EQ(m.selected(), (QStringList{"주제", "요약"}));
    EXPECT_FALSE(m.is_modified("주제"));  // the switch stays off
    ASSERT_TRUE(m.save_all_options());
    ojson f = read_json(path);
    EXPECT_EQ(f["주제paraphrase_enabled"], false);
    EXPECT_TRUE(f["주제content_change_mode"].is_null());

    m.apply_transform({"주제"}, TransformValues{true, 3, 1, 2});
    EXPECT_EQ(m.summary("주제"), "• 지문 변형: 사용\n• 난이도: 어렵게\n• 길이: 짧게\n• 내용 변경: 요지 변경");

    // reset_all restores every type and clears the selection, but the underscore flag key stays in
    // the file after the next save.
    m.select_all(true);
    EXPECT_TRUE(m.all_selected());
    m.reset_all();
    EXPECT_EQ(m.selected_count(), 0);
    ASSERT_TRUE(m.save_all_options());
    f = read_json(path);
    EXPECT_EQ(f["_migration_naeyongilchi_mode_v244_done"], true);
    EXPECT_EQ(f["동형문제paraphrase_enabled"], false);
    EXPECT_EQ(f["동형문제difficulty_level"], 2);
    EXPECT_EQ(f["요지mode"], 1);
    for (const QString& t : DASHBOARD_TYPES()) EXPECT_FALSE(m.is_modified(t)) << t.toStdString();
}

TEST(DashboardSave, FailedWriteIsLoggedAndKeepsTheState) {
    testing_support::TempHome home;
    const QString path = options::options_file_path();
    // mkpath on the file's own path puts a directory there, so opening it for writing fails.
    QDir().mkpath(path);  // a folder where the file should be: the write fails
    QStringList errors;
    // The sink collects records of Error level and above from the "app" logger; exactly one must
    // appear, and it must name the path.
    const int sink = logging::get("app").add_sink([&](const logging::Record& r) {
        if (r.level >= logging::Level::Error) errors << r.message;
    });
    OptionsDashboardModel m;
    m.apply_transform({"순서"}, TransformValues{true, 1, 1, 1});
    QString why;
    EXPECT_FALSE(m.save_all_options(&why));
    logging::get("app").remove_sink(sink);
    EXPECT_FALSE(why.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(path)) << errors[0].toStdString();
    // A failed save keeps the in-memory edit, so 순서 still reads as modified.
    EXPECT_TRUE(m.is_modified("순서"));
}

TEST(DashboardReload, ReReadsOneType) {
    testing_support::TempHome home;
    const QString path = options::options_file_path();
    // The model is built before the file exists, so it starts from baselines; reload_state_for
    // then reads the file for 요지 alone.
    OptionsDashboardModel m;
    write_file(path, R"({"요지mode": 2, "주제paraphrase_enabled": true})");
    m.reload_state_for("요지");
    EXPECT_TRUE(m.is_modified("요지"));
    EXPECT_FALSE(m.is_modified("주제"));  // only the named type is recomputed
}

TEST(OptionButtonColors, PaintersGetTheStyleOnceAndTheReviewButtonFollows) {
    testing_support::TempHome home;
    write_file(options::options_file_path(), R"({"요지mode": 2})");
    MakeQuestionsState mq;
    QStringList painted;
    int reviews = 0;
    // add_painter returns a handle that later removes the painter; each painter receives the type
    // and its style.
    const int h = mq.option_button_colors.add_painter([&](const QString& type, const OptionButtonStyle& s) {
        painted << type + "|" + s.fill + "|" + s.text + "|" + s.hover;
    });
    mq.review_option_button_refresh = [&] { ++reviews; };
    mq.update_option_button_color("요지");
    mq.update_option_button_color("주제");
    // The modified 요지 gets the filled style and the unmodified 주제 the white one; each update calls
    // the painter once and the review refresh once.
    EXPECT_EQ(painted, (QStringList{"요지|#DDA15C|white|#CA7900", "주제|white|black|#DDA15E"}));
    EXPECT_EQ(reviews, 2);
    mq.option_button_colors.remove_painter(h);
    // After the painter is removed and the refresh callback is cleared, an update reaches neither,
    // and the empty callback must be skipped rather than called.
    mq.review_option_button_refresh = nullptr;
    mq.update_option_button_color("요지");
    EXPECT_EQ(painted.size(), 2);
}
