// The merge of the exam-library imports: every chosen id brings every row that any sheet
// of its library workbook holds for it, each into the target's sheet of the same name, in
// the order of the chosen list. Ids are compared per sheet: an id a sheet holds already is
// skipped there (and reported) and still written into sheets that lack it.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "library/import_list.h"

namespace xlsx {
class Workbook;
}

namespace library {

// Sheet name -> the ids not written there because the sheet held them; sheets in the order
// their first duplicate was met.
using DuplicateReport = std::vector<std::pair<QString, QStringList>>;
void add_duplicate(DuplicateReport& report, const QString& sheet, const QString& id);
// The report's text: per sheet an empty line, "• {sheet}:" and two blanks before the
// sheet's distinct ids sorted and joined by ", ".
QString duplicate_report_text(const DuplicateReport& report);

struct MergeOutcome {
    DuplicateReport duplicates;
    int rows_written = 0;
    QStringList sheets_created;  // in order of first use
};

// Writes the chosen rows into `target`. A null target is a new workbook, created with the
// first sheet that receives a row (so it stays null when nothing is written). `sources`
// maps a file name to its downloaded workbook; rows of files missing there are skipped.
// Into an existing sheet, writing starts at its first row whose column A is empty and
// passes over every row that holds a value, so nothing below a gap is overwritten.
// Cells are copied as written (a formula stays a formula). Throws xlsx::Error when the
// target cannot take a row.
MergeOutcome write_in_user_order(const std::vector<ImportRow>& chosen,
                                 const std::map<QString, xlsx::Workbook*>& sources,
                                 std::unique_ptr<xlsx::Workbook>& target);

}  // namespace library
