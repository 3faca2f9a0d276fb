// Which question types differ from their defaults in make_questions_options.json, and the
// colouring of the "옵션" buttons that shows it. `has_modified_options` is the one test; the
// windows that show option buttons (the make-questions window, the review window) install a
// painter or a hook here, and `update_option_button_color` recolours them all for a type.
// Widget-free: the painters do the widget work.
#pragma once

#include <QString>
#include <functional>
#include <map>

#include "platform/json_store.h"

namespace make_questions {

// True when the stored options of the type differ from its defaults. The name may carry
// parentheses and numbered groups (" 2회"); the file is the options file when none is given.
// No file, an unreadable file, an empty name or any failure: false.
bool has_modified_options(const QString& type_name, const QString& options_file = {});
// The same on an already parsed options object.
bool has_modified_options_in(const QString& type_name, const ojson& data);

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

    // The review window's re-evaluation of its own "옵션" button (옵션버튼활성화여부), set while
    // that button exists; cleared with an empty function.
    void set_review_hook(std::function<void()> hook) { review_hook_ = std::move(hook); }

    // Tests the type once and paints every installed painter's buttons; then asks the
    // review window to re-evaluate its button. A painter that throws is skipped.
    void update_option_button_color(const QString& type, const QString& options_file = {}) const;

private:
    std::map<int, Painter> painters_;
    int next_ = 1;
    std::function<void()> review_hook_;
};

}  // namespace make_questions
