// has_modified_options: stored options against their defaults.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "make_questions/option_state.h"
#include "support/test_support.h"

using make_questions::has_modified_options;

namespace {
// Each call writes the same fixed file name in the given directory and truncates it, so every case
// replaces the previous case's content.
QString write_options(const QString& dir, const QByteArray& json) {
    const QString path = QDir(dir).filePath("make_questions_options.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(json);
    return path;
}
}  // namespace

TEST(HasModifiedOptions, StoredValuesAgainstDefaults) {
    testing_support::TempHome home;
    const QString missing = QDir(home.path()).filePath("none.json");
    // This overload takes the options path explicitly; a path with no file reads as unmodified.
    EXPECT_FALSE(has_modified_options(QStringLiteral("빈칸추론"), missing));

    struct Case {
        const char* json;
        const char* type;
        bool modified;
    } cases[] = {
        {R"({"빈칸추론normal_min_val": "1"})", "빈칸추론", false},
        {R"({"빈칸추론normal_min_val": 1})", "빈칸추론", false},
        {R"({"빈칸추론normal_min_val": "2"})", "빈칸추론", true},
        {R"({"빈칸추론normal_min_val": "2"})", "추론", false},
        {R"({"내용일치(한)mode": 2})", "내용일치(한)", true},
        {R"({"내용일치한mode": 0})", "내용일치(한)", false},
        {R"({"주제difficulty_level": 3, "주제paraphrase_enabled": false})", "주제", false},
        {R"({"주제paraphrase_enabled": true})", "주제", true},
        {R"({"동형문제paraphrase_enabled": true})", "동형문제 2회", true},
        {R"({"영작1_questions_per_passage": 2})", "영작1", true},
        {R"({"단어정리vocab_level": 1})", "단어정리", false},
        {R"({"어법2단계mode": 2})", "어법2단계", true},
        {R"({"요지mode": "1"})", "요지", false},
        {R"({not json)", "요지", false},
    };
    // The string "1" and the number 1 both equal the 빈칸추론 default; 빈칸추론's key is not read for 추론,
    // and an unparsable file reads as unmodified.
    for (const Case& c : cases) {
        const QString path = write_options(home.path(), QByteArray(c.json));
        EXPECT_EQ(has_modified_options(QString::fromUtf8(c.type), path), c.modified) << c.json << " / " << c.type;
    }
}
