/*
 * Connects the make-questions logic to the main frame. Free functions reach the frame's
 * MakeQuestionsState and selection, install the frame's openers, and set 자료제작 boxes in both the
 * model and an open window. QtSubmitServices supplies SubmitServices through prompts boxes,
 * parented to the open popup or else the frame window. MainFrameQuestionsHost serves the open
 * window: its openers, button colours, workbook facts and submission. MainFramePreOpenHost serves
 * the checks before the window opens, such as saving and adopting the workbook, rereading and
 * saving the queue sheet, and reading column A.
 */
#include "make_questions/submit_selections_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QTreeWidget>

#include "core/prompts_dialog.h"
#include "make_questions/custom_option_window.h"
#include "make_questions/voice_options_window.h"
#include "make_questions/custom_prompt.h"
#include "make_questions/custom_prompt_window.h"
#include "make_questions/make_questions_state.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/remembered_selections.h"
#include "core/app_state.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"

namespace make_questions {

MakeQuestionsSelection& questions_selection(FrameHost& frame) { return frame.make_questions().selection(); }

MakeQuestionsHost& questions_host(FrameHost& frame) {
    MakeQuestionsState& mq = frame.make_questions();
    MakeQuestionsSelection& sel = mq.selection();
    // The host is created on first use and kept in the state, so later calls return the same
    // object.
    if (!mq.host()) mq.set_host(std::make_unique<MainFrameQuestionsHost>(frame, sel));
    return *mq.host();
}

void install_frame_openers(FrameHost& frame) {
    FrameOpeners& o = frame.openers();
    // The lambdas hold a raw pointer to the frame, so they are valid only while the frame lives.
    FrameHost* f = &frame;
    o.make_questions = [f] {
        // A fresh pre-open host is built on the stack for each opening.
        MainFramePreOpenHost host(*f);
        pre_open_question_checkbox(host);
    };
    o.prompt_editor = [f] { open_prompt_editor(*f); };
    o.custom_options = [f] {
        // A returned id replaces selected_ai, and no id keeps the previous one. Unlike
        // open_custom_options, no checkbox callback is passed here.
        if (auto id = run_custom_option_window(f->window())) f->make_questions().selected_ai = *id;
    };
}

namespace {
// A 자료제작 box, in the open window too; nothing when the tab has no such key.
void set_material_checkbox_state(FrameHost& frame, const QString& key, bool state) {
    MakeQuestionsSelection& sel = questions_selection(frame);
    if (!sel.자료checkbox_vars.contains(key)) return;
    // The open window's box is set first, and the model always follows. Without a window, or
    // without that box, only the model changes.
    if (auto* w = qobject_cast<MakeQuestionsWindow*>(sel.popup.data()); w && w->type_box(key))
        w->type_box(key)->setChecked(state);
    sel.자료checkbox_vars.set(key, state);
}
}  // namespace

void set_custom_checkbox_state(FrameHost& frame, bool state) {
    set_material_checkbox_state(frame, QStringLiteral("커스텀_Normal"), state);
}

void set_tts_checkbox_state(FrameHost& frame, bool state) {
    set_material_checkbox_state(frame, QStringLiteral("음성파일_Normal"), state);
}


void open_prompt_editor(FrameHost& frame) {
    MakeQuestionsState& mq = frame.make_questions();
    // The prompt is reread from its file on each opening, so the editor starts from the saved
    // text.
    mq.existing_prompt = load_custom_prompt();
    QWidget* parent = qobject_cast<QWidget*>(questions_selection(frame).popup.data());
    auto* w = new CustomPromptWindow(mq.existing_prompt, parent ? parent : frame.window());
    w->setWindowModality(Qt::ApplicationModal);
    // show() returns at once, so the caller goes on while the application-modal editor is open.
    w->show();
    w->raise();
    w->activateWindow();
}

// ---- the submission's boxes ------------------------------------------------------------------

QWidget* QtSubmitServices::parent() const {
    // Boxes sit over the open make-questions window when there is one, else over the frame window.
    if (auto* w = qobject_cast<QWidget*>(sel_.popup.data())) return w;
    return frame_.window();
}

void QtSubmitServices::info(const QString& title, const QString& text) {
    prompts::show_box(parent(), QStringLiteral("info"), title, text);
}
void QtSubmitServices::warning(const QString& title, const QString& text) {
    prompts::show_box(parent(), QStringLiteral("warning"), title, text);
}
void QtSubmitServices::error(const QString& title, const QString& text) {
    prompts::show_box(parent(), QStringLiteral("error"), title, text);
}

Answer QtSubmitServices::ask_yes_no_cancel(const QString& title, const QString& text) {
    switch (prompts::ask_yes_no_cancel(parent(), title, text)) {
    case prompts::Reply::Yes: return Answer::Yes;
    case prompts::Reply::No: return Answer::No;
    // Cancel, and any reply the switch does not list, map to Cancel.
    case prompts::Reply::Cancel: break;
    }
    return Answer::Cancel;
}

std::optional<QString> QtSubmitServices::choose_folder(const QString& start_dir) {
    const QString dir = prompts::ask_folder(parent(), QString(), start_dir);
    // An empty answer from the dialog is reported the same way as a dismissal.
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

void QtSubmitServices::open_copy_question_options() { openers_.동형문제_option(); }

void QtSubmitServices::open_prompt_editor() { make_questions::open_prompt_editor(frame_); }

// ---- the window's host --------------------------------------------------------------------------

MainFrameQuestionsHost::MainFrameQuestionsHost(FrameHost& frame, MakeQuestionsSelection& sel)
    : frame_(frame), sel_(sel) {}

OptionOpeners& MainFrameQuestionsHost::openers() {
    // The openers are built once: from the state's factory when it exists and returns one, else
    // the default OptionOpeners. dialog_factories is copied only at creation, so later changes in
    // the state do not reach it.
    if (!openers_) {
        const auto& factory = frame_.make_questions().option_openers_factory;
        if (factory) openers_ = factory(sel_);
        if (!openers_) openers_ = std::make_unique<OptionOpeners>(sel_);
        openers_->dialog_factories = frame_.make_questions().option_dialog_factories;
    }
    return *openers_;
}

OptionButtonColors* MainFrameQuestionsHost::option_button_colors() {
    return &frame_.make_questions().option_button_colors;
}

QString MainFrameQuestionsHost::current_workbook() const { return frame_.document().path(); }
bool MainFrameQuestionsHost::is_logged_in() const { return frame_.is_logged_in(); }

bool MainFrameQuestionsHost::attach_tooltip(QWidget* widget, const QString& text) {
    frame_.attach_tooltip(widget, text, 500);
    // Always reports the tooltip as attached.
    return true;
}

QStringList MainFrameQuestionsHost::sheet_names() const { return frame_.document().sheet_selector_values(); }

void MainFrameQuestionsHost::submit_selections() {
    // New services are built for each submission, sharing this host's openers.
    QtSubmitServices services(frame_, sel_, openers());
    // The result is not used here; a started run clears sel.popup itself.
    make_questions::submit_selections(sel_, frame_.make_questions(), frame_.run(), services);
}

void MainFrameQuestionsHost::open_custom_options() {
    QWidget* parent = qobject_cast<QWidget*>(sel_.popup.data());
    FrameHost& frame = frame_;
    // The callback keeps the 커스텀_Normal box in step with the custom window.
    if (auto id = run_custom_option_window(parent ? parent : frame.window(),
                                           [&frame](bool state) { set_custom_checkbox_state(frame, state); }))
        frame.make_questions().selected_ai = *id;
}

void MainFrameQuestionsHost::open_voice_options() {
    QWidget* parent = qobject_cast<QWidget*>(sel_.popup.data());
    FrameHost& frame = frame_;
    if (auto voice = run_voice_options_window(parent ? parent : frame.window(),
                                              [&frame](bool state) { set_tts_checkbox_state(frame, state); }))
        frame.make_questions().selected_voice = *voice;
}

bool MainFrameQuestionsHost::open_question_count_window(int passage_count) {
    // An opener installed on the frame takes precedence over the base class's window.
    if (frame_.openers().question_count) return frame_.openers().question_count(passage_count);
    return MakeQuestionsHost::open_question_count_window(passage_count);
}

// ---- the checks before the window -----------------------------------------------------------------

bool MainFramePreOpenHost::edit_mode() const { return frame_.edit_mode(); }
void MainFramePreOpenHost::reset_completion_count() { frame_.run().completion_count = 0; }
QString MainFramePreOpenHost::workbook_path() const { return frame_.document().path(); }

void MainFramePreOpenHost::box(const QString& kind, const QString& title, const QString& text) {
    prompts::show_box(frame_.window(), kind, title, text);
}

QString MainFramePreOpenHost::save_new_workbook() {
    frame_.new_새파일저장묻기();
    // The path is returned only when the save left the document saved. A declined or failed save
    // gives an empty path.
    return frame_.document().get_current_file_saved() ? frame_.document().path() : QString();
}

void MainFramePreOpenHost::adopt_new_workbook(const QString& path) {
    // Paths are held in NFC; the file keeps the name it was saved under when only that
    // name exists on disk.
    const QString nfc = path.normalized(QString::NormalizationForm_C);
    OpenWorkbook& doc = frame_.document();
    // When the NFC form differs and exists on disk, it is adopted. When it differs and does not
    // exist, the path as given is kept.
    doc.adopt_path(nfc == path || QFileInfo::exists(nfc) ? nfc : path);
    frame_.update_filepath_label();
    doc.add_to_recent_files(doc.path());
}

void MainFramePreOpenHost::log(const QString& line) { state::app_logger().info(line); }
bool MainFramePreOpenHost::processing() const { return state::processing_flag; }
QString MainFramePreOpenHost::shown_sheet() const { return frame_.document().get_sheetname(); }

std::vector<QueueRow> MainFramePreOpenHost::table_rows() const {
    std::vector<QueueRow> rows;
    const SheetTable& table = frame_.document().table();
    rows.reserve(static_cast<size_t>(table.row_count()));
    // Only the first two cells of each table row are taken.
    for (const TableRow& r : table.rows()) rows.push_back({r[0], r[1]});
    return rows;
}

// Users exempt from the word limit get no limits.
bool MainFramePreOpenHost::word_limits_apply() const { return !state::is_word_limit_exempt(frame_.username()); }

void MainFramePreOpenHost::open_review_window_for_row(int row) {
    frame_.select_rows({row}, row);
    frame_.scroll_to_row(row);
    frame_.edit_cell_main();
}

QString MainFramePreOpenHost::refresh_queue_sheet(const QString& path) {
    OpenWorkbook& doc = frame_.document();
    // an edit the file lacks stays: the save after the checks writes it (or asks)
    if (doc.has_held_edit()) return QString();
    return doc.reread_sheet(path, kQueueSheet);
}

bool MainFramePreOpenHost::save_queue_sheet(const QString& path) {
    return OpenWorkbook::goes_on(frame_.document().save_sheet(path, kQueueSheet, OpenWorkbook::SaveBy::MakeQuestions));
}
ColumnARead MainFramePreOpenHost::normalize_passage_ids(const QString& path) {
    project_workbook::NormalizedIds cleaned = frame_.document().normalize_passage_ids_in_excel(path);
    // Without column A, only the normalizer's failure text is returned.
    if (!cleaned.column_a) return {std::nullopt, cleaned.failure};
    return {WorkbookColumnA{path, std::move(*cleaned.column_a)}, QString()};
}

ColumnARead MainFramePreOpenHost::read_column_a(const QString& path) {
    try {
        return {WorkbookColumnA{path, read_workbook_column_a(path)}, QString()};
    } catch (const std::exception& e) {
        // A read failure is logged and returned as failure text instead of propagating.
        state::app_logger().error(QStringLiteral("파일을 다시 읽지 못했습니다: ") + QString::fromUtf8(e.what()));
        return {std::nullopt, project_workbook::workbook_failure_text(e)};
    }
}

void MainFramePreOpenHost::open_question_checkbox(WorkbookColumnA column_a) {
    MakeQuestionsHost& host = questions_host(frame_);
    // Opens the window with the frame's shared selection and the lazily made host.
    make_questions::open_question_checkbox(questions_selection(frame_), host, frame_.window(), std::move(column_a));
}

}  // namespace make_questions
