// Result rows and type sheets: whether a passage's result is made (the row rule, asked of
// place_row in workbook/run_workbook, the one rule the run writes its rows by), the sheet of
// a type (with the numbered 동형문제 sheets), the cells of a result row and of a premade row,
// the cleaning of texts the workbook cannot hold, and the two quizzes made locally from word
// tables of the workbook.
//
// The writers work on a workbook the caller holds open; only get_or_create_sheet and
// sheet_for_run save (when they create a sheet). They run on the caller's thread.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

#include "core/app_state.h"
#include "workbook/project_workbook.h"
#include "workbook/run_workbook.h"
#include "workbook/sheet_rewrite.h"

namespace result_rows {

// Types whose passage keeps its "[해석]" block.
const QStringList& 해석필요유형();
// The sheet types whose column B takes the server's paraphrased passage.
const QStringList& paraphrase_allowed_types();
bool should_replace_passage_with_paraphrase(const QString& sheet_type);

// Column widths of every written result sheet: A 10, B 80, C 80, D 20, E 50.
const std::map<int, double>& result_column_widths();
void set_column_widths(xlsx::Sheet& sheet);

// The text without the characters a workbook cannot hold; when some were removed, one
// WARNING line "[SANITIZE] 오류 문자(\x0b, ...) N개 제거됨" goes to the logger "app"
// (positions and surroundings to standard output).
QString _sanitize_excel_value(const QString& value);

// The most characters a workbook cell holds; a longer text cannot be written.
using sheet_rewrite::kMaxCellChars;
inline bool fits_in_cell(const QString& text) { return text.size() <= kMaxCellChars; }
// The one log line of a result that was not written because a cell would be too long.
QString too_long_line(const QString& sheet_type, const QString& passage_id);
// Why a result was not written: the row its key finds already holds a question (the row
// rule); and the line that says so, "●<where> - <why>(<id>)".
QString row_holds_question();
QString row_holds_question_line(const QString& where, const QString& passage_id);
// The line of a passage skipped because the sheet it is read from is not in the run's
// workbook; "(출제 중에 시트가 지워졌습니다)" only when the workbook held it as the run opened it.
QString source_sheet_missing_line(const QString& passage_id, const QString& sheet, const RunWorkbook& book);

// A result row: A the id, B the passage, from C on the parts, each cleaned of what a
// workbook cannot hold. None when a text would not fit in a cell.
std::optional<RunRow> result_cells(const QString& passage_id, const QString& passage, const QStringList& parts,
                                   bool wrap = true);

// Why a result row was not written.
enum class RowRefusal {
    None,
    TooLong,     // a text would not fit in a cell (kMaxCellChars)
    NoQuestion,  // the parsed question part (column C) is empty: see question_part_missing
};

// Whether the parts a parser made of a result lack their question (column C empty or
// blank). Such a result is a failed passage, as a failed reply is: nothing is written, the
// failure is logged and the second pass asks again. A reply the parser finds nothing in
// (a server's "Service temporarily unavailable" passed on as the result) ends so.
// Types that leave C empty by design keep their row: the synonym quizzes made locally
// (동반의어문제1_Normal, 동반의어문제2_Normal), whose word table may hold no word with
// three synonyms and three antonyms, write an empty quiz so that the row counts as not done.
bool question_part_missing(const QString& sheet_type, const QStringList& parts);

struct RowDecision {
    bool insert = false;  // make and write the result
    int row = 0;          // the row to write to (1-based); 0 when skipped
    bool operator==(const RowDecision&) const = default;
};
// The row rule (place_row, the rule every road writes its rows by): an id whose row holds
// it as text is redone in that row when its C is empty, blank or "Error" and skipped
// otherwise; an id held only with blanks around it takes the row after the last (with a
// warning line); a new id (a number in A never is one) takes the first row blank in A-C,
// else the row after the last.
RowDecision should_insert_result(const QString& passage_id, const xlsx::Sheet& sheet);

// ColumnDataResult: the sections of a premade result, keyed by column letter 'C', 'D', 'E'
// (absent sections are missing from the map).
std::map<char, QString> parse_column_data_result(const QString& result);

// The synonym quiz ("type1": pick the synonym; "type2": pick the one that is not) and the
// definition quiz, from a Markdown word table; both draw from the shared generator.
QString 동반의어문제출제(const QString& word_table, const QString& question_kind);
QString 영영정의문제출제(const QString& word_table);

// Makes the type sheets and the result rows; a run holds one for its whole length. It keeps
// the numbered sheet name chosen last (`versioned_name`) and the passage before a sample
// or translation was joined to it (`original_passage`), set by the run for each passage.
class ResultRowWriter {
public:
    // `sheet_created` is called on the writing thread after a sheet was created (the caller
    // posts the sheet selector's refresh to the UI thread).
    ResultRowWriter() = default;
    explicit ResultRowWriter(std::function<void()> sheet_created);

    state::Shared<QString> versioned_name;
    state::Shared<QString> original_passage;

    // The sheet for the type, created (appended, workbook saved to `workbook_path`, what the
    // save wrote told to `saved`) when missing. 동형문제 takes a new numbered sheet at every
    // call. Throws xlsx::Error when the save fails.
    xlsx::Sheet& get_or_create_sheet(xlsx::Workbook& workbook, const QString& sheet_type,
                                     const QString& workbook_path, const SavedInto& saved);
    // The same in a run: the sheet made (or renamed) through the run's workbook and saved
    // there. Returns the sheet's name.
    QString sheet_for_run(RunWorkbook& book, const QString& sheet_type);

    // The row of a result: A: id; B: the passage (cut before "[해석]" unless the type needs
    // it; the original passage for 동형문제/한줄해석연습/한줄영작연습; the paraphrase where
    // allowed); from C on: the parsed parts; cells cleaned and wrapped. None when a text
    // would not fit in a cell (kMaxCellChars) or the parsed question part is missing
    // (question_part_missing); `refusal` tells which.
    std::optional<RunRow> result_row(const QString& passage_id, const QString& passage, const QString& result,
                                     const QString& sheet_type, bool paraphrased_flag,
                                     const QString& paraphrased_passage, RowRefusal* refusal = nullptr) const;
    // A premade result's row: A id, B the original passage when set else the passage, C-E
    // from the ColumnDataResult sections present. None when a text would not fit in a cell.
    std::optional<RunRow> premade_row(const QString& passage_id, const QString& passage, const QString& result) const;

    // The same rows written into a sheet outside a run, with the widths. Do not save. False,
    // and nothing written, when the row would not be made.
    bool insert_result_into_sheet(xlsx::Sheet& sheet, int row, const QString& passage_id, const QString& passage,
                                  const QString& result, const QString& sheet_type, bool paraphrased_flag,
                                  const QString& paraphrased_passage, RowRefusal* refusal = nullptr);
    bool insert_premade_result_into_sheet(xlsx::Sheet& sheet, int row, const QString& passage_id,
                                          const QString& passage, const QString& result);

private:
    // The type's sheet name (동형문제: the next numbered one, after `rename` gave the bare
    // sheet its number), kept in versioned_name.
    QString sheet_name_for(const QStringList& sheet_names, const QString& sheet_type,
                           const std::function<void(const QString&, const QString&)>& rename);

    std::function<void()> sheet_created_;
};

// The name get_or_create_sheet chooses for the next 동형문제 sheet among these sheet names,
// and the rename it needs first (the bare "동형문제" becomes "동형문제 1회"), if any.
struct 동형문제SheetName {
    QString name;
    std::optional<std::pair<QString, QString>> rename;
};
동형문제SheetName next_동형문제_sheet_name(const QStringList& sheet_names);

}  // namespace result_rows
