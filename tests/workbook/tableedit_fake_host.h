// A TableHost over a SheetTable, with the real workbook load and save, for the table
// editing, undo and clipboard tests; and openpyxl helpers that write and read back
// temporary workbooks independently of our xlsx layer.
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <gtest/gtest.h>
#include <tuple>

#include "core/app_state.h"
#include "workbook/sheet_table.h"
#include "workbook/undo_manager.h"
#include "support/test_support.h"

namespace tableedit_test {

struct Message {
    MessageKind kind;
    QString title;
    QString text;
};

class FakeHost : public TableHost {
public:
    SheetTable sheet_table;
    std::vector<int> selected;
    int focus = -1;
    QString selector = QStringLiteral("대기열");
    QStringList values;
    QString workbook;
    std::vector<Message> messages;
    bool yes_answer = true;
    int changes = 0;
    int loads = 0;
    UndoManager* undo = nullptr;

    SheetTable& table() override { return sheet_table; }
    std::vector<int> selected_rows() const override { return selected; }
    int focus_row() const override { return focus; }
    void select_rows(const std::vector<int>& rows, int f) override {
        selected = rows;
        std::sort(selected.begin(), selected.end());
        if (f >= 0) focus = f;
    }
    QString get_sheetname() const override { return selector; }
    QStringList sheet_selector_values() const override { return values; }
    void set_sheet_selector(const QString& name) override { selector = name; }
    QString get_current_excel_file() const override { return workbook; }
    void on_treeview_change() override {
        sheet_table.stripe_after_change();
        ++changes;
    }
    void save_treeview_to_excel(const QString& path, const QString& sheet) override {
        const SaveResult r = save_table_to_excel(sheet_table, path, sheet);
        if (r.outcome == SaveOutcome::Refused) messages.push_back({MessageKind::Error, QStringLiteral("Error"), r.message});
    }
    void load_excel_into_treeview(const QString& path, const QString& sheet) override {
        ++loads;
        load_excel_into_table(sheet_table, path, sheet);
        if (undo) undo->on_table_filled(path);
    }
    void choose_sheet(const QString& name) override {
        selector = name;
        load_excel_into_treeview(workbook, name);
    }
    Settled settle_unsaved_rows(SaveBy) override { return Settled::None; }
    void note_saved(const QString&, const file_version::Written&) override {}
    void update_filepath_label() override {}
    void show_message(MessageKind kind, const QString& title, const QString& text) override {
        messages.push_back({kind, title, text});
    }
    bool ask_yes_no(const QString& title, const QString& text) override {
        messages.push_back({MessageKind::Info, title, text});
        return yes_answer;
    }

    // Opens a workbook as the main frame does: path, selector values, 대기열 or `sheet`.
    void open(const QString& path, const QStringList& sheets, const QString& sheet = QStringLiteral("대기열")) {
        workbook = path;
        values = sheets;
        selector = sheet;
        load_excel_into_treeview(path, sheet);
    }
    QStringList column(int c) const {
        QStringList out;
        for (const auto& r : sheet_table.rows()) out << r[static_cast<size_t>(c)];
        return out;
    }
};

// Writes a workbook with openpyxl: sheets in order, each a list of rows; a cell is a JSON
// string or number (null for empty). A sheet of one row is written
// QJsonArray{QJsonValue(QJsonArray{...})}: clang reads QJsonArray{QJsonArray{...}} as a copy.
inline void make_workbook(const QString& path, const QJsonArray& sheets) {
    const QString script = QStringLiteral(R"(
import json, sys, openpyxl
spec = json.loads(sys.stdin.read())
wb = openpyxl.Workbook()
wb.remove(wb.active)
for sheet in spec:
    ws = wb.create_sheet(sheet["name"])
    for r, row in enumerate(sheet["rows"], start=1):
        for c, v in enumerate(row, start=1):
            if v is not None:
                ws.cell(row=r, column=c, value=v)
wb.save(sys.argv[1])
)");
    const auto r = testing_support::run_python(script, {path}, QJsonDocument(sheets).toJson());
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

inline QJsonObject sheet_spec(const QString& name, const QJsonArray& rows) {
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("rows"), rows}};
}

// Reads a workbook back with openpyxl: {sheet: {"rows": [[v...]], "widths": {...},
// "wrap": bool (every written cell wraps), "wrap_ae": bool (every cell of A-E up to the
// last row wraps, empty ones included)}} and the sheet order under "__order__".
inline QJsonObject read_workbook(const QString& path) {
    const QString script = QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"__order__": wb.sheetnames}
for ws in wb.worksheets:
    rows = [[c.value for c in row] for row in ws.iter_rows()]
    widths = {k: v.width for k, v in ws.column_dimensions.items()}
    wrap = all(c.alignment.wrap_text for row in ws.iter_rows() for c in row if c.value is not None)
    wrap_ae = all(c.alignment.wrap_text for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=5) for c in row)
    out[ws.title] = {"rows": rows, "widths": widths, "wrap": wrap, "wrap_ae": wrap_ae}
print(json.dumps(out))
)");
    const auto r = testing_support::run_python(script, {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// Column `c` (0 = A) of a sheet as read back; empty cells as "".
inline QStringList column_of(const QJsonObject& book, const QString& sheet, int c) {
    QStringList out;
    for (const auto& row : book.value(sheet).toObject().value(QStringLiteral("rows")).toArray()) {
        const QJsonArray cells = row.toArray();
        const QJsonValue v = c < cells.size() ? cells.at(c) : QJsonValue();
        out << (v.isDouble() ? QString::number(v.toDouble()) : v.toString());
    }
    return out;
}

inline QByteArray file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Rows of texts for the table (padded to five columns).
inline TableRows rows_of(std::initializer_list<std::initializer_list<const char*>> rows) {
    TableRows out;
    for (const auto& r : rows) {
        TableRow row{};
        int c = 0;
        for (const char* v : r) row[static_cast<size_t>(c++)] = QString::fromUtf8(v);
        out.push_back(row);
    }
    return out;
}

// Sets processing_flag for the scope.
struct ProcessingScope {
    ProcessingScope() { state::processing_flag = true; }
    ~ProcessingScope() { state::processing_flag = false; }
};

}  // namespace tableedit_test
