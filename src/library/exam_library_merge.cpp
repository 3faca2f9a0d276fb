/*
 * Copies rows chosen by id from downloaded library workbooks into a target workbook and records
 * the ids a target sheet already held. write_in_user_order first indexes each source workbook into
 * per-sheet maps from column-A text to the row's stored cells, then walks the chosen list. For
 * each pick, every source sheet holding the id is matched to the target sheet of the same name.
 * That sheet's state (ids present, occupied rows, next row to try) is scanned or created on first
 * use and kept for the rest of the run. A skipped id goes into the DuplicateReport through
 * add_duplicate, and duplicate_report_text turns that report into the text shown to the user.
 */
#include "library/exam_library_merge.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <set>

#include "platform/xlsx/workbook.h"

namespace library {

// A linear search keeps sheets in the order of their first duplicate; an id met twice for one
// sheet is stored twice, and the text below drops the repeat.
void add_duplicate(DuplicateReport& report, const QString& sheet, const QString& id) {
    for (auto& [name, ids] : report)
        if (name == sheet) {
            ids << id;
            return;
        }
    report.emplace_back(sheet, QStringList{id});
}

QString duplicate_report_text(const DuplicateReport& report) {
    QString out;
    for (const auto& [sheet, ids] : report) {
        // A sheet whose list is empty prints nothing, not even its heading.
        if (ids.isEmpty()) continue;
        QStringList distinct = ids;
        distinct.removeDuplicates();
        // Example: ids B2, A1, B2 print as "A1, B2"; the sort compares strings, so "10" comes
        // before "9".
        std::sort(distinct.begin(), distinct.end());
        out += QStringLiteral("\n• ") + sheet + QStringLiteral(":\n  ") + distinct.join(QStringLiteral(", ")) + u'\n';
    }
    return out;
}

namespace {

// A row's cells as stored, ascending by column: sparse, so one far cell costs one entry.
using Row = std::vector<xlsx::RowCell>;

// Only a first stored cell in column 1 counts as the id: a row whose cells sit at columns 2 and 5
// gives an empty id, as does a row with no cells.
QString text_of_a(const Row& row) { return !row.empty() && row.front().column == 1 ? row.front().value.to_text() : QString(); }

struct SourceSheet {
    QString name;
    QHash<QString, Row> rows;  // by the text of column A; the last of equal ids wins
};

std::vector<SourceSheet> index_source(xlsx::Workbook& wb) {
    std::vector<SourceSheet> out;
    for (const QString& name : wb.sheet_names()) {
        SourceSheet s{name, {}};
        xlsx::Sheet& sh = wb.sheet(name);
        for (int r : sh.used_rows()) {
            Row row = sh.row_cells(r);
            const QString id = text_of_a(row);
            // Rows without an id can never be chosen, so they stay out of the index.
            if (id.isEmpty()) continue;
            s.rows.insert(id, std::move(row));
        }
        out.push_back(std::move(s));
    }
    return out;
}

struct TargetSheet {
    QSet<QString> ids;
    std::set<int> occupied;  // rows holding a value in any column
    // The row the next write tries first; it only moves down.
    int next = 1;
    bool started = false;
};

bool row_has_value(const Row& row) {
    return std::any_of(row.begin(), row.end(),
                       [](const xlsx::RowCell& c) { return !c.value.to_text().isEmpty() || !c.value.formula.isEmpty(); });
}

TargetSheet scan_target(xlsx::Sheet& sh) {
    TargetSheet t;
    std::set<int> filled_a;
    for (int r : sh.used_rows()) {
        const Row row = sh.row_cells(r);
        // Rows whose cells are all empty (no text, no formula) neither block writing nor count as
        // holding an id.
        if (!row_has_value(row)) continue;
        t.occupied.insert(r);
        const QString a = text_of_a(row);
        if (!a.isEmpty()) {
            t.ids.insert(a);
            filled_a.insert(r);
        }
    }
    // Example: column A filled in rows 1, 2 and 4 gives next = 3; if B3 holds a value, row 3 is
    // also occupied and the writer passes rows 3 and 4 and writes at row 5.
    int first_empty_a = 1;
    while (filled_a.count(first_empty_a)) ++first_empty_a;
    t.next = first_empty_a;
    return t;
}

}  // namespace

MergeOutcome write_in_user_order(const std::vector<ImportRow>& chosen,
                                 const std::map<QString, xlsx::Workbook*>& sources,
                                 std::unique_ptr<xlsx::Workbook>& target) {
    MergeOutcome out;
    // Null workbooks are left out, so their file's picks find nothing and are skipped like missing
    // files.
    std::map<QString, std::vector<SourceSheet>> indexed;
    for (const auto& [file, wb] : sources)
        if (wb) indexed[file] = index_source(*wb);
    std::map<QString, TargetSheet> state;

    // A sheet made here starts empty at row 1, while an existing one is scanned once; the returned
    // state pointer stays valid because std::map never moves its elements on insertion.
    auto sheet_state = [&](const QString& name) -> std::pair<xlsx::Sheet*, TargetSheet*> {
        auto it = state.find(name);
        if (it != state.end()) return {&target->sheet(name), &it->second};
        xlsx::Sheet* sh = nullptr;
        TargetSheet t;
        if (!target) {
            target = xlsx::Workbook::create(name);
            sh = &target->sheet(name);
            out.sheets_created << name;
        } else if (!target->has_sheet(name)) {
            sh = &target->append_sheet(name);
            out.sheets_created << name;
        } else {
            sh = &target->sheet(name);
            t = scan_target(*sh);
        }
        t.started = true;
        return {sh, &state.emplace(name, std::move(t)).first->second};
    };

    for (const ImportRow& pick : chosen) {
        auto src = indexed.find(pick.file);
        if (src == indexed.end()) continue;
        for (const SourceSheet& s : src->second) {
            auto row_it = s.rows.constFind(pick.id);
            if (row_it == s.rows.constEnd()) continue;
            // The target sheet is looked up only once a row for it exists, so a sheet or the
            // workbook is created only when it will receive a row.
            auto [sh, t] = sheet_state(s.name);
            // The check is per sheet and includes ids written earlier in this run, so an id chosen
            // twice is reported on its second pick.
            if (t->ids.contains(pick.id)) {
                add_duplicate(out.duplicates, s.name, pick.id);
                continue;
            }
            while (t->occupied.count(t->next)) ++t->next;
            for (const xlsx::RowCell& c : *row_it)
                if (!c.value.is_empty() || !c.value.formula.isEmpty()) sh->set_value(t->next, c.column, c.value);
            t->ids.insert(pick.id);
            t->occupied.insert(t->next);
            ++t->next;
            // Counts one per sheet written: an id found in three sheets adds 3.
            ++out.rows_written;
        }
    }
    return out;
}

}  // namespace library
