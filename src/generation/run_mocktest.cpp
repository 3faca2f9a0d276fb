// The run's side of the mock-exam step: what the step gets of the run that calls it.
#include "generation/run_driver.h"
#include "platform/ui_poster.h"

// Builds the mock-exam step's context: copies of the selection, count and live choices, callbacks
// into this driver, and the window hooks from the services, wrapped so they run on the UI thread.
MocktestRunContext RunDriver::mocktest_context(const QString& excel_file) {
    MocktestRunContext c;
    c.workbook_path = excel_file;
    c.selection = collected_data_;
    c.completion_count = completion_count_;
    c.existing_prompt = live_.existing_prompt;
    c.selected_ai = live_.selected_ai;
    // These four callbacks capture this, so the driver must outlive every use of them.
    c.abandoned = [this] { return abandoned(); };
    c.abort_requested = [this] { return stop_requested(); };
    c.add_total = [this](int n) { progress_add_total(n); };
    c.advance = [this](int n) { progress_advance(n); };
    c.stop_progress = [this] { stop_progress(); };
    // Each optional service falls back when unset; the batch minimum falls back to 2.
    c.batch_processor = s_.batch_processor ? s_.batch_processor() : nullptr;
    c.batch_min_size = s_.batch_min_size ? s_.batch_min_size() : 2;
    c.fetch_result = s_.fetch_result;
    c.set_current_manual_override_raw = s_.set_current_manual_override_raw;
    c.post_batch = s_.post_batch;
    c.user_token = user_token();
    c.username = s_.username ? s_.username() : QString();
    c.user_role = s_.user_role ? s_.user_role() : QStringList();
    // Copied so the posting lambda holds the token and target by value rather than through this.
    auto token = token_;
    auto ui = ui_;
    // every UI hook is posted to the run's receiver and dropped once the run is abandoned
    auto posted = [token, ui](std::function<void()> work) {
        if (token && token->abandoned) return;
        ui_poster().post(ui, [token, work = std::move(work)] {
            if (!token || !token->abandoned) work();
        });
    };
    // A hook left unset in the services stays unset in the context; one that is set is called only
    // through posted, never on the worker.
    if (auto box = s_.sample_box)
        c.box = [posted, box](const QString& kind, const QString& title, const QString& text) {
            posted([box, kind, title, text] { box(kind, title, text); });
        };
    c.sample_box = sample_box_hook();
    c.shown_sheet = s_.shown_sheet;
    if (auto reload = s_.reload_table)
        c.reload_table = [posted, reload](const QString& sheet) { posted([reload, sheet] { reload(sheet); }); };
    if (auto refresh = s_.refresh_sheet_selector)
        c.refresh_sheet_selector = [posted, refresh] { posted([refresh] { refresh(); }); };
    if (auto show = s_.show_sheet)
        c.show_sheet = [posted, show](const QString& sheet) { posted([show, sheet] { show(sheet); }); };
    return c;
}
