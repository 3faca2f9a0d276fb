/*
 * Adapts one main frame to the ServerActionHost interface that the review window's server actions
 * call, and installs those actions with it. FrameServerActionHost reaches the frame only through a
 * guarded pointer. Once the frame is destroyed, each method either does nothing or returns an
 * empty value. install_frame_server_actions pairs a fresh host with the frame's own review state.
 */
#include "review/server_actions_frame.h"

#include <QComboBox>
#include <QPointer>
#include <QProgressBar>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "generation/run_state.h"
#include "make_questions/make_questions_state.h"
#include "review/review_state.h"
#include "review/server_actions.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"

namespace review {

namespace {

class FrameServerActionHost final : public ServerActionHost {
public:
    explicit FrameServerActionHost(FrameHost& frame) : frame_(&frame) {}

    // The run comes from the frame's owners. Once the frame is gone, an empty pointer is returned.
    std::shared_ptr<RunState> run() const override { return frame_ ? frame_->owners().run : nullptr; }
    QString username() const override { return frame_ ? frame_->username() : QString(); }
    // This goes through username(), so once the frame is gone the check is made on an empty name.
    bool word_limit_exempt() const override { return state::is_word_limit_exempt(username()); }
    QString selected_ai() const override { return frame_ ? frame_->make_questions().selected_ai : QString(); }
    void set_existing_prompt(const QString& prompt) override {
        if (frame_) frame_->make_questions().existing_prompt = prompt;
    }
    QString sheet_selector() const override { return frame_ ? frame_->document().get_sheetname() : QString(); }
    void end_busy() override {
        if (!frame_) return;
        // With a run control, its progress is stopped; without one, the frame resets its own
        // progress bar. In both cases the run buttons are refreshed afterwards.
        if (RunControl* control = frame_->run().control())
            control->progress().stop();
        else
            frame_->reset_progress();
        frame_->update_run_button_state();  // STOP disabled, the run buttons refreshed
    }
    void refresh_sheet_selector() override {
        if (!frame_) return;
        OpenWorkbook& doc = frame_->document();
        // Only an open workbook's selector is refreshed, from its path and listed sheet. With no
        // workbook open, nothing happens.
        if (doc.is_open()) doc.update_sheet_selector_realtime(doc.path(), doc.listed_sheet());
    }
    void show_box(const QString& kind, const QString& title, const QString& text) override {
        if (!frame_) return;
        // The box goes over the review popup while that popup exists and is a widget; otherwise it
        // goes over the main frame.
        QWidget* over = qobject_cast<QWidget*>(frame_->review().review_popup.data());
        prompts::show_box(over ? over : frame_.data(), kind, title, text);
    }
    QString workbook_path() const override { return frame_ ? frame_->document().path() : QString(); }
    void workbook_saved(const QString& path, const file_version::Written& written) override {
        if (frame_) frame_->document().note_saved(path, written);
    }

private:
    // This becomes null when the frame is destroyed, which is why every method checks it first.
    QPointer<FrameHost> frame_;
};

}  // namespace

std::shared_ptr<ServerActionHost> make_frame_server_action_host(FrameHost& frame) {
    return std::make_shared<FrameServerActionHost>(frame);
}

// The review state comes from the frame's owners, while the host holds the frame only through its
// guarded pointer.
void install_frame_server_actions(FrameHost& frame) {
    install_server_actions(make_frame_server_action_host(frame), frame.owners().review);
}

}  // namespace review
