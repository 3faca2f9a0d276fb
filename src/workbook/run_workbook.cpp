/*
 * Records every sheet, rename, column width and row a run writes into its held workbook. When a
 * save finds the file changed or gone, the workbook is read again and all of that is put back on
 * top. Writes go through RunWorkbook, which places each row with place_row() and logs it in
 * RunWrites. save() tries the workbook through save_checked, else the recovery copy. It tracks, as
 * indices into the recorded rows, which results each file still lacks for report_unsaved().
 */
#include "workbook/run_workbook.h"

#include <algorithm>

#include "core/app_state.h"
#include "platform/ooxml/package.h"
#include "workbook/project_workbook.h"
#include "workbook/recovery_copy.h"

namespace {

// A file changed again each time it was read again: the save gives up after this many reads.
constexpr int kReadsPerSave = 3;

void warn(const QString& m) { state::app_logger().warning(m); }
void error(const QString& m) { state::app_logger().error(m); }

// A load error carries its own detail; any other exception falls back to what() read as UTF-8.
QString why_of(const std::exception& e) {
    if (const auto* load = dynamic_cast<const project_workbook::WorkbookLoadError*>(&e)) return load->detail();
    return QString::fromUtf8(e.what());
}

void log_read_again(const QString& path) {
    warn(QStringLiteral("⚠️ 출제 중에 다른 프로그램이 엑셀 파일을 바꾸어 파일을 다시 읽었습니다. 다른 프로그램이 바꾼 "
                        "내용은 그대로 두고 출제 결과를 이어서 저장합니다. (파일 경로: %1)")
             .arg(path));
}

void log_written_back(const QString& path) {
    warn(QStringLiteral("⚠️ 출제 중에 엑셀 파일이 지워져, 지금까지의 출제 결과를 모두 담아 파일을 다시 만들었습니다. "
                        "(파일 경로: %1)")
             .arg(path));
}

}  // namespace

// Column 1 (A) holds the key. A row without an A cell has an empty key, which place_row() matches
// to no row.
QString RunRow::key() const {
    const auto a = cells.find(1);
    return a == cells.end() ? QString() : a->second;
}

void write_run_row(xlsx::Sheet& sheet, int row, const RunRow& cells) {
    for (const auto& [column, text] : cells.cells) {
        sheet.set_text(row, column, text);
        if (cells.wrap) sheet.set_wrap_text(row, column, true);
    }
}

RowPlace place_row(const xlsx::Sheet& sheet, const QString& key, int occurrence) {
    bool near = false;
    if (!key.isEmpty()) {
        int seen = 0;
        // Only string cells in A are compared, so a number typed in A never matches a key.
        for (const int r : project_workbook::used_rows(sheet)) {
            const xlsx::CellValue a = sheet.cell(r, 1);
            if (a.type != xlsx::CellValue::Type::String) continue;
            if (a.text == key) {
                // Exact matches are counted from 1. With occurrence 2, the first exact match is
                // skipped and the second is returned.
                if (++seen < occurrence) continue;
                const QString c = sheet.text(r, 3).trimmed();
                return {.row = r, .by = RowPlace::By::Key, .done = !c.isEmpty() && c != QStringLiteral("Error")};
            }
            // A match only after trimming is remembered but the scan goes on, since an exact match
            // further down still wins.
            near = near || a.text.trimmed() == key;
        }
    }
    // The near row keeps its own id, so the new row goes after the last row instead of into it.
    if (near) return {.row = project_workbook::row_after_last(sheet), .by = RowPlace::By::NearKey};
    // The 3 asks for a row blank across A-C.
    return {.row = project_workbook::first_blank_row(sheet, 3), .by = RowPlace::By::Blank};
}

// copy_ takes references to wrote_ and known_, which are declared before it and so already built.
// The version the file was loaded at becomes the first known one.
RunWorkbook::RunWorkbook(std::unique_ptr<xlsx::Workbook> book, std::function<void(const file_version::Written&)> saved)
    : book_(std::move(book)),
      path_(book_->path()),
      sheets_at_start_(book_->sheet_names()),
      saved_(std::move(saved)),
      copy_(std::make_unique<RecoveryCopy>(path_, *book_, wrote_, known_)) {
    if (const file_version::Held held = book_->held_version()) knows(held.version());
}

RunWorkbook::~RunWorkbook() = default;

const QString& RunWorkbook::recovery_path() const { return copy_->path(); }

// read_ always moves to the latest version. known_ keeps each digest once, and a version without a
// digest is never added to it.
void RunWorkbook::knows(const file_version::Version& v) {
    read_ = v;
    if (v.digest && std::none_of(known_.begin(), known_.end(), [&](const auto& k) { return k.digest == v.digest; }))
        known_.push_back(v);
}

// ---- writing ----------------------------------------------------------------------------------

void RunWrites::wrote_sheet(const QString& name) {
    // Each sheet is kept once, in first-write order; put_back() remakes missing sheets in this
    // order.
    if (std::find(sheets_.begin(), sheets_.end(), name) == sheets_.end()) sheets_.push_back(name);
}

void RunWrites::renamed(const QString& from, const QString& to) {
    // Renames are kept in order so put_back() can replay them.
    renames_.emplace_back(from, to);
    for (QString& s : sheets_)
        if (s == from) s = to;
    // The index is rebuilt because its keys include the sheet name. For example, (Sheet1, k, 1)
    // becomes (Sheet2, k, 1) after Sheet1 is renamed Sheet2.
    index_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].sheet == from) rows_[i].sheet = to;
        index_[{rows_[i].sheet, rows_[i].key, rows_[i].occurrence}] = i;
    }
    // Widths recorded under the old name now belong to the new one.
    if (auto widths = widths_.extract(from)) {
        widths.key() = to;
        widths_.insert(std::move(widths));
    }
}

void RunWrites::gave_widths(const QString& sheet, const std::map<int, double>& widths) {
    // Widths merge per column: a later call for the same sheet overrides only the columns it
    // names.
    std::map<int, double>& kept = widths_[sheet];
    for (const auto& [column, width] : widths) kept[column] = width;
    wrote_sheet(sheet);
}

size_t RunWrites::wrote_row(const WrittenRow& row) {
    // An entry is inserted only for a new (sheet, key, occurrence). Its index is rows_.size(), the
    // slot push_back then fills.
    const auto [it, added] = index_.try_emplace({row.sheet, row.key, row.occurrence}, rows_.size());
    if (added) {
        rows_.push_back(row);
    } else {
        // a later write of the same row (an exam's item into the row the exam was made
        // with): its cells join what was written before
        WrittenRow& same = rows_[it->second];
        same.row = row.row;
        same.cells.wrap = row.cells.wrap;
        for (const auto& [column, text] : row.cells.cells) same.cells.cells[column] = text;
        // Once a result, always a result: a later Layout write doesn't clear the flag.
        same.result = same.result || row.result;
    }
    wrote_sheet(row.sheet);
    return it->second;
}

void RunWorkbook::make_sheet(const QString& name) {
    book_->append_sheet(name);
    // Recording the sheet lets a re-read file that lacks it get it made again.
    wrote_.wrote_sheet(name);
}

void RunWorkbook::rename_sheet(const QString& from, const QString& to) {
    book_->rename_sheet(from, to);
    wrote_.renamed(from, to);
}

void RunWorkbook::set_column_widths(const QString& sheet, const std::map<int, double>& widths) {
    xlsx::Sheet& s = book_->sheet(sheet);
    // Only differing widths are set, so equal widths leave the sheet untouched.
    for (const auto& [column, width] : widths)
        if (s.column_width(column) != width) s.set_column_width(column, width);
    wrote_.gave_widths(sheet, widths);
}

bool RunWorkbook::write_row(const QString& sheet, const RunRow& row, int occurrence, RowIs is, const QString& found_by) {
    xlsx::Sheet& s = book_->sheet(sheet);
    // The recorded key is `found_by` when given, so put_back() can still find the row after A was
    // rewritten.
    const QString key = found_by.isEmpty() ? row.key() : found_by;
    const RowPlace at = place_row(s, key, occurrence);
    // A result aimed at a done row is refused before anything is written or recorded. Layout rows
    // are written regardless.
    if (is == RowIs::Result && at.done) return false;
    write_run_row(s, at.row, row);
    const size_t i = wrote_.wrote_row({sheet, key, occurrence, at.row, row, is == RowIs::Result});
    // The merged entry decides, so a row recorded earlier as a result still counts after a Layout
    // write.
    if (wrote_.rows()[i].result) {
        // Sets, so rewriting the same row doesn't count it twice in report_unsaved().
        not_in_workbook_.insert(i);
        in_no_file_.insert(i);
    }
    return true;
}

// ---- putting back ------------------------------------------------------------------------------

void RunWrites::put_back(std::unique_ptr<xlsx::Workbook> fresh, xlsx::Workbook& held) {
    // Renames are replayed first so rows and widths recorded under the new names find their
    // sheets. A rename is skipped when the fresh file lacks the old name or already has the new
    // one.
    for (const auto& [from, to] : renames_)
        if (fresh->has_sheet(from) && !fresh->has_sheet(to)) fresh->rename_sheet(from, to);
    std::set<QString> made_again;
    for (const QString& name : sheets_) {
        // A missing sheet is appended empty and noted; its rows then keep their recorded positions
        // instead of being searched for.
        if (fresh->has_sheet(name)) continue;
        fresh->append_sheet(name);
        made_again.insert(name);
    }
    for (const auto& [name, widths] : widths_) {
        xlsx::Sheet& s = fresh->sheet(name);
        for (const auto& [column, width] : widths)
            if (s.column_width(column) != width) s.set_column_width(column, width);
    }
    // in the order written, so the first blank row goes to the row written first
    for (WrittenRow& w : rows_) {
        xlsx::Sheet& s = fresh->sheet(w.sheet);
        if (!made_again.count(w.sheet)) {
            // by the key written into A; else by the key it was found by
            RowPlace at = place_row(s, w.cells.key(), w.occurrence);
            // The search repeats by the found-by key only when the A key found no exact match and
            // the two keys differ.
            if (at.by != RowPlace::By::Key && w.cells.key() != w.key) at = place_row(s, w.key, w.occurrence);
            w.row = at.row;
            // the row holds a question: the run's own, or another program's edit of it
            if (at.done) continue;
        }
        // In a remade sheet, w.row keeps the row number the row had before.
        write_run_row(s, w.row, w.cells);
    }
    // `held` stays the same object; the old content, now in `fresh`, is destroyed on return.
    held.swap(*fresh);
}

SaveAttempt save_checked(xlsx::Workbook& held, RunWrites& wrote, const xlsx::SaveOptions& options,
                         const std::function<std::unique_ptr<xlsx::Workbook>()>& read_again,
                         const std::function<void()>& said_read_again) {
    // `reads` counts re-reads. Each ChangedOnDisk refusal below the limit leads to one read_again,
    // one put_back and another save.
    for (int reads = 0;; ++reads) {
        try {
            return {.written = held.save(options)};
        } catch (const xlsx::Error& e) {
            // Any other package error ends the attempt at once with its message.
            if (e.kind() != xlsx::ErrorKind::ChangedOnDisk) return {.why = e.message()};
            if (reads == kReadsPerSave) return {.why = QStringLiteral("다른 프로그램이 파일을 계속 바꾸고 있습니다")};
        } catch (const std::exception& e) {
            return {.why = QString::fromUtf8(e.what())};
        }
        try {
            wrote.put_back(read_again(), held);
        } catch (const std::exception& e) {
            // A file that no longer reads as a workbook marks the attempt unreadable, which
            // left_workbook() logs with its own wording.
            return {.why = why_of(e), .unreadable = true};
        }
        // Logged only after the put-back succeeded.
        said_read_again();
    }
}

// ---- saving -------------------------------------------------------------------------------------

RunWorkbook::Saved RunWorkbook::save(const xlsx::SaveOptions& options) {
    if (into_workbook(options)) return Saved::Workbook;
    QString why;
    if (copy_->take(options, &why)) {
        // The copy now holds every result, so in_no_file_ empties. not_in_workbook_ stays until
        // the workbook itself takes them.
        in_no_file_.clear();
        said_nowhere_ = false;
        return Saved::RecoveryCopy;
    }
    // This error is logged once per spell of failures; a later success of either file resets the
    // flag.
    if (!said_nowhere_)
        error(QStringLiteral("⚠️ 출제 결과를 복구 파일에도 저장하지 못했습니다: %1 지금까지의 출제 결과는 프로그램이 "
                             "가지고 있으며, 저장할 때마다 엑셀 파일과 복구 파일에 다시 저장해 봅니다.")
                  .arg(why));
    said_nowhere_ = true;
    return Saved::Nowhere;
}

bool RunWorkbook::into_workbook(const xlsx::SaveOptions& options) {
    // When the held workbook's path is no longer path_ (the recovery copy holds it), the workbook
    // must be read again before it can be saved.
    const SaveAttempt a = book_->path() == path_ ? save_into_workbook(options) : back_into_workbook(options);
    if (!a.written) {
        left_workbook(a);
        return false;
    }
    saved_into_workbook(*a.written);
    return true;
}

std::unique_ptr<xlsx::Workbook> RunWorkbook::read_workbook() {
    std::unique_ptr<xlsx::Workbook> fresh = project_workbook::load_workbook_with_retry(path_);
    if (const file_version::Held held = fresh->held_version()) knows(held.version());
    return fresh;
}

SaveAttempt RunWorkbook::save_into_workbook(const xlsx::SaveOptions& options) {
    // Checked before the save. A file missing now is written back by it, and this is logged only
    // if that save succeeds.
    const bool deleted = !ooxml::name_taken(path_);
    const SaveAttempt a =
        save_checked(*book_, wrote_, options, [this] { return read_workbook(); }, [this] { log_read_again(path_); });
    if (a.written && deleted) log_written_back(path_);
    return a;
}

// The held workbook belongs to the recovery copy: back into the workbook only by reading it
// again, everything put back, and the same checked save; a workbook deleted meanwhile is
// written back whole where nothing took its name.
SaveAttempt RunWorkbook::back_into_workbook(const xlsx::SaveOptions& options) {
    if (!ooxml::name_taken(path_)) {
        try {
            xlsx::SaveOptions o = options;
            // `exclusive` makes the save fail with Exists if something took the name meanwhile;
            // that case falls through to reading the file.
            o.exclusive = true;
            const file_version::Written w = book_->save_as(path_, o);
            log_written_back(path_);
            return {.written = w};
        } catch (const xlsx::Error& e) {
            if (e.kind() != xlsx::ErrorKind::Exists) return {.why = e.message()};
        }
    }
    // a workbook only its permissions refuse is not worth reading again
    if (const QString refused = ooxml::refuses_writes(path_); !refused.isEmpty()) return {.why = refused};
    // Kept to compare with the version read, since read_workbook() updates read_ through knows().
    const std::optional<file_version::Version> before = read_;
    try {
        wrote_.put_back(read_workbook(), *book_);
    } catch (const std::exception& e) {
        return {.why = why_of(e), .unreadable = true};
    }
    // changed since the run last read or wrote it
    if (!before || !read_ || !file_version::same(*before, *read_)) log_read_again(path_);
    // The save takes the same checked path, which retries if the file changes again.
    return save_into_workbook(options);
}

void RunWorkbook::saved_into_workbook(const file_version::Written& w) {
    // The notice that everything is back is logged only after a failure was logged, closing that
    // spell.
    if (said_failure_)
        warn(QStringLiteral("엑셀 파일에 다시 저장했습니다. 지금까지의 출제 결과가 모두 엑셀 파일에 있습니다. (파일 경로: %1)")
                 .arg(path_));
    said_failure_ = false;
    failure_.clear();
    said_nowhere_ = false;
    not_in_workbook_.clear();
    in_no_file_.clear();
    // The version written becomes the one read, so the next save is checked against it.
    knows(w.to);
    if (saved_) saved_(w);
}

void RunWorkbook::left_workbook(const SaveAttempt& a) {
    // Logged once per spell, while failure_ always takes the latest reason.
    if (!said_failure_)
        error(a.unreadable ? QStringLiteral("⚠️ 출제 중에 다른 프로그램이 바꾼 엑셀 파일을 엑셀 파일로 읽을 수 없어 저장하지 "
                                            "못했습니다: %1 (파일 경로: %2)")
                                 .arg(a.why, path_)
                           : QStringLiteral("⚠️ 엑셀 파일에 저장하지 못했습니다: %1 (파일 경로: %2)").arg(a.why, path_));
    said_failure_ = true;
    failure_ = a.why;
}

void RunWorkbook::report_unsaved() const {
    // Nothing lacking from the workbook means nothing to report, whether or not a copy was made.
    if (not_in_workbook_.empty()) return;
    const size_t lacking = not_in_workbook_.size();
    const size_t nowhere = in_no_file_.size();
    const QString& copy = copy_->path();
    // No copy path means no copy was ever written, so every lacking result is in no file.
    // Otherwise the counts split: for example, 5 lacking with 2 nowhere means 3 are in the copy.
    if (copy.isEmpty())
        error(QStringLiteral("⚠️ 출제 결과 %1개를 엑셀 파일에도 복구 파일에도 저장하지 못했습니다. (파일 경로: %2)")
                  .arg(lacking)
                  .arg(path_));
    else if (nowhere == 0)
        error(QStringLiteral("⚠️ 출제 결과 %1개를 엑셀 파일에 저장하지 못했습니다. 모든 출제 결과는 복구 파일에 있습니다. "
                             "(복구 파일 경로: %2)")
                  .arg(lacking)
                  .arg(copy));
    else
        error(QStringLiteral("⚠️ 출제 결과 %1개를 엑셀 파일에 저장하지 못했습니다. 그중 %2개는 복구 파일에 있고(복구 파일 "
                             "경로: %3), %4개는 어느 파일에도 저장하지 못했습니다.")
                  .arg(lacking)
                  .arg(lacking - nowhere)
                  .arg(copy)
                  .arg(nowhere));
}
