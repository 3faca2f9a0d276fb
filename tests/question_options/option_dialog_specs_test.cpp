// The option dialogs' rules without windows: the range check, 주제영작's count, the keyword
// refusal, the records of the 26 classes and loading with its two rules.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "generation/option_payload.h"
#include "question_options/option_dialog_specs.h"
#include "support/test_support.h"

using namespace question_options;

namespace {

// Stores each warning as "title|text", so a test can compare the dialog title and the message in
// one string.
struct Sink {
    QStringList got;
    WarningSink fn() {
        return [this](const QString& title, const QString& text) { got << title + "|" + text; };
    }
};

// The QFile closes when it leaves scope, so the bytes are on disk once this returns.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Blanks around a bound are trimmed and leading zeros are read as a number, so "007" against "3"
// corrects the right bound to "7". Decimals, empty text and a blank inside the number ("1 0") all
// give the number warning and no correction.
TEST(RangeCheck, CasesOfOneRow) {
    struct Case {
        const char *left, *right;
        bool ok;
        const char* warning;    // "" none
        const char* corrected;  // "" none
    };
    const Case cases[] = {
        {"1", "4", true, "", ""},
        {" 3 ", "3", true, "", ""},  // blanks around, equal bounds
        {"0", "0", true, "", ""},
        {"-5", "-2", true, "", ""},
        {"7", "3", false, "우측 값이 좌측 값보다 작습니다. 우측 값을 7으로 설정합니다.", "7"},
        {"007", "3", false, "우측 값이 좌측 값보다 작습니다. 우측 값을 7으로 설정합니다.", "7"},
        {"abc", "4", false, "숫자를 입력해주세요.", ""},
        {"3.5", "4", false, "숫자를 입력해주세요.", ""},
        {"1", "", false, "숫자를 입력해주세요.", ""},
        {"1 0", "20", false, "숫자를 입력해주세요.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " ~ " + c.right);
        Sink sink;
        const RangeCheck r = check_and_fix_range(c.left, c.right, sink.fn());
        EXPECT_EQ(r.ok, c.ok);
        // An empty warning in the table means the sink must have received nothing at all. It is
        // not compared with an empty string.
        if (*c.warning)
            EXPECT_EQ(sink.got, QStringList({QStringLiteral("경고|") + QString::fromUtf8(c.warning)}));
        else
            EXPECT_TRUE(sink.got.isEmpty());
        // corrected_right holds a value only in the case where right was below left, and the
        // warning names that same value.
        EXPECT_EQ(r.corrected_right.value_or(QString()), QString::fromUtf8(c.corrected));
    }
}

// Only whole numbers of at least 1 pass. Zero and negative numbers get their own warning, separate
// from the one for text that is not a number.
TEST(TopicCount, WholeNumbersAboveZeroOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"12", ""}, {" 12 ", ""}, {"1", ""}, {"0", "양수를 입력해주세요."}, {"-3", "양수를 입력해주세요."},
        {"", "숫자를 입력해주세요."}, {"ten", "숫자를 입력해주세요."}, {"2.5", "숫자를 입력해주세요."},
    };
    for (const auto& [text, warning] : cases) {
        SCOPED_TRACE(text);
        Sink sink;
        // An empty warning literal, *warning == 0, is the case where validate_topic_count must
        // return true.
        EXPECT_EQ(validate_topic_count(text, sink.fn()), *warning == 0);
        EXPECT_EQ(sink.got.join(""), *warning ? QStringLiteral("경고|") + QString::fromUtf8(warning) : QString());
    }
    // The default count text is "10" for 1 and "20" for 2.
    EXPECT_EQ(topic_count_default(1), "10");
    EXPECT_EQ(topic_count_default(2), "20");
}

// Looking up a spec by class or by type must return the address of the same element of all_specs,
// so those lookups point into that one list and hold no copies.
TEST(DialogSpecs, TheTwentySixClassesAndTheirKeys) {
    ASSERT_EQ(all_specs().size(), 26u);
    for (const DialogSpec& s : all_specs()) {
        SCOPED_TRACE(s.class_name.toStdString());
        EXPECT_EQ(s.class_name, "QuestionOptions" + QString::fromStdString(s.storage_key));
        EXPECT_EQ(spec_for_class(s.class_name), &s);
        EXPECT_EQ(spec_for_type(s.type), &s);
        // Every spec accepts these four keywords, so setting any of them is never refused.
        EXPECT_TRUE(s.accepts(Keyword::parent) && s.accepts(Keyword::default_font) && s.accepts(Keyword::main_frame) &&
                    s.accepts(Keyword::options_file_path));
        // every key the dialog writes starts with its storage key; the paraphrase keys last
        for (const DialogKey& k : s.keys) EXPECT_EQ(k.key.rfind(s.storage_key, 0), 0u) << k.key;
        // transform is true exactly for the specs whose last key is content_change_mode.
        EXPECT_EQ(s.keys.back().key == s.storage_key + "content_change_mode", s.transform);
    }
    EXPECT_EQ(spec_for_type("내용일치(한)")->title(), "내용일치(한) 옵션");
    EXPECT_EQ(spec_for_type("동형문제"), nullptr);
    // the range types' defaults are the run's
    const ojson& d = options::OPTION_DEFAULTS();
    for (const char* t : {"빈칸추론", "내용일치", "내용일치(한)", "추론", "추론불가"})
        for (const DialogKey& k : spec_for_type(QString::fromUtf8(t))->keys)
            if (d.contains(k.key)) {
                EXPECT_EQ(k.absent, d[k.key]) << k.key;
            }
}

// refused_keywords lists the names of keywords that are set but not accepted by the spec, in the
// order of their fields. 연결어 refuses manual_mocktest_popup while 주제 takes it.
TEST(DialogSpecs, KeywordsOutsideTheClassAreRefusedByName) {
    QObject composer;
    OptionDialogKeywords kw;
    kw.manual_mocktest_popup = &composer;
    EXPECT_EQ(refused_keywords(*spec_for_type("연결어"), kw), QStringList({"manual_mocktest_popup"}));
    EXPECT_TRUE(refused_keywords(*spec_for_type("주제"), kw).isEmpty());
    kw.row_idx = 1;
    // Setting 검토창에서넘어옴 to false still counts as set, so 내용일치 refuses it as well as row_idx.
    kw.검토창에서넘어옴 = false;
    EXPECT_EQ(refused_keywords(*spec_for_type("내용일치"), kw), QStringList({"row_idx", "검토창에서넘어옴"}));
    EXPECT_TRUE(refused_keywords(*spec_for_type("빈칸추론"), kw).isEmpty());
    // the dashboard's three
    OptionDialogKeywords dash;
    // Only default_font is set, one of the four keywords every spec accepts, so no spec refuses
    // it.
    dash.default_font = "Arial";
    for (const DialogSpec& s : all_specs()) EXPECT_TRUE(refused_keywords(s, dash).isEmpty());
    // Passing true adds a second line, "(현재 문항)", under the manual button's text.
    EXPECT_EQ(manual_button_text(*spec_for_type("빈칸추론"), true), "빈칸 위치 수동출제\n(현재 문항)");
}

TEST(DialogSpecs, LoadingPerKeyAndStoppingAtTheFirstBadValue) {
    testing_support::TempHome home;
    const QString file = QDir(home.path()).filePath("o.json");
    // no file: the table values
    EXPECT_EQ(load_spec_values(*spec_for_type("빈칸추론"), file)["빈칸추론hard_max_val"], "10");
    write_file(file, R"({"빈칸추론normal_min_val": 2, "빈칸추론mode": "2", "빈칸추론difficulty_level": "x",
        "빈칸추론content_change_mode": null,
        "무관한문장paraphrase_enabled": "yes", "무관한문장difficulty_level": 3,
        "어휘종합paraphrase_enabled": true, "어휘종합difficulty_level": 1, "어휘종합length_level": [1]})");
    const ojson blank = load_spec_values(*spec_for_type("빈칸추론"), file);
    // A stored number is shown as its text, a text mode "2" becomes the integer 2, an unknown
    // choice "x" becomes null, and a null content change becomes 0.
    EXPECT_EQ(blank["빈칸추론normal_min_val"], "2");  // a number shown as its text
    EXPECT_EQ(blank["빈칸추론mode"], 2);
    EXPECT_TRUE(blank["빈칸추론difficulty_level"].is_null());  // no choice in that row
    EXPECT_EQ(blank["빈칸추론content_change_mode"], 0);
    const ojson unrelated = load_spec_values(*spec_for_type("무관한문장"), file);
    // "yes" is not a boolean. Loading stops at this first bad key, so the stored difficulty_level
    // 3 is ignored and the table's 2 stays.
    EXPECT_EQ(unrelated["무관한문장paraphrase_enabled"], false);  // stopped at the first key
    EXPECT_EQ(unrelated["무관한문장difficulty_level"], 2);
    const ojson combined = load_spec_values(*spec_for_type("어휘종합"), file);
    EXPECT_EQ(combined["어휘종합paraphrase_enabled"], true);
    EXPECT_EQ(combined["어휘종합difficulty_level"], 1);
    // The list [1] is not an accepted level, so the table's 2 is returned, while
    // paraphrase_enabled and difficulty_level keep the file's values.
    EXPECT_EQ(combined["어휘종합length_level"], 2);
    // a file that is no JSON: the table values
    write_file(file, "{not json");
    // A file that does not parse gives the table values, here false for paraphrase_enabled.
    EXPECT_EQ(load_spec_values(*spec_for_type("어휘종합"), file)["어휘종합paraphrase_enabled"], false);
}
