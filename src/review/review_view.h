// What the review window offers the logic that works on it: its six boxes, the type
// field, the mock-exam menus, its buttons and its refreshes, behind one small interface
// that the window implements. The logic of saving, stepping, the server actions, the
// rich copy and the macros is written against ReviewView (and tested against a fake),
// never against the window's widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "workbook/sheet_table.h"

namespace review {

// text_edits: [0] 지문번호, [1] 지문, [2] 문제, [3] 정답, [4] 해설, [5] the memo box
// "제작된 추가선지" (never saved).
enum class Box { Id = 0, Passage = 1, Question = 2, Answer = 3, Explanation = 4, Memo = 5 };
inline constexpr int kBoxCount = 6;

enum class Button {
    FontUp,         // "Aa+"
    FontDown,       // "Aa-"
    FirstType,      // "|◀"
    PrevType,       // "◀"
    NextType,       // "▶"
    LastType,       // "▶|"
    FirstRow,       // up_end icon
    PrevRow,        // "▲"
    NextRow,        // "▼"
    LastRow,        // down_end icon
    Regenerate,     // "문제 재출제"       재출제_button
    ExtraChoices,   // "추가선지 제작"     추가선지_button
    Reexplain,      // "해설 재시도"       재해설_button
    Options,        // "옵션"              검토창옵션_button
    Help,           // "도움말"
    Copy,           // "클립보드로 복사"
    AiExtraChoices, // "AI 추가선지 제작"  추가선지_button2
    SaveAndClose,   // "저장 후 닫기"
};

// The row and type steps.
enum class Step { FirstType, PrevType, NextType, LastType, FirstRow, PrevRow, NextRow, LastRow };

// A cursor in a box: positions in UTF-16 units of the box's plain text; anchor ==
// position means no selection.
struct TextCursor {
    int anchor = 0;
    int position = 0;
    bool has_selection() const { return anchor != position; }
};

// A key press in a box, as the macros see it.
struct KeyPress {
    int key = 0;  // Qt::Key
    bool shift = false;
    bool control = false;  // the platform's modifier (Command on macOS)
    bool alt = false;
};

class ReviewView {
public:
    virtual ~ReviewView() = default;

    // ---- the boxes
    virtual QString text(Box box) const = 0;
    virtual void set_text(Box box, const QString& text) = 0;  // recolours as an edit would
    virtual TextCursor cursor(Box box) const = 0;
    virtual void set_cursor(Box box, const TextCursor& cursor) = 0;
    // An edit of the box's text that the box's own undo takes back (the macros);
    // set_text replaces the text and its undo history.
    virtual void edit_text(Box box, const QString& text) { set_text(box, text); }
    // The box's vertical scroll position.
    virtual int scroll_position(Box) const { return 0; }
    virtual void set_scroll_position(Box, int) {}

    // ---- the row's type
    virtual QString type_field() const = 0;  // first_column_유형text: the shown sheet
    virtual void set_type_field(const QString& sheet) = 0;
    virtual QString mock_type() const = 0;   // 실모_유형_var, empty off a mock sheet
    virtual QString mock_level() const = 0;  // 실모_난이도_var
    virtual QString 난이도_part() const = 0;  // the level split from the row's key

    // ---- buttons
    virtual void set_button_enabled(Button button, bool enabled) = 0;
    virtual bool button_enabled(Button button) const = 0;
    // 검토창_buttons: the fourteen buttons a new-question request disables while it runs.
    virtual void set_review_buttons_enabled(bool enabled) = 0;

    // ---- the looks the server actions give the boxes
    // Busy: the six boxes disabled, grey text on "#d7d7d7" ("black" in the dark
    // appearance). Not busy: all six editable again with their normal colours.
    virtual void set_boxes_busy(bool busy) = 0;
    // The box's text in red (an answer the server flagged as wrong) or in the normal colour.
    virtual void set_text_alert(Box box, bool red) = 0;
    virtual void focus_box(Box box) = 0;

    // ---- refreshes (the window's own operations)
    virtual void apply_bracket_highlighting() = 0;
    virtual void setup_silm_option_menus() = 0;
    virtual void set_guidance(const QString& sheet) = 0;  // 출제창안내문
    virtual void 재해설버튼_refresh() = 0;
    virtual void 컨트롤러버튼활성화여부() = 0;  // reads the sheet selector
    virtual void 재출제버튼_refresh() = 0;      // reads the process-wide sheet name
    virtual void 옵션버튼활성화여부() = 0;
    virtual void update_word_count() = 0;

    // ---- snapshot and window
    virtual QString content_before_saving() const = 0;
    virtual void take_snapshot() = 0;  // content_before_saving := the boxes now
    virtual int window_width() const = 0;
    virtual int window_height() const = 0;
    // Closes the window at once: writes window_size.json, clears review_popup.
    virtual void close_window() = 0;
};

// ---- a table row in the window: column c (A to E) is Box(c), the id field and the four
// boxes; the memo box has no column.
inline constexpr int kRowBoxCount = TableRow::kMinColumns;
// The row's texts into the id field and the four boxes (the memo keeps its text).
void show_row(ReviewView& view, const TableRow& row);
// The id field and the four boxes as a row, in column order.
TableRow row_texts(const ReviewView& view);
// The six boxes' texts, by Box index (the memo box last).
QStringList box_texts(const ReviewView& view);
// The same row of six box texts (box_texts).
TableRow row_texts(const QStringList& six);

// What the window's buttons and keys do beyond the window itself. Each subsystem part
// that comes later fills its entries when the window opener is installed; an empty entry
// makes the window log that the control is not available yet.
struct ReviewActions {
    using Action = std::function<void(ReviewView&)>;
    Action save_and_close;  // "저장 후 닫기", modifier+Return in a box
    // Escape and the close box: asks about unsaved changes and closes (close_window) or
    // stays. Empty: the window closes at once.
    Action close_request;
    std::function<void(ReviewView&, Step)> step;  // the eight step buttons and their keys
    Action regenerate;      // "문제 재출제", Control+Shift+Return
    Action extra_choices;   // "추가선지 제작"
    Action ai_extra_choices;  // "AI 추가선지 제작"
    Action reexplain;       // "해설 재시도"
    Action copy;            // "클립보드로 복사"
    // A key press in the question box (the editing macros); true when consumed.
    std::function<bool(ReviewView&, const KeyPress&)> question_key;
};

}  // namespace review
