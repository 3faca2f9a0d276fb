/*
 * Wraps a column-A reader so that repeated reads of one workbook path touch the file only once.
 * The returned function keeps its single cached result behind a shared_ptr, so every copy of it
 * sees the same last result, and a result passed in as already_read seeds that cache.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include "make_questions/passage_list_model.h"
#include "workbook/project_workbook.h"

namespace make_questions {

// Column A of every sheet, read-only through the .xlsx layer; throws xlsx::Error.
std::vector<SheetColumn> read_workbook_column_a(const QString& path) { return project_workbook::read_column_a(path); }

WorkbookColumnReader reading_once(WorkbookColumnReader reader, std::optional<WorkbookColumnA> already_read) {
    struct Read {
        QString path;
        std::optional<std::vector<SheetColumn>> sheets;  // none: the read failed
        std::string failure;
    };
    auto read = std::make_shared<std::optional<Read>>();
    if (already_read) *read = Read{already_read->path, std::move(already_read->sheets), {}};
    return [reader = std::move(reader), read](const QString& path) -> std::vector<SheetColumn> {
        if (!*read || (*read)->path != path) {
            Read fresh{path, std::nullopt, {}};
            try {
                // A null reader falls back to the .xlsx read; a failure is kept as its message
                // and, for the same path, thrown again on later calls without another read.
                fresh.sheets = reader ? reader(path) : read_workbook_column_a(path);
            } catch (const std::exception& e) {
                fresh.failure = e.what();
            }
            *read = std::move(fresh);
        }
        if (!(*read)->sheets) throw std::runtime_error((*read)->failure);
        // Each call returns a copy of the cached sheets.
        return *(*read)->sheets;
    };
}

}  // namespace make_questions
