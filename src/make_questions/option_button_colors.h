// The colouring of the "옵션" buttons that shows which question types differ from their
// defaults (has_modified_options, option_state.h): the windows that show option buttons
// install a painter here, and `update_option_button_color` recolours them all for a type.
// Widget-free: the painters do the widget work.
#pragma once

#include <QString>
#include <functional>
#include <map>

#include "make_questions/option_state.h"
#include "platform/json_store.h"

namespace make_questions {

// The colours of an "옵션" button.
struct OptionButtonStyle {
    QString fill, text, hover;
};
// modified: "#DDA15C" / "white" / hover "#CA7900"; else "white" / "black" / hover "#DDA15E".
OptionButtonStyle option_button_style(bool modified);

// A window that shows its own set of option buttons and recolours them all on request
// (the hand-composed mock exam's composer); the dashboard asks it after every save.
class OptionButtonOwner {
public:
    virtual ~OptionButtonOwner() = default;
    virtual void update_all_option_button_colors() = 0;
};

// The painters of option buttons, one set per main frame (kept in MakeQuestionsState).
class OptionButtonColors {
public:
    // Paints the buttons the installer shows for a type (and skips buttons already gone).
    using Painter = std::function<void(const QString& type, const OptionButtonStyle& style)>;
    int add_painter(Painter painter);  // a handle for remove_painter
    void remove_painter(int handle);

    // Tests the type once and paints every installed painter's buttons. A painter that
    // throws is skipped.
    void update_option_button_color(const QString& type, const QString& options_file = {}) const;

private:
    std::map<int, Painter> painters_;
    int next_ = 1;
};

}  // namespace make_questions
