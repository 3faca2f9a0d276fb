// What the make-questions window needs from the main frame: the current workbook and its
// sheet names, the sign-in state, the log, the option openers and the hooks that start a
// run or open the other windows. Every hook has a default so a caller overrides only what
// it has.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

#include "make_questions/option_button_colors.h"
#include "make_questions/option_openers.h"
#include "make_questions/passage_list_model.h"
#include "platform/log.h"

namespace make_questions {

class MakeQuestionsHost {
public:
    virtual ~MakeQuestionsHost() = default;

    virtual QString current_workbook() const = 0;  // the open workbook's path
    virtual bool is_logged_in() const { return true; }
    virtual QStringList sheet_names() const { return {}; }  // the sheet selector's list
    virtual logging::Logger& log() const;                   // the "app" logger
    // Column A of every sheet; an empty function reads through the .xlsx layer.
    virtual WorkbookColumnReader column_reader() const { return {}; }
    virtual OptionOpeners& openers() = 0;
    // Where the window installs the painter of its "옵션" buttons; none: the window colours
    // them once when it builds them.
    virtual OptionButtonColors* option_button_colors() { return nullptr; }
    // The type-description tooltip of a label, kept by the main frame with its other
    // tooltips (shown 500 ms after the pointer enters). False: the window falls back to
    // the toolkit's own tooltip.
    virtual bool attach_tooltip(QWidget* widget, const QString& text) {
        (void)widget;
        (void)text;
        return false;
    }

    // "출제 시작": the submission. Until the run start is plugged in it logs one line.
    virtual void submit_selections();
    // The two study-material option windows.
    virtual void open_custom_options();
    virtual void open_voice_options();
    // The hand-composed mock exam's count window, after the checks passed; true when a
    // window was opened (the make-questions window then closes without saving).
    virtual bool open_question_count_window(int passage_count);
};

// The checks before the hand-composed mock exam: the number of non-blank ids of 대기열,
// or the error text (no workbook: "No excel file loaded.").
struct CountCheck {
    bool ok = false;
    int passage_count = 0;
    QString error;
};
CountCheck check_question_count_popup(const QString& workbook, const WorkbookColumnReader& reader);

}  // namespace make_questions
