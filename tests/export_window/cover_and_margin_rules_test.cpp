// The headless rules of the cover gallery and of the margin dialog.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "export_window/book_cover_folder.h"
#include "export_window/layout_options_owner.h"
#include "export_window/margin_rules.h"
#include "export_window/ui_var.h"

using namespace book_covers;

TEST(CoverOrder, PrefixedStemsFirstByNumberThenTheRestByStem) {
    const QStringList in{"/f/b.png", "/f/002_a.png", "/f/2024_notes.png", "/f/001_c.png", "/f/12_x.png", "/f/B.png"};
    EXPECT_EQ(sorted_thumbnails(in),
              (QStringList{"/f/001_c.png", "/f/002_a.png", "/f/12_x.png", "/f/2024_notes.png", "/f/B.png", "/f/b.png"}));
    EXPECT_EQ(order_prefix("003_a"), 3);
    EXPECT_FALSE(order_prefix("2024_notes"));
    EXPECT_FALSE(order_prefix("12_x"));
    EXPECT_EQ(ordered_stem(0, "003_a"), "001_a");
    EXPECT_EQ(ordered_stem(11, "2024_notes"), "012_2024_notes");
    EXPECT_EQ(normalized_cover_name("/f/007_cover.docx"), "cover.docx");
    EXPECT_FALSE(normalized_cover_name("No button clicked"));
    EXPECT_FALSE(normalized_cover_name(""));
    EXPECT_TRUE(is_cover_document("A.DOCX"));
    EXPECT_FALSE(is_cover_document("~$a.docx"));
    EXPECT_FALSE(is_cover_document("a.pdf"));
}

TEST(CoverOrder, TemporaryNamesCarryAFreshVersion4Token) {
    const QString a = new_token(), b = new_token();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(a).hasMatch()) << a.toStdString();
    EXPECT_EQ(a.at(12), u'4');
    EXPECT_EQ(temp_name(a, "001_b.docx"), "__tmp__" + a + "__001_b.docx");
}

namespace {
// the order of four covers 1..4 after dragging `source` to `slot`
std::vector<int> after_drop(int source, int slot) {
    std::vector<int> v{1, 2, 3, 4};
    if (auto t = drop_target(source, slot, 4)) move_item(v, source, *t);
    return v;
}
}  // namespace

TEST(CoverDrop, SlotsAndTargets) {
    // thumbnails at x = 10, 160, 310, 460, width 140: the centre decides the side
    const auto over = [](int i, double x_in) { return slot_over_thumbnail(i, 10 + 150 * i + x_in, 10 + 150 * i, 140); };
    EXPECT_EQ(after_drop(0, over(2, 100)), (std::vector<int>{2, 3, 1, 4}));  // first onto the right half of the third
    EXPECT_EQ(after_drop(3, over(1, 20)), (std::vector<int>{1, 4, 2, 3}));   // last onto the left half of the second
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(drop_target(i, over(i, 20), 4)) << i;   // on itself, either half
        EXPECT_FALSE(drop_target(i, over(i, 70), 4)) << i;   // the centre counts as the right half
        if (i > 0) {
            EXPECT_FALSE(drop_target(i, over(i - 1, 100), 4)) << i;  // right half of the left neighbour
        }
        if (i < 3) {
            EXPECT_FALSE(drop_target(i, over(i + 1, 20), 4)) << i;  // left half of the right neighbour
        }
    }
    // a release below the last row: the end
    const GridGeometry g{10, 0, 150, 210};
    EXPECT_EQ(slot_in_grid({300, 900}, g, 4), 4);
    EXPECT_EQ(after_drop(0, slot_in_grid({300, 900}, g, 4)), (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(slot_in_grid({-50, -50}, g, 4), 0);
    EXPECT_EQ(slot_in_grid({155, 5}, g, 12), 0);   // the gap belongs to the cell on its left
    EXPECT_EQ(slot_in_grid({165, 5}, g, 12), 1);
    EXPECT_EQ(slot_in_grid({5, 215}, g, 12), 5);   // start of the second row
    EXPECT_EQ(slot_in_grid({0, 0}, g, 0), 0);
    // the marker: left edge of the cell, 3 pixels before it; slot 5 at the start of row two
    EXPECT_EQ(drop_marker_position(0, g), QPoint(7, 0));
    EXPECT_EQ(drop_marker_position(5, g), QPoint(7, 210));
    EXPECT_EQ(drop_marker_position(2, {0, 0, 150, 210}), QPoint(297, 0));
    EXPECT_EQ(drop_marker_position(0, {0, 0, 150, 210}), QPoint(0, 0));
}

TEST(UiVarTest, WatchersSeeEveryWriteUntilRemoved) {
    UiVar<QString> v = QStringLiteral("1.5");
    int calls = 0;
    QString seen;
    {
        WatchSet set;
        set.watch(v, [&](const QString& s) {
            ++calls;
            seen = s;
        });
        v = QStringLiteral("2");
        v.set(QStringLiteral("2"));  // the same value notifies too
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(seen, "2");
        EXPECT_EQ(v.watcher_count(), 1u);
    }
    EXPECT_EQ(v.watcher_count(), 0u);
    v = QStringLiteral("3");
    EXPECT_EQ(calls, 2);
    // a copy takes the value, not the watchers
    const auto id = v.watch([&](const QString&) { ++calls; });
    UiVar<QString> copy = v;
    copy = QStringLiteral("4");
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(v.unwatch(id));
    // a watcher that removes itself while it runs
    UiVar<int> n = 0;
    UiVar<int>::WatchId self = 0;
    self = n.watch([&](const int&) { n.unwatch(self); ++calls; });
    n = 1;
    n = 2;
    EXPECT_EQ(calls, 3);
    VarSnapshot snap;
    snap.add(n);
    n = 7;
    snap.restore();
    EXPECT_EQ(n.get(), 2);
}

TEST(LayoutFonts, HangulFamiliesFirstLatinAfterEachOnce) {
    const QStringList in{"Noto Sans", "@Batang", "나눔고딕", "Arial", " Spaced", "1Font", "Arial", "맑은 고딕", "ＭＳ 明朝", "Noto Sans CJK 한"};
    EXPECT_EQ(layout_owner::fonts_from_families(in),
              (QStringList{"Noto Sans CJK 한", "나눔고딕", "맑은 고딕", " Spaced", "Arial", "Noto Sans"}));
}

TEST(MarginRules, OnlyFiniteDecimalsAreNumbers) {
    struct Case { const char* text; std::optional<double> v; };
    const Case cases[] = {{"1.5", 1.5}, {" 2 ", 2.0}, {".5", 0.5}, {"-1", -1.0}, {"1e1", 10.0}, {"1,5", {}},
                          {"nan", {}},  {"inf", {}},  {"1e999", {}}, {"", {}},   {"x", {}},     {"0x10", {}}};
    for (const auto& c : cases) EXPECT_EQ(margin_rules::parse_number(c.text), c.v) << c.text;
}

TEST(MarginRules, FocusOutCorrectionAndTheCheckOfOk) {
    using namespace margin_rules;
    EXPECT_EQ(focus_out_correction("7", Top), "5.0");
    EXPECT_EQ(focus_out_correction("0.1", Spacing), "0.3");
    EXPECT_EQ(focus_out_correction("x", Bottom), "1.6");
    EXPECT_EQ(focus_out_correction("nan", Left), "1.9");
    EXPECT_EQ(focus_out_correction("0.2", Right), "0.5");
    EXPECT_EQ(focus_out_correction("4", Spacing), "3.0");
    EXPECT_FALSE(focus_out_correction(" 2.5 ", Top));

    auto f = check({"9", "1,5", "1.9", "1.9", "1.27"});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->field, 0);
    EXPECT_EQ(f->title, "범위 초과");
    EXPECT_EQ(f->text, "상은(는) 0.5 ~ 5.0 cm 범위여야 합니다.\n5.0(으)로 설정합니다.");
    EXPECT_EQ(f->new_value, "5.0");
    f = check({"5.0", "1,5", "1.9", "1.9", "1.27"});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->field, 1);
    EXPECT_EQ(f->title, "입력 오류");
    EXPECT_EQ(f->text, "하에 올바른 숫자를 입력하세요.");
    EXPECT_FALSE(f->new_value);
    f = check({"1.5", "1.6", "1.9", "1.9", "0.1"});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, "2단 사이 간격은(는) 0.3 ~ 3.0 cm 범위여야 합니다.\n0.3(으)로 설정합니다.");
    EXPECT_FALSE(check({"1.5", "1.6", "1.9", "1.9", "1.27"}));
}

TEST(MarginRules, SketchGeometry) {
    using namespace margin_rules;
    EXPECT_DOUBLE_EQ(to_px("4", "1.5", 25), 25);
    EXPECT_DOUBLE_EQ(to_px("3.2", "1.5", 25), 25);
    EXPECT_DOUBLE_EQ(to_px("0", "1.5", 25), 0.8);
    EXPECT_DOUBLE_EQ(to_px("-3", "1.5", 25), 0.8);
    EXPECT_DOUBLE_EQ(to_px("nan", "1.5", 25), 12);  // the default
    EXPECT_DOUBLE_EQ(to_px("1", "1.27", 15), 8);

    const Sketch single = sketch({"1.5", "1.6", "1.9", "1.9", "1.27"}, false);
    EXPECT_EQ(single.size, QSize(164, 224));
    ASSERT_EQ(single.pages.size(), 1u);
    const PageSketch& p = single.pages[0];
    EXPECT_EQ(p.page, QRectF(2, 2, 160, 220));
    EXPECT_EQ(p.shadow, QRectF(5, 5, 160, 220));
    EXPECT_DOUBLE_EQ(p.top.height(), 12);
    EXPECT_DOUBLE_EQ(p.left.width(), 1.9 * 8);
    EXPECT_NEAR(p.col2.left() - p.col1.right(), 1.27 * 8, 1e-9);

    // the widest margins still leave two columns of 110 pixels' area
    const Sketch wide = sketch({"5", "5", "5", "5", "3"}, false);
    EXPECT_DOUBLE_EQ(wide.pages[0].area.width(), 110);

    const Sketch dual = sketch({"1.5", "1.6", "1", "2", "3"}, true);
    EXPECT_EQ(dual.size, QSize(420, 300));
    ASSERT_EQ(dual.pages.size(), 2u);
    EXPECT_EQ(dual.pages[0].page, QRectF(40, 10, 160, 220));
    EXPECT_EQ(dual.pages[1].page, QRectF(220, 10, 160, 220));
    EXPECT_EQ(dual.pages[0].label, "짝수 페이지");
    // even page: outside (right margin, 16 px) on its left, inside (8 px) on its right
    EXPECT_DOUBLE_EQ(dual.pages[0].left.width(), 16);
    EXPECT_DOUBLE_EQ(dual.pages[0].right.width(), 8);
    EXPECT_DOUBLE_EQ(dual.pages[1].left.width(), 8);
    EXPECT_DOUBLE_EQ(dual.pages[1].right.width(), 16);
    EXPECT_NEAR(dual.pages[1].col2.left() - dual.pages[1].col1.right(), 12, 1e-9);  // gap cap on two pages
}
