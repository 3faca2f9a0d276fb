// The reading of a layout from JSON (its fallbacks and refusals), the typed colours and
// fonts, the cover lookup, the units and the predicates on section titles.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>

#include "converter_helpers.h"
#include "platform/log.h"

using word_export::ConverterError;
using word_export::ExcelToWordConverter;
using word_export::LayoutOptions;
using word_export::LayoutValueError;
using word_export::layout_options_from_json;

namespace {

// The layout a job or a stored record of converter fields gives.
LayoutOptions read(const ojson& fields) { return layout_options_from_json(fields); }
// Wraps a single key and value in an object, so every other field of the layout takes its fallback
// and only the reading of that key is checked.
LayoutOptions read_one(const char* key, const ojson& value) { return read(ojson{{key, value}}); }

// Starts from the helper's required options under a base path that does not exist, lets the caller
// change them, then passes the same options object as both constructor arguments.
ExcelToWordConverter make(const std::function<void(converter_test::ConverterOptions&)>& change = {}) {
    converter_test::ConverterOptions o = converter_test::required_options(QStringLiteral("/nonexistent-base"));
    if (change) change(o);
    return ExcelToWordConverter(o, o);
}

// Used as JSON number values, so that non-finite numbers, and not only unreadable strings, are
// shown to be refused or replaced.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// An empty object gives every field its fallback; the context sets only the base path and the
// passage source, and the source pointer reaches the converter unchanged.
TEST(LayoutOptionsReading, MissingValuesTakeTheFallbacks) {
    converter_test::FakePassages passages;
    word_export::ExportContext context;
    context.base_path = QStringLiteral("/nonexistent-base");
    context.global_text_input_to_extract = &passages;
    const ExcelToWordConverter c(read(ojson::object()), context);
    EXPECT_EQ(c.jimun_analysis_font.name(), QStringLiteral("나눔고딕"));
    EXPECT_EQ(c.hanjul_haesuk_font.name(), QStringLiteral("나눔고딕"));
    EXPECT_EQ(c.jimun_analysis_font_size, 8.0);
    EXPECT_EQ(c.jimun_analysis_line_spacing, 1.2);
    EXPECT_EQ(c.hanjul_haesuk_font_size, 6.0);
    EXPECT_EQ(c.hanjul_haesuk_line_spacing, 1.0);
    EXPECT_EQ(c.jimun_analysis_font_color.hex(), QStringLiteral("#000000"));
    EXPECT_EQ(c.hanjul_haesuk_font_color.hex(), QStringLiteral("#000000"));
    EXPECT_EQ(std::vector<double>({c.margin_top, c.margin_bottom, c.margin_left, c.margin_right}),
              std::vector<double>({1.5, 1.6, 1.9, 1.9}));
    EXPECT_EQ(c.col_spacing, 1.27);
    // The 1.27 cm fallback equals half an inch: 1.27 / 2.54 × 1440 twips per inch gives 720.
    EXPECT_EQ(ExcelToWordConverter::cm_to_twips(c.col_spacing), 720);
    EXPECT_FALSE(c.enable_mirror_margins);
    EXPECT_EQ(c.page_break_after_passages(), 0);
    EXPECT_TRUE(c.new_page_per_section);
    EXPECT_TRUE(c.hanjul_interpretation_include_answer);
    EXPECT_TRUE(c.hanjul_writing_include_answer);
    EXPECT_TRUE(c.hanjul_writing_word_scramble);
    EXPECT_FALSE(c.hanjul_writing_word_form_change || c.hanjul_writing_korean_only || c.jimun_analysis_interpretation_right ||
                 c.jimun_analysis_sentence_split || c.two_column || c.passage_number_numeric || c.separate_answer_key);
    EXPECT_EQ(c.naeyongilchi_question_type, word_export::NaeyongilchiForm::TrueFalse);
    EXPECT_TRUE(c.border_flag);
    EXPECT_TRUE(c.text_school_grade.isEmpty() && c.text_exam_type.isEmpty() && c.text_week.isEmpty());
    EXPECT_FALSE(c.base_url || c.user_token || c.applyoption);
    // No covers folder exists under the base path, so the default cover file name is joined under
    // assets/bookcovers even though no such file exists.
    EXPECT_EQ(c.book_cover_path, QStringLiteral("/nonexistent-base/assets/bookcovers/default_bookcover01.docx"));
    EXPECT_FALSE(c.close_export_popup);
    EXPECT_TRUE(c.export_warnings.empty());
    EXPECT_TRUE(c.diagram_cache.empty());
    EXPECT_EQ(c.global_text_input_to_extract, &passages);
    EXPECT_EQ(c.app_logger->name(), QStringLiteral("app"));
    // the start layout is what a fresh program hands over, the cover texts included
    EXPECT_EQ(read(ojson{{"text_school_grade", "2025 한국학교 1학년 1학기"}, {"text_exam_type", "중간고사 내신대비"},
                         {"text_week", "1주차 숙제"}}),
              LayoutOptions());
}

// Each value is written into both a size and a spacing. " 9.5 " is trimmed, "1e1" reads as 10,
// while "1e999" overflows to infinity and is refused along with NaN, zero, negatives, booleans,
// null and text.
TEST(LayoutOptionsReading, SizesAndSpacingsReadOnlyPositiveFiniteNumbers) {
    const struct {
        ojson value;
        double size;
    } cases[] = {
        {" 9.5 ", 9.5}, {9.5, 9.5}, {"10", 10}, {"", 8}, {nullptr, 8}, {"abc", 8}, {false, 8}, {0, 8},
        {"nan", 8},     {"inf", 8}, {"-inf", 8}, {"1e999", 8}, {kNan, 8}, {"-3", 8}, {"1e1", 10},
    };
    for (const auto& c : cases) {
        // One object carries both keys, so each case checks two readers at once.
        const LayoutOptions l = read(ojson{{"jimun_analysis_font_size", c.value}, {"hanjul_haesuk_line_spacing", c.value}});
        EXPECT_EQ(l.jimun_analysis_font_size, c.size) << c.value.dump();
        // A size of 8 marks a case that fell back; the spacing's own fallback is 1.0 rather than
        // 8.
        EXPECT_EQ(l.hanjul_haesuk_line_spacing, c.size == 8 ? 1.0 : c.size) << c.value.dump();
    }
    // the four sizes and two spacings of the styles have no fallback
    for (const ojson& bad : {ojson(kNan), ojson(kInf), ojson(-1.0), ojson(0.0), ojson("abc")}) {
        // size_text and line_exp throw LayoutValueError where the textbook fields would quietly
        // take a fallback.
        EXPECT_THROW(read_one("size_text", bad), LayoutValueError) << bad.dump();
        EXPECT_THROW(read_one("line_exp", bad), LayoutValueError) << bad.dump();
    }
    EXPECT_EQ(read_one("size_text", "10.5").size_text, 10.5);
}

// A JSON number is truncated (3.7 gives 3), but a string holding a fraction ("3.5") is refused.
// Negatives, zero, text, null and infinities all give the same 0 as the fallback.
TEST(LayoutOptionsReading, PageBreakCountIsAWholeNumberOfAtLeastOne) {
    const struct {
        ojson value;
        int count;
    } cases[] = {{"3", 3}, {3, 3}, {" 5 ", 5}, {3.7, 3}, {"-2", 0}, {"0", 0}, {"x", 0},
                 {nullptr, 0}, {"3.5", 0}, {"nan", 0}, {kInf, 0}, {"1e999", 0}};
    // The count is read through the page_break_after_passages() accessor, not a field.
    for (const auto& c : cases)
        EXPECT_EQ(read_one("page_break_after_passages", c.value).page_break_after_passages(), c.count) << c.value.dump();
}

// Zero and negative margins are kept ("-1" stays -1). Only unreadable, empty, null, boolean or
// non-finite values fall back, to 1.9 cm for a margin and 1.27 cm for the column spacing.
TEST(LayoutOptionsReading, MarginsKeepZeroAndFallBackOnUnreadableOrInfinite) {
    const struct {
        ojson value;
        double cm;
    } cases[] = {{"0", 0}, {0, 0}, {" 2.5 ", 2.5}, {2, 2}, {"-1", -1}, {"abc", 1.9}, {"", 1.9}, {nullptr, 1.9},
                 {"inf", 1.9}, {"-inf", 1.9}, {"nan", 1.9}, {"1e999", 1.9}, {kNan, 1.9}, {true, 1.9}};
    for (const auto& c : cases) {
        const LayoutOptions l = read(ojson{{"margin_left", c.value}, {"col_spacing", c.value}});
        EXPECT_EQ(l.margin_left, c.cm) << c.value.dump();
        // A result of 1.9 marks a fallback case, where the column spacing gets its own 1.27
        // instead.
        EXPECT_EQ(l.col_spacing, c.cm == 1.9 ? 1.27 : c.cm) << c.value.dump();
    }
}

// A switch is on for any nonzero whole value: 1.9 truncates to 1, -0.5 to 0, and 2 is on. true and
// false read as 1 and 0, and null is off. Text, "1.5", an empty string, non-finite numbers and the
// out-of-range "99999999999" are refused.
TEST(LayoutOptionsReading, SwitchesTakeWholeNumbersAndFailOnAnythingElse) {
    const struct {
        ojson value;
        int on;  // -1: the value is refused
    } cases[] = {{"1", 1}, {1.9, 1}, {-0.5, 0}, {true, 1}, {false, 0}, {" 0 ", 0}, {2, 1}, {nullptr, 0},
                 {"x", -1}, {"1.5", -1}, {"", -1}, {kNan, -1}, {kInf, -1}, {"nan", -1}, {"99999999999", -1}};
    for (const auto& c : cases) {
        // A refused value must throw, and the error text must contain the key, so a log line names
        // the field at fault.
        if (c.on < 0) {
            try {
                read_one("jimun_analysis_sentence_split", c.value);
                ADD_FAILURE() << "accepted " << c.value.dump();
            } catch (const LayoutValueError& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("jimun_analysis_sentence_split"))) << e.what();
            }
        } else {
            EXPECT_EQ(read_one("jimun_analysis_sentence_split", c.value).jimun_analysis_sentence_split, c.on == 1)
                << c.value.dump();
        }
    }
    // the page-format switches read the same way; null gives their own fallbacks
    EXPECT_TRUE(read_one("two_column", "1").two_column);
    // For border_flag, null gives its fallback of true, while for the sentence split null reads as
    // off.
    EXPECT_TRUE(read_one("border_flag", nullptr).border_flag);
    EXPECT_THROW(read_one("border_flag", "yes"), LayoutValueError);
    // 내용일치 takes five choices only for 1
    EXPECT_EQ(read_one("naeyongilchi_question_type", 1).naeyongilchi_question_type, word_export::NaeyongilchiForm::FiveChoices);
    EXPECT_EQ(read_one("naeyongilchi_question_type", 2).naeyongilchi_question_type, word_export::NaeyongilchiForm::TrueFalse);
}

// parse trims spaces, accepts six hex digits with or without '#', and prints upper case. It
// returns an empty result for names and wrong lengths, while the constructor throws instead. An
// empty font name gives the default font.
TEST(LayoutOptionsReading, ColoursAndFontsAreTyped) {
    EXPECT_EQ(word_export::Color::parse(" #4b76b0 ")->hex(), QStringLiteral("#4B76B0"));
    EXPECT_EQ(word_export::Color::parse("335581")->hex(), QStringLiteral("#335581"));
    for (const char* bad : {"red", "#12345", "#1234567", "", "#GGGGGG"}) EXPECT_FALSE(word_export::Color::parse(bad)) << bad;
    EXPECT_THROW(word_export::Color(QStringLiteral("blue")), std::invalid_argument);
    EXPECT_EQ(word_export::FontFamily(QString()).name(), QStringLiteral("나눔고딕"));
    // the style colours have no fallback; the textbook colours and fonts fall back
    EXPECT_THROW(read_one("color_text", "red"), LayoutValueError);
    EXPECT_EQ(read_one("color_num", "#aabbcc").color_num.hex(), QStringLiteral("#AABBCC"));
    EXPECT_EQ(read_one("jimun_analysis_font_color", "red").jimun_analysis_font_color.hex(), QStringLiteral("#000000"));
    EXPECT_EQ(read_one("jimun_analysis_font", "").jimun_analysis_font.name(), QStringLiteral("나눔고딕"));
    EXPECT_EQ(read_one("hanjul_haesuk_font", "바탕").hanjul_haesuk_font.name(), QStringLiteral("바탕"));
}

// Unlike the switches above, which refuse "yes", this flag reads text loosely: "yes" and "True"
// are on, and "no", empty text and null are off.
TEST(LayoutOptionsReading, MirrorMarginsOnlyForATrueValue) {
    const struct {
        ojson value;
        bool on;
    } cases[] = {{true, true}, {1, true}, {"yes", true}, {"True", true}, {false, false},
                 {0, false},   {"no", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(read_one("enable_mirror_margins", c.value).enable_mirror_margins, c.on) << c.value.dump();
}

TEST(ConverterOptions, TwipsAreCutTowardZero) {
    EXPECT_EQ(ExcelToWordConverter::cm_to_twips(1.27), 720);   // 720.09
    EXPECT_EQ(ExcelToWordConverter::cm_to_twips(1.9), 1077);   // 1077.3
    EXPECT_EQ(ExcelToWordConverter::cm_to_twips(0.0035), 1);   // 1.98, never rounded up
    EXPECT_EQ(ExcelToWordConverter::cm_to_twips(-1.27), -720);
    EXPECT_EQ(ExcelToWordConverter::cm_to_twips(0), 0);
    EXPECT_THROW(ExcelToWordConverter::cm_to_twips(1e12), ConverterError);
    // hex_to_rgb splits six hex digits into three byte values, with or without a leading '#'; a
    // colour name throws ConverterError.
    EXPECT_EQ(ExcelToWordConverter::hex_to_rgb(QStringLiteral("#335581")), std::make_tuple(0x33, 0x55, 0x81));
    EXPECT_EQ(ExcelToWordConverter::hex_to_rgb(QStringLiteral("4B76B0")), std::make_tuple(0x4B, 0x76, 0xB0));
    EXPECT_THROW(ExcelToWordConverter::hex_to_rgb(QStringLiteral("red")), ConverterError);
}

// Only a file directly in assets/bookcovers, named as a digit prefix, an underscore and then the
// basename, counts as a match. A letter prefix (a12_), an empty prefix, a trailing suffix or a
// file in a subfolder is ignored.
TEST(ConverterOptions, CoverLookupTakesTheNumberedNameAndFallsBack) {
    QTemporaryDir base;
    const QString covers = base.filePath(QStringLiteral("assets/bookcovers"));
    const QString fallback = QDir(covers).filePath(QStringLiteral("default_bookcover01.docx"));
    // Creates an empty file. The ASSERT returns only from the lambda, so a failed open marks the
    // test failed but the caller continues.
    auto touch = [&](const QString& name) {
        QFile f(QDir(covers).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    const converter_test::ConverterOptions options = converter_test::required_options(base.path());
    // book_cover_path is set when a converter is built, so each check builds a new one to see the
    // files as they are at that moment.
    auto converter = [&] { return ExcelToWordConverter(options, options); };

    // no folder: none, and the fallback path
    EXPECT_FALSE(converter()._find_book_cover_by_basename(QStringLiteral("default_bookcover01.docx")));
    // With no match, book_cover_path is the default path, whether or not that file exists.
    EXPECT_EQ(converter().book_cover_path, fallback);

    QDir().mkpath(covers);
    touch(QStringLiteral("a12_default_bookcover01.docx"));
    touch(QStringLiteral("default_bookcover01 copy.docx"));
    touch(QStringLiteral("_default_bookcover01.docx"));
    QDir().mkpath(QDir(covers).filePath(QStringLiteral("sub")));
    touch(QStringLiteral("sub/007_default_bookcover01.docx"));
    EXPECT_FALSE(converter()._find_book_cover_by_basename(QStringLiteral("default_bookcover01.docx")));
    EXPECT_EQ(converter().book_cover_path, fallback);

    // "007_" is a digit prefix, so this file is the first that matches; both the lookup and the
    // constructed path now name it.
    touch(QStringLiteral("007_default_bookcover01.docx"));
    EXPECT_EQ(converter()._find_book_cover_by_basename(QStringLiteral("default_bookcover01.docx")),
              QDir(covers).filePath(QStringLiteral("007_default_bookcover01.docx")));
    EXPECT_EQ(converter().book_cover_path, QDir(covers).filePath(QStringLiteral("007_default_bookcover01.docx")));

    // a cover that was passed stays as it is
    converter_test::ConverterOptions o = options;
    // A cover path that is set explicitly is kept even though the file does not exist and its name
    // has spaces.
    o.book_cover_path = QStringLiteral("/covers/mine no cover.docx");
    EXPECT_EQ(ExcelToWordConverter(o, o).book_cover_path, QStringLiteral("/covers/mine no cover.docx"));
}

// With the option off, every title gives false. With it on, 영영정의 and 동반의어 are excluded but 영영정의문제
// is not, so the exclusion is not a substring match on the title.
TEST(ConverterOptions, TwoColumnsAndAnswerSectionsFollowTheTitles) {
    const ExcelToWordConverter one = make();
    const ExcelToWordConverter two = make([](converter_test::ConverterOptions& o) { o.two_column = true; });
    EXPECT_FALSE(one.should_apply_two_column(QStringLiteral("빈칸추론")));
    EXPECT_TRUE(two.should_apply_two_column(QStringLiteral("빈칸추론")));
    EXPECT_TRUE(two.should_apply_two_column(QStringLiteral("실전모의고사 1회")));
    EXPECT_FALSE(two.should_apply_two_column(QStringLiteral("영영정의")));
    EXPECT_FALSE(two.should_apply_two_column(QStringLiteral("동반의어")));
    EXPECT_TRUE(two.should_apply_two_column(QStringLiteral("영영정의문제")));

    // True when any title names a question type such as 빈칸추론, 동반의어문제1 or 영영정의문제. An empty list, or
    // titles with only 동반의어, 영영정의 or 본문정리, give false.
    auto answers = [](QStringList titles) { return ExcelToWordConverter::should_create_answer_sections(titles); };
    EXPECT_FALSE(answers({QStringLiteral("1. 동반의어_Normal"), QStringLiteral("2. 영영정의_Normal")}));
    EXPECT_TRUE(answers({QStringLiteral("1. 동반의어_Normal"), QStringLiteral("2. 동반의어문제1_Normal")}));
    EXPECT_TRUE(answers({QStringLiteral("1. 빈칸추론_Hard")}));
    EXPECT_FALSE(answers({}));
    EXPECT_FALSE(answers({QStringLiteral("3. 동반의어_Normal"), QStringLiteral("5. 본문정리")}));
    EXPECT_TRUE(answers({QStringLiteral("1. 영영정의문제_Normal")}));

    // True for the 한줄영작연습 and 지문분석 titles and false for the question types shown; the "►" and
    // numbered title forms are both accepted.
    auto skip = [](const char* t) { return ExcelToWordConverter::should_skip_section_in_answers(QString::fromUtf8(t)); };
    EXPECT_TRUE(skip("► 한줄영작연습 (1)"));
    EXPECT_FALSE(skip("4. 영영정의문제_Normal"));
    EXPECT_TRUE(skip("2. 지문분석_Normal"));
    EXPECT_FALSE(skip("1. 빈칸추론_Hard"));
}
