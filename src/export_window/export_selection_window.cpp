/*
 * Builds and runs the export window: a passage list on the left, draggable type rows with their
 * check boxes on the right, and preset rows and actions at the bottom. The window keeps the row
 * order in rows, the boxes in checkbox_vars (keyed like checkbox_keys) and the ticks to draw in
 * shown_state_. redraw_checkboxes rebuilds every row widget from these, and the DragReorderManager
 * reorders rows in place before it asks for a redraw. Most changes are written through
 * ExportSelectionStore at once, with write failures logged. The submit writes everything, reports
 * failures in a box and only then starts the export.
 */
#include "export_window/export_selection_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <iostream>

#include "core/prompts_dialog.h"
#include "build_settings.h"
#include "core/app_state.h"
#include "core/font_handler.h"
#include "core/ui_theme.h"
#include "export_window/drag_reorder_frame.h"
#include "export_window/export_launch_frame.h"
#include "export_window/export_layout_state.h"
#include "export_window/thumbnail_popup_window.h"
#include "make_questions/passage_checkbox_list_widget.h"
#include "platform/xlsx/workbook.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "workbook/project_workbook.h"
#include "widgets/window_placement_widget.h"

using export_window::ExportCheckboxState;
using export_window::StoreError;

namespace {

// The window's colours; kHover is the hover background of every button.
const QString kBackground = QStringLiteral("#EFF3F0");
const QString kPanel = QStringLiteral("#B6C2B7");
const QString kConfirm = QStringLiteral("#2B3D2D");
const QString kOther = QStringLiteral("#8D9397");
const QString kHover = QStringLiteral("#DDA15C");

QString button_style(const QString& bg) {
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 3px 8px; }"
                          "QPushButton:hover { background: %2; }")
        .arg(bg, kHover);
}

// Positive counts show in bold amber and zero in grey.
QString count_html(int n) {
    return n > 0 ? QStringLiteral("<b style=\"color:#CA7900\">%1</b>").arg(n)
                 : QStringLiteral("<span style=\"color:#999999\">%1</span>").arg(n);
}

QLabel* heading(const QString& text, const QString& family) {
    auto* l = new QLabel(text);
    QFont f(family, 12);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The lines of the three failure boxes of the submit.
struct SubmitFailure {
    QString title, text, log;
};
// Maps a store error kind to the box title, box text and log line. Encoding and Permission have
// fixed texts and ignore kind_name; Other falls through to a generic text that names kind_name and
// detail.
SubmitFailure submit_failure(StoreError::Kind kind, const QString& kind_name, const QString& detail) {
    // The support contact from the build settings goes into the Encoding text and the generic
    // text.
    const QString contact = QString::fromUtf8(build_settings::support_contact);
    switch (kind) {
        case StoreError::Kind::Encoding:
            return {QStringLiteral("인코딩 오류"),
                    QStringLiteral("문자 인코딩 오류가 발생했습니다.\n\n일부 특수문자가 시스템에서 지원되지 않습니다.\n"
                                   "관리자(%1)에게 문의하시거나\n현재 파일을 첨부하여 보내주세요.\n\n오류 상세: %2")
                        .arg(contact, detail),
                    QStringLiteral("UnicodeEncodeError in 제출_selections_추출창: ") + detail};
        case StoreError::Kind::Permission:
            return {QStringLiteral("파일 접근 오류"),
                    QStringLiteral("파일 접근 권한 오류가 발생했습니다.\n\nOneDrive 파일의 경우:\n"
                                   "1. OneDrive 동기화가 완료되었는지 확인\n2. 파일이 Excel에서 닫혀있는지 확인\n"
                                   "3. 파일을 로컬 폴더로 복사 후 재시도\n\n오류 상세: %1")
                        .arg(detail),
                    QStringLiteral("PermissionError in 제출_selections_추출창: ") + detail};
        case StoreError::Kind::Other:
            break;
    }
    return {QStringLiteral("오류 발생"),
            QStringLiteral("편집본 추출 중 오류가 발생했습니다.\n\n오류 종류: %1\n오류 내용: %2\n\n"
                           "이 오류가 반복되면 관리자(%3)에게\n현재 파일을 첨부하여 문의해주세요.")
                .arg(kind_name, detail, contact),
            QStringLiteral("Error in 제출_selections_추출창: %1 - %2").arg(kind_name, detail)};
}

}  // namespace

namespace export_window {

// Checks run in order and the first match wins: the grey list, then textbook rows, then the
// mock-exam and past-exam prefixes. Same-form rows and all other type rows take the panel colour.
QString strip_color(const QString& row) {
    static const auto& grey = *new QStringList{"커스텀",   "동반의어",      "영영정의",      "요약문",
                                               "음성파일", "동반의어문제1", "동반의어문제2", "영영정의문제"};
    if (grey.contains(row)) return QStringLiteral("#CBCBCB");
    if (is_textbook_row(row)) return QStringLiteral("#D4C5B9");
    if (row.startsWith(QStringLiteral("실전모의고사"))) return QStringLiteral("#9AB09F");
    if (row.startsWith(QStringLiteral("기출문제세트"))) return QStringLiteral("#A8C1AC");
    return QStringLiteral("#B6C2B7");
}

}  // namespace export_window

ExportSelectionWindow::ExportSelectionWindow(FrameHost& frame, const QStringList& names, QWidget* parent)
    : QWidget(parent, Qt::Window), sheet_names(names), frame_(frame), export_state_(frame.export_state()) {
    // The window deletes itself once closed, so no pointer to it may be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("exportSelectionWindow"));
    setWindowTitle(QStringLiteral("추출 유형 선택"));
#ifdef Q_OS_MACOS
    // The window is taller on macOS.
    const QSize size(700, 680);
#else
    const QSize size(700, 600);
#endif
    setMinimumSize(size);
    resize(size);
    window_placement::fit_to_screen(this);
    setStyleSheet(QStringLiteral("#exportSelectionWindow { background: %1; }").arg(kBackground));
    covers_folder = state::bookcovers_dir();
    font_family_ = frame.font_family().isEmpty() ? font_handler().default_font() : frame.font_family();
    setFont(QFont(font_family_, 10));
    // Registers this as the open export window; teardown clears the pointer only if it still
    // points here.
    state::export_popup = this;

    // A folder that cannot be created is only logged here; the submit calls ensure_data_dir again
    // and reports the failure in a box.
    try {
        store_.ensure_data_dir();
    } catch (const StoreError& e) {
        std::cerr << "export window: " << e.what() << "\n";
    }
    // rows, levels and the order at opening (stored at once)
    const export_window::DynamicRows dyn = export_window::get_dynamic_rows_and_levels(sheet_names);
    levels = dyn.levels;
    // The stored order is applied to this workbook's rows: rows the workbook lacks are dropped and
    // new ones are appended per category.
    rows = export_window::opening_rows_order(dyn, store_.load_last_rows_order());
    try {
        // Saved at once so the files match the order on screen even if the window closes with no
        // further change.
        store_.save_last_rows_order(rows);
    } catch (const StoreError& e) {
        std::cerr << "export window: " << e.what() << "\n";
    }
    // Computed once from the opening rows; drags and presets reorder the rows but never change
    // which rows there are.
    denominators = export_window::count_denominators(rows);
    // The ticks the first boxes are drawn with; keys with no matching row simply stay in the map.
    shown_state_ = store_.EXPORT_QUESTIONS_load_last_state();
    row_order_presets = store_.load_row_order_presets_from_file();

    // build must run first: restore_passage_memory uses remember_check, and redraw_checkboxes uses
    // drag_ and rows_grid_, all of which build creates.
    build();
    restore_passage_memory();
    // Exposes the passage list globally while the window lives; the destructor clears it again.
    state::global_text_input_to_extract = passage_list;
    redraw_checkboxes();
    // An empty name leaves the combos with their placeholder and no item chosen.
    refresh_preset_combo(QString());
    refresh_order_combo(QString());

    // "옵션 적용": made anew from its file; "1" applies the stored options at once
    ExportLayoutState& layout = export_state_.export_layout;
    layout.applyoption_var = QStringLiteral("0");
    layout.applyoption_var = store_.load_applyoption_state();
    applyoption_check->setChecked(layout.applyoption_var.get() == QStringLiteral("1"));
    // Keeps the check box in step when the variable changes elsewhere, such as from the layout
    // window; updating_ stops the toggled handler from saving the value back.
    watches_.watch(layout.applyoption_var, [this](const QString& v) {
        if (!applyoption_check) return;
        updating_ = true;
        applyoption_check->setChecked(v == QStringLiteral("1"));
        updating_ = false;
    });
    // With "옵션 적용" on, the stored edit options are loaded into the layout state at once.
    if (layout.applyoption_var.get() == QStringLiteral("1"))
        export_layout::load_편집옵션_for_save_document_as(layout,
                                                        store_.file(QStringLiteral("export_options_presets_last_state.json")));

    // Ctrl with either Return or the keypad Enter submits, the same as the submit button.
    auto* submit_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(submit_key, &QShortcut::activated, this, [this] { 제출_selections_추출창(); });
    auto* submit_enter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(submit_enter, &QShortcut::activated, this, [this] { 제출_selections_추출창(); });
    // Application modal: other windows take no input while this one is open.
    setWindowModality(Qt::ApplicationModal);
}

ExportSelectionWindow::~ExportSelectionWindow() {
    // Watches are cleared first so that no variable change can reach widgets being destroyed.
    watches_.clear();
    if (passage_list) passage_list->detach();
    // Cleared only if the global still names this list, so another window's list is left alone.
    if (state::global_text_input_to_extract == passage_list) state::global_text_input_to_extract = nullptr;
}

void ExportSelectionWindow::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    // The left panel keeps its fixed width, the right panel takes the extra width, and the bottom
    // strip sits below both.
    top->addWidget(build_left(), 0);
    top->addWidget(build_right(), 1);
    outer->addLayout(top, 1);
    outer->addWidget(build_bottom(), 0);
}

QWidget* ExportSelectionWindow::build_left() {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("leftPanel"));
    panel->setStyleSheet(QStringLiteral("#leftPanel { background: %1; border-radius: 10px; }").arg(kPanel));
    panel->setFixedWidth(240);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);
    v->addWidget(heading(QStringLiteral("추출할 지문번호 선택"), font_family_));
    auto* sort_row = new QHBoxLayout;
    up_button = new QPushButton(QStringLiteral("⬆︎"));
    down_button = new QPushButton(QStringLiteral("⬇︎"));
    for (QPushButton* b : {up_button, down_button}) {
        b->setStyleSheet(button_style(kOther));
        b->setFixedWidth(34);
        sort_row->addWidget(b);
    }
    daegiyeol_sort_button = new QPushButton(QStringLiteral("대기열 순서대로 정렬"));
    daegiyeol_sort_button->setStyleSheet(button_style(kOther));
    daegiyeol_sort_button->setFont(QFont(font_family_, 9));
    sort_row->addWidget(daegiyeol_sort_button, 1);
    v->addLayout(sort_row);
    select_all_button = new QPushButton(QStringLiteral("전체선택"));
    select_all_button->setStyleSheet(button_style(kConfirm));
    v->addWidget(select_all_button);

    // The model belongs to the frame's export state, so the moves, ticks and sorts made here act
    // on that shared data.
    make_questions::PassageListModel& model = export_state_.export_passages;
    // Passages are loaded again from the current document's workbook each time the window opens.
    model.excel_file = frame_.document().path();
    model.load_passages_from_excel(model.excel_file);
    const ui_theme::TextWidgetColors colors = ui_theme::get_text_widget_colors();
    make_questions::PassageCheckboxList::Settings s;
    s.default_font = QFont(font_family_, 11);
    s.enable_drag = true;
    s.background = colors.fg_color;
    s.text_color = colors.text_color;
    s.height = 250;
    passage_list = new make_questions::PassageCheckboxList(model, s, panel);
    v->addWidget(passage_list, 1);

    remember_check = new QCheckBox(QStringLiteral("선택한 지문번호 기억"));
    QFont bold(font_family_, 10);
    bold.setBold(true);
    remember_check->setFont(bold);
    v->addWidget(remember_check);

    // The arrow and sort buttons act only on the model, which the list widget shows.
    connect(up_button, &QPushButton::clicked, this, [this] { export_state_.export_passages.move_selected_up(); });
    connect(down_button, &QPushButton::clicked, this, [this] { export_state_.export_passages.move_selected_down(); });
    connect(daegiyeol_sort_button, &QPushButton::clicked, this,
            [this] { export_state_.export_passages.sort_by_daegiyeol_order(); });
    connect(select_all_button, &QPushButton::clicked, this, [this] { toggle_passage_selection_extract(); });
    // updating_ keeps the setChecked call in restore_passage_memory from saving the value it has
    // just read.
    connect(remember_check, &QCheckBox::toggled, this, [this](bool on) {
        if (updating_) return;
        export_state_.extract_window_remember_var = on;
        try {
            store_.save_remember_passage_selection(on);
        } catch (const StoreError& e) {
            std::cerr << "save_extract_window_remember_state: " << e.what() << "\n";
        }
    });
    return panel;
}

QWidget* ExportSelectionWindow::build_right() {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("rightPanel"));
    panel->setStyleSheet(QStringLiteral("#rightPanel { background: %1; border-radius: 10px; }").arg(kPanel));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);
    auto* head = new QHBoxLayout;
    auto* order_col = new QVBoxLayout;
    order_col->addWidget(heading(QStringLiteral("유형 순서 변경"), font_family_));
    reset_order_button = new QPushButton(QStringLiteral("순서 초기화"));
    reset_order_button->setStyleSheet(button_style(kOther));
    order_col->addWidget(reset_order_button);
    head->addLayout(order_col);
    head->addSpacing(12);
    auto* pick_col = new QVBoxLayout;
    pick_col->addWidget(heading(QStringLiteral("추출할 유형/난이도 선택"), font_family_));
    auto* all_row = new QHBoxLayout;
    all_button = new QPushButton(QStringLiteral("All"));
    all_n_button = new QPushButton(QStringLiteral("All N"));
    all_h_button = new QPushButton(QStringLiteral("All H"));
    for (QPushButton* b : {all_button, all_n_button, all_h_button}) {
        b->setStyleSheet(button_style(kConfirm));
        all_row->addWidget(b);
    }
    pick_col->addLayout(all_row);
    head->addLayout(pick_col, 1);
    v->addLayout(head);

    rows_area = new QScrollArea;
    rows_area->setWidgetResizable(true);
    rows_area->setFrameShape(QFrame::NoFrame);
    rows_area->setStyleSheet(QStringLiteral("QScrollArea { background: white; border-radius: 6px; }"));
    rows_inner = new QWidget;
    rows_inner->setObjectName(QStringLiteral("rowsInner"));
    rows_inner->setStyleSheet(QStringLiteral("#rowsInner { background: white; }"));
    rows_grid_ = new QGridLayout(rows_inner);
    rows_grid_->setContentsMargins(6, 6, 6, 6);
    rows_grid_->setHorizontalSpacing(8);
    rows_grid_->setVerticalSpacing(4);
    // Column 0 holds the strips and takes the spare width; columns 1 and 2 hold the Normal box and
    // the other level's box.
    rows_grid_->setColumnStretch(0, 1);
    rows_area->setWidget(rows_inner);
    v->addWidget(rows_area, 1);

    note_label = new QLabel(QStringLiteral("실전모의고사/기출문제세트는 좌측의 '추출할 지문번호 선택'과는 무관하게\n"
                                           "해당 유형 내의 모든 문제들이 다 추출됩니다."));
    note_label->setStyleSheet(QStringLiteral("color: #BB6C25;"));
    note_label->setFont(QFont(font_family_, 9));
    note_label->setWordWrap(true);
    // Hidden until a mock-exam or past-exam key is ticked; update_dashboard_추출 sets its
    // visibility.
    note_label->hide();
    counts_label = new QLabel;
    counts_label->setTextFormat(Qt::RichText);
    counts_label->setFont(QFont(font_family_, 10));
    v->addWidget(counts_label);
    v->addWidget(note_label);

    DragReorderManager::Access access;
    // Returns the window's own list by reference, so the manager reorders rows in place before it
    // calls the redraw.
    access.rows = [this]() -> QStringList& { return rows; };
    access.ticks = [this] { return ticks(); };
    // The manager's store step writes both the order file and the bundle; failures are only
    // logged, so a drag never stops on them.
    access.store = [this](const QStringList& r, const ExportCheckboxState& t) {
        try {
            store_.save_last_rows_order(r);
            store_.EXPORT_QUESTIONS_save_last_checkbox_state(t, r);
        } catch (const StoreError& e) {
            std::cerr << "drag reorder store: " << e.what() << "\n";
        }
    };
    drag_ = new DragReorderManager(rows_area, rows_inner, std::move(access), this);
    // After a drop the manager asks for a full redraw, which binds the handles to their new
    // indices.
    drag_->set_redraw([this] { redraw_checkboxes(); });

    connect(reset_order_button, &QPushButton::clicked, this, [this] { reset_order(); });
    connect(all_button, &QPushButton::clicked, this, [this] { 추출창toggle_all_checkboxes(); });
    connect(all_n_button, &QPushButton::clicked, this, [this] { toggle_all_checkboxes(QStringLiteral("Normal")); });
    connect(all_h_button, &QPushButton::clicked, this, [this] { toggle_all_checkboxes(QStringLiteral("Hard")); });
    return panel;
}

QWidget* ExportSelectionWindow::build_bottom() {
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(6);
    // Builds one preset row (label, name entry, save button, combo and delete button) and hands
    // the widgets back through the reference parameters.
    auto make_row = [&](int r, const QString& label, QLineEdit*& entry, QPushButton*& save, QComboBox*& combo,
                        const QString& placeholder, QPushButton*& del) {
        auto* l = new QLabel(label);
        QFont f(font_family_, 10);
        f.setBold(true);
        l->setFont(f);
        g->addWidget(l, r, 0);
        entry = new QLineEdit;
        g->addWidget(entry, r, 1);
        save = new QPushButton(QStringLiteral("저장"));
        save->setStyleSheet(button_style(kConfirm));
        g->addWidget(save, r, 2);
        combo = new QComboBox;
        combo->setPlaceholderText(placeholder);
        combo->setMinimumWidth(170);
        g->addWidget(combo, r, 3);
        del = new QPushButton(QStringLiteral("삭제"));
        del->setStyleSheet(button_style(kOther));
        g->addWidget(del, r, 4);
    };
    make_row(0, QStringLiteral("선택 조합 저장:"), preset_entry, preset_save_button, preset_combo,
             QStringLiteral("조합 불러오기"), preset_delete_button);
    make_row(1, QStringLiteral("유형 순서 저장:"), order_entry, order_save_button, order_combo,
             QStringLiteral("순서 불러오기"), order_delete_button);
    g->setColumnStretch(1, 1);

    auto* actions = new QHBoxLayout;
    cancel_button = new QPushButton(QStringLiteral("취소"));
    cancel_button->setStyleSheet(button_style(kOther));
    edit_options_button = new QPushButton(QStringLiteral("편집 옵션"));
    edit_options_button->setStyleSheet(button_style(kOther));
    applyoption_check = new QCheckBox(QStringLiteral("옵션 적용"));
    QFont bold(font_family_, 10);
    bold.setBold(true);
    applyoption_check->setFont(bold);
    submit_button = new QPushButton(QStringLiteral("편집본 추출"));
    submit_button->setStyleSheet(button_style(kConfirm));
    submit_button->setFont(bold);
    for (QPushButton* b : {cancel_button, edit_options_button, submit_button}) b->setMinimumHeight(30);
    actions->addWidget(cancel_button);
    actions->addStretch(1);
    actions->addWidget(edit_options_button);
    actions->addWidget(applyoption_check);
    actions->addWidget(submit_button);
    g->addLayout(actions, 2, 0, 1, 5);

    connect(preset_save_button, &QPushButton::clicked, this, [this] { save_preset(); });
    connect(preset_delete_button, &QPushButton::clicked, this, [this] { delete_preset(); });
    // activated fires only when the user chooses an item, not when the refresh functions change
    // the index.
    connect(preset_combo, &QComboBox::activated, this,
            [this](int i) { EXPORT_QUESTIONS_load_preset_추출창(preset_combo->itemText(i)); });
    connect(order_save_button, &QPushButton::clicked, this, [this] { save_row_order_preset(); });
    connect(order_delete_button, &QPushButton::clicked, this, [this] { delete_row_order_preset(); });
    connect(order_combo, &QComboBox::activated, this,
            [this](int i) { load_row_order_preset_추출창(order_combo->itemText(i)); });
    // Cancel takes the same path as the close box and Escape, saving the ticks and the passage
    // memory before closing.
    connect(cancel_button, &QPushButton::clicked, this, [this] { on_popup_close(); });
    connect(edit_options_button, &QPushButton::clicked, this, [this] { create_edit_popup(); });
    connect(submit_button, &QPushButton::clicked, this, [this] { 제출_selections_추출창(); });
    // The flag is saved at once; updating_ skips the save when the watch is what set the box.
    connect(applyoption_check, &QCheckBox::toggled, this, [this](bool on) {
        if (updating_) return;
        const QString v = on ? QStringLiteral("1") : QStringLiteral("0");
        export_state_.export_layout.applyoption_var = v;
        try {
            store_.save_applyoption_state(v);
        } catch (const StoreError& e) {
            std::cerr << "save_applyoption_state: " << e.what() << "\n";
        }
    });
    return w;
}

// ---- passages ------------------------------------------------------------------------------

void ExportSelectionWindow::restore_passage_memory() {
    make_questions::PassageListModel& model = export_state_.export_passages;
    const bool remember = store_.load_remember_passage_selection();
    export_state_.extract_window_remember_var = remember;
    updating_ = true;
    remember_check->setChecked(remember);
    updating_ = false;
    // With memory off every passage is ticked, and the stored order and ticks are ignored.
    if (!remember) {
        model.select_all();
        return;
    }
    const QStringList stored_order = store_.load_passage_order();
    if (!stored_order.isEmpty()) {
        // The stored order comes first and new passages follow; if some stored ids are gone from
        // the workbook, the cleaned order is written back.
        const auto arranged = export_window::arrange_passages(model.passage_ids(), stored_order);
        model.sort_by_order(arranged.order);
        // Failures of this rewrite are ignored, since the order on screen is already right.
        if (arranged.lost) try {
                store_.save_passage_order(model.passage_ids());
            } catch (const StoreError&) {
            }
    }
    // Runs even when no order was stored; an empty stored list leaves every passage unticked.
    const auto checked = export_window::present_checked(model.passage_ids(), store_.load_checked_passages());
    model.set_checked_passages(checked.order);
    if (checked.lost) try {
            store_.save_checked_passages(checked.order);
        } catch (const StoreError&) {
        }
}

void ExportSelectionWindow::store_passage_memory() const {
    const make_questions::PassageListModel& model = export_state_.export_passages;
    const bool on = export_state_.extract_window_remember_var.get();
    // With memory off, empty lists are written, which clears what was stored; StoreError goes to
    // the caller.
    store_.save_checked_passages(on ? model.get_checked_passages() : QStringList());
    store_.save_passage_order(on ? model.passage_ids() : QStringList());
}

void ExportSelectionWindow::toggle_passage_selection_extract() {
    make_questions::PassageListModel& model = export_state_.export_passages;
    // Decides by the model, not by the label; the label then names the opposite action for the
    // next press.
    if (model.are_all_selected()) {
        model.deselect_all();
        select_all_button->setText(QStringLiteral("전체선택"));
    } else {
        model.select_all();
        select_all_button->setText(QStringLiteral("전체해제"));
    }
}

// ---- type rows ------------------------------------------------------------------------------

ExportCheckboxState ExportSelectionWindow::ticks() const {
    ExportCheckboxState t;
    // Boxes whose pointer is null are skipped.
    for (const auto& [key, box] : checkbox_vars)
        if (box) t[key] = box->isChecked();
    return t;
}

// Throws StoreError, which every caller catches.
void ExportSelectionWindow::store_ticks_with_order() const { store_.EXPORT_QUESTIONS_save_last_checkbox_state(ticks(), rows); }

void ExportSelectionWindow::set_ticks(const ExportCheckboxState& t) {
    for (const auto& [key, on] : t) {
        auto it = checkbox_vars.find(key);
        // Keys with no box in this window are ignored. Each setChecked that changes a box emits
        // toggled and updates the counts, and the final call covers the case where nothing
        // changed.
        if (it != checkbox_vars.end() && it->second) it->second->setChecked(on);
    }
    update_dashboard_추출();
}

void ExportSelectionWindow::redraw_checkboxes() {
    // Before rebuilding, the visible ticks are merged into shown_state_ so boxes keep their state
    // across the redraw; keys of rows not shown keep their older values. These ticks are saved
    // without the order, which is saved below.
    if (!checkbox_vars.empty()) {
        const ExportCheckboxState current = ticks();
        for (const auto& [key, on] : current) shown_state_[key] = on;
        try {
            store_.EXPORT_QUESTIONS_save_last_checkbox_state(current);
        } catch (const StoreError& e) {
            std::cerr << "redraw_checkboxes: " << e.what() << "\n";
        }
    }
    // Drops the manager's old handle and frame bindings before the new ones are registered.
    drag_->reset_registry();
    // the old widgets go later: a handle may be inside its own release event
    while (QLayoutItem* item = rows_grid_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, which is deleted here; the widget it held is deleted
        // later.
        delete item;
    }
    checkbox_vars.clear();
    handles.clear();
    QFont bold(font_family_, 10);
    bold.setBold(true);
    const QString box_style = QStringLiteral("QCheckBox { color: black; }");
    for (int i = 0; i < rows.size(); ++i) {
        const QString& row = rows[i];
        auto* strip = new QFrame(rows_inner);
        strip->setObjectName(QStringLiteral("typeStrip"));
        const QString color = export_window::strip_color(row);
        strip->setProperty("strip_color", color);
        strip->setStyleSheet(QStringLiteral("QFrame#typeStrip { background: %1; border-radius: 5px; }").arg(color));
        auto* h = new QHBoxLayout(strip);
        h->setContentsMargins(4, 2, 6, 2);
        h->setSpacing(6);
        auto* handle = new QPushButton(QStringLiteral("≡"), strip);
        handle->setFixedSize(24, 22);
        handle->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; border-radius: 4px; }"
                                             "QPushButton:hover { background: %1; }")
                                  .arg(kHover));
        // The handle carries the row's current index, which is why every reorder ends in a full
        // redraw.
        drag_->bind_handle(handle, i);
        handles[row] = handle;
        auto* name = new QLabel(row, strip);
        name->setFont(bold);
        name->setStyleSheet(QStringLiteral("background: transparent; color: black;"));
        h->addWidget(handle);
        h->addWidget(name, 1);
        // Grid rows start at 1, so list row i sits at grid row i + 1, and the strip is registered
        // with that grid index.
        rows_grid_->addWidget(strip, i + 1, 0);
        drag_->register_rowframe(i + 1, strip);

        auto add_box = [&](const QString& key, const QString& label, int column) {
            auto* box = new QCheckBox(label, rows_inner);
            box->setStyleSheet(box_style);
            auto it = shown_state_.find(key);
            // A key that was never stored starts unticked.
            box->setChecked(it != shown_state_.end() && it->second);
            connect(box, &QCheckBox::toggled, this, [this] { update_dashboard_추출(); });
            rows_grid_->addWidget(box, i + 1, column);
            checkbox_vars[key] = box;
        };
        if (export_window::is_single_box_row(row)) {
            // A single-box row shows one "선택" box, keyed by the bare row name, in column 1.
            add_box(row, QStringLiteral("선택"), 1);
        } else {
            auto lv = levels.find(row);
            if (lv != levels.end())
                for (const QString& level : lv->second)
                    add_box(row + QLatin1Char('_') + level, level, level == QStringLiteral("Normal") ? 1 : 2);
        }
    }
    // A stretching empty grid row after the last strip keeps the strips packed at the top.
    rows_grid_->setRowStretch(int(rows.size()) + 1, 1);
    try {
        // Every redraw saves the order, so drags, resets and order presets are all persisted here
        // as well.
        store_.save_last_rows_order(rows);
    } catch (const StoreError& e) {
        std::cerr << "save_last_rows_order: " << e.what() << "\n";
    }
    update_dashboard_추출();
}

void ExportSelectionWindow::update_dashboard_추출() {
    const ExportCheckboxState t = ticks();
    const auto c = export_window::selection_counts(t);
    // With 3 Normal and 1 Hard ticked and denominators 10 and 4, the label reads Normal 3/10, Hard
    // 1/4, 전체 4/14; single-box keys count as Normal.
    counts_label->setText(QStringLiteral("선택된 추출 유형 수:&nbsp; Normal %1/%2 &nbsp;· Hard %3/%4 &nbsp;· 전체 %5/%6")
                              .arg(count_html(c.normal))
                              .arg(denominators.rows)
                              .arg(count_html(c.hard))
                              .arg(denominators.hard)
                              .arg(count_html(c.total()))
                              .arg(denominators.total()));
    // Uses the same test as the submit's whole-sheet check.
    note_label->setVisible(export_window::shows_whole_sheet_note(t));
}

void ExportSelectionWindow::추출창toggle_all_checkboxes() {
    ExportCheckboxState t = ticks();
    // One toggle over every shown box; the result is applied and then stored with the current
    // order.
    export_window::toggle_all(t);
    set_ticks(t);
    try {
        store_ticks_with_order();
    } catch (const StoreError& e) {
        std::cerr << "toggle: " << e.what() << "\n";
    }
}

void ExportSelectionWindow::toggle_all_checkboxes(const QString& level) {
    ExportCheckboxState t = ticks();
    // The level text is matched against each key as a substring.
    export_window::toggle_level(t, level);
    set_ticks(t);
    try {
        store_ticks_with_order();
    } catch (const StoreError& e) {
        std::cerr << "toggle: " << e.what() << "\n";
    }
}

void ExportSelectionWindow::reset_order() {
    // Rebuilt from the sheet names alone, so both the stored order and any dragged order are
    // dropped; the groups are sorted by number.
    rows = export_window::reset_rows_order(sheet_names);
    try {
        store_.save_last_rows_order(rows);
        // The ticks are stored with the new order before the redraw, which saves the order again.
        store_ticks_with_order();
    } catch (const StoreError& e) {
        std::cerr << "reset_order: " << e.what() << "\n";
    }
    redraw_checkboxes();
    // Leaves the order combo with no item chosen.
    refresh_order_combo(QString());
}

// ---- presets --------------------------------------------------------------------------------

void ExportSelectionWindow::refresh_preset_combo(const QString& shown) {
    preset_combo->clear();
    // Selection presets are read from the frame's export state, while order presets come from this
    // window's row_order_presets.
    const ojson& presets = export_state_.EXPORT_QUESTIONS_presets;
    for (auto it = presets.begin(); it != presets.end(); ++it) preset_combo->addItem(QString::fromStdString(it.key()));
    // findText gives -1 for a name it cannot find, which also leaves no item chosen.
    preset_combo->setCurrentIndex(shown.isEmpty() ? -1 : preset_combo->findText(shown));
}

void ExportSelectionWindow::refresh_order_combo(const QString& shown) {
    order_combo->clear();
    for (auto it = row_order_presets.begin(); it != row_order_presets.end(); ++it)
        order_combo->addItem(QString::fromStdString(it.key()));
    order_combo->setCurrentIndex(shown.isEmpty() ? -1 : order_combo->findText(shown));
}

void ExportSelectionWindow::save_preset() {
    const QString name = preset_entry->text();
    if (name.isEmpty()) return;
    // A preset with the same name is overwritten. The in-memory preset stays even if the file
    // write fails, and a box reports that failure.
    export_state_.EXPORT_QUESTIONS_presets[name.toStdString()] = export_window::state_to_json(ticks());
    try {
        store_.EXPORT_QUESTIONS_save_presets_to_file(export_state_.EXPORT_QUESTIONS_presets);
    } catch (const StoreError& e) {
        show_error(QStringLiteral("오류"), e.text());
    }
    preset_combo->setPlaceholderText(QStringLiteral("조합 불러오기"));
    refresh_preset_combo(name);
}

void ExportSelectionWindow::EXPORT_QUESTIONS_load_preset_추출창(const QString& name) {
    const ojson& presets = export_state_.EXPORT_QUESTIONS_presets;
    auto it = presets.find(name.toStdString());
    if (it == presets.end()) return;
    ExportCheckboxState t = ticks();
    // Keys the preset lacks keep their current tick, and preset keys with no box are ignored.
    export_window::apply_selection_preset(t, export_window::checkbox_state_from_json(*it));
    set_ticks(t);
    try {
        store_ticks_with_order();
    } catch (const StoreError& e) {
        std::cerr << "preset: " << e.what() << "\n";
    }
}

void ExportSelectionWindow::delete_preset() {
    const QString name = preset_combo->currentText();
    ojson& presets = export_state_.EXPORT_QUESTIONS_presets;
    // Uses the combo's current text, so a preset must have been chosen.
    if (name.isEmpty() || !presets.contains(name.toStdString())) return;
    presets.erase(name.toStdString());
    try {
        store_.EXPORT_QUESTIONS_save_presets_to_file(presets);
    } catch (const StoreError& e) {
        show_error(QStringLiteral("오류"), e.text());
    }
    // A delete empties the placeholder, whereas save_preset restores it.
    preset_combo->setPlaceholderText(QString());
    refresh_preset_combo(QString());
}

void ExportSelectionWindow::save_row_order_preset() {
    const QString name = order_entry->text();
    // The entry is cleared before the empty-name check, so it is cleared every time.
    order_entry->clear();
    if (name.isEmpty()) return;
    // Stores the full current order, including rows another workbook may lack;
    // apply_row_order_preset drops those when the preset is applied.
    row_order_presets[name.toStdString()] = export_window::list_to_json(rows);
    try {
        store_.save_row_order_presets_to_file(row_order_presets);
    } catch (const StoreError& e) {
        show_error(QStringLiteral("오류"), e.text());
    }
    // The new name is shown as the combo's choice.
    refresh_order_combo(name);
}

void ExportSelectionWindow::load_row_order_preset_추출창(const QString& name) {
    // Reads the preset file again first, so the in-memory order presets are replaced by the file's
    // contents.
    row_order_presets = store_.load_row_order_presets_from_file();
    auto it = row_order_presets.find(name.toStdString());
    if (it == row_order_presets.end()) return;
    const auto preset = export_window::string_list_from_json(*it);
    // A preset that is not an array is ignored.
    if (!preset) return;
    // Preset rows this workbook lacks are dropped, rows the preset lacks follow after, and
    // textbook rows are grouped again.
    rows = export_window::apply_row_order_preset(*preset, rows);
    redraw_checkboxes();
    try {
        store_ticks_with_order();
    } catch (const StoreError& e) {
        std::cerr << "order preset: " << e.what() << "\n";
    }
    refresh_order_combo(name);
}

void ExportSelectionWindow::delete_row_order_preset() {
    const QString name = order_combo->currentText();
    if (name.isEmpty() || !row_order_presets.contains(name.toStdString())) return;
    row_order_presets.erase(name.toStdString());
    try {
        store_.save_row_order_presets_to_file(row_order_presets);
    } catch (const StoreError& e) {
        show_error(QStringLiteral("오류"), e.text());
    }
    refresh_order_combo(QString());
}

// ---- layout window, submit, closing -----------------------------------------------------

void ExportSelectionWindow::create_edit_popup() {
    ExportLayoutState& layout = export_state_.export_layout;
    ThumbnailPopupWindow::Args args;
    args.master = frame_.window();
    args.margins = &layout;
    // The callbacks capture the shared layout state by reference, so the layout window writes into
    // it directly.
    args.on_submit_callback = [&layout](const ojson& record) { export_layout::on_popup_submit(layout, record); };
    // Setting the variable fires the constructor's watch, which ticks or unticks the check box.
    args.set_applyoption = [&layout](const QString& v) { layout.applyoption_var = v; };
    args.docx_folder = covers_folder;
    layout_popup = layout_window::open_layout_window(std::move(args));
}

void ExportSelectionWindow::show_error(const QString& title, const QString& text) {
    prompts::show_box(this, QStringLiteral("error"), title, text);
}

bool ExportSelectionWindow::제출_selections_추출창() {
    try {
        // Tried again here: a folder that cannot be created raises StoreError, which ends in the
        // failure box.
        store_.ensure_data_dir();
        // The option flag is saved before any check, so it persists even when the submit is
        // refused.
        store_.save_applyoption_state(export_state_.export_layout.applyoption_var.get());
        const QString text = export_state_.export_passages.get();
        const ExportCheckboxState t = ticks();
        // A ticked mock-exam or past-exam key exports whole sheets, so no passage needs to be
        // selected.
        bool whole_sheet = false;
        for (const auto& [key, on] : t)
            if (on && export_window::is_whole_sheet_key(key)) whole_sheet = true;
        if (text.isEmpty() && !whole_sheet) {
            show_error(QStringLiteral("오류"), QStringLiteral("왼쪽 창에서 추출할 지문을 선택하세요."));
            return false;
        }
        // Written before the type check, so the passage text file is updated even when no type is
        // ticked and the submit stops below.
        store_.write_text_input_data(text);
        bool any = false;
        for (const auto& [key, on] : t) any = any || on;
        if (!any) {
            show_error(QStringLiteral("오류"), QStringLiteral("추출할 유형을 1개 이상 선택하세요."));
            return false;
        }
        // Ticks, order and passage memory are saved only when both checks pass.
        store_.EXPORT_QUESTIONS_save_last_checkbox_state(t, rows);
        store_.save_last_rows_order(rows);
        store_passage_memory();
    } catch (const StoreError& e) {
        const SubmitFailure f =
            submit_failure(e.kind, e.kind == StoreError::Kind::Other ? QStringLiteral("OSError") : QString(), e.text());
        state::app_logger().error(f.log);
        show_error(f.title, f.text);
        return false;
    } catch (const std::exception& e) {
        const SubmitFailure f = submit_failure(StoreError::Kind::Other, QStringLiteral("RuntimeError"),
                                               QString::fromUtf8(e.what()));
        state::app_logger().error(f.log);
        show_error(f.title, f.text);
        return false;
    }
    // The export starts only after every write has succeeded, and this window is passed to it.
    export_window::launch_export(frame_, this);
    return true;
}

void ExportSelectionWindow::teardown() {
    // Runs only once; closing_ also tells closeEvent to let the close go through.
    if (closing_) return;
    closing_ = true;
    if (drag_) drag_->_stop_autoscroll();
    frame_.rebind_all_menubutton_tooltips();
    if (state::export_popup == this) state::export_popup = nullptr;
}

void ExportSelectionWindow::on_popup_close() {
    if (closing_) return;
    if (drag_) drag_->_stop_autoscroll();
    // Each save has its own try, so a failure in one does not skip the other; both catch any
    // std::exception and only log it.
    try {
        store_ticks_with_order();
    } catch (const std::exception& e) {
        std::cerr << "on_popup_close (ticks): " << e.what() << "\n";
    }
    try {
        store_passage_memory();
    } catch (const std::exception& e) {
        std::cerr << "on_popup_close (passages): " << e.what() << "\n";
    }
    teardown();
    // close() runs after teardown has set closing_, so closeEvent accepts it instead of calling
    // on_popup_close again.
    close();
}

void ExportSelectionWindow::finalize_popup() {
    // Closes without saving the ticks or the passage memory.
    teardown();
    close();
}

void ExportSelectionWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        // the window's close box
        on_popup_close();
        return;
    }
    // The default handling accepts the event, and WA_DeleteOnClose then deletes the window.
    QWidget::closeEvent(event);
}

void ExportSelectionWindow::keyPressEvent(QKeyEvent* event) {
    // Escape cancels, the same as the Cancel button.
    if (event->key() == Qt::Key_Escape) {
        on_popup_close();
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace export_window {

ExportSelectionWindow* open_export_selection_window(FrameHost& frame) {
    QStringList names;
    try {
        // The workbook is opened read-only, only to list its sheet names.
        auto wb = project_workbook::load_workbook_with_retry(frame.document().path(), 3,
                                                             xlsx::OpenOptions{.read_only = true});
        names = wb->sheet_names();
    } catch (const std::exception& e) {
        // A read failure shows a box, rebinds the frame's tooltips and returns null without
        // creating a window.
        prompts::show_box(&frame, QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("파일 읽기 오류: ") + QString::fromUtf8(e.what()));
        frame.rebind_all_menubutton_tooltips();
        return nullptr;
    }
    // The frame's window is the parent, and the window deletes itself when closed.
    auto* w = new ExportSelectionWindow(frame, names, frame.window());
    window_placement::show_over_owner(w);
    return w;
}

}  // namespace export_window
