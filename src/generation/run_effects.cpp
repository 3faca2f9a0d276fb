/*
 * Forwards a run's UI effects from its worker thread to the window through the run's post target,
 * gated by the run token. Plain calls go through post, which checks the token twice: before
 * queuing and again when the work runs on the UI thread. Calls that need an answer or a closed box
 * go through post_and_wait, which blocks the worker until the UI thread has run them. Only
 * workbook_saved skips the token, so a save is reported even after the run is abandoned.
 */
#include "generation/run_effects.h"

#include "generation/run_control.h"
#include "generation/tts_audio.h"

PostedRunEffects::PostedRunEffects(RunEffects& window, const RunHandle& run)
    : window_(window), ui_(run.post_target()), token_(run.token()) {}

// A null token counts as never abandoned, so every call goes through.
bool PostedRunEffects::abandoned() const { return token_ && token_->abandoned; }

void PostedRunEffects::post(std::function<void(RunEffects&)> fn) {
    if (abandoned()) return;
    // runs after this object may be gone: it holds the window, which outlives the receiver
    ui_poster().post(ui_, [window = &window_, token = token_, fn = std::move(fn)] {
        // Checked again on arrival because the run can be abandoned between the post and its turn
        // on the UI thread.
        if (!token || !token->abandoned) fn(*window);
    });
}

void PostedRunEffects::post_and_wait(const std::function<void(RunEffects&)>& fn) {
    if (abandoned()) return;
    // Capturing by reference is sound here because the worker stays blocked until this lambda has
    // run; abandoned() is read again on the UI thread.
    ui_poster().post_and_wait(ui_, [&] {
        if (!abandoned()) fn(window_);
    });
}

void PostedRunEffects::show_box(const QString& kind, const QString& title, const QString& text) {
    post([kind, title, text](RunEffects& w) { w.show_box(kind, title, text); });
}

void PostedRunEffects::show_box_and_wait(const QString& kind, const QString& title, const QString& text) {
    post_and_wait([&](RunEffects& w) { w.show_box(kind, title, text); });
}

std::function<void(const QString&, const QString&, const QString&)> PostedRunEffects::sample_box() {
    // The returned function captures this, so it may only be called while this object exists.
    return [this](const QString& kind, const QString& title, const QString& text) { show_box_and_wait(kind, title, text); };
}

void PostedRunEffects::workbook_saved(const QString& path, const file_version::Written& written) {
    // path and written are copied into the lambda because the worker goes on without waiting.
    ui_poster().post(ui_, [window = &window_, path, written] { window->workbook_saved(path, written); });
}

void PostedRunEffects::reload_table(const QString& sheet) {
    post([sheet](RunEffects& w) { w.reload_table(sheet); });
}

void PostedRunEffects::show_sheet(const QString& sheet) {
    post([sheet](RunEffects& w) { w.show_sheet(sheet); });
}

void PostedRunEffects::refresh_sheet_selector() {
    post([](RunEffects& w) { w.refresh_sheet_selector(); });
}

void PostedRunEffects::close_make_questions_window() {
    post([](RunEffects& w) { w.close_make_questions_window(); });
}

tts::FileExistsAnswer PostedRunEffects::ask_file_exists(const QString& final_file_name) {
    tts::FileExistsAnswer answer;
    // If the run is abandoned, the lambda is skipped and the default-constructed answer is
    // returned.
    post_and_wait([&](RunEffects& w) { answer = w.ask_file_exists(final_file_name); });
    return answer;
}
