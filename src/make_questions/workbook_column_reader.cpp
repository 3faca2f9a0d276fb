#include "make_questions/passage_list_model.h"

#include "platform/xlsx/workbook.h"

namespace make_questions {

// Column A of every sheet, read-only through the .xlsx layer; throws xlsx::Error.
std::vector<SheetColumn> read_workbook_column_a(const QString& path) {
    xlsx::OpenOptions options;
    options.read_only = true;
    auto book = xlsx::Workbook::open(path, options);
    std::vector<SheetColumn> out;
    for (const QString& name : book->sheet_names()) {
        xlsx::Sheet& sheet = book->sheet(name);
        SheetColumn col{name, {}};
        const int rows = sheet.max_row();
        col.cells.reserve(rows);
        for (int r = 1; r <= rows; ++r) col.cells << sheet.text(r, 1);
        out.push_back(std::move(col));
    }
    return out;
}

}  // namespace make_questions
