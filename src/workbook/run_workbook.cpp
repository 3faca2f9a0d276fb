#include "workbook/run_workbook.h"

#include <memory>

#include "core/app_state.h"
#include "workbook/project_workbook.h"

namespace {

// A file changed again each time it was read again: the save gives up after this many reads.
constexpr int kReadsPerSave = 3;

// The row of `theirs` that takes the run's row `row` whose A holds `id`.
int place(const xlsx::Sheet& theirs, int row, const QString& id) {
    if (!id.isEmpty()) {
        if (theirs.text(row, 1) == id) return row;
        for (const int r : project_workbook::used_rows(theirs))
            if (theirs.text(r, 1) == id) return r;
    }
    return project_workbook::first_blank_row(theirs, 3);
}

// The cells of a row as the run wrote them (wrapped, as its writers wrap them).
void copy_row(const xlsx::Sheet& from, int row, xlsx::Sheet& to, int to_row) {
    for (const xlsx::StoredCell& c : from.stored_cells(row)) {
        to.set_stored(to_row, c.column, c.value);
        if (!c.value.is_empty()) to.set_wrap_text(to_row, c.column, true);
    }
}

}  // namespace

void RunWorkbook::wrote_row(const QString& sheet, int row) { waiting_[sheet].insert(row); }

void RunWorkbook::made_sheet(const QString& sheet) { waiting_[sheet]; }

void RunWorkbook::save(const xlsx::SaveOptions& options) {
    for (int reads = 0;; ++reads) {
        try {
            book_.save(options);
            waiting_.clear();
            return;
        } catch (const xlsx::Error& e) {
            if (e.kind() != xlsx::ErrorKind::ChangedOnDisk || reads == kReadsPerSave) throw;
        }
        read_again();
    }
}

void RunWorkbook::read_again() {
    const QString path = book_.path();
    std::unique_ptr<xlsx::Workbook> fresh = project_workbook::load_workbook_with_retry(path);
    std::map<QString, std::set<int>> placed;  // where the waiting rows are now
    for (const auto& [name, rows] : waiting_) {
        if (!book_.has_sheet(name)) continue;
        const xlsx::Sheet& mine = book_.sheet(name);
        std::set<int>& now = placed[name];
        if (!fresh->has_sheet(name)) {
            xlsx::Sheet& copy = fresh->append_sheet(name);
            for (const int r : project_workbook::used_rows(mine)) copy_row(mine, r, copy, r);
            for (int c = 1; c <= mine.max_column(); ++c)
                if (const std::optional<double> width = mine.column_width(c)) copy.set_column_width(c, *width);
            now = rows;
            continue;
        }
        xlsx::Sheet& theirs = fresh->sheet(name);
        for (const int r : rows) {
            const int to = place(theirs, r, mine.text(r, 1));
            copy_row(mine, r, theirs, to);
            now.insert(to);
        }
    }
    book_.swap(*fresh);
    waiting_ = std::move(placed);
    state::app_logger().warning(
        QStringLiteral("⚠️ 출제 중에 다른 프로그램이 엑셀 파일을 바꾸어 파일을 다시 읽었습니다. 다른 프로그램이 바꾼 "
                       "내용은 그대로 두고 출제 결과를 이어서 저장합니다. (파일 경로: %1)")
            .arg(path));
}
