/*
 * Checks the option tables and how option payloads come out of the options file: table sizes, the
 * single and batch builders per type, building from given data, transformation settings, per-row
 * manual overrides and a one-time 내용일치 mode migration. Tests that touch the file take a TempHome
 * so options_file_path() points into a fresh directory, where write_file and read_file put and
 * read raw bytes. J parses the expected JSON, and payloads are compared as dump() text, so key
 * order and value types (the string "2" against the number 2) both count.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "generation/option_payload.h"
#include "support/test_support.h"

using namespace options;

namespace {

// ASSERT_TRUE may only sit in a void function; when the file can't be opened it returns from this
// helper, not from the calling test.
void write_file(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A file that can't be opened reads as an empty QByteArray, so a missing file and an empty one
// look the same here.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ojson J(const char* text) { return ojson::parse(text); }

}  // namespace

// These counts pin the table sizes: 27 registry types holding 130 key pairs, 35 defaults, 24
// transformation types and 17 standard types, so changing a table means changing these numbers
// too.
TEST(OptionTables, RegistryDefaultsAndTypeLists) {
    EXPECT_EQ(OPTION_PAYLOAD_REGISTRY().size(), 27u);
    size_t pairs = 0;
    for (const auto& [k, p] : OPTION_PAYLOAD_REGISTRY()) pairs += p.size();
    EXPECT_EQ(pairs, 130u);
    EXPECT_EQ(OPTION_DEFAULTS().size(), 35u);
    EXPECT_EQ(QUESTION_TYPES_FOR_TRANSFORMATION().size(), 24u);
    EXPECT_EQ(STANDARD_TYPES().size(), 17u);
    // paraphrase pairs follow the type's own pairs; 단어정리 and the two 종합 types have none
    const KeyPairs* 영작1 = registry_pairs("영작1");
    ASSERT_NE(영작1, nullptr);
    ASSERT_EQ(영작1->size(), 6u);
    // Each pair maps the key in the options file to the key sent in the request; 영작1's own keys
    // keep an underscore after the type name, while its paraphrase key has none.
    EXPECT_EQ((*영작1)[1], (std::pair<std::string, std::string>{"영작1_questions_per_passage", "questions_per_passage"}));
    EXPECT_EQ((*영작1)[2], (std::pair<std::string, std::string>{"영작1paraphrase_enabled", "paraphrase_enabled"}));
    EXPECT_EQ(registry_pairs("단어정리")->size(), 1u);
    EXPECT_EQ(registry_pairs("어휘종합")->size(), 0u);
    EXPECT_EQ(registry_pairs("내용일치한")->size(), 9u);
    // A type with an empty pair list, like 어휘종합, differs from one absent from the registry, like
    // 빈칸암기, which gives nullptr.
    EXPECT_EQ(registry_pairs("빈칸암기"), nullptr);
}

// The two builders against one file each: the single road takes a type name, the batch
// road a sheet type.
TEST(OptionPayload, SingleAndBatchRoadsTable) {
    struct Case {
        const char* file;  // nullptr: no options file
        const char* type;  // for the single road
        const char* sheet; // for the batch road
        const char* single;
        const char* batch;
    };
    // With no file, 내용일치 gets mode "1" on the single road and "0" on the batch road; for 주제영작 the
    // single road gives number_of_words "20" when the file sets mode 2 and "10" otherwise, while
    // the batch road gives "10" both times; numeric file values such as 2 come out as the strings
    // "2" for the range and mode keys.
    const Case cases[] = {
        {nullptr, "내용일치", "내용일치_Normal",
         R"({"normal_min_val":"10","normal_max_val":"20","hard_min_val":"15","hard_max_val":"25","mode":"1"})",
         R"({"normal_min_val":"10","normal_max_val":"20","hard_min_val":"15","hard_max_val":"25","mode":"0"})"},
        {R"({"빈칸추론normal_min_val": 2, "빈칸추론mode": 2})", "빈칸추론", "빈칸추론_Hard",
         R"({"normal_min_val":"2","normal_max_val":"4","hard_min_val":"5","hard_max_val":"10","mode":"2"})",
         R"({"normal_min_val":"2","normal_max_val":"4","hard_min_val":"5","hard_max_val":"10","mode":"2"})"},
        {R"({"주제영작mode": 2})", "주제영작", "주제영작_Hard", R"({"mode":"2","number_of_words":"20"})",
         R"({"mode":"2","number_of_words":"10"})"},
        {nullptr, "주제영작", "주제영작_Normal", R"({"mode":"1","number_of_words":"10"})",
         R"({"mode":"1","number_of_words":"10"})"},
        {R"({"영작1_blank_mode": "1"})", "영작1", "영작1_Normal",
         R"({"영작1_blank_mode":1,"영작1_questions_per_passage":1})",
         R"({"영작1_blank_mode":"1","영작1_questions_per_passage":1})"},
        {R"({"영작2_blank_mode": "x", "영작2_questions_per_passage": "3"})", "영작2", "영작2_Hard",
         R"({"영작2_blank_mode":0,"영작2_questions_per_passage":3})",
         R"({"영작2_blank_mode":"x","영작2_questions_per_passage":"3"})"},
        {R"({"내용일치한mode": 3, "내용일치한hard_max_val": "30", "내용일치(한)mode": 4})", "내용일치(한)",
         "내용일치(한)_Hard",
         R"({"normal_min_val":"10","normal_max_val":"20","hard_min_val":"15","hard_max_val":"30","mode":"3"})",
         R"({"normal_min_val":"10","normal_max_val":"20","hard_min_val":"15","hard_max_val":"30","mode":"3"})"},
        {R"({"요지mode": 2})", "요지", "요지_Normal", R"({"mode":"2"})", R"({"mode":"2"})"},
        {nullptr, "어법2단계", "어법2단계_Hard", R"({"mode":"1"})", R"({"mode":"1"})"},
        {nullptr, "단어정리", "단어정리", R"({"단어정리vocab_level":1})", R"({"단어정리vocab_level":1})"},
        {R"({"어휘종합paraphrase_enabled": true})", "어휘종합", "어휘종합_Normal", "{}", "{}"},
        {R"({"빈칸암기mode": 1})", "빈칸암기", "빈칸암기_Normal", "{}", "{}"},
        {nullptr, "한글해석", "한글해석", "{}", "{}"},
        {nullptr, "순서", "순서_Normal", "{}", "{}"},
        // an unparsable file reads as empty: single-road mode "1"
        {"{not json", "추론", "추론_Normal",
         R"({"normal_min_val":"10","normal_max_val":"15","hard_min_val":"17","hard_max_val":"22","mode":"1"})",
         R"({"normal_min_val":"10","normal_max_val":"15","hard_min_val":"17","hard_max_val":"22","mode":"1"})"},
        // the batch road also looks under the bare request name
        {R"({"mode": 2})", "요지", "요지_Normal", R"({"mode":"1"})", R"({"mode":"2"})"},
        // numbered sheets are cut on the batch road
        {nullptr, "빈칸추론", "빈칸추론 2회_Normal",
         R"({"normal_min_val":"1","normal_max_val":"4","hard_min_val":"5","hard_max_val":"10","mode":"1"})",
         R"({"normal_min_val":"1","normal_max_val":"4","hard_min_val":"5","hard_max_val":"10","mode":"1"})"},
    };
    // Each case gets its own TempHome, so a file written for one case never leaks into the next
    // and a nullptr file really means no file.
    for (const Case& c : cases) {
        testing_support::TempHome home;
        if (c.file) write_file(options_file_path(), c.file);
        SCOPED_TRACE(std::string(c.type) + " / " + c.sheet + " / " + (c.file ? c.file : "no file"));
        // On the single road the 영작 blank mode becomes a number ("1" gives 1, "x" gives 0),
        // 내용일치(한) reads the keys under 내용일치한 and ignores 내용일치(한)mode, and 어휘종합 and 빈칸암기 give {}.
        EXPECT_EQ(load_values_from_json(QString::fromUtf8(c.type)).dump(), J(c.single).dump());
        // The batch road passes 영작 file values through as they are ("x" stays "x", "3" stays a
        // string), reads a bare "mode" key when no prefixed one exists, and looks up 빈칸추론
        // 2회_Normal like 빈칸추론.
        EXPECT_EQ(get_current_options_for_type(QString::fromUtf8(c.sheet)).dump(), J(c.batch).dump());
    }
}

// Trace: 추론normal_min_val is null, so the bare key's "7" is used; 추론hard_max_val is absent
// everywhere, so the default "22" fills it; 추론mode keeps its number 2; keys with no default, like
// 추론difficulty_level, are left out; true as the third argument drops the paraphrase key, and a
// type missing from the registry gives an empty object.
TEST(OptionPayload, BuildFromDataFallsBackToBareNameThenDefaultAndSkipsParaphraseKeys) {
    const ojson data = J(R"({"추론normal_min_val": null, "normal_min_val": "7", "추론paraphrase_enabled": true,
                             "추론mode": 2})");
    ojson all = build_option_payload_from_data("추론", data);
    EXPECT_EQ(all["추론normal_min_val"], "7");
    EXPECT_EQ(all["추론hard_max_val"], "22");
    EXPECT_EQ(all["추론mode"], 2);
    EXPECT_EQ(all["추론paraphrase_enabled"], true);
    EXPECT_FALSE(all.contains("추론difficulty_level"));  // no default: left out
    ojson no_para = build_option_payload_from_data("추론", data, true);
    EXPECT_FALSE(no_para.contains("추론paraphrase_enabled"));
    EXPECT_EQ(build_option_payload_from_data("빈칸암기", data), ojson::object());
}

TEST(TransformationSettings, DefaultsNullContentChangeAndUnreadableFile) {
    testing_support::TempHome home;
    // With no file there are 24 entries, each holding paraphrase_enabled, difficulty_level,
    // length_level and content_change_mode with the defaults false, 2, 2 and 0; 어휘종합 gets no
    // entry.
    ojson none = load_transformation_settings();
    ASSERT_EQ(none.size(), 24u);
    EXPECT_EQ(none["동형문제"].dump(),
              R"({"paraphrase_enabled":false,"difficulty_level":2,"length_level":2,"content_change_mode":0})");
    EXPECT_FALSE(none.contains("어휘종합"));

    // File keys carry the 내용일치한 prefix while the result is keyed by the bare field name; the null
    // content_change_mode falls back to 0 and the absent length_level to 2.
    write_file(options_file_path(), R"({"내용일치한paraphrase_enabled": true, "내용일치한content_change_mode": null,
                                        "내용일치한difficulty_level": 3})");
    ojson t = load_transformation_settings();
    EXPECT_EQ(t["내용일치한"].dump(),
              R"({"paraphrase_enabled":true,"difficulty_level":3,"length_level":2,"content_change_mode":0})");

    const QByteArray broken = "{\"내용일치한paraphrase_enabled\": tr";
    write_file(options_file_path(), broken);
    // A truncated file gives the same settings as having no file at all.
    EXPECT_EQ(load_transformation_settings(), none);
    EXPECT_EQ(read_file(options_file_path()), broken);  // a reader never rewrites the file

    // another file by path (the hand-composed mock exam's)
    const QString other = home.app_data() + "/manual_mocktest_options.json";
    write_file(other, R"({"순서length_level": 1})");
    EXPECT_EQ(load_transformation_settings(other)["순서"]["length_level"], 1);
}

TEST(RowOverride, OptionAndParaphraseValuesOfAMatchingRowOnly) {
    const ojson selection = J(R"({"row_option_overrides_map": {
        "3": {"storage_key": "추론", "raw": {"추론mode": 2, "추론paraphrase_enabled": "true",
                                             "추론difficulty_level": "", "추론content_change_mode": "2",
                                             "추론length_level": "x", "extra": 5, "추론unknown": 1}}}})");
    // The row key is the string "3" in the JSON yet is matched by the integer 3; when a type is
    // given it must equal storage_key, and a map that is an array instead of an object yields no
    // entry.
    auto entry = _get_manual_override_for_row(selection, 3, QStringLiteral("추론"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_FALSE(_get_manual_override_for_row(selection, 3, QStringLiteral("빈칸추론")).has_value());
    EXPECT_FALSE(_get_manual_override_for_row(selection, 4).has_value());
    EXPECT_FALSE(_get_manual_override_for_row(J(R"({"row_option_overrides_map": []})"), 3).has_value());

    const ojson raw = (*entry)["raw"];
    const ojson base = J(R"({"normal_min_val":"10","mode":"1"})");
    // Worked result: 추론mode becomes mode and keeps its number 2, the unprefixed extra is copied as
    // it is, while the paraphrase and transformation keys and 추론unknown are left out; base keys
    // that aren't overridden stay as they were.
    ojson option = _apply_option_override_to_payload(base, "추론", raw);
    EXPECT_EQ(option.dump(), R"({"normal_min_val":"10","mode":2,"extra":5})");
    EXPECT_EQ(_apply_option_override_to_payload(base, "추론", ojson::object()), base);

    // Paraphrase strings turn into booleans ("true" gives true, "0" gives false), and a level
    // given as text is read as a whole number where it holds one.
    ojson tr = _extract_transformation_override("추론", raw);
    EXPECT_EQ(tr["paraphrase_enabled"], true);
    EXPECT_EQ(tr["difficulty_level"], 2);     // empty text
    EXPECT_EQ(tr["content_change_mode"], 2);  // "2" -> 2
    EXPECT_EQ(tr["length_level"], "x");       // passes unchanged
    EXPECT_EQ(_extract_transformation_override("추론", J(R"({"추론paraphrase_enabled": "0"})"))["paraphrase_enabled"],
              false);
    // a level no whole number holds passes unchanged too; a real is cut toward zero
    tr = _extract_transformation_override("추론", J(R"({"추론difficulty_level": 1e300, "추론length_level": -2.7})"));
    EXPECT_EQ(tr["difficulty_level"], 1e300);
    EXPECT_EQ(tr["length_level"], -2);

    // the batch road's 영작1 entry keeps its file key; the override adds the request name
    ojson y = _apply_option_override_to_payload(J(R"({"영작1_blank_mode":0})"), "영작1",
                                                J(R"({"영작1_blank_mode":1})"));
    EXPECT_EQ(y.dump(), R"({"영작1_blank_mode":0,"blank_mode":1})");
}

// The return value tells whether the file was rewritten: true only on a first run over a readable
// file, and that rewrite sets 내용일치mode to 0 while keeping 내용일치한mode, 요지mode and unknown keys such
// as _keep.
TEST(Migration, NaeyongilchiModeOnceWithFlag) {
    testing_support::TempHome home;
    const QString path = options_file_path();
    EXPECT_FALSE(migrate_naeyongilchi_mode_defaults());  // no file: nothing
    EXPECT_FALSE(QFile::exists(path));

    write_file(path, R"({"내용일치mode": 1, "내용일치한mode": 2, "요지mode": 1, "_keep": "x"})");
    EXPECT_TRUE(migrate_naeyongilchi_mode_defaults());
    ojson after = JsonStore(path).read();
    EXPECT_EQ(after["내용일치mode"], 0);
    EXPECT_EQ(after["내용일치한mode"], 2);
    EXPECT_EQ(after["요지mode"], 1);
    EXPECT_EQ(after["_keep"], "x");
    EXPECT_EQ(after[MIGRATION_FLAG], true);
    EXPECT_TRUE(read_file(path).contains("\n    \"내용일치mode\""));  // indent 4, Korean kept

    // the teacher's later choice of 1 survives the next start
    JsonStore(path).update([](ojson& o) { o["내용일치mode"] = 1; });
    // The flag written by the first run is what stops this second run from setting the teacher's 1
    // back to 0.
    EXPECT_FALSE(migrate_naeyongilchi_mode_defaults());
    EXPECT_EQ(JsonStore(path).read()["내용일치mode"], 1);

    // an unreadable file is left alone and gets no flag
    write_file(path, "{\"내용일치mode\": 1,");
    EXPECT_FALSE(migrate_naeyongilchi_mode_defaults());
    EXPECT_EQ(read_file(path), "{\"내용일치mode\": 1,");
}
