// What the option dialogs and the marking editor ask of the hand-composed mock exam's
// composer (its window comes with the mock-exam subsystem). The composer is a window (a
// QObject) that implements this interface; the dialogs receive it as `manual_mocktest_popup`
// and find the interface with composer_of.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "make_questions/option_button_colors.h"

namespace question_options {

class ManualMocktestComposer : public make_questions::OptionButtonOwner {
public:
    // The composer's own options file (manual_mocktest_options.json in the per-user folder);
    // the openers pass it on as a dialog's `options_file_path`.
    virtual QString mocktest_options_file_path() const = 0;
    // A dialog opened for one of its rows is closing (every way of closing): the composer
    // takes the row's changes out of its options file into the row's override.
    virtual void _handle_option_popup_destroy(QObject* dialog) = 0;
    // update_all_option_button_colors() (OptionButtonOwner): recolours every row's "옵션"
    // button at the next idle moment.
    // Refreshes the status labels: with no row, every row ("수동" in red when the row's key
    // is in the store, else "자동"); with a row, that row judged by `key`.
    virtual void update_current_status_label수동실모(std::optional<int> row, const QString& key) = 0;
};

// The composer behind a `manual_mocktest_popup` object; none when it is none or no composer.
inline ManualMocktestComposer* composer_of(QObject* popup) { return dynamic_cast<ManualMocktestComposer*>(popup); }

}  // namespace question_options
