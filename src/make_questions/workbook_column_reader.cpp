#include "make_questions/passage_list_model.h"

#include "platform/xlsx/workbook.h"
#include "workbook/project_workbook.h"

namespace make_questions {

// Column A of every sheet, read-only through the .xlsx layer; throws xlsx::Error. Only the
// rows that hold a cell are read: one cell far down costs no more than one near the top.
std::vector<SheetColumn> read_workbook_column_a(const QString& path) {
    xlsx::OpenOptions options;
    options.read_only = true;
    auto book = xlsx::Workbook::open(path, options);
    std::vector<SheetColumn> out;
    for (const QString& name : book->sheet_names()) {
        xlsx::Sheet& sheet = book->sheet(name);
        SheetColumn col{name, {}};
        for (const int r : project_workbook::used_rows(sheet))
            if (QString text = sheet.text(r, 1); !text.isEmpty()) col.cells << std::move(text);
        out.push_back(std::move(col));
    }
    return out;
}

}  // namespace make_questions
