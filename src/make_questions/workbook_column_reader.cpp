#include "make_questions/passage_list_model.h"

#include <stdexcept>

namespace make_questions {

// Column A of every sheet, through the .xlsx layer.
std::vector<SheetColumn> read_workbook_column_a(const QString& path) {
    (void)path;
    throw std::runtime_error("the workbook reader is not available yet");
}

}  // namespace make_questions
