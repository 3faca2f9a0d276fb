#include "generation/run_control.h"

#include <system_error>

#include "platform/live_instances.h"
#include "platform/ui_poster.h"
#include "core/app_state.h"

StopButtonLook stop_button_look(StopButtonState state) {
    switch (state) {
    case StopButtonState::Idle: return {QStringLiteral("STOP"), false, QStringLiteral("#8B3A3A"), QStringLiteral("#A25050")};
    case StopButtonState::Running: return {QStringLiteral("STOP"), true, QStringLiteral("#8B3A3A"), QStringLiteral("#A25050")};
    case StopButtonState::Stopping:
        return {QStringLiteral("STOPPING..."), true, QStringLiteral("#FFA500"), QStringLiteral("#FF8C00")};
    }
    return {};
}

RunControl::RunControl(RunView* view, Worker worker, KeepAwake keep_awake)
    : view_(view),
      worker_(std::move(worker)),
      keep_awake_(std::move(keep_awake)),
      progress_([this](const ProgressDisplay& d) {
          if (view_) view_->show_progress(d);
      }) {
    LiveInstances<RunControl>::add(this);
}

bool RunControl::keep_awake_held() const { return caffeinate_held_.load(); }

std::shared_ptr<RunToken> RunControl::current_token() const {
    std::lock_guard lock(m_);
    return current_;
}

RunControl::~RunControl() {
    LiveInstances<RunControl>::remove(this);
    std::shared_ptr<RunToken> token;
    {
        std::lock_guard lock(m_);
        token = std::move(current_);
    }
    if (token) token->abandon();
    // workers_ goes first of the members: asked to stop and joined
}

void RunControl::release_keep_awake() {
    if (caffeinate_held_.exchange(false) && keep_awake_.release) keep_awake_.release();
}

void RunControl::post_to_view(const std::shared_ptr<RunToken>& token, std::function<void(RunView&)> fn) {
    ui_poster().post(posts_.target(), [this, token, fn = std::move(fn)] {
        if (token && token->abandoned) return;
        if (view_) fn(*view_);
    });
}

bool RunControl::run_processing_threaded(bool 수동flag) {
    const QString excel_file = view_ ? view_->workbook_path() : QString();
    if (excel_file.isEmpty()) {
        if (view_) view_->show_error(QStringLiteral("Error"), QStringLiteral("No file selected."));
        return false;
    }
    // the shown sheet first: a run that must not start (the table's edit could not be
    // written) leaves no flag, keep-awake or button to undo
    if (view_ && !view_->save_shown_sheet()) return false;
    state::abort_flag = false;
    state::processing_flag = true;
    if (keep_awake_.acquire && keep_awake_.acquire()) caffeinate_held_ = true;
    stop_stage_ = 0;
    if (view_) view_->set_stop_button(StopButtonState::Running);
    progress_.begin();

    auto token = std::make_shared<RunToken>();
    {
        std::lock_guard lock(m_);
        token->id = ++next_id_;
        current_ = token;
    }
    std::function<void()> job = worker_ ? worker_(token, excel_file, 수동flag) : nullptr;
    if (!job) return true;
    try {
        workers_.start(QStringLiteral("the run's worker"), [job = std::move(job)](std::stop_token) { job(); });
    } catch (const std::system_error& e) {
        // no thread to be had: the run ends before it began, as a failed one
        handle_exception(token, QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what()));
        finalize_processing(token);
        return false;
    }
    return true;
}

bool RunControl::stop_first_stage() {
    {
        // A press that lands after the run has ended (its idle state still on its way to
        // the window) must not leave the button reading "STOPPING..." with no run.
        std::lock_guard lock(m_);
        if (!current_) return false;
        stop_stage_ = 1;
        state::abort_flag = true;
        ui_poster().post(posts_.target(), [this] {
            if (view_) view_->set_stop_button(StopButtonState::Stopping);
        });
    }
    state::app_logger().info(QStringLiteral("작업 중단중... (완료된 지문은 저장됩니다)"));
    release_keep_awake();
    return true;
}

void RunControl::stop_at_end(std::chrono::steady_clock::time_point deadline) {
    // a run STOP has reached already keeps its stage (abort_flag is set)
    if (stop_stage_ == 0) stop_first_stage();
    workers_.stop_and_join_until(deadline);
}

void RunControl::stop_runs_at_end(std::chrono::steady_clock::time_point deadline) {
    LiveInstances<RunControl>::for_each([&](RunControl& c) { c.stop_at_end(deadline); });
}

void RunControl::abort_processing() {
    if (stop_stage_ == 0) {
        stop_first_stage();
        return;
    }
    const std::shared_ptr<RunToken> asked_about = current_token();
    if (!view_ || !view_->ask_yes_no_warning(QStringLiteral("강제 종료 확인"), QStringLiteral("강제로 종료하시겠습니까?")))
        return;
    // the box waits for the teacher while the run goes on: a "yes" given after the run has
    // ended (or was replaced) has nothing left to stop
    if (!asked_about || current_token() != asked_about) return;
    force_quit();
}

void RunControl::force_quit() {
    state::app_logger().info(QStringLiteral("★★★강제 종료 신호 전송 중...★★★"));
    state::abort_flag = true;
    state::작업중단flag = true;
    state::processing_flag = false;
    std::shared_ptr<RunToken> abandoned;
    {
        std::lock_guard lock(m_);
        abandoned = std::move(current_);
    }
    // outside m_: a worker inside the gate may be waiting for m_ (finalize_processing)
    if (abandoned) abandoned->abandon();
    progress_.stop();
    stop_stage_ = 0;
    if (view_) view_->set_stop_button(StopButtonState::Idle);
    release_keep_awake();
    state::app_logger().info(QStringLiteral("★★★강제 종료 신호 전송 완료 (백그라운드 작업 종료 대기 중)★★★"));
    if (view_) {
        view_->reload_table_from_file();
        view_->update_run_button_state();
    }
}

void RunControl::finalize_processing(const std::shared_ptr<RunToken>& token) {
    if (token && token->abandoned) return;
    {
        std::lock_guard lock(m_);
        if (current_ == token) current_.reset();
    }
    release_keep_awake();
    progress_.stop();
    stop_stage_ = 0;
    state::abort_flag = false;
    state::processing_flag = false;
    post_to_view(token, [](RunView& v) {
        v.set_stop_button(StopButtonState::Idle);
        v.reload_table_from_file();
        v.update_run_button_state();
    });
}

void RunControl::handle_exception(const std::shared_ptr<RunToken>& token, const QString& message) {
    if (token && token->abandoned) return;
    state::app_logger().error(message);
    // processing_flag is cleared by finalize_processing once the worker has saved and
    // closed the workbook, so no edit or second run can slip in before that save
    post_to_view(token, [](RunView& v) { v.update_run_button_state(); });
    progress_.stop();
}

RunHandle::RunHandle(RunControl& control, std::shared_ptr<RunToken> token)
    : control_(control), token_(std::move(token)), ui_(control.post_target()) {}

bool RunHandle::stop_requested() const { return state::abort_flag || abandoned(); }

void RunHandle::add_total(int n) {
    on_control([&](RunControl& c) { c.progress().add_total(n); });
}

void RunHandle::advance(int n) {
    on_control([&](RunControl& c) { c.progress().advance(n); });
}

void RunHandle::stop_progress() {
    on_control([](RunControl& c) { c.progress().stop(); });
}
