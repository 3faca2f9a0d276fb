// The workbook a run keeps open from its start to its end, saved after each result.
//
// A save copies the parts it did not change from the file it read; the package layer
// refuses one whose file on disk is no longer that file (xlsx::ErrorKind::ChangedOnDisk:
// another program saved a new file over it, or wrote into it). The run goes on from that
// refusal here: it never writes its old copy back, but reads the workbook again from disk,
// writes into it the rows the run wrote since its last save, saves that, and logs that the
// workbook was changed by another program during the run and read again. The other
// program's changes stay. A row is found again by the rule the run places its results by:
// the first row whose A holds the row's id (the row of the same number first, when its A
// still does), else the first row blank in A-C; a sheet the run wrote that the file no
// longer has is copied whole.
//
// The xlsx::Workbook stays the same object: after a re-read it holds the file as read
// again, so a Sheet& taken before a save is gone after it (look the sheet up by name).
// One thread at a time (the run's worker).
#pragma once

#include <QString>
#include <map>
#include <set>

#include "platform/xlsx/workbook.h"

class RunWorkbook {
public:
    explicit RunWorkbook(xlsx::Workbook& book) : book_(book) {}
    RunWorkbook(const RunWorkbook&) = delete;
    RunWorkbook& operator=(const RunWorkbook&) = delete;

    xlsx::Workbook& book() { return book_; }

    // A row the run wrote, kept until a save has written it.
    void wrote_row(const QString& sheet, int row);
    // A sheet the run made (copied whole into a file read again that lacks it).
    void made_sheet(const QString& sheet);

    // Saves (see above). Throws what Workbook::save and Workbook::open throw; what the run
    // wrote then waits for the next save.
    void save(const xlsx::SaveOptions& options = {});

private:
    // Reads the workbook again and writes the waiting rows into it (not saved yet).
    void read_again();

    xlsx::Workbook& book_;
    std::map<QString, std::set<int>> waiting_;  // sheet -> rows written since the last save
};
