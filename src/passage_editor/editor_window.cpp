/*
 * EditorApp is an application-modal top-level window over the main window, with three columns: an
 * edit box, a two-column preview of the passages queued for the workbook, and two tool tabs. Text
 * flows from the edit box through classify_passages into the preview table, whose listener
 * rebuilds the tree widget; saving, by the button or Control+Return, passes the preview's rows
 * with the host to the queue save and closes the window only on Saved. The advanced tab's tools
 * read its check boxes and popup_settings, run on the edit box's text and replace it. Row edits go
 * through undo_manager1. The first close tells the host once.
 */
#include "passage_editor/editor_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "passage_editor/advanced_tab_widget.h"
#include "passage_editor/classify_tab_widget.h"
#include "passage_editor/edit_cell_popup.h"
#include "passage_editor/editor_look_widget.h"
#include "passage_editor/placeholder_box_widget.h"
#include "passage_editor/queue_save.h"
#include "passage_editor/text_tools.h"
#include "passage_editor/tool_options_popup.h"
#include "platform/nlp/nlp.h"
#include "platform/random.h"
#include "workbook/copymanager.h"
#include "workbook/shortcut_keys_widget.h"
#include "workbook/table_clipboard.h"
#include "widgets/tooltip_widget.h"
#include "widgets/window_placement_widget.h"

namespace passage_editor {

namespace {

// Each tree item's column 0 carries the row's identity, used to restore the selection across
// rebuilds, and its tags: the stripe tag plus " error" on invalid rows.
constexpr int kIdentityRole = Qt::UserRole;
constexpr int kTagsRole = Qt::UserRole + 1;

#ifdef Q_OS_MACOS
const QString kModifierName = QStringLiteral("Cmd");
#else
const QString kModifierName = QStringLiteral("Ctrl");
#endif

// Null when the host gives no frame, and the editor is then a parentless top-level window.
QWidget* owner_window(EditorHost& host) {
    QWidget* frame = host.main_frame();
    return frame ? frame->window() : nullptr;
}

QLabel* column_title(const QString& text, const QString& family) {
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("QLabel { color: black; font-family: '%1'; font-size: 12px; font-weight: bold; }")
                         .arg(family));
    return l;
}

}  // namespace

EditorApp::EditorApp(EditorHost& h)
    : QWidget(owner_window(h), Qt::Window),
      host(h),
      current_excel_file(h.workbook_path_at_opening()),
      username(h.username()),
      undo_manager1([this] { preview.validate_and_highlight_errors(); }),
      family_(look::ui_family()) {
    setWindowTitle(QStringLiteral("지문 편집기"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    resize(1100, 700);
    setMinimumSize(1100, 700);
    window_placement::fit_to_screen(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // From here on, every change the preview reports rebuilds the tree widget through
    // on_treeview_change.
    preview.set_listener([this] { on_treeview_change(); });
    build_layout();
    build_menus();
    // Shortcuts and filters come after build_layout and build_menus, since the filters find their
    // text boxes with findChildren and the menus connect to the edit box.
    setup_key_bindings();
    tooltip = std::make_unique<ToolTip>();
    tooltip->set_default_font(family_);
    install_text_undo_filters();
    // On macOS only, the shared key manager is also installed on the text boxes and the preview.
    if (shortcut_keys::is_macos()) install_copy_manager();
    // the focus starts on the table, so the edit box shows its placeholder until clicked
    tree_view->setFocus();
    window_placement::place_over(this, owner_window(h));
}

// Delegates with *h bound to the host reference first, then keeps the pointer, so the reference
// stays valid as long as the window lives.
EditorApp::EditorApp(std::unique_ptr<EditorHost> h) : EditorApp(*h) { owned_host_ = std::move(h); }

EditorApp::~EditorApp() {
    // The tooltip is a separate window, so it is hidden explicitly rather than left showing after
    // the editor goes.
    if (tooltip) tooltip->hide_tip();
}

// ---- layout ------------------------------------------------------------------------------

void EditorApp::build_layout() {
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(10, 6, 10, 10);
    root->setSpacing(10);

    // left: the edit box
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(column_title(QStringLiteral("편집창"), family_));
    edit_box = new QPlainTextEdit(this);
    edit_box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_box->setUndoRedoEnabled(true);
    edit_box->setContextMenuPolicy(Qt::CustomContextMenu);
    // The placeholder text shows in the cream look until the box is focused; the constructor's
    // later call to tree_view->setFocus() keeps it showing at start.
    edit_placeholder = new PlaceholderBox(
        edit_box, kEditPlaceholder,
        {QStringLiteral("background-color: #FEF9E0; border: none; border-radius: 0px;"), family_, 25, 12});
    left->addWidget(edit_box, 1);
    root->addLayout(left, 1);

    // centre: the preview
    auto* centre = new QWidget(this);
    centre->setFixedWidth(210);
    auto* cv = new QVBoxLayout(centre);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(4);
    cv->addWidget(column_title(QStringLiteral("대기열 미리보기"), family_));
    auto* border = new QFrame(centre);
    border->setObjectName(QStringLiteral("previewBorder"));
    border->setStyleSheet(QStringLiteral("QFrame#previewBorder { border: 1px solid black; }"));
    auto* bv = new QVBoxLayout(border);
    bv->setContentsMargins(1, 1, 1, 1);
    tree_view = new QTreeWidget(border);
    tree_view->setColumnCount(2);
    tree_view->setHeaderLabels({QStringLiteral("지문번호"), QStringLiteral("지문")});
    tree_view->setColumnWidth(0, 105);
    tree_view->setColumnWidth(1, 105);
    // Stretch mode shares the width between both columns, overriding the 105-pixel widths set just
    // above.
    tree_view->header()->setSectionResizeMode(QHeaderView::Stretch);
    tree_view->setRootIsDecorated(false);
    tree_view->setUniformRowHeights(true);
    tree_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_view->setFrameShape(QFrame::NoFrame);
    tree_view->setContextMenuPolicy(Qt::NoContextMenu);
    tree_view->setMouseTracking(true);
    tree_view->viewport()->setMouseTracking(true);
    {
        QFont f(family_);
        f.setPointSize(13);
        tree_view->setFont(f);
        QFont hf(family_);
        hf.setPointSize(12);
        hf.setBold(true);
        tree_view->header()->setFont(hf);
    }
    // the main table's look: rows on their stripes over #EFF3F0, flat bold headings
    tree_view->setStyleSheet(QStringLiteral(
        "QTreeWidget { background-color: #EFF3F0; border: none; }"
        "QHeaderView::section { background-color: #DCDAD5; color: black; border: 1px solid #FF0000; padding: 2px 4px; }"));
    // The viewport, not the tree widget, receives mouse events, so the filter sits there to drive
    // hover tooltips and the right-click menu.
    tree_view->viewport()->installEventFilter(this);
    connect(tree_view, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int column) {
        // The click time goes in as seconds since the epoch, for the double-click guard in
        // edit_cell.
        edit_cell(column, QDateTime::currentMSecsSinceEpoch() / 1000.0);
    });
    bv->addWidget(tree_view);
    cv->addWidget(border, 1);
    root->addWidget(centre);

    // right: the two tool tabs
    tabs = new QTabWidget(this);
    tabs->setMinimumWidth(210);
    tabs->setMaximumWidth(230);
    tabs->setDocumentMode(false);
    tabs->tabBar()->setExpanding(true);
    tabs->setStyleSheet(
        QStringLiteral("QTabWidget::pane { background-color: %1; border: none; border-radius: 10px; top: -1px; }"
                       "QTabWidget::tab-bar { alignment: center; }"
                       "QTabBar { background-color: %2; }"
                       "QTabBar::tab { background-color: #B4B4B4; color: white; font-family: '%3'; font-size: 11px;"
                       " font-weight: bold; padding: 5px 10px; margin: 2px 1px; border-radius: 5px; }"
                       "QTabBar::tab:hover { background-color: #E3E3E3; }"
                       "QTabBar::tab:selected { background-color: %4; }"
                       "QTabBar::tab:selected:hover { background-color: %5; }")
            .arg(look::kPanel, look::kCream, family_, look::kChosenTab, look::kAmber));
    classify_tab = new ClassifyTabWidget(family_);
    advanced_tab = new AdvancedTabWidget(family_);
    // Both tabs paint their whole background in the dark panel colour, not only where their
    // children cover it.
    for (QWidget* t : {static_cast<QWidget*>(classify_tab), static_cast<QWidget*>(advanced_tab)}) {
        t->setAutoFillBackground(true);
        QPalette p = t->palette();
        p.setColor(QPalette::Window, QColor(look::kPanel));
        t->setPalette(p);
    }
    // each tab scrolls in a window shorter than its tools (a small or scaled screen), its run
    // buttons in sight: the classification tab's run and save buttons above its scrolling
    // options, the advanced tab's each above its own block's
    tabs->addTab(classify_tab, QStringLiteral("출제용 편집기"));
    tabs->addTab(advanced_tab, QStringLiteral("고급 편집기"));
    tabs->setCurrentIndex(0);
    root->addWidget(tabs);

    connect(classify_tab->run_button, &QPushButton::clicked, this, [this] { process_and_update_tree_view(); });
    connect(classify_tab->save_button, &QPushButton::clicked, this, [this] { append_content_to_main_treeview(); });
    advanced_tab->on_interleave_chosen = [this] { on_interleave_chosen(); };
    popup_settings.unwanted_prefixes = default_unwanted_prefixes();
    popup_settings.unwanted_phrases = default_unwanted_phrases();
    connect(advanced_tab->delete_run_button, &QPushButton::clicked, this, [this] { pre_execute_delete(); });
    connect(advanced_tab->edit_run_button, &QPushButton::clicked, this, [this] { pre_execute_edit(); });
    // Button i opens popup case i in open_options_popup; that switch handles indexes 0 to 7 and
    // returns null for any other.
    for (int i = 0; i < int(advanced_tab->option_buttons.size()); ++i)
        connect(advanced_tab->option_buttons[i], &QPushButton::clicked, this, [this, i] { open_options_popup(i); });
}

void EditorApp::build_menus() {
    edit_box_menu = new QMenu(this);
    edit_box_menu->addAction(QStringLiteral("복사"), this, [this] { copy_text(); });
    edit_box_menu->addAction(QStringLiteral("붙여넣기"), this, [this] { paste_text(); });
    edit_box_menu->addAction(QStringLiteral("잘라내기"), this, [this] { cut_text(); });
    edit_box_menu->addSeparator();
    edit_box_menu->addAction(QStringLiteral("실행취소"), this, [this] { undo_text(); });
    edit_box_menu->addAction(QStringLiteral("재실행"), this, [this] { redo_text(); });
    connect(edit_box, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { edit_box_menu->popup(edit_box->mapToGlobal(p)); });

    table_menu = new QMenu(this);
    table_menu->addAction(QStringLiteral("행 삽입(위)"), this, [this] { insert_row_above(); });
    table_menu->addAction(QStringLiteral("행 삽입(아래)"), this, [this] { insert_row_below(); });
    table_menu->addAction(QStringLiteral("행 삭제"), this, [this] { delete_row(); });
    table_menu->addSeparator();
    table_menu->addAction(QStringLiteral("실행취소"), this, [this] { undo(); });
    table_menu->addAction(QStringLiteral("재실행"), this, [this] { redo(); });

    menu_bar = new QMenuBar(this);
    window_edit_menu = menu_bar->addMenu(QStringLiteral("편집"));
    window_edit_menu->addAction(QStringLiteral("실행취소(%1+z)").arg(kModifierName), this, [this] { undo(); });
    window_edit_menu->addAction(QStringLiteral("재실행(%1+Shift+z)").arg(kModifierName), this, [this] { redo(); });
    // Placing the bar through the layout's setMenuBar keeps it above all three columns.
    layout()->setMenuBar(menu_bar);
}

void EditorApp::setup_key_bindings() {
    auto bind = [this](const QKeySequence& keys, auto fn) {
        auto* s = new QShortcut(keys, this);
        // WindowShortcut lets each binding fire while any widget in this window has focus, not
        // only the window itself.
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, fn);
    };
    // Return and keypad Enter are bound separately so either one with Control saves the queue.
    bind(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { append_content_to_main_treeview(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { append_content_to_main_treeview(); });
    // Escape anywhere in the window closes the editor, and its preview rows go unsaved.
    bind(QKeySequence(Qt::Key_Escape), [this] { on_popup_close(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { undo(); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { redo(); });
}

// Text boxes take modifier+Z for their own undo before a window shortcut sees it: there the
// preview's undo runs beside the box's own.
void EditorApp::install_text_undo_filters() {
    // Covers every text box built so far, including the tabs' own, for the Control+Z handling in
    // eventFilter.
    for (QPlainTextEdit* b : findChildren<QPlainTextEdit*>()) b->installEventFilter(this);
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
}

// macOS: the shared key manager on the window's text boxes (cleaned paste, keys by physical
// key under a Korean input method) and on the preview (copy the chosen rows, select all).
// Rows are not pasted or cut: nothing of the preview reaches the workbook before the save.
void EditorApp::install_copy_manager() {
    text_manager_ = std::make_unique<copymanager::CopyManager>(system_clipboard());
    for (QPlainTextEdit* b : findChildren<QPlainTextEdit*>()) ShortcutKeyFilter::install_on_text(b, text_manager_.get());
    for (QLineEdit* b : findChildren<QLineEdit*>()) ShortcutKeyFilter::install_on_text(b, text_manager_.get());
    ShortcutKeyFilter::install_on_table(tree_view, [this](shortcut_keys::Action action) {
        if (action == shortcut_keys::Action::SelectAllRows) {
            tree_view->selectAll();
            return true;
        }
        if (action != shortcut_keys::Action::CopyRows) return false;
        functions::ClipboardRows rows;
        // Copies the id and text columns of each chosen row, in ascending row order; with no row
        // chosen the clipboard is left as it was.
        for (int r : selected_rows()) rows.push_back({preview.cell(r, 0), preview.cell(r, 1)});
        if (!rows.empty()) system_clipboard().set_text(functions::rows_to_clipboard_mac(rows));
        return true;
    });
}

// ---- events ------------------------------------------------------------------------------

bool EditorApp::eventFilter(QObject* obj, QEvent* ev) {
    if (tree_view && obj == tree_view->viewport()) {
        switch (ev->type()) {
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(ev);
            // The row and column are looked up with the viewport position; the tooltip is placed
            // with the global one.
            on_treeview_motion(m->position().toPoint(), m->globalPosition().toPoint());
            break;
        }
        case QEvent::Leave:
            on_treeview_leave();
            break;
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(ev);
            if (m->button() == Qt::RightButton) {
                // the selection stays as it was: the menu acts on the rows chosen before
                if (tree_view->itemAt(m->position().toPoint())) table_menu->popup(m->globalPosition().toPoint());
                return true;
            }
            // A left press hides the tooltip but is not consumed, so selection still works.
            if (m->button() == Qt::LeftButton) tooltip->hide_tip();
            break;
        }
        default:
            break;
        }
        return QWidget::eventFilter(obj, ev);
    }
    if (ev->type() == QEvent::KeyPress && (qobject_cast<QPlainTextEdit*>(obj) || qobject_cast<QLineEdit*>(obj))) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Qt's ControlModifier is Cmd on macOS. The event is not consumed, so the box still runs
        // its own undo after the preview's undo or redo.
        if (k->key() == Qt::Key_Z && (k->modifiers() & Qt::ControlModifier)) {
            if (k->modifiers() & Qt::ShiftModifier) redo();
            else undo();
        }
    }
    return QWidget::eventFilter(obj, ev);
}

void EditorApp::closeEvent(QCloseEvent* e) {
    // closing_ makes the teardown run once even if close events repeat; is_closing() reads it so
    // the openers skip an editor on its way out.
    if (!closing_) {
        closing_ = true;
        if (tooltip) tooltip->hide_tip();
        if (cell_popup) cell_popup->close();
        host.rebind_all_menubutton_tooltips();
        host.clear_editor_slot();
    }
    // The close is always accepted: unsaved preview rows never hold the window open.
    e->accept();
}

// ---- save and closing --------------------------------------------------------------------

void EditorApp::append_content_to_main_treeview() {
    // Nothing is saved once closing has begun.
    if (closing_) return;
    const QueueSaveOutcome outcome =
        passage_editor::append_content_to_main_treeview(host, current_excel_file, preview.rows());
    // On any outcome other than Saved, the window stays open and the preview keeps its rows.
    if (outcome == QueueSaveOutcome::Saved) on_popup_close();
}

void EditorApp::on_popup_close() { close(); }

// ---- classification ----------------------------------------------------------------------

void EditorApp::process_and_update_tree_view() {
    const ClassifyResult r = classify_passages(edit_box->toPlainText(), classify_tab->options());
    if (!r.ok()) {
        // A classification error is shown as an info box, and the preview keeps its previous rows.
        host.show_box(QStringLiteral("info"), kFormatErrorTitle, r.error);
        return;
    }
    preview.fill(r.rows);
}

// ---- edit box ------------------------------------------------------------------------------

void EditorApp::copy_text() {
    QClipboard* cb = QApplication::clipboard();
    // The clipboard is cleared first, so copying with no selection leaves it empty rather than
    // holding older text.
    cb->clear();
    const QTextCursor c = edit_box->textCursor();
    if (c.hasSelection()) cb->setText(c.selection().toPlainText());
}

void EditorApp::cut_text() {
    copy_text();
    QTextCursor c = edit_box->textCursor();
    if (c.hasSelection()) {
        c.removeSelectedText();
        edit_box->setTextCursor(c);
    }
}

void EditorApp::paste_text() {
    edit_box->setFocus(Qt::OtherFocusReason);
    // The placeholder is removed before inserting, so the pasted text is not mixed with
    // placeholder text.
    on_entry_click();
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    QTextCursor c = edit_box->textCursor();
    // The clipboard text is cleaned before it is inserted at the cursor, replacing any selection.
    c.insertText(clean_pasted_text(text));
    edit_box->setTextCursor(c);
}

void EditorApp::undo_text() { edit_box->undo(); }
void EditorApp::redo_text() { edit_box->redo(); }
void EditorApp::on_entry_click() { edit_placeholder->on_focus_in(); }
void EditorApp::on_entry_focusout() { edit_placeholder->on_focus_out(); }

void EditorApp::on_interleave_chosen() {
    edit_placeholder->show_typed_look();
    // The whole document is selected and replaced with the same text plus the interleave header.
    QTextCursor c(edit_box->document());
    c.select(QTextCursor::Document);
    c.insertText(with_interleave_header(edit_box->toPlainText()));
}

// ---- text tools ----------------------------------------------------------------------------

void EditorApp::replace_edit_text(const QString& text) {
    edit_placeholder->show_typed_look();
    QTextCursor c(edit_box->document());
    // The edit block makes the whole replacement a single step for the box's own undo.
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.insertText(text);
    c.endEditBlock();
}

void EditorApp::show_tool_result(const ToolResult& r) {
    if (!r.message.isEmpty()) {
        // The message title picks the box kind: "알림" gives info, "경고" gives warning, and any other
        // title gives error.
        const QString kind = r.message_title == QStringLiteral("알림")   ? QStringLiteral("info")
                             : r.message_title == QStringLiteral("경고") ? QStringLiteral("warning")
                                                                         : QStringLiteral("error");
        host.show_box(kind, r.message_title, r.message);
    }
    // A result may carry a message, new text, or both; without text, the edit box is left
    // untouched.
    if (r.text) replace_edit_text(*r.text);
}

void EditorApp::pre_execute_delete() {
    const AdvancedTabWidget& t = *advanced_tab;
    const ToolPopupSettings& s = popup_settings;
    DeleteOptions o;
    o.double_blanks = t.check01->isChecked();
    o.blank_lines = t.check02->isChecked();
    o.trim = t.check02_1->isChecked();
    o.korean = t.check03->isChecked();
    o.english = t.check04->isChecked();
    o.numbering = t.check05->isChecked();
    o.strings = t.check06->isChecked();
    o.word_count = t.check07->isChecked();
    o.instructions = t.check08->isChecked();
    o.exception_box = t.delete_exception_textbox->toPlainText();
    o.korean_mode = s.한글옵션_radio_state;
    o.upper = s.start_with_case_states[0];
    o.lower = s.start_with_case_states[1];
    // All 13 kind flags from the options popups are copied in order.
    for (int i = 0; i < 13; ++i) o.kinds[i] = s.checkbox_states[i];
    o.numbering_method = s.radio_button_state;
    o.strings_box = t.check06_textbox->toPlainText();
    o.strings_start = s.strings_start;
    o.strings_contain = s.strings_contain;
    o.n = s.remembered_number;
    o.word_mode = s.whatnumber_state;
    o.prefixes = s.unwanted_prefixes;
    o.phrases = s.unwanted_phrases;
    show_tool_result(run_deleter(edit_box->toPlainText(), o));
}

void EditorApp::pre_execute_edit() {
    const int op = advanced_tab->transform();
    const QString text = edit_box->toPlainText();
    // A precheck result stops the run here and is shown like any tool result.
    if (auto stop = transform_precheck(op, text)) return show_tool_result(*stop);
    if (op == kFillAnswers) {
        FillOptions f;
        f.double_blanks = advanced_tab->check01->isChecked();
        f.blank_lines = advanced_tab->check02->isChecked();
        f.exception_box = advanced_tab->delete_exception_textbox->toPlainText();
        f.prefixes = popup_settings.unwanted_prefixes;
        f.phrases = popup_settings.unwanted_phrases;
        f.title_strings = popup_settings.제목인식;
        return show_tool_result(fill_answers(text, f));
    }
    if (op == kScramble) {
        QString error;
        // The language pipeline is loaded only when scrambling; if it fails, an error box shows
        // and the text stays unchanged.
        if (!nlp::load(&error)) {
            host.show_box(QStringLiteral("error"), QStringLiteral("오류"), error);
            return;
        }
        // The scramble draws from the shared random engine, so two runs on the same text may order
        // sentences differently.
        const QString result = rng::with_engine([&](rng::Engine& e) { return scramble_sentences(text, nlp::pipeline(), e); });
        // Scrambling replaces the text directly and never shows a message box.
        return replace_edit_text(result);
    }
    show_tool_result(run_transform(op, text, popup_settings.제목인식, advanced_tab->find_textbox->toPlainText(),
                                   advanced_tab->replace_textbox->toPlainText()));
}

void EditorApp::execute_sorting() {
    // Sorting only shows a not-ready notice.
    host.show_box(QStringLiteral("info"), QStringLiteral("알림"), QStringLiteral("준비중입니다."));
}

QDialog* EditorApp::open_options_popup(int index, bool modal) {
    AdvancedTabWidget& t = *advanced_tab;
    ToolPopupSettings& s = popup_settings;
    ToolOptionsPopup* p = nullptr;
    switch (index) {
    case 0: p = create_options_popup_한글삭제(this, s, t.check03, family_); break;
    case 1: p = create_options_popup_영어삭제(this, s, t.check04, family_); break;
    case 2: p = create_options_popup_숫자(this, s, t.check05, family_); break;
    case 3: p = create_options_popup_특정문자열(this, s, t.check06, family_); break;
    case 4: p = create_options_popup_단어이상이하(this, s, family_); break;
    case 5: p = create_options_popup_발문(this, s, t.check08, family_); break;
    // These two popups also receive a callback that selects their operation in the advanced tab's
    // transform choice.
    case 6: p = create_options_popup_문장합치기(this, s, [this] { advanced_tab->set_transform(kJoinSentences); }, family_); break;
    case 7: p = create_options_popup_정답채우기(this, s, [this] { advanced_tab->set_transform(kFillAnswers); }, family_); break;
    default: return nullptr;
    }
    // A non-modal popup deletes itself on close and is returned; a modal one blocks in exec(), is
    // deleted here, and the function returns null.
    if (!modal) {
        p->setAttribute(Qt::WA_DeleteOnClose);
        p->show();
        return p;
    }
    p->exec();
    delete p;
    return nullptr;
}

// ---- preview table -------------------------------------------------------------------------

void EditorApp::on_treeview_change() {
    // The selection is remembered by identity, not by index, so it follows rows that moved up or
    // down during the change.
    std::set<std::uint64_t> chosen;
    for (QTreeWidgetItem* it : tree_view->selectedItems()) chosen.insert(it->data(0, kIdentityRole).toULongLong());
    // Blocking signals keeps clear() and the re-adding from emitting selection changes partway
    // through the rebuild.
    const QSignalBlocker block(tree_view);
    tree_view->setUpdatesEnabled(false);
    tree_view->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(preview.row_count());
    const QBrush red{QColor(PreviewTable::kErrorColor)};
    for (int i = 0; i < preview.row_count(); ++i) {
        const PreviewItem& row = preview.at(i);
        QString shown_text = row.text;
        // Newlines show as spaces so each passage keeps to one line in the preview.
        shown_text.replace(u'\n', u' ');
        auto* item = new QTreeWidgetItem(QStringList{row.id, shown_text});
        item->setData(0, kIdentityRole, QVariant::fromValue<qulonglong>(row.identity));
        // For example, the third row with an error gets stripe_tag(2) followed by " error".
        item->setData(0, kTagsRole, row.error ? PreviewTable::stripe_tag(i) + QStringLiteral(" error")
                                              : PreviewTable::stripe_tag(i));
        // Stripes follow the row's position, so they are recomputed each rebuild after insertions
        // or deletions.
        const QBrush stripe{QColor(PreviewTable::stripe_color(i))};
        for (int c = 0; c < 2; ++c) {
            item->setBackground(c, stripe);
            if (row.error) item->setForeground(c, red);
        }
        items << item;
    }
    tree_view->addTopLevelItems(items);
    for (QTreeWidgetItem* it : items)
        if (chosen.count(it->data(0, kIdentityRole).toULongLong())) it->setSelected(true);
    tree_view->setUpdatesEnabled(true);
}

std::vector<int> EditorApp::selected_rows() const {
    std::vector<int> rows;
    // Rows come back in ascending order whatever the click order; choosing row 5 and then row 2
    // gives {2, 5}.
    for (QTreeWidgetItem* it : tree_view->selectedItems()) rows.push_back(tree_view->indexOfTopLevelItem(it));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void EditorApp::select_rows(const std::vector<int>& rows) {
    tree_view->clearSelection();
    for (int r : rows)
        if (QTreeWidgetItem* it = tree_view->topLevelItem(r)) it->setSelected(true);
}

void EditorApp::insert_row_above() {
    passage_editor::insert_row_above(preview, undo_manager1, selected_rows());
}

void EditorApp::insert_row_below() {
    passage_editor::insert_row_below(preview, undo_manager1, selected_rows());
}

void EditorApp::delete_row() { delete_rows(preview, undo_manager1, selected_rows()); }

void EditorApp::undo() { undo_manager1.undo(preview); }
void EditorApp::redo() { undo_manager1.redo(preview); }

void EditorApp::edit_cell(int column, double now_seconds) {
    tooltip->hide_tip();
    // The guard may reject a double-click that comes too soon after the last one, and then no
    // popup opens.
    if (!double_click_guard.accept(now_seconds)) return;
    const std::vector<int> rows = selected_rows();
    if (rows.empty() || column < 0 || column > 1) return;
    // Only the first selected row is edited, even when several are chosen.
    const int row = rows.front();
    // The row's identity is captured, not its index, so the save finds the row again after any
    // preview changes; if the row is gone, index_of returns -1 and the edit is dropped.
    const std::uint64_t identity = preview.at(row).identity;
    cell_popup = new EditCellPopup(this, preview.cell(row, column), family_, [this, identity, column](const QString& t) {
        const int r = preview.index_of(identity);
        if (r >= 0) apply_cell_edit(preview, undo_manager1, r, column, t);
    });
    cell_popup->show();
    cell_popup->activateWindow();
    cell_popup->text_box()->setFocus();
}

void EditorApp::on_treeview_motion(const QPoint& viewport_pos, const QPoint& global_pos) {
    QTreeWidgetItem* item = tree_view->itemAt(viewport_pos);
    if (!item) {
        tooltip->hide_tip();
        return;
    }
    const int column = tree_view->columnAt(viewport_pos.x());
    const int row = tree_view->indexOfTopLevelItem(item);
    // columnAt returns -1 beyond the last column; in that case the current tip is left as it is.
    if (column < 0 || column > 1 || row < 0) return;
    // The tip is hidden and shown again so it follows the pointer to the new cell's text.
    tooltip->hide_tip();
    tooltip->show_tip(preview.cell(row, column), global_pos.x(), global_pos.y());
}

void EditorApp::on_treeview_leave() { tooltip->hide_tip(); }

}  // namespace passage_editor
