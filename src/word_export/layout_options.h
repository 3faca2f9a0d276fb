// The layout of a Word export as one typed value: fonts, sizes, colours, spacings, cover and
// cover texts, page-format switches, textbook options, page breaks, margins and columns.
// The export window holds one for the main frame and the converter takes it as it stands;
// JSON is read into it only where a file or a job is read, through the value readers below,
// which decide once what counts as a usable value. Logic only.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include "platform/json_store.h"

namespace word_export {

// A font family by name; never empty.
class FontFamily {
public:
    // an empty name gives "나눔고딕"
    FontFamily(QString name = {});  // NOLINT: a family is its name
    const QString& name() const { return name_; }
    operator const QString&() const { return name_; }  // NOLINT: used where a family name is asked for
    bool operator==(const FontFamily&) const = default;

private:
    QString name_;
};

// A colour "#RRGGBB" (upper-case digits).
class Color {
public:
    Color() = default;  // black
    // "#RRGGBB" or "RRGGBB" in any letter case, blanks around allowed; none for anything else.
    static std::optional<Color> parse(const QString& text);
    // For colours written in the program: throws std::invalid_argument for a bad text.
    explicit Color(const QString& text);
    const QString& hex() const { return hex_; }
    bool operator==(const Color&) const = default;

private:
    QString hex_ = QStringLiteral("#000000");
};

// 내용일치: the true/false statements or a five-choice question.
enum class NaeyongilchiForm { TrueFalse = 0, FiveChoices = 1 };

struct LayoutOptions {
    // section titles, passage numbers, body text, explanations
    FontFamily selected_font_for_title, selected_font_for_num, selected_font_for_text, selected_font_for_exp;
    double size_heading = 12, size_num = 10, size_text = 8, size_exp = 7;  // points, > 0
    Color color_heading{QStringLiteral("#335581")}, color_num{QStringLiteral("#4B76B0")}, color_text, color_exp;
    double line_text = 1.2, line_exp = 1.1;  // multiples of single spacing, > 0
    bool tagremoval_flag = false;            // titles without the level part of the sheet name
    QString book_cover_path;                 // empty: default_bookcover01.docx looked up
    // the cover's School, Examtype and Week placeholders; an empty text replaces nothing
    QString text_school_grade = QStringLiteral("2025 한국학교 1학년 1학기");
    QString text_exam_type = QStringLiteral("중간고사 내신대비");
    QString text_week = QStringLiteral("1주차 숙제");
    bool two_column = false, border_flag = true, passage_number_numeric = false, separate_answer_key = false;
    // the textbook block: passage analysis and the translation beside it
    bool jimun_analysis_interpretation_right = false;
    FontFamily jimun_analysis_font;
    double jimun_analysis_font_size = 8;
    Color jimun_analysis_font_color;
    double jimun_analysis_line_spacing = 1.2;
    bool jimun_analysis_sentence_split = false;
    FontFamily hanjul_haesuk_font;
    double hanjul_haesuk_font_size = 6;
    Color hanjul_haesuk_font_color;
    double hanjul_haesuk_line_spacing = 1.0;
    bool hanjul_interpretation_include_answer = true, hanjul_writing_include_answer = true,
         hanjul_writing_korean_only = false, hanjul_writing_word_scramble = true,
         hanjul_writing_word_form_change = false;
    NaeyongilchiForm naeyongilchi_question_type = NaeyongilchiForm::TrueFalse;
    bool new_page_per_section = true;
    // a page break after every so many passages of a section, when switched on
    bool page_break_after_passages_enabled = false;
    int page_break_after_passages_count = 4;  // >= 1
    double margin_top = 1.5, margin_bottom = 1.6, margin_left = 1.9, margin_right = 1.9, col_spacing = 1.27;  // cm
    bool enable_mirror_margins = false;

    // The passages per page the converter breaks after; 0: none.
    int page_break_after_passages() const {
        return page_break_after_passages_enabled ? page_break_after_passages_count : 0;
    }
    bool operator==(const LayoutOptions&) const = default;
};

// A value the layout cannot use where no fallback applies (a switch that is no whole number).
class LayoutValueError : public std::runtime_error {
public:
    explicit LayoutValueError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// How a stored or handed-over JSON value reads as a layout value; none when it is unusable.
namespace layout_values {
// A size or spacing: a finite number above 0, or the text of one (blanks around allowed).
std::optional<double> positive_number(const ojson& v);
// A margin or column gap in cm: a finite number or the text of one; 0 and below stay.
std::optional<double> decimal(const ojson& v);
// A switch: true/false as 1/0, a finite number cut toward zero, the text of a whole number.
std::optional<long long> whole_number(const ojson& v);
// A page-break count: the value's text, trimmed, a decimal whole number of 1 or more.
std::optional<int> positive_whole_number(const ojson& v);
// true/false as it is; a text when "true", "1" or "yes" in any letter case; a number when
// not 0; anything else false.
bool truth(const ojson& v);
std::optional<Color> color(const ojson& v);
// A non-empty text.
std::optional<FontFamily> font(const ojson& v);
// The text of a stored value: a text as it is, a number as its shortest form.
QString text(const ojson& v);
// A decimal number written as text, finite, blanks around allowed.
std::optional<double> decimal_text(const QString& text);
}  // namespace layout_values

// The layout from a JSON object named by LayoutOptions' fields, with `page_break_after_passages`
// (a count, below 1 none) in place of the two page-break fields: a missing, null or
// unusable value takes the converter's fallback (the cover texts none, the rest the start
// values); a switch that is present but no whole number throws LayoutValueError.
LayoutOptions layout_options_from_json(const ojson& fields);

}  // namespace word_export
