// A fake review window and a fake main window over a small workbook view (sheet names in
// workbook order, each with its rows), for the saving and stepping logic without widgets.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "review/review_host.h"
#include "review/review_navigation.h"
#include "review/review_rules.h"
#include "review/review_view.h"

namespace review_fakes {

using namespace review;

// The box texts live in an array indexed by Box. The cursor, button, busy and highlighting calls
// do nothing, and button_enabled always answers true. The mock type and level are held only as
// fields.
class FakeView : public ReviewView {
public:
    std::array<QString, kBoxCount> boxes;
    QString type, mock_t, mock_l, snapshot, guidance;
    bool closed = false;
    int refreshes = 0;

    // The cast assumes the Box values run from 0 up to kBoxCount - 1.
    QString text(Box b) const override { return boxes[size_t(b)]; }
    void set_text(Box b, const QString& t) override { boxes[size_t(b)] = t; }
    TextCursor cursor(Box) const override { return {}; }
    void set_cursor(Box, const TextCursor&) override {}
    QString type_field() const override { return type; }
    void set_type_field(const QString& s) override { type = s; }
    QString mock_type() const override { return mock_t; }
    QString mock_level() const override { return mock_l; }
    // This gives the same value as mock_level, so both read mock_l.
    QString 난이도_part() const override { return mock_l; }
    void set_button_enabled(Button, bool) override {}
    bool button_enabled(Button) const override { return true; }
    void set_review_buttons_enabled(bool) override {}
    void set_boxes_busy(bool) override {}
    void set_text_alert(Box, bool) override {}
    void focus_box(Box) override {}
    void apply_bracket_highlighting() override {}
    // Both menu values are cleared first. Only when the type field names a mock sheet is the key
    // in box 0 split into type and level. After that, box 0 holds only the passage id.
    void setup_silm_option_menus() override {
        mock_t.clear();
        mock_l.clear();
        if (!is_mock_sheet(type)) return;
        const MockKeyParts p = split_mock_key(boxes[0]);
        boxes[0] = p.passage_id;
        mock_t = p.type;
        mock_l = p.level;
    }
    void set_guidance(const QString& sheet) override { guidance = sheet; }
    // Both refresh hooks bump the same counter, so tests see the total of the two.
    void 재해설버튼_refresh() override { ++refreshes; }
    void 컨트롤러버튼활성화여부() override {}
    void 재출제버튼_refresh() override { ++refreshes; }
    void 옵션버튼활성화여부() override {}
    void update_word_count() override {}
    QString content_before_saving() const override { return snapshot; }
    // The snapshot covers every box in array order, and content_before_saving returns it later for
    // comparison.
    void take_snapshot() override {
        QStringList six(boxes.begin(), boxes.end());
        snapshot = snapshot_text(six);
    }
    int window_width() const override { return 1250; }
    int window_height() const override { return 680; }
    void close_window() override { closed = true; }
};

// The main window over a workbook view: the "file" is `book`; the table holds the rows of
// one sheet (`loaded`), the selector may show another.
class FakeHost : public ReviewHost {
public:
    // The sheets are kept in workbook order, each with its rows; read_sheet_names reports them in
    // this order.
    std::vector<std::pair<QString, std::vector<TableRow>>> book;
    // This is a working copy of the loaded sheet. set_cell changes only this copy until save_sheet
    // writes it back into book.
    std::vector<TableRow> table;
    QString loaded, selector;
    std::optional<int> selection;
    FakeView* view = nullptr;
    QStringList boxes;  // "kind|title|text"
    bool answer_yes = true;
    Answer3 answer3 = Answer3::Yes;
    bool limits = true, is_busy = false;
    // When set, save_sheet returns this outcome with its message and writes nothing. Only Refused
    // also records an error dialog.
    std::optional<SaveOutcome> forced;  // a save that fails this way
    bool held_edit = false;             // the main table holds an edit the file lacks
    int saves = 0, loads = 0, undo_states = 0, regenerations = 0;
    std::vector<SaveBy> save_roads;  // who saved, in order
    bool throw_on_names = false;

    // A linear search, so with duplicate names the first one wins. It returns null for an unknown
    // name.
    std::vector<TableRow>* sheet(const QString& name) {
        for (auto& [n, rows] : book)
            if (n == name) return &rows;
        return nullptr;
    }
    // Acts as a user picking a sheet and a row. It sets the selector and the shared sheet name,
    // loads the rows, then fills the view through update_text_edits. That needs state_ set and a
    // row inside table, since at() throws otherwise.
    void open(const QString& name, std::optional<int> row) {
        selector = name;
        state::sheet_name.set(name);
        load_sheet(name);
        selection = row;
        if (view && row) {
            view->type = name;
            update_text_edits(*this, *view, *state_, table.at(size_t(*row)));
        }
    }
    ReviewState* state_ = nullptr;

    // SheetStepHost
    QStringList read_sheet_names() override {
        // Lets a test drive the road where reading the names fails.
        if (throw_on_names) throw std::runtime_error("names unreadable");
        QStringList n;
        for (const auto& s : book) n << s.first;
        return n;
    }
    void set_selector_names(const QStringList&) override {}
    QString selector_sheet() const override { return selector; }
    // Unlike open, this leaves the selection as it is, apart from what load_sheet drops.
    void show_sheet(const QString& s) override {
        selector = s;
        state::sheet_name.set(s);
        if (view) view->set_type_field(s);
        load_sheet(s);
    }
    QString id_text() const override { return view ? view->text(Box::Id) : QString(); }
    void error(const QString& t, const QString& x) override { boxes << "error|" + t + "|" + x; }

    // ReviewHost
    std::optional<int> selected_row() const override { return selection; }
    int row_count() const override { return int(table.size()); }
    TableRow row(int i) const override { return table.at(size_t(i)); }
    void set_cell(int r, int c, const QString& t) override { table.at(size_t(r))[size_t(c)] = t; }
    void select_row(int r) override { selection = r; }
    void save_undo_state() override { ++undo_states; }
    QString workbook_path() const override { return QStringLiteral("/book.xlsx"); }
    // Every call is recorded in save_roads, even a refused one. A sheet other than the loaded one
    // is refused, because table holds only that sheet's rows. On success the saves count rises and
    // table is copied back into book.
    SaveResult save_sheet(const QString& s, SaveBy by) override {
        save_roads.push_back(by);
        if (forced) {
            if (*forced == SaveOutcome::Refused) boxes << "error|Error|WARNING: Attempting to save sheet '" + s + "'";
            return {*forced, QStringLiteral("sheet part does not parse")};
        }
        if (s != loaded) {
            boxes << "error|Error|WARNING: Attempting to save sheet '" + s + "'";
            return {SaveOutcome::Refused, {}};
        }
        ++saves;
        *sheet(s) = table;
        return {SaveOutcome::Wrote, {}};
    }
    bool has_held_edit() const override { return held_edit; }
    void update_filepath_label() override {}
    // An unknown sheet gives an empty table. A selection past the new row count is dropped; for
    // example, row 5 with 3 rows leaves no selection.
    void load_sheet(const QString& s) override {
        ++loads;
        table.clear();
        if (auto* rows = sheet(s)) table = *rows;
        loaded = s;
        if (selection && *selection >= int(table.size())) selection.reset();
    }
    // Stepping goes through the real step_sheet_selector with this fake as its host.
    SheetStep step_sheet(Direction d) override { return step_sheet_selector(*this, d); }
    bool word_limits_apply() const override { return limits; }
    bool busy() const override { return is_busy; }
    QString explanation_to_save(const QString& t) const override { return t; }
    void forget_kept_explanation() override {}
    void regenerate(ReviewView&) override { ++regenerations; }
    void info(const QString& t, const QString& x) override { boxes << "info|" + t + "|" + x; }
    // Both questions record the dialog, then return the canned answer set by the test.
    bool ask_yes_no(const QString& t, const QString& x) override {
        boxes << "question|" + t + "|" + x;
        return answer_yes;
    }
    Answer3 ask_yes_no_cancel(const QString& t, const QString& x) override {
        boxes << "question3|" + t + "|" + x;
        return answer3;
    }
    void refocus(ReviewView&) override {}
};

}  // namespace review_fakes
