// The review window's three server actions: "문제 재출제" (a new question for the row,
// also Control+Shift+Return), "해설 재시도" (a new explanation for the question as it now
// reads) and "추가선지 제작" / "AI 추가선지 제작" (extra choices into the memo box).
//
// Each action reads the boxes on the UI thread, sets processing_flag there and starts a
// worker thread of its own, which the actions own: asked to stop (its request in flight
// ends) and joined as the review state goes, and at the program's end (OwnedThreads). The
// worker holds the review state weakly, so it is never the one to end it. The worker
// talks to the generation server and posts every change of the window through the one
// UiPoster, in its own order. The posted steps hold a guarded pointer to the window that
// started the action: when that window has been closed meanwhile, its box work is
// dropped, while the flags are still cleared and the main window's busy state still ends.
//
// As an action starts, the review state keeps the six boxes as it finds them
// (ReviewState::action_start, cleared by the action's last step): the row as she had it,
// which an end that comes while the action runs keeps in place of the placeholders. When
// an action gets no result (a give-up, an error exit, no sample), the boxes get back those
// texts and become editable; unsaved_changes_edit stays as it was.
#pragma once

#include "platform/file_version.h"

#include <QString>
#include <memory>

#include "platform/json_store.h"
#include "platform/owned_thread.h"
#include "review/review_view.h"

struct ReviewState;
class RunState;

namespace review {

// What the actions need of the main window. Every method is called on the UI thread; an
// implementation whose main window has gone does nothing (and gives empty values).
class ServerActionHost {
public:
    virtual ~ServerActionHost() = default;
    // The run's state, holding the generation client (empty when none is installed).
    virtual std::shared_ptr<RunState> run() const = 0;
    virtual QString username() const = 0;
    // Whether the signed-in account is one to which the passage word limits do not apply.
    virtual bool word_limit_exempt() const = 0;
    virtual QString selected_ai() const = 0;
    // existing_prompt: the custom prompt the requests send, refreshed by a re-make.
    virtual void set_existing_prompt(const QString& prompt) = 0;
    // The sheet the main window's selector shows.
    virtual QString sheet_selector() const = 0;
    // The end of a busy state on the main window: the progress bar stopped and at 0, STOP
    // disabled, the run buttons refreshed (update_run_button_state).
    virtual void end_busy() = 0;
    // The sheet selector's list after the workbook gained a sheet.
    virtual void refresh_sheet_selector() = 0;
    // A message box over the review window: kind "info", "warning" or "error".
    virtual void show_box(const QString& kind, const QString& title, const QString& text) = 0;
    // The open workbook's path, which an action writes its result into.
    virtual QString workbook_path() const = 0;
    // An action saved the workbook at `path` (on the UI thread, posted): the version written
    // and the one it was made from, by which the open workbook knows its file.
    virtual void workbook_saved(const QString& path, const file_version::Written& written) = 0;
};

// Fills the three server entries of the review state's actions (regenerate,
// extra_choices, ai_extra_choices, reexplain).
void install_server_actions(std::shared_ptr<ServerActionHost> host, std::shared_ptr<ReviewState> review);

class ServerActions {
public:
    ServerActions(std::shared_ptr<ServerActionHost> host, std::shared_ptr<ReviewState> review);

    // reprocess: "문제 재출제" and Control+Shift+Return (nothing on 대기열).
    void reprocess(ReviewView& view);
    // reprocess_explanation: "해설 재시도".
    void reprocess_explanation(ReviewView& view);
    // provide_additional_options: "추가선지 제작" and "AI 추가선지 제작".
    void provide_additional_options(ReviewView& view);

private:
    // The refusal while another action or a run is busy; true when refused.
    bool refuse_while_busy();

    std::shared_ptr<ServerActionHost> host_;
    std::weak_ptr<ReviewState> review_;  // the state holds the actions that hold this
    OwnedThreads workers_;  // each action's worker
};

}  // namespace review
