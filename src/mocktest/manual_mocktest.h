// The hand-off of a hand-composed mock exam: the composer's rows become the RunSelection
// keys of the hand-composed road, the custom prompt is read afresh, and a hand-composed run
// starts (its only work is the mock exam).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "generation/run_selection.h"

class RunState;

namespace mocktest {

// What the composer hands over when the teacher starts the exam.
struct HandOffRows {
    QStringList selected_waiting;                 // the row titles (counters included)
    QStringList selected_types;                   // type "_" level per row
    std::optional<QStringList> original_waiting;  // the plain passage id per row
    std::optional<ojson> copy_question_contents;  // {"<row>": sample text}
    std::optional<ojson> row_option_overrides;    // [null | {storage_key, raw}, ...]
    std::optional<ojson> edited_passages;         // {"<row>": {passage_id, text}}
};

// The record with the hand-off's keys set over it (keys an earlier run left stay).
RunSelection manual_mocktest_selection(RunSelection base, const HandOffRows& rows, const ojson& transformation_settings);

// The title rule of the composer: a (passage id, type, level) that occurs on more than one
// row gets " (k)" on each of its rows, k counting them from 1 in row order.
QStringList manual_mocktest_titles(const QStringList& ids, const QStringList& type_levels);

using BoxHook = std::function<void(const QString& kind, const QString& title, const QString& text)>;

// process_excel_실모_wrapper: refuses while a run or review action is busy (the box
// "Error" with the busy text), else writes the selection, reloads the custom prompt and
// starts the hand-composed run. `options_file`: the composer's options file (empty: the
// make-questions options file). True when the run started.
bool process_excel_실모_wrapper(RunState& run, const HandOffRows& rows, const QString& options_file,
                                const BoxHook& box);

// process_excel_수동일반_wrapper: ids and types of a hand-composed run with the
// make-questions options' paraphrase settings.
bool process_excel_수동일반_wrapper(RunState& run, const QStringList& ids, const QStringList& types,
                                    const BoxHook& box);

}  // namespace mocktest
