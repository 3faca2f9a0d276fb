#include "workbook/run_workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/app_state.h"
#include "workbook/project_workbook.h"
#include "workbook/workbook_backups.h"

namespace {

// A file changed again each time it was read again: the save gives up after this many reads.
constexpr int kReadsPerSave = 3;

void warn(const QString& m) { state::app_logger().warning(m); }
void error(const QString& m) { state::app_logger().error(m); }

QString why_of(const std::exception& e) {
    if (const auto* load = dynamic_cast<const project_workbook::WorkbookLoadError*>(&e)) return load->detail();
    return QString::fromUtf8(e.what());
}

// The workbook on disk is not one that can be read again.
std::runtime_error unreadable(const std::exception& e) {
    return std::runtime_error(
        QStringLiteral("다른 프로그램이 바꾼 엑셀 파일을 다시 읽지 못했습니다: %1").arg(why_of(e)).toStdString());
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

// A recovery copy's name beside the workbook: "<stem>_출제결과_복구본_<date>_<time>.xlsx".
QString recovery_name(const QString& workbook_path, const QString& folder) {
    const QFileInfo fi(workbook_path);
    const QString stem = QStringLiteral("%1_출제결과_복구본_%2")
                             .arg(fi.completeBaseName(), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString name = stem + QStringLiteral(".xlsx");
    for (int n = 2; QFileInfo::exists(QDir(folder).filePath(name)); ++n) name = QStringLiteral("%1_%2.xlsx").arg(stem).arg(n);
    return QDir(folder).filePath(name);
}

}  // namespace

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

RunWorkbook::RunWorkbook(std::unique_ptr<xlsx::Workbook> book) : book_(std::move(book)), path_(book_->path()) {}

RunWorkbook::~RunWorkbook() = default;

// ---- writing ----------------------------------------------------------------------------------

void RunWorkbook::note_sheet(const QString& name) {
    if (std::find(sheets_.begin(), sheets_.end(), name) == sheets_.end()) sheets_.push_back(name);
}

void RunWorkbook::make_sheet(const QString& name) {
    book_->append_sheet(name);
    note_sheet(name);
}

void RunWorkbook::rename_sheet(const QString& from, const QString& to) {
    book_->rename_sheet(from, to);
    renames_.emplace_back(from, to);
    for (QString& s : sheets_)
        if (s == from) s = to;
    index_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].sheet == from) rows_[i].sheet = to;
        index_[{rows_[i].sheet, rows_[i].key, rows_[i].occurrence}] = i;
    }
    if (auto widths = widths_.extract(from)) {
        widths.key() = to;
        widths_.insert(std::move(widths));
    }
}

void RunWorkbook::set_column_widths(const QString& sheet, const std::map<int, double>& widths) {
    xlsx::Sheet& s = book_->sheet(sheet);
    std::map<int, double>& kept = widths_[sheet];
    for (const auto& [column, width] : widths) {
        if (s.column_width(column) != width) s.set_column_width(column, width);
        kept[column] = width;
    }
    note_sheet(sheet);
}

int RunWorkbook::place(const xlsx::Sheet& sheet, const QString& key, int occurrence) const {
    if (!key.isEmpty()) {
        int seen = 0;
        for (const int r : project_workbook::used_rows(sheet))
            if (sheet.text(r, 1) == key && ++seen == occurrence) return r;
    }
    return project_workbook::first_blank_row(sheet, 3);
}

void RunWorkbook::write_row(const QString& sheet, const RunRow& row, int occurrence, bool result) {
    xlsx::Sheet& s = book_->sheet(sheet);
    const QString key = row.key();
    const int at = place(s, key, occurrence);
    write_run_row(s, at, row);
    const auto [it, added] = index_.try_emplace({sheet, key, occurrence}, rows_.size());
    if (added) {
        rows_.push_back(Written{sheet, key, occurrence, at, row, result});
    } else {
        // a later write of the same row: its cells join what was written before
        Written& same = rows_[it->second];
        same.row = at;
        same.cells.wrap = row.wrap;
        for (const auto& [column, text] : row.cells) same.cells.cells[column] = text;
        same.result = same.result || result;
    }
    if (rows_[it->second].result) unsaved_.insert(it->second);
    note_sheet(sheet);
}

// ---- putting back ------------------------------------------------------------------------------

void RunWorkbook::put_back_into(std::unique_ptr<xlsx::Workbook> fresh) {
    for (const auto& [from, to] : renames_)
        if (fresh->has_sheet(from) && !fresh->has_sheet(to)) fresh->rename_sheet(from, to);
    std::set<QString> made_again;
    for (const QString& name : sheets_) {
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
    for (Written& w : rows_) {
        xlsx::Sheet& s = fresh->sheet(w.sheet);
        if (!made_again.count(w.sheet)) w.row = place(s, w.key, w.occurrence);
        write_run_row(s, w.row, w.cells);
    }
    book_->swap(*fresh);
}

void RunWorkbook::read_again() {
    put_back_into(project_workbook::load_workbook_with_retry(path_));
    log_read_again(path_);
}

// ---- saving -------------------------------------------------------------------------------------

void RunWorkbook::save(const xlsx::SaveOptions& options) {
    if (recovering_) {
        save_while_recovering(options);
        return;
    }
    const bool deleted = !QFileInfo::exists(path_);
    for (int reads = 0;; ++reads) {
        try {
            book_->save(options);
            break;
        } catch (const xlsx::Error& e) {
            if (e.kind() != xlsx::ErrorKind::ChangedOnDisk || reads == kReadsPerSave) {
                write_recovery();
                throw;
            }
        }
        try {
            read_again();
        } catch (const std::exception& e) {
            write_recovery();
            throw unreadable(e);
        }
    }
    unsaved_.clear();
    if (deleted) log_written_back(path_);
}

bool RunWorkbook::save_or_log(const xlsx::SaveOptions& options) {
    try {
        save(options);
        return true;
    } catch (const std::exception& e) {
        error(QStringLiteral("엑셀 파일을 저장하지 못했습니다: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void RunWorkbook::save_while_recovering(const xlsx::SaveOptions& options) {
    // the workbook first: it may be back (restored by the teacher, or deleted and free to
    // write anew); else the recovery copy takes the results
    if (!QFileInfo::exists(path_)) {
        try {
            book_->save_as(path_, options);
        } catch (const std::exception&) {
            book_->save(options);
            throw;
        }
        recovering_ = false;
        unsaved_.clear();
        log_written_back(path_);
        return;
    }
    std::unique_ptr<xlsx::Workbook> fresh;
    try {
        fresh = xlsx::Workbook::open(path_);
    } catch (const std::exception& e) {
        book_->save(options);
        throw unreadable(e);
    }
    put_back_into(std::move(fresh));
    recovering_ = false;
    log_read_again(path_);
    save(options);
}

std::unique_ptr<xlsx::Workbook> RunWorkbook::recovery_base() const {
    // the newest backup copy that opens whole, else an empty workbook: the rows put back
    // into it are every result of the run
    const QDir backups(state::backup_data_dir());
    const QString file_name = QFileInfo(path_).fileName();
    for (int k = state::MAX_BACKUPS; k >= 1; --k) {
        const QString slot = backups.filePath(workbook_backups::slot_file_name(file_name, k));
        if (!QFileInfo::exists(slot)) continue;
        try {
            return xlsx::Workbook::open(slot, xlsx::OpenOptions{.verify_sheets = true});
        } catch (const std::exception&) {
            // a damaged copy: an older one
        }
    }
    return xlsx::Workbook::create(project_workbook::kQueueSheet);
}

void RunWorkbook::write_recovery() {
    const bool first = recovery_.isEmpty();
    std::vector<QString> places;
    if (!first) places.push_back(recovery_);
    places.push_back(recovery_name(path_, QFileInfo(path_).absolutePath()));
    places.push_back(recovery_name(path_, state::backup_data_dir()));
    QString failure;
    // (never called while the run works on its copy: those saves go to the copy itself)
    for (const QString& place : places) {
        try {
            try {
                book_->save_as(place);
            } catch (const xlsx::Error& e) {
                // the file read was cut short or written into: its parts cannot be copied
                if (e.kind() != xlsx::ErrorKind::ChangedOnDisk) throw;
                put_back_into(recovery_base());
                book_->save_as(place);
            }
            recovering_ = true;
            recovery_ = book_->path();
            if (first)
                error(QStringLiteral("⚠️ 엑셀 파일에 저장하지 못해 지금까지의 출제 결과를 모두 복구 파일에 저장했습니다. "
                                     "출제는 계속하며, 엑셀 파일에 다시 저장할 수 있을 때까지 결과는 복구 파일에 "
                                     "저장합니다. (복구 파일 경로: %1)")
                          .arg(recovery_));
            return;
        } catch (const std::exception& e) {
            failure = why_of(e);
        }
    }
    error(QStringLiteral("⚠️ 출제 결과를 복구 파일에도 저장하지 못했습니다: %1").arg(failure));
}

void RunWorkbook::report_unsaved() const {
    if (unsaved_.empty()) return;
    if (recovering_)
        error(QStringLiteral("⚠️ 출제 결과 %1개를 엑셀 파일에 저장하지 못했습니다. 모든 출제 결과는 복구 파일에 있습니다. "
                             "(복구 파일 경로: %2)")
                  .arg(unsaved_.size())
                  .arg(recovery_));
    else
        error(QStringLiteral("⚠️ 출제 결과 %1개를 엑셀 파일에 저장하지 못했고, 복구 파일도 만들지 못했습니다. (파일 경로: %2)")
                  .arg(unsaved_.size())
                  .arg(path_));
}
