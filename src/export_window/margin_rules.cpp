/*
 * Holds the margin dialog's widget-free rules: the five field definitions, the text-to-number
 * parse, the correction on focus loss, the check behind "확인", and the conversion of the five texts
 * into rectangles for the page sketch. Every function here walks the five fields in Field order
 * through fields().
 */
#include "export_window/margin_rules.h"

#include <algorithm>
#include <cmath>

#include "word_export/layout_options.h"

namespace margin_rules {

const std::array<MarginField, 5>& fields() {
    // The array lives in a heap object that is never freed, so the reference stays valid even
    // during static destruction.
    static const auto& f = *new std::array<MarginField, 5>{{
        {QStringLiteral("상"), 0.5, 5.0, QStringLiteral("0.5"), QStringLiteral("5.0"), QStringLiteral("1.5")},
        {QStringLiteral("하"), 0.5, 5.0, QStringLiteral("0.5"), QStringLiteral("5.0"), QStringLiteral("1.6")},
        {QStringLiteral("좌"), 0.5, 5.0, QStringLiteral("0.5"), QStringLiteral("5.0"), QStringLiteral("1.9")},
        {QStringLiteral("우"), 0.5, 5.0, QStringLiteral("0.5"), QStringLiteral("5.0"), QStringLiteral("1.9")},
        {QStringLiteral("2단 사이 간격"), 0.3, 3.0, QStringLiteral("0.3"), QStringLiteral("3.0"),
         QStringLiteral("1.27")},
    }};
    return f;
}

std::optional<double> parse_number(const QString& text) { return word_export::layout_values::decimal_text(text); }

std::optional<QString> focus_out_correction(const QString& text, Field f) {
    const MarginField& m = fields()[f];
    const auto v = parse_number(text);
    // A non-number falls back to the field's default, and an out-of-range value to the nearer end
    // as written. A value in range returns none, so the text stays.
    if (!v) return m.def;
    if (*v < m.min) return m.min_text;
    if (*v > m.max) return m.max_text;
    return std::nullopt;
}

std::optional<CheckFailure> check(const std::array<QString, 5>& values) {
    for (int i = 0; i < 5; ++i) {
        const MarginField& m = fields()[i];
        const auto v = parse_number(values[i]);
        if (!v)
            return CheckFailure{i, QStringLiteral("입력 오류"), m.name + QStringLiteral("에 올바른 숫자를 입력하세요."), true,
                                std::nullopt};
        // An unparseable text gives an error box with no new value. An out-of-range value gives a
        // warning naming the range and carries the nearer end as new_value; for example, "0.2" for
        // the gap becomes "0.3".
        if (*v < m.min || *v > m.max) {
            const QString set_to = *v < m.min ? m.min_text : m.max_text;
            return CheckFailure{i, QStringLiteral("범위 초과"),
                                QStringLiteral("%1은(는) %2 ~ %3 cm 범위여야 합니다.\n%4(으)로 설정합니다.")
                                    .arg(m.name, m.min_text, m.max_text, set_to),
                                false, set_to};
        }
    }
    return std::nullopt;
}

double to_px(const QString& text, const QString& def, double cap) {
    // The text falls back to def, and then to 0.1 if def also fails. The scale is 8 pixels per
    // centimetre, so "1.5" gives 12 pixels, and "5.0" gives 40, cut to a cap of 25.
    double v = parse_number(text).value_or(parse_number(def).value_or(0.1));
    v = std::max(0.1, v);
    return std::min(v * MARGIN_SCALE, cap);
}

namespace {

PageSketch page_at(double x, double y, double shadow, double top, double bottom, double left, double right, double gap) {
    PageSketch p;
    p.page = QRectF(x, y, PAPER_WIDTH, PAPER_HEIGHT);
    p.shadow = p.page.translated(shadow, shadow);
    // The top and bottom bands span the full width, while the side bands only fill the height
    // between them. With default sides of 15.2 pixels, the area is 129.6 wide. With a 10.16-pixel
    // gap, each column is (129.6 - 10.16) / 2 = 59.72, and col2 sits flush with the area's right
    // edge.
    p.top = QRectF(x, y, PAPER_WIDTH, top);
    p.bottom = QRectF(x, y + PAPER_HEIGHT - bottom, PAPER_WIDTH, bottom);
    const double inner_h = PAPER_HEIGHT - top - bottom;
    p.left = QRectF(x, y + top, left, inner_h);
    p.right = QRectF(x + PAPER_WIDTH - right, y + top, right, inner_h);
    p.area = QRectF(x + left, y + top, PAPER_WIDTH - left - right, inner_h);
    const double col_w = (p.area.width() - gap) / 2.0;
    p.col1 = QRectF(p.area.left(), p.area.top(), col_w, inner_h);
    p.col2 = QRectF(p.area.right() - col_w, p.area.top(), col_w, inner_h);
    return p;
}

}  // namespace

Sketch sketch(const std::array<QString, 5>& values, bool mirror) {
    const auto& f = fields();
    const double top = to_px(values[Top], f[Top].def, 25);
    const double bottom = to_px(values[Bottom], f[Bottom].def, 25);
    const double left = to_px(values[Left], f[Left].def, 25);    // inside with mirror margins
    const double right = to_px(values[Right], f[Right].def, 25);  // outside
    Sketch s;
    s.mirror = mirror;
    if (!mirror) {
        s.size = QSize(PAPER_WIDTH + 4, PAPER_HEIGHT + 4);
        s.pages.push_back(page_at(2, 2, 3, top, bottom, left, right, to_px(values[Spacing], f[Spacing].def, 15)));
        return s;
    }
    s.size = QSize(420, 300);
    const double gap = to_px(values[Spacing], f[Spacing].def, 12);
    // The even page passes right as its left argument, which puts the outside margin on its left
    // and the inside margin on its right, the mirror image of the odd page.
    PageSketch even = page_at(40, 10, 2, top, bottom, right, left, gap);  // outside | inside
    even.label = QStringLiteral("짝수 페이지");
    PageSketch odd = page_at(220, 10, 2, top, bottom, left, right, gap);  // inside | outside
    odd.label = QStringLiteral("홀수 페이지");
    s.pages = {even, odd};
    return s;
}

}  // namespace margin_rules
