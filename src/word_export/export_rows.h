// What every section of the question document reads from the workbook and the export
// window: the export list (the ticked passage ids, each once), the row map of a sheet, the
// export selection, and the reason texts of the rows an export leaves out.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace logging {
class Logger;
}
namespace xlsx {
class Sheet;
class Workbook;
}  // namespace xlsx

namespace word_export {

// The export selection: one flag per "<type>_Normal" / "<type>_Hard" key or bare sheet name;
// a missing key counts as false.
using ExportCheckboxState = std::map<QString, bool>;
bool is_checked(const ExportCheckboxState& state, const QString& key);

// The first five cells of a row as text (missing cells empty): A passage id, B passage,
// C question, D answer, E explanation.
struct SheetRow5 {
    QString a, b, c, d, e;
};

// Every row of the sheet whose column A holds a value, keyed by A stripped; later rows win.
using RowMap = std::map<QString, SheetRow5>;
RowMap read_row_map(const xlsx::Sheet& sheet);
// All rows from row 1 in sheet order with a non-empty A (mock-exam and past-exam sheets).
std::vector<SheetRow5> read_rows(const xlsx::Sheet& sheet);

// The ticked ids (one per line): stripped, blank lines dropped, each id once at its first
// place; a repeated id is logged at info level.
QStringList build_export_list(const QString& ticked_ids, logging::Logger& log);

// The reason texts of `ExportWarning`.
namespace export_reasons {
QString missing_in_sheet();                          // 1
QString not_made(const QString& c);                  // 2
QString made_with_error(const QString& c);           // 3
QString duplicate_id();                              // 4
QString malformed_key();                             // 5
QString no_editing_function(const QString& name);    // 6
}  // namespace export_reasons

// A question text that holds no question ("연결어 없음", "문제 미출제 (문장 수 부족)", empty).
bool is_unmade_question(const QString& c);
// A question text that failed ("Error…", and in the level sheets "재출제 중…").
bool is_failed_question(const QString& c, bool rewrite_counts = true);

}  // namespace word_export
