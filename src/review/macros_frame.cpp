/*
 * Wires one frame into the review view's question-box actions. Each key press goes to macro_key
 * with a host that reads the frame's current sheet name and shows each macro message as a prompt
 * box over the view. The copy action sends the question box text, the sheet name and the view's
 * mock type to the system clipboard.
 */
#include "review/macros_frame.h"

#include <QPointer>
#include <QWidget>

#include "core/prompts_dialog.h"
#include "review/macro_keys.h"
#include "review/question_copy.h"
#include "review/review_state.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "workbook/shortcut_keys_widget.h"

namespace review {

namespace {

// Warning and Error get their own box kinds; Info, the only other kind, falls to "info".
QString box_kind(macros::Message::Kind kind) {
    switch (kind) {
    case macros::Message::Kind::Warning: return QStringLiteral("warning");
    case macros::Message::Kind::Error: return QStringLiteral("error");
    default: return QStringLiteral("info");
    }
}

}  // namespace

void install_frame_macros(FrameHost& frame) {
    // Both lambdas hold a QPointer, so after the frame is destroyed a key press returns false (not
    // handled) and a copy does nothing.
    QPointer<FrameHost> f = &frame;
    ReviewActions& actions = frame.review().actions;
    actions.question_key = [f](ReviewView& view, const KeyPress& key) {
        if (!f) return false;
        MacroHost host;
        host.sheet_name = [f] { return f ? f->document().get_sheetname() : QString(); };
        host.show_message = [&view](const macros::Message& m) {
            prompts::show_box(dynamic_cast<QWidget*>(&view), box_kind(m.kind), m.title, m.text);
        };
        return macro_key(f->review(), view, key, host);
    };
    actions.copy = [f](ReviewView& view) {
        if (!f) return;
        copy_question_to_clipboard(view.text(Box::Question), f->document().get_sheetname(), view.mock_type(), system_clipboard());
    };
}

}  // namespace review
