#include "assembly/program_assembly_frame.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <chrono>
#include <memory>

#include "core/prompts_dialog.h"
#include "generation/nlp_utils.h"
#include "generation/file_exists_dialog.h"
#include "generation/generation_client.h"
#include "generation/run_driver.h"
#include "mocktest/mocktest_generation.h"
#include "mocktest/question_count_popup.h"
#include "platform/deferred_release.h"
#include "platform/end_signals.h"
#include "platform/ooxml/package.h"
#include "platform/program_end.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "export_window/export_launch_frame.h"
#include "export_window/export_layout_state.h"
#include "library/library_chooser_popup.h"
#include "make_questions/make_questions_state.h"
#include "make_questions/make_questions_window.h"
#include "make_questions/options_dashboard_window.h"
#include "make_questions/submit_selections_dialog.h"
#include "library/workbook_tools_frame.h"
#include "mocktest/question_type_order_dialog.h"
#include "passage_editor/editor_host_frame.h"
#include "samples/copy_question_popup.h"
#include "question_options/option_openers_frame.h"
#include "review/review_state.h"
#include "review/review_window.h"
#include "samples/preset_manager_dialog.h"
#include "shell/main_frame.h"
#include "widgets/window_placement_widget.h"
#include "shell/main_table_host_frame.h"
#include "shell/main_window.h"
#include "core/system_power.h"
#include "workbook/unsaved_rows_copy.h"
#include "workbook/workbook_backups.h"

namespace {

// The document the program shows: the open workbook of the main frame built last (signing
// in and edit mode build a new one), held by its frame and the windows it opened. What an
// end nobody can be asked at keeps; never destroyed (read at exit).
std::weak_ptr<OpenWorkbook>& shown_document() {
    static auto& document = *new std::weak_ptr<OpenWorkbook>;
    return document;
}

// The unsaved rows' copies the session manager's requests made while the program went on,
// which the end settles. Never destroyed: read at exit.
unsaved_rows_copy::SessionCopies& session_copies() {
    static auto& copies = *new unsaved_rows_copy::SessionCopies;
    return copies;
}

// The rows the shown document holds that no file does (the review window's row as it holds
// it); none when nothing is unsaved.
std::optional<unsaved_rows_copy::Rows> shown_unsaved_rows() {
    const std::shared_ptr<OpenWorkbook> document = shown_document().lock();
    return document ? document->unsaved_rows_to_keep() : std::nullopt;
}

void tell_if_not_kept(const unsaved_rows_copy::Kept& kept) {
    if (kept.copy.isEmpty() && !kept.why.isEmpty())
        state::app_logger().error(QStringLiteral("저장하지 않은 수정 내용을 복구 파일에 담지 못했습니다: ") + kept.why);
}

// A step of the program's end: the rows the window holds that no file does, into a recovery
// copy by the deadline, and the copies the session manager's requests made settled by them.
void keep_unsaved_rows(std::chrono::steady_clock::time_point deadline) {
    tell_if_not_kept(session_copies().keep_at_end(shown_unsaved_rows(), deadline));
}

QString stop_style(const StopButtonLook& look) {
    return QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 4px; }"
                          "QPushButton:hover { background-color: %2; }"
                          "QPushButton:disabled { background-color: #B8A3A3; color: #ECE4E4; }")
        .arg(look.color, look.hover_color);
}

// The signed-in account as the server calls need it, read anew for every request.
generation::SessionSnapshot session_snapshot(MainApp* app) {
    generation::SessionSnapshot s;
    if (!app) return s;
    auto session = app->session();
    s.username = session->username().value_or(QString());
    s.user_token = session->user_token().value_or(QString());
    s.user_role = session->user_role();
    return s;
}

// The generation client's host in the program: the application's session, and the frame's
// boxes and run widgets while the frame is there (a review worker may keep the client
// longer).
class FrameClientHost : public generation::ClientHost {
public:
    FrameClientHost(MainApp* app, FrameRuntime* runtime) : app_(app), runtime_(runtime) {}

    generation::SessionSnapshot session() override { return session_snapshot(app_); }
    bool silent_relogin() override { return app_ && app_->silent_relogin(); }
    void show_warning(const QString& title, const QString& text) override {
        if (runtime_) runtime_->show_box(QStringLiteral("warning"), title, text);
    }
    void end_busy_widgets() override {
        if (runtime_) runtime_->end_busy_widgets();
    }

private:
    MainApp* app_;
    QPointer<FrameRuntime> runtime_;  // read on the UI thread only
};

}  // namespace

FrameRuntime::FrameRuntime(MainFrame* frame, MainApp* app, std::shared_ptr<RunState> run)
    : QObject(frame), frame_(frame), app_(app), run_(std::move(run)) {
    setObjectName(QStringLiteral("frame_runtime"));
    client_host_ = std::make_shared<FrameClientHost>(app, this);
    auto client = std::make_unique<generation::GenerationClient>(client_host_);

    QPointer<MainFrame> guard(frame);
    RunState* rs = run_.get();
    RunControl::KeepAwake keep_awake;
    keep_awake.acquire = [guard, rs] {
        if (!guard) return false;
        rs->caffeinate_process = system_power::prevent_sleep();
        return rs->caffeinate_process.has_value();
    };
    keep_awake.release = [guard, rs] {
        if (!guard) return;
        auto handle = rs->caffeinate_process;
        rs->caffeinate_process.reset();
        system_power::allow_sleep(handle);
    };

    // the driver takes the selection and the live values whole when the run starts; it
    // reaches this runtime's services on the worker and its effects through posts
    auto control = std::make_unique<RunControl>(
        this,
        [this, rs](std::shared_ptr<RunToken> token, const QString& excel_file,
                   bool 수동flag) -> std::function<void()> {
            auto driver = std::make_shared<RunDriver>(*control_, token, *this, *this, rs->collected_data(), rs->live());
            driver->set_completion_count(0);
            return [driver, excel_file, 수동flag] { driver->process_excel_기본(excel_file, 수동flag); };
        },
        keep_awake);
    control_ = control.get();
    run_->install(std::move(client), std::move(control));
    // run by a worker that may outlive the installation: it holds the client only weakly
    control_->set_reset_session([weak = std::weak_ptr<generation::GenerationClient>(run_->shared_client())] {
        if (auto c = weak.lock()) c->reset_session();
    });

    frame_->set_progress_range(1000);
    set_stop_button(StopButtonState::Idle);  // the same washed-out look before the first run as after a run
    frame_->set_abort_handler([this] { control_->abort_processing(); });
}

FrameRuntime::~FrameRuntime() {
    // a run still going when the window goes away must not reach the run control or the
    // frame any more: it is abandoned like a forced stop; the machinery goes with the
    // window it shows the run on, the run control first, joining the run's worker (asked to
    // stop: its request in flight ends) while this runtime, which serves it, still stands
    if (control_)
        if (auto token = control_->current_token()) token->abandon();
    run_->install(nullptr, nullptr);
}

FrameRuntime* FrameRuntime::of(MainFrame* frame) {
    return frame ? frame->findChild<FrameRuntime*>(QStringLiteral("frame_runtime"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

bool FrameRuntime::start_run(const RunSelection& collected_data, const LiveSelection& live) {
    return run_->start_run(collected_data, live);
}

void FrameRuntime::apply_dynamic_batch_size(int size) {
    const int n = clamp_batch_size(size);
    run_->set_batch_size(n);
    if (app_) {
        auto policy = app_->policy();
        QMap<QString, int> config = policy.batch_size_config;
        int default_size = policy.default_batch_size;
        const QStringList roles = app_->session()->user_role();
        if (!config.isEmpty())
            for (const QString& r : roles) config[r] = n;
        if (roles.isEmpty()) default_size = n;
        app_->set_batch_settings(config, default_size);
    }
    state::app_logger().warning(QStringLiteral("배속 모드 배치 크기를 서버 제한에 맞춰 %1개로 조정했습니다.").arg(n));
}

bool FrameRuntime::start_hand_composed_mocktest(const mocktest::HandOffRows& rows, const QString& options_file) {
    QPointer<MainFrame> f(frame_);
    return mocktest::process_excel_실모_wrapper(
        *run_, rows, options_file, [f](const QString& kind, const QString& title, const QString& text) {
            if (f) prompts::show_box(f, kind, title, text);
        });
}

// ---- RunEffects ------------------------------------------------------------------------------

void FrameRuntime::show_box(const QString& kind, const QString& title, const QString& text) {
    prompts::show_box(frame_, kind, title, text);
}

void FrameRuntime::reload_table(const QString& sheet) {
    const QString path = frame_->document().path();
    if (!path.isEmpty() && frame_->document().listed_sheet() == sheet) frame_->load_excel_into_treeview(path, sheet);
}

void FrameRuntime::show_sheet(const QString& sheet) {
    OpenWorkbook& doc = frame_->document();
    const QString path = doc.path();
    if (path.isEmpty()) return;
    doc.update_sheet_selector_realtime(path, sheet);
    frame_->load_excel_into_treeview(path, sheet);
}

void FrameRuntime::refresh_sheet_selector() {
    OpenWorkbook& doc = frame_->document();
    const QString path = doc.path();
    if (!path.isEmpty()) doc.update_sheet_selector_realtime(path, doc.listed_sheet());
}

void FrameRuntime::workbook_saved(const QString& path, const file_version::Written& written) {
    frame_->document().note_saved(path, written);
}

void FrameRuntime::close_make_questions_window() {
    make_questions::MakeQuestionsState& mq = frame_->make_questions();
    if (!mq.has_selection()) return;
    if (auto* w = qobject_cast<make_questions::MakeQuestionsWindow*>(mq.selection().popup.data())) w->close_window();
}

tts::FileExistsAnswer FrameRuntime::ask_file_exists(const QString& final_file_name) {
    return tts::custom_file_exists_dialog(frame_, final_file_name);
}

// ---- RunServices -----------------------------------------------------------------------------

FetchOutcome FrameRuntime::fetch_result(const generation::PassageRequest& request) {
    return run_->client()->fetch_result(request);
}

void FrameRuntime::reset_session() { run_->client()->reset_session(); }

BatchPostOutcome FrameRuntime::post_batch(const ojson& body, const QString& token) {
    return post_batch_request(body, token);
}

generation::SessionSnapshot FrameRuntime::session() { return client_host_->session(); }

bool FrameRuntime::silent_relogin() { return client_host_->silent_relogin(); }

void FrameRuntime::process_excel_실모(RunWorkbook& book, bool 수동flag, MocktestRun& run) {
    mocktest::process_excel_실모(book, 수동flag, run);
}

// ---- RunView ---------------------------------------------------------------------------------

void FrameRuntime::set_stop_button(StopButtonState s) {
    // no run left to force: an open "강제 종료 확인" closes as "no"
    if (s == StopButtonState::Idle && stop_question_) stop_question_->done(QMessageBox::No);
    const StopButtonLook look = stop_button_look(s);
    frame_->set_stop_button(look.text, look.enabled, stop_style(look));
}

void FrameRuntime::show_progress(const ProgressDisplay& d) {
    frame_->show_progress(static_cast<int>(d.fraction * 1000), d.label,
                          QStringLiteral("color: %1;").arg(d.active ? RunProgress::kActiveColor : RunProgress::kIdleColor));
}

void FrameRuntime::update_run_button_state() { frame_->update_run_button_state(); }

void FrameRuntime::end_busy_widgets() {
    control_->progress().stop();
    set_stop_button(StopButtonState::Idle);
    update_run_button_state();
}

void FrameRuntime::reload_table_from_file() {
    const QString path = frame_->document().path();
    const QString sheet = frame_->document().treeview_loaded_sheet();
    if (!path.isEmpty() && !sheet.isEmpty()) frame_->load_excel_into_treeview(path, sheet);
}

bool FrameRuntime::save_shown_sheet() {
    // only an edit the file lacks is written, asked about when another program changed the
    // file; the run does not start when the edit is not in the file, since the run's end
    // reloads the table from the file (the save has logged why)
    OpenWorkbook& doc = frame_->document();
    if (!doc.is_open()) return true;
    return OpenWorkbook::goes_on(doc.save_sheet(doc.path(), doc.listed_sheet(), OpenWorkbook::SaveBy::Run));
}

void FrameRuntime::show_error(const QString& title, const QString& text) {
    prompts::show_box(frame_, QStringLiteral("error"), title, text);
}

bool FrameRuntime::ask_yes_no_warning(const QString& title, const QString& text) {
    return prompts::ask_yes_no(frame_, title, text, &stop_question_);
}

QString FrameRuntime::workbook_path() const { return frame_->document().path(); }

void assemble_program() {
    MainApp::set_main_frame_factory([](MainApp& app, bool edit_mode) -> QWidget* {
        // the owners of shared state, held here and handed to the frame and its windows
        FrameOwners owners;
        owners.workbook = std::make_shared<OpenWorkbook>();
        owners.account = app.session();
        owners.run = std::make_shared<RunState>();
        owners.make_questions = std::make_shared<make_questions::MakeQuestionsState>();
        owners.review = std::make_shared<ReviewState>();
        owners.export_state = std::make_shared<ExportState>();
        auto* frame = new MainFrame(&app, edit_mode, owners);
        auto* runtime = new FrameRuntime(frame, &app, owners.run);
        // 동형문제_option: the sample editor over the main window (or the dashboard that asks),
        // modal, with the main frame as its owner
        {
            QPointer<MainFrame> fr(frame);
            owners.make_questions->option_dialog_factories[QStringLiteral("동형문제")] =
                [fr](const make_questions::OpenerArgs& a) -> QObject* {
                if (!fr) return nullptr;
                CopyQuestionPopupArgs args;
                auto* dashboard = qobject_cast<make_questions::OptionsDashboard*>(a.dashboard_ref);
                args.parent = dashboard ? static_cast<QWidget*>(dashboard) : fr->window();
                args.default_font = fr->font_family();
                args.owner_update_option_button_color = [fr] {
                    if (fr) fr->make_questions().update_option_button_color(QStringLiteral("동형문제"));
                };
                if (dashboard) {
                    QPointer<make_questions::OptionsDashboard> d(dashboard);
                    args.dashboard_reload = [d] {
                        if (d) d->_reload_state_for(QStringLiteral("동형문제"));
                    };
                }
                args.is_manual_mocktest = a.is_manual_mocktest;
                args.row_idx = a.row_idx;
                args.manual_mocktest_popup = a.manual_mocktest_popup;
                auto* editor = new CopyQuestionPopup(std::move(args));
                editor->setWindowModality(Qt::ApplicationModal);
                window_placement::show_over_owner(editor);
                return editor;
            };
        }
        MainTableHost::of(*frame);
        // the windows above the shell that the frame opens
        make_questions::install_frame_openers(*frame);
        make_questions::install_options_dashboard_opener(*frame);
        question_options::install_option_dialogs(*frame);
        passage_editor::install_frame_openers(*frame);
        review::install_frame_openers(*frame);
        samples::install_frame_openers(*frame);
        export_window::install_frame_openers(*frame);
        // "수동출제": the launcher and the composer, whose start is the hand-composed run
        mocktest::install_frame_openers(*frame, [runtime](const mocktest::HandOffRows& rows, const QString& file) {
            return runtime->start_hand_composed_mocktest(rows, file);
        });
        workbook_tools::install_frame_openers(*frame);
        mocktest::install_type_sort_openers(*frame);
        library::install_import_openers(*frame);

        // one menu bar on the application window, rebuilt for each new main frame
        auto* bar = app.findChild<QMenuBar*>(QStringLiteral("main_menu_bar"));
        if (!bar) {
            bar = new QMenuBar(&app);
            bar->setObjectName(QStringLiteral("main_menu_bar"));
            if (app.layout()) app.layout()->setMenuBar(bar);
        }
        bar->clear();
        frame->build_menu_bar(bar);

        auto& hooks = app.main_frame_hooks();
        QPointer<MainFrame> f(frame);
        MainApp* a = &app;
        // the frame reads the account session; it only follows its changes
        hooks.set_username = [f](const QString&) {
            if (f) f->session_changed();
        };
        hooks.update_admin_menu_items = [f](bool admin) {
            if (f) f->set_admin_entry(admin);
        };
        hooks.set_batch_processor = [f, runtime](int size, int min_size) {
            if (f) runtime->set_batch_processor(size, min_size);
        };
        hooks.update_run_button_state = [f] {
            if (f) f->update_run_button_state();
        };
        hooks.cleanup_system_resources = [f] {
            if (f) f->cleanup_system_resources();
        };
        hooks.workbook_path = [f] { return f ? f->document().path() : QString(); };
        hooks.may_close = [f] { return !f || f->may_close(); };
        shown_document() = owners.workbook;
        // the session manager ends the session: nobody is asked, and the session may end the
        // program at any moment after
#if QT_CONFIG(sessionmanager)
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(gui, &QGuiApplication::commitDataRequest, frame, [] { keep_unsaved_rows_at_session_request(); });
            QObject::connect(gui, &QGuiApplication::saveStateRequest, frame, [] { keep_unsaved_rows_at_session_request(); });
        }
#endif
        frame->set_logout_handler([a] { a->perform_logout(); });
        // the recovery copies an earlier end made of edits held in the window (or could not
        // make), told once: in the log pane and in a box over the window after the start's own
        const unsaved_rows_copy::Told told = unsaved_rows_copy::take_notes();
        for (const QString& line : told.lines) state::app_logger().warning(line);
        if (!told.box.isEmpty())
            a->tell_after_start(told.lost ? prompts::Kind::Warning : prompts::Kind::Info, QStringLiteral("복구 파일 알림"),
                                told.box);
        return frame;
    });
}

void keep_unsaved_rows_at_session_request() {
    // the request's copy: the program may go on, and its end settles it
    if (const std::optional<unsaved_rows_copy::Rows> rows = shown_unsaved_rows())
        tell_if_not_kept(session_copies().keep(*rows, std::chrono::steady_clock::now() + ProgramEnd::kBound));
}

void add_program_end_steps(ProgramEnd& end) {
    // the end may run inside a box a worker waits for (the display gone while it is open)
    end.add(QStringLiteral("the workers' waits for the UI thread released"),
            [](ProgramEnd::Clock::time_point) { ui_poster().release_waits(); });
    end.add(QStringLiteral("a working run stopped as STOP stops it, and waited for"), RunControl::stop_runs_at_end);
    end.add(QStringLiteral("the windows' workers (server actions, library imports, the sign-in's poll) stopped and waited for"),
            OwnedThreads::end_all);
    end.add(QStringLiteral("the rows the window holds that no file does, kept in a recovery copy, and the session "
                           "manager's copies settled"),
            keep_unsaved_rows);
    end.add(QStringLiteral("the backups still to be made, waited for, and the backup worker joined"), workbook_backups::wait_at_end);
    end.add(QStringLiteral("the English model's load waited for, or let go"), nlp_utils::end_background_load);
    end.add(QStringLiteral("the files saves and backups let go of, closed"), deferred_release::end);
    end.add(QStringLiteral("the save's deflate workers stopped"), ooxml::end_deflate_workers);
}

void quit_on_end_signals() {
    end_signals::call_on_end_signals([](int) { QCoreApplication::exit(0); });
}
