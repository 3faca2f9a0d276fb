/*
 * Wires a MainFrame to the generation machinery through FrameRuntime, a child QObject of the
 * frame. The constructor builds a GenerationClient whose hooks read the session and the frame's
 * selection and reset the busy widgets. It also builds a RunControl whose factory makes one
 * RunDriver per run from a RunEnvironment assembled anew each time, with keep-awake hooks that
 * store the sleep handle on the frame. start_run must set the frame's selection and live_ before
 * the run starts, because the factory reads both. batch_ is shared with code off the UI thread
 * under batch_m_, and shown_sheet_ mirrors the sheet selector through its change signal.
 * assemble_program installs the factory that creates each frame with its runtime, rebuilds the one
 * menu bar and fills the application's frame hooks.
 */
#include "shell/program_assembly_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "generation/generation_client.h"
#include "generation/run_driver.h"
#include "generation/run_services.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "shell/main_table_host_frame.h"
#include "shell/main_window.h"
#include "shell/system_power.h"

namespace {

// The disabled state keeps the same background colour as the enabled one, so a disabled stop
// button still shows its stage colour and only its text turns grey.
QString stop_style(const StopButtonLook& look) {
    return QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 4px; }"
                          "QPushButton:hover { background-color: %2; }"
                          "QPushButton:disabled { background-color: %1; color: #D8C8C8; }")
        .arg(look.color, look.hover_color);
}

// The signed-in account as the server calls need it, read anew for every request.
generation::SessionSnapshot session_snapshot(MainApp* app) {
    generation::SessionSnapshot s;
    // With no app the snapshot keeps its defaults: an empty username and token and a default-built
    // role.
    if (!app) return s;
    auto session = app->session();
    // A missing username or token becomes an empty string instead of an absent value.
    s.username = session->username().value_or(QString());
    s.user_token = session->user_token().value_or(QString());
    s.user_role = session->user_role();
    return s;
}

}  // namespace

// The frame is the parent, so the runtime is deleted together with its frame.
FrameRuntime::FrameRuntime(MainFrame* frame, MainApp* app) : QObject(frame), frame_(frame), app_(app) {
    // of() finds the runtime by this name among the frame's direct children.
    setObjectName(QStringLiteral("frame_runtime"));
    generation::Hooks hooks;
    hooks.session = [app] { return session_snapshot(app); };
    hooks.silent_relogin = [app] { return app && app->silent_relogin(); };
    // Copies are kept because the hooks object is moved into the client below, and the run
    // environment built later for each run needs the same two functions.
    client_hooks_session_ = hooks.session;
    client_hooks_relogin_ = hooks.silent_relogin;
    // The QPointer turns null once the frame is deleted, so a hook that fires late does nothing
    // instead of touching a dead widget.
    QPointer<MainFrame> guard(frame);
    hooks.run_selection = [this] {
        // read on the worker; the frame replaces the record only between runs
        return frame_->collected_data;
    };
    hooks.show_warning = [guard](const QString& title, const QString& text) {
        if (guard) MainFrame::show_box(guard, QStringLiteral("warning"), title, text);
    };
    // This hook uses control_, which is only assigned further down, so it must not fire before the
    // constructor finishes.
    hooks.end_busy_widgets = [guard, this] {
        if (!guard) return;
        control_->progress().stop();
        set_stop_button(StopButtonState::Idle);
        guard->update_run_button_state();
    };
    client_ = std::make_unique<generation::GenerationClient>(std::move(hooks));

    // acquire reports whether prevent_sleep gave a handle; the handle is stored on the frame so
    // that release can find it later.
    RunControl::KeepAwake keep_awake;
    keep_awake.acquire = [guard] {
        if (!guard) return false;
        guard->caffeinate_process = system_power::prevent_sleep();
        return guard->caffeinate_process.has_value();
    };
    keep_awake.release = [guard] {
        if (!guard) return;
        // The field is cleared before the handle is given up, so the frame never keeps a handle
        // that has already been released.
        auto handle = guard->caffeinate_process;
        guard->caffeinate_process.reset();
        system_power::allow_sleep(handle);
    };

    // Builds a fresh RunEnvironment on each call, which the run factory below makes once per run.
    auto services = [this] {
        RunEnvironment env;
        env.client = client_.get();
        env.session = client_hooks_session_;
        env.silent_relogin = client_hooks_relogin_;
        // This read takes the lock because set_batch_processor can create or resize the processor
        // while a run is going.
        env.batch_processor = [this] {
            std::lock_guard lock(batch_m_);
            return batch_.get();
        };
        env.apply_dynamic_batch_size = [this](int n) { apply_dynamic_batch_size(n); };
        QPointer<MainFrame> f(frame_);
        env.warning_box = [f](const QString& t, const QString& m) {
            if (f) MainFrame::show_box(f, QStringLiteral("warning"), t, m);
        };
        env.sample_box = [f](const QString& kind, const QString& t, const QString& m) {
            if (f) MainFrame::show_box(f, kind, t, m);
        };
        // The worker reads the selector's text through shown_sheet_, which the signal connected at
        // the end keeps current, and never through the widget itself.
        env.shown_sheet = [this] { return shown_sheet_.get(); };
        env.reload_table = [f](const QString& sheet) {
            if (!f) return;
            const QString path = state::excel_file.get();
            // Only the sheet currently shown is reloaded; a run that writes another sheet leaves
            // the table as it is.
            if (!path.isEmpty() && f->sheet_selector->currentText() == sheet) f->load_excel_into_treeview(path, sheet);
        };
        env.show_sheet = [f](const QString& sheet) {
            if (!f) return;
            const QString path = state::excel_file.get();
            if (path.isEmpty()) return;
            f->update_sheet_selector_realtime(path, sheet);
            f->load_excel_into_treeview(path, sheet);
        };
        env.refresh_sheet_selector = [f] {
            if (!f) return;
            const QString path = state::excel_file.get();
            if (!path.isEmpty()) f->update_sheet_selector_realtime(path, f->sheet_selector->currentText());
        };
        // the worker reads the selection taken here, on the UI thread, never the frame's record
        env.process_excel_실모 = [selection = frame_->collected_data](xlsx::Workbook& wb, bool 수동flag) {
            process_excel_실모(wb, selection, 수동flag);
        };
        return make_run_services(env);
    };
    // Called once per run with that run's token; the returned closure is the run's body.
    control_ = std::make_unique<RunControl>(
        this,
        [this, services](std::shared_ptr<RunToken> token, const QString& excel_file,
                         bool 수동flag) -> std::function<void()> {
            // The closure shares ownership of the driver, so the driver lives as long as the
            // closure does; it takes the selection and live_ stored by start_run.
            auto driver = std::make_shared<RunDriver>(*control_, token, services(), frame_->collected_data, live_);
            // Each run counts its completions from zero.
            driver->set_completion_count(0);
            return [driver, excel_file, 수동flag] { driver->process_excel_기본(excel_file, 수동flag); };
        },
        keep_awake);
    control_->set_reset_session([this] { client_->reset_session(); });

    // With a range of 1000, show_progress maps a fraction to tenths of a percent: 0.4567 becomes
    // 456.
    frame_->progressbar->setRange(0, 1000);
    frame_->abort_handler = [this] { control_->abort_processing(); };
    // Seeds the mirror before the first change signal, so it is not empty until the user picks a
    // sheet.
    shown_sheet_.set(frame_->sheet_selector->currentText());
    connect(frame_->sheet_selector, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { shown_sheet_.set(text); });
}

FrameRuntime::~FrameRuntime() {
    // a run still going when the window goes away must not reach the run control or the
    // frame any more: it is abandoned like a forced stop
    if (control_)
        if (auto token = control_->current_token()) token->abandoned = true;
}

// Returns null both for a null frame and for a frame that has no runtime child.
FrameRuntime* FrameRuntime::of(MainFrame* frame) {
    return frame ? frame->findChild<FrameRuntime*>(QStringLiteral("frame_runtime"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

// The selection and live_ are stored before the run starts because the driver factory reads them
// when the run is made; the result is the run control's own.
bool FrameRuntime::start_run(const RunSelection& collected_data, const LiveSelection& live) {
    frame_->collected_data = collected_data;
    live_ = live;
    return control_->run_processing_threaded(false);
}

void FrameRuntime::set_batch_processor(int size, int min_size) {
    // A sign-in during a run (a silent re-sign-in on the worker) changes the size of the
    // processor the run holds; the object itself stays, so no run is left with a dangling one.
    std::lock_guard lock(batch_m_);
    if (batch_)
        batch_->set_batch_size(size);
    else
        batch_ = std::make_shared<BatchProcessor>(size);
    // The minimum size is kept on the frame and written outside the lock.
    frame_->batch_min_size = min_size;
}

// Clamps the size and applies it to the processor. It then writes the same number into the stored
// batch settings for every role of the user, or into the default when the user has no roles, and
// logs it. For example, config {a:50, b:30}, roles [a] and a clamped size of 20 give {a:20, b:30}
// with the default unchanged.
void FrameRuntime::apply_dynamic_batch_size(int size) {
    const int n = clamp_batch_size(size);
    {
        // The lock covers only the processor, so the policy and session calls below run without
        // holding it.
        std::lock_guard lock(batch_m_);
        if (batch_) batch_->set_batch_size(n);
    }
    if (app_) {
        auto policy = app_->policy();
        QMap<QString, int> config = policy.batch_size_config;
        int default_size = policy.default_batch_size;
        const QStringList roles = app_->session()->user_role();
        // An empty config stays empty: no role entries are added to it.
        if (!config.isEmpty())
            for (const QString& r : roles) config[r] = n;
        if (roles.isEmpty()) default_size = n;
        app_->set_batch_settings(config, default_size);
    }
    state::app_logger().warning(QStringLiteral("배속 모드 배치 크기를 서버 제한에 맞춰 %1개로 조정했습니다.").arg(n));
}

void FrameRuntime::process_excel_실모(xlsx::Workbook&, const RunSelection& data, bool 수동flag) {
    // A plan exists when the flag is set or 총문항수 is a positive integer; a value of 0, or "20" held
    // as a string, gives no plan.
    const bool has_plan = 수동flag || (data.contains("총문항수") && data["총문항수"].is_number_integer() &&
                                       data["총문항수"].get<int>() > 0);
    if (has_plan) state::app_logger().info(QStringLiteral("실전모의고사 출제 기능은 아직 사용할 수 없습니다."));
}

void FrameRuntime::set_stop_button(StopButtonState s) {
    const StopButtonLook look = stop_button_look(s);
    frame_->abort_button->setText(look.text);
    frame_->abort_button->setEnabled(look.enabled);
    frame_->abort_button->setStyleSheet(stop_style(look));
    // Before control_ exists the frame's stop stage is 0.
    frame_->stop_stage = control_ ? control_->stop_stage() : 0;
}

void FrameRuntime::show_progress(const ProgressDisplay& d) {
    // The product is truncated, not rounded, to an int.
    frame_->progressbar->setValue(static_cast<int>(d.fraction * 1000));
    frame_->progress_status_label->setText(d.label);
    frame_->progress_status_label->setStyleSheet(
        QStringLiteral("color: %1;").arg(d.active ? RunProgress::kActiveColor : RunProgress::kIdleColor));
    frame_->progress_active = d.active;
}

void FrameRuntime::update_run_button_state() { frame_->update_run_button_state(); }

void FrameRuntime::reload_table_from_file() {
    const QString path = state::excel_file.get();
    // Uses the sheet actually loaded into the table, not the selector's text; nothing happens when
    // either the path or the sheet is empty.
    const QString sheet = frame_->treeview_loaded_sheet();
    if (!path.isEmpty() && !sheet.isEmpty()) frame_->load_excel_into_treeview(path, sheet);
}

void FrameRuntime::save_shown_sheet() {
    const QString path = state::excel_file.get();
    // Saves under the selector's current text, whichever sheet the table holds.
    if (!path.isEmpty()) frame_->save_treeview_to_excel(path, frame_->sheet_selector->currentText());
}

void FrameRuntime::show_error(const QString& title, const QString& text) {
    MainFrame::show_box(frame_, QStringLiteral("error"), title, text);
}

bool FrameRuntime::ask_yes_no_warning(const QString& title, const QString& text) {
    // The answer is show_box's return value for a "question" box.
    return MainFrame::show_box(frame_, QStringLiteral("question"), title, text);
}

void assemble_program() {
    MainApp::set_main_frame_factory([](MainApp& app, bool edit_mode) -> QWidget* {
        auto* frame = new MainFrame(&app, edit_mode);
        // The runtime's constructor makes the frame its parent, so nothing else owns it.
        auto* runtime = new FrameRuntime(frame, &app);
        MainTableHost::of(*frame);

        // one menu bar on the application window, rebuilt for each new main frame
        auto* bar = app.findChild<QMenuBar*>(QStringLiteral("main_menu_bar"));
        if (!bar) {
            bar = new QMenuBar(&app);
            bar->setObjectName(QStringLiteral("main_menu_bar"));
            // The bar becomes the window's menu bar only when the application widget has a layout.
            if (app.layout()) app.layout()->setMenuBar(bar);
        }
        // Removes the previous frame's menus before the new frame adds its own.
        bar->clear();
        frame->build_menu_bar(bar);

        auto& hooks = app.main_frame_hooks();
        QPointer<MainFrame> f(frame);
        MainApp* a = &app;
        // The argument is ignored; every field is read from the session. The user counts as signed
        // in when a token is held, even if the session does not report a sign-in.
        hooks.set_username = [f, a](const QString&) {
            if (!f) return;
            auto session = a->session();
            FrameSession s;
            s.user_token = session->user_token().value_or(QString());
            s.username = session->username().value_or(QString());
            s.user_role = session->user_role();
            s.is_logged_in = session->is_logged_in() || !s.user_token.isEmpty();
            s.edit_mode = session->edit_mode();
            f->set_session(s);
        };
        hooks.update_admin_menu_items = [f](bool admin) {
            if (f) f->set_admin_entry(admin);
        };
        // The runtime is a child of the frame, so a live frame pointer also means a live runtime.
        hooks.set_batch_processor = [f, runtime](int size, int min_size) {
            if (f) runtime->set_batch_processor(size, min_size);
        };
        hooks.update_run_button_state = [f] {
            if (f) f->update_run_button_state();
        };
        hooks.cleanup_system_resources = [f] {
            if (f) f->cleanup_system_resources();
        };
        frame->logout_handler = [a] { a->perform_logout(); };
        return frame;
    });
}
