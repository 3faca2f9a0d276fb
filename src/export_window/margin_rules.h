// The rules of the margin dialog "여백설정" that need no widget: the five number fields with
// their ranges and defaults, what counts as a number, the correction when an entry loses the
// focus, the check of "확인", and the geometry of the page sketch.
#pragma once

#include <QRectF>
#include <QSize>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace margin_rules {

struct MarginField {
    QString name;      // as the messages name it ("좌"/"우" also with mirror margins)
    double min, max;
    QString min_text, max_text;  // the range's ends as written ("0.5", "5.0")
    QString def;       // "기본값", the value for a text that is not a number
};

enum Field { Top = 0, Bottom, Left, Right, Spacing };
const std::array<MarginField, 5>& fields();

// A finite decimal number (blanks around it allowed); "nan", "inf", "1e999", "1,5" are not.
std::optional<double> parse_number(const QString& text);

// The value an entry's text becomes when the entry loses the focus, or none when it stays.
std::optional<QString> focus_out_correction(const QString& text, Field f);

struct CheckFailure {
    int field;             // index into fields()
    QString title, text;   // the box
    bool error_box;        // "입력 오류" (error) or "범위 초과" (warning)
    std::optional<QString> new_value;
};
// The first failing field in the order 상, 하, 좌, 우, 2단 사이 간격, or none.
std::optional<CheckFailure> check(const std::array<QString, 5>& values);

// ---- the sketch -----------------------------------------------------------------------

inline constexpr int PAPER_WIDTH = 160;
inline constexpr int PAPER_HEIGHT = 220;
inline constexpr int MARGIN_SCALE = 8;

// max(0.1, value) (the default for a text that is not a number) in pixels, at most `cap`.
double to_px(const QString& text, const QString& def, double cap);

struct PageSketch {
    QRectF page, shadow;
    QRectF top, bottom, left, right;  // the margin bands
    QRectF col1, col2;                // the two text columns
    QRectF area;                      // the text area
    QString label;                    // "짝수 페이지" / "홀수 페이지" on two pages
};
struct Sketch {
    QSize size;
    std::vector<PageSketch> pages;
    bool mirror = false;
};
Sketch sketch(const std::array<QString, 5>& values, bool mirror);

}  // namespace margin_rules
