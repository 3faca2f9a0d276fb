// The custom prompt's files: the prompt read through its encodings (a cp949 file written
// by Python), the presets in file order, app_options.json kept whole, and the models.
#include <gtest/gtest.h>

#include <QFile>

#include "make_questions/custom_prompt.h"
#include "make_questions/selection_presets.h"
#include "core/app_state.h"
#include "support/test_support.h"

using namespace make_questions;
using testing_support::run_python;
using testing_support::TempHome;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content instead of stopping the test.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fatal gtest assertion inside a void helper returns only from this helper, so a failed open
// skips the write but the calling test keeps running.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(CustomPromptFile, ReadsThroughItsEncodingsAndWritesUtf8) {
    // The first expectation needs the fresh home to hold no prompt file yet, and
    // load_custom_prompt then gives an empty string.
    TempHome home;
    EXPECT_EQ(load_custom_prompt(), QString());  // missing file: no prompt

    const QString korean = QStringLiteral("  지문을 요약하고 C:\\path 같은 기호도 유지하세요.\n");
    // newline='' keeps Python from translating the trailing newline, so the two leading spaces,
    // the backslash and the final newline reach the file as cp949 bytes exactly as given.
    auto r = run_python(QStringLiteral("import sys\nopen(sys.argv[1],'w',encoding='cp949',newline='').write(sys.argv[2])"),
                        {custom_prompt_file(), korean});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    QString enc;
    // decode_prompt_bytes reports through the out-parameter which encoding it settled on, and here
    // it must return the text untouched.
    EXPECT_EQ(decode_prompt_bytes(read_file(custom_prompt_file()), &enc), korean);
    EXPECT_EQ(enc, QStringLiteral("cp949"));
    EXPECT_EQ(load_custom_prompt(), korean);  // as stored, not trimmed

    // Saving trims before writing UTF-8: the stored text loses its two leading spaces and final
    // newline, while the backslash in C:\path stays literal, and Python's utf-8 reader must accept
    // the result.
    ASSERT_TRUE(save_custom_prompt(load_custom_prompt()));
    EXPECT_EQ(read_file(custom_prompt_file()), korean.trimmed().toUtf8());
    auto back = run_python(QStringLiteral("import sys\nsys.stdout.buffer.write(open(sys.argv[1],encoding='utf-8').read().encode('utf-8'))"),
                           {custom_prompt_file()});
    EXPECT_EQ(QString::fromUtf8(back.out), korean.trimmed());

    struct Case {
        QByteArray bytes;
        const char* encoding;
        QString text;
    };
    // ASCII-only and valid UTF-8 input both report utf-8; a byte string that is not valid UTF-8
    // decodes as latin1, one character per byte, not as cp949.
    const std::vector<Case> cases = {
        {QByteArray("plain ascii"), "utf-8", QStringLiteral("plain ascii")},
        {QStringLiteral("한글 UTF-8").toUtf8(), "utf-8", QStringLiteral("한글 UTF-8")},
        {QByteArray("caf\xe9 \xff\x80"), "latin1", QString::fromLatin1("caf\xe9 \xff\x80")},
    };
    for (const Case& c : cases) {
        QString used;
        EXPECT_EQ(decode_prompt_bytes(c.bytes, &used), c.text);
        EXPECT_EQ(used, QString::fromLatin1(c.encoding));
    }
}

TEST(CustomPromptPresets, KeepTheirOrderWhenOneIsReplaced) {
    TempHome home;
    EXPECT_TRUE(load_custom_prompt_presets().empty());
    ojson p = load_custom_prompt_presets();
    // A name that is blank once trimmed is refused and adds nothing to the map.
    EXPECT_FALSE(put_custom_prompt_preset(p, QStringLiteral("   "), QStringLiteral("x")));
    // Names are trimmed on insert, so " 요약 " is stored as 요약 and the later put of 요약 finds this
    // entry.
    EXPECT_TRUE(put_custom_prompt_preset(p, QStringLiteral(" 요약 "), QStringLiteral(" first ")));
    EXPECT_TRUE(put_custom_prompt_preset(p, QStringLiteral("b"), QStringLiteral("second")));
    EXPECT_TRUE(put_custom_prompt_preset(p, QStringLiteral("c"), QStringLiteral("third")));
    // Replacing an existing name updates its prompt in place: 요약 keeps first place instead of
    // moving after c, and the prompt's trailing newline is trimmed off.
    EXPECT_TRUE(put_custom_prompt_preset(p, QStringLiteral("요약"), QStringLiteral("replaced\n")));
    ASSERT_TRUE(save_custom_prompt_presets(p));
    const ojson back = load_custom_prompt_presets();
    EXPECT_EQ(preset_names(back), (QStringList{QStringLiteral("요약"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(preset_prompt(back, QStringLiteral("요약")), QStringLiteral("replaced"));
    // one line, UTF-8, Korean as it is; Python reads the same order
    EXPECT_EQ(read_file(custom_prompt_presets_file()),
              QStringLiteral("{\"요약\":\"replaced\",\"b\":\"second\",\"c\":\"third\"}").toUtf8());
    // Python's json.load keeps object key order, so joining the keys checks that another reader
    // sees the same order.
    auto r = run_python(QStringLiteral("import json,sys\nprint(','.join(json.load(open(sys.argv[1],encoding='utf-8'))))"),
                        {custom_prompt_presets_file()});
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("요약,b,c"));

    ojson q = back;
    // remove_preset returns whether the name was there, so a second removal of b returns false.
    EXPECT_TRUE(remove_preset(q, QStringLiteral("b")));
    EXPECT_FALSE(remove_preset(q, QStringLiteral("b")));
    EXPECT_EQ(preset_names(q), (QStringList{QStringLiteral("요약"), QStringLiteral("c")}));

    write_file(custom_prompt_presets_file(), "{broken");  // unreadable: an empty map
    EXPECT_TRUE(load_custom_prompt_presets().empty());
}

TEST(AppOptions, ReadModifyWriteKeepsOtherKeysAndPreselectsTheModel) {
    TempHome home;
    // With no options file, the preselection falls back to the gpt-4o display name, and
    // load_last_option returns the default it is given.
    EXPECT_EQ(preselected_ai_display(), QStringLiteral("OpenAI GPT-4o"));
    EXPECT_EQ(load_last_option(QStringLiteral("last_voice"), "alloy"), "alloy");

    // The first save creates the file with only the given key, written compactly on one line.
    ASSERT_TRUE(save_app_options(ojson{{"last_ai", "gpt-4o"}}));  // first use: the file has that one key
    EXPECT_EQ(read_file(state::OPTIONS_FILE()), QByteArray("{\"last_ai\":\"gpt-4o\"}"));

    // Keys written by hand, including a float and Korean text, must come through the next
    // read-modify-write unchanged beside the new last_ai.
    write_file(state::OPTIONS_FILE(), R"({"last_voice":"nova","tts_speed":1.25,"tts_instructions":"천천히"})");
    EXPECT_EQ(preselected_ai_display(), QStringLiteral("OpenAI GPT-4o"));  // key missing: gpt-4o
    ASSERT_TRUE(save_app_options(ojson{{"last_ai", "claude-sonnet-4-5-20250929"}}));
    auto r = run_python(QStringLiteral("import json,sys\nd=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                                       "print(d['last_voice'], d['tts_speed'], d['tts_instructions'], d['last_ai'])"),
                        {state::OPTIONS_FILE()});
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("nova 1.25 천천히 claude-sonnet-4-5-20250929"));
    EXPECT_EQ(preselected_ai_display(), QStringLiteral("Claude Sonnet 4.5"));

    // An id that ai_mapping does not list also falls back to the gpt-4o display name.
    ASSERT_TRUE(save_app_options(ojson{{"last_ai", "some-retired-model"}}));
    EXPECT_EQ(preselected_ai_display(), QStringLiteral("OpenAI GPT-4o"));

    QStringList ids;
    // ai_mapping keeps a fixed order: these four ids in exactly this sequence.
    for (const AiModel& m : ai_mapping()) ids << m.id;
    EXPECT_EQ(ids, (QStringList{"gpt-4o", "gpt-5", "claude-sonnet-4-5-20250929", "gemini-2.5-flash"}));
    EXPECT_EQ(ai_id_for_display(QStringLiteral("Google Gemini 2.5 flash")), QStringLiteral("gemini-2.5-flash"));
}
