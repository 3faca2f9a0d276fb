// What the sample editor asks of the mock-exam composer when it is opened for one of its
// rows (the composer lives above this subsystem and implements this interface).
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class CopyQuestionComposer {
public:
    virtual ~CopyQuestionComposer() = default;
    // The row's own sample (copy_question_contents), none when it has none.
    virtual std::optional<QString> row_sample(int row) const = 0;
    // Stores a row's sample and refreshes its type tooltip and preset names.
    virtual void set_copy_question_content(int row, const std::optional<QString>& sample) = 0;
    // The numbers of the rows whose type is 동형문제.
    virtual QList<int> copy_question_rows() const = 0;
    // Recolours every row's "옵션" button at the next idle moment.
    virtual void update_all_option_button_colors() = 0;
    // The editor opened for a row is closing (every way): the row's options are taken back.
    virtual void _handle_option_popup_destroy(QObject* dialog) = 0;
};

inline CopyQuestionComposer* copy_question_composer_of(QObject* popup) { return dynamic_cast<CopyQuestionComposer*>(popup); }
