// The layout record of the layout window "편집 옵션" (48 keys, in this order), made from the
// window's values and read back into them; the font picker's list rules (filter, geometry,
// wheel, scrolling). Widget-free, tested headless.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/json_store.h"

struct ExportLayoutState;
struct LayoutOptionVars;

namespace layout_record {

inline constexpr int kKeyCount = 48;
// The 48 keys in the order records are written.
const QStringList& keys();

// What the window itself shows (entries, colour buttons, the check box, the selection);
// the flags and textbook values are the option variables, the margins the main frame's.
struct LayoutEntries {
    QString font_title, font_num, font_text, font_exp;
    QString color_heading = QStringLiteral("#335581"), color_num = QStringLiteral("#4B76B0"),
            color_text = QStringLiteral("#000000"), color_exp = QStringLiteral("#000000");
    QString size_heading = QStringLiteral("12"), size_num = QStringLiteral("10"), size_text = QStringLiteral("8"),
            size_exp = QStringLiteral("7"), line_text = QStringLiteral("1.2"), line_exp = QStringLiteral("1.1");
    int tagremoval_flag = 0;
    QString school_grade = QStringLiteral("2025 한국학교 1학년 1학기");
    QString exam_type = QStringLiteral("중간고사 내신대비");
    QString week = QStringLiteral("1주차 숙제");
    // the selection: a path, "No button clicked" or empty (nothing selected yet)
    QString last_clicked_button;

    static LayoutEntries new_window(const QString& default_font);
};

// A decimal number with blanks around it allowed ("12" → 12.0, " 12.5 " → 12.5); none for
// anything else (text, "nan", "inf", empty).
std::optional<double> read_number(const QString& text);

// The entry text of a stored value: an integer as digits, a real in its shortest form with at
// least one decimal (12.0, 1.2), a text unchanged.
QString value_to_entry(const ojson& v);

// The mirror flag of a record: a text is true when "true", "1" or "yes" in any case; a
// boolean as it is; a number when not 0.
bool read_mirror(const ojson& v);
// The tag-removal box: 1 or true → 1, 0 or false → 0, anything else leaves it (none).
std::optional<int> read_tag_removal(const ojson& v);

struct RecordResult {
    ojson record = ojson::object();
    // the entry that holds no number ("size_heading" …); empty when the record was made
    QString bad_key;
    bool ok() const { return bad_key.isEmpty(); }
};
// The 48-key record (sizes and spacings as reals; the cover "No button clicked" when none is
// selected), or the first size/spacing key that holds no number.
RecordResult make_record(const LayoutEntries& e, const LayoutOptionVars& vars, const ExportLayoutState& margins);

// Reads a record into the values, a missing key giving its default.
void apply_record(const ojson& rec, LayoutEntries& e, LayoutOptionVars& vars, ExportLayoutState& margins,
                  const QString& default_font);

// "서식 초기화": every value to its reset value (the cover is left to the caller).
void reset_values(LayoutEntries& e, LayoutOptionVars& vars, ExportLayoutState& margins, const QString& default_font);

// The selection a stored cover path leads to: the path itself when it exists, else the cover
// of the same name (without a digits-and-"_" prefix) in `covers_folder`; none when neither.
// Empty and "No button clicked" give none.
std::optional<QString> resolve_cover(const QString& stored, const QString& covers_folder);

// ---- the font picker's list ---------------------------------------------------------------

// The families whose lower-case name begins with the trimmed, lower-case text (all for an
// empty text), in the list's order.
QStringList filter_families(const QStringList& all, const QString& typed);

inline constexpr int kRowPitch = 32;  // a 30-pixel row and 2 pixels of space
// Where the list window stands: as wide as the picker but at least 280, max(m × 32 + 10, 50)
// high (m: the shown rows, at most 10), under the picker; moved left to end 10 pixels before
// the screen's right edge, and above the picker when its bottom would come lower than 50
// pixels above the screen's bottom.
QRect list_geometry(const QRect& picker, const QRect& screen, int shown_rows);

enum class WheelPlatform { Mac, Windows, Other };
// Units scrolled (negative: up) for a wheel turn; `button` is 4 or 5 for the X11 wheel
// buttons, else 0.
int wheel_units(WheelPlatform platform, int delta, int button = 0);

// The new start of the view (a fraction of the content height) that brings a row into view,
// or none when it is in view already or the content has no height.
std::optional<double> scroll_into_view(double row_top, double row_height, double visible_height,
                                       double content_height, double view_top_fraction, double view_bottom_fraction);

}  // namespace layout_record
