#include "workbook/run_workbook.h"

#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/ooxml/package.h"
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

// The n-th candidate name of a recovery copy in `folder`: "<stem>_출제결과_복구본_<date>_<time>
// [_n].xlsx", the workbook's stem shortened so that the name fits the file system.
QString recovery_name(const QString& workbook_path, const QString& folder, const QString& stamp, int n) {
    const QString tail = QStringLiteral("_출제결과_복구본_") + stamp + (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) +
                         QStringLiteral(".xlsx");
    const QString stem = atomic_file::shortened_name(QFileInfo(workbook_path).completeBaseName(),
                                                     atomic_file::kMaxNameBytes - QFile::encodeName(tail).size());
    return QDir(folder).filePath(stem + tail);
}

// A workbook read from a file into memory: it belongs to no path (save_as gives it one).
std::unique_ptr<xlsx::Workbook> read_into_memory(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(f.errorString().toStdString());
    const QByteArray bytes = f.readAll();
    return xlsx::Workbook::open_bytes(bytes.toStdString(), xlsx::OpenOptions{.verify_sheets = true});
}

// Every cell of `from` written into `to`, which is emptied first.
void copy_cells(const xlsx::Sheet& from, xlsx::Sheet& to) {
    to.remove_all_rows();
    for (const int r : from.used_rows())
        for (const xlsx::StoredCell& c : from.stored_cells(r)) to.set_stored(r, c.column, c.value);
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

RowPlace place_row(const xlsx::Sheet& sheet, const QString& key, int occurrence) {
    bool near = false;
    if (!key.isEmpty()) {
        int seen = 0;
        for (const int r : project_workbook::used_rows(sheet)) {
            const xlsx::CellValue a = sheet.cell(r, 1);
            if (a.type != xlsx::CellValue::Type::String) continue;
            if (a.text == key) {
                if (++seen < occurrence) continue;
                const QString c = sheet.text(r, 3).trimmed();
                return {r, true, !c.isEmpty() && c != QStringLiteral("Error"), false};
            }
            near = near || a.text.trimmed() == key;
        }
    }
    if (near) return {project_workbook::row_after_last(sheet), false, false, true};
    return {project_workbook::first_blank_row(sheet, 3), false, false, false};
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

bool RunWorkbook::write_row(const QString& sheet, const RunRow& row, int occurrence, RowIs is, const QString& found_by) {
    const bool result = is == RowIs::Result;
    xlsx::Sheet& s = book_->sheet(sheet);
    const QString key = found_by.isEmpty() ? row.key() : found_by;
    const RowPlace at = place_row(s, key, occurrence);
    if (result && at.done) return false;
    write_run_row(s, at.row, row);
    const auto [it, added] = index_.try_emplace({sheet, key, occurrence}, rows_.size());
    if (added) {
        rows_.push_back(Written{sheet, key, occurrence, at.row, row, result});
    } else {
        // a later write of the same row (an exam's item into the row the exam was made
        // with): its cells join what was written before
        Written& same = rows_[it->second];
        same.row = at.row;
        same.cells.wrap = row.wrap;
        for (const auto& [column, text] : row.cells) same.cells.cells[column] = text;
        same.result = same.result || result;
    }
    if (rows_[it->second].result) {
        not_in_workbook_.insert(it->second);
        in_no_file_.insert(it->second);
    }
    note_sheet(sheet);
    return true;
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
        if (!made_again.count(w.sheet)) {
            // by the key written into A; else by the key it was found by
            RowPlace at = place_row(s, w.cells.key(), w.occurrence);
            if (!at.by_key && w.cells.key() != w.key) at = place_row(s, w.key, w.occurrence);
            w.row = at.row;
            // the row holds a question: the run's own, or another program's edit of it
            if (at.done) continue;
        }
        write_run_row(s, w.row, w.cells);
    }
    book_->swap(*fresh);
}

std::unique_ptr<xlsx::Workbook> RunWorkbook::rebuilt() const {
    // the newest backup copy that opens whole, else an empty workbook
    std::unique_ptr<xlsx::Workbook> base;
    QString slot_used;
    const QDir backups(state::backup_data_dir());
    const QString file_name = QFileInfo(path_).fileName();
    for (int k = state::MAX_BACKUPS; k >= 1 && !base; --k) {
        const QString slot = backups.filePath(workbook_backups::slot_file_name(file_name, k));
        if (!QFileInfo::exists(slot)) continue;
        try {
            base = read_into_memory(slot);
            slot_used = slot;
        } catch (const std::exception&) {
            // a damaged copy: an older one
        }
    }
    if (!base) base = xlsx::Workbook::create(project_workbook::kQueueSheet);

    // the sheets as the run holds them: whole where it holds them in memory (대기열 among
    // them, with the passages still to make), else as the backup has them, else lost
    QStringList from_backup, lost;
    const QStringList names = book_->sheet_names();
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (book_->sheet_in_memory(name)) {
            xlsx::Sheet& to = base->has_sheet(name) ? base->sheet(name) : base->append_sheet(name);
            try {
                copy_cells(book_->sheet(name), to);
                // the run's rows as their writers wrote them (wrapped or not)
                for (const Written& w : rows_)
                    if (w.sheet == name) write_run_row(to, w.row, w.cells);
            } catch (const std::exception&) {
                lost << name;  // a text it still had to read from the damaged file
            }
        } else if (base->has_sheet(name)) {
            from_backup << name;
        } else {
            lost << name;
            base->append_sheet(name);
        }
        base->move_sheet(name, i);
    }
    for (const QString& name : base->sheet_names())
        if (!names.contains(name) && base->sheet_count() > 1) base->remove_sheet(name);
    if (!from_backup.isEmpty())
        warn(QStringLiteral("⚠️ 엑셀 파일이 손상되어 다음 시트는 백업 파일에 있던 내용으로 복구 파일에 담았습니다: %1 "
                            "(백업 파일: %2)")
                 .arg(from_backup.join(QStringLiteral(", ")), slot_used));
    if (!lost.isEmpty())
        error(QStringLiteral("⚠️ 엑셀 파일이 손상되어 다음 시트의 내용은 복구 파일에 담지 못했습니다: %1")
                  .arg(lost.join(QStringLiteral(", "))));
    return base;
}

// ---- saving -------------------------------------------------------------------------------------

RunWorkbook::Saved RunWorkbook::save(const xlsx::SaveOptions& options) {
    if (home_ == Home::Workbook ? save_into_workbook(options) : try_workbook_again(options)) {
        saved_in_workbook();
        return Saved::Workbook;
    }
    return save_into_copy(options);
}

void RunWorkbook::saved_in_workbook() {
    if (left_ != Left::No)
        warn(QStringLiteral("엑셀 파일에 다시 저장했습니다. 지금까지의 출제 결과가 모두 엑셀 파일에 있습니다. (파일 경로: %1)")
                 .arg(path_));
    left_ = Left::No;
    failure_.clear();
    workbook_seen_.reset();
    said_nowhere_ = false;
    not_in_workbook_.clear();
    in_no_file_.clear();
}

void RunWorkbook::leave_workbook(Left why, const QString& reason) {
    if (left_ == Left::No)
        error(why == Left::Unreadable
                  ? QStringLiteral("⚠️ 출제 중에 다른 프로그램이 바꾼 엑셀 파일을 엑셀 파일로 읽을 수 없어 저장하지 "
                                   "못했습니다: %1 (파일 경로: %2)")
                        .arg(reason, path_)
                  : QStringLiteral("⚠️ 엑셀 파일에 저장하지 못했습니다: %1 (파일 경로: %2)").arg(reason, path_));
    left_ = why;
    failure_ = reason;
    workbook_seen_ = ooxml::version_of(path_);
    if (home_ == Home::Workbook) home_ = Home::Memory;
}

// The held workbook belongs to the workbook's file: saved, read again as often as another
// program changed it.
bool RunWorkbook::save_into_workbook(const xlsx::SaveOptions& options) {
    const bool deleted = !QFileInfo::exists(path_);
    for (int reads = 0;; ++reads) {
        try {
            book_->save(options);
            if (deleted) log_written_back(path_);
            return true;
        } catch (const xlsx::Error& e) {
            if (e.kind() != xlsx::ErrorKind::ChangedOnDisk) {
                leave_workbook(Left::Unwritable, e.message());
                return false;
            }
            if (reads == kReadsPerSave) {
                leave_workbook(Left::Unwritable, QStringLiteral("다른 프로그램이 엑셀 파일을 계속 바꾸고 있습니다"));
                return false;
            }
        } catch (const std::exception& e) {
            leave_workbook(Left::Unwritable, QString::fromUtf8(e.what()));
            return false;
        }
        std::unique_ptr<xlsx::Workbook> fresh;
        try {
            fresh = project_workbook::load_workbook_with_retry(path_);
        } catch (const std::exception& e) {
            leave_workbook(Left::Unreadable, why_of(e));
            return false;
        }
        put_back_into(std::move(fresh));
        log_read_again(path_);
    }
}

// While the results go elsewhere: the workbook again, when it can take them.
bool RunWorkbook::try_workbook_again(const xlsx::SaveOptions& options) {
    const std::optional<file_stamps::Version> now = ooxml::version_of(path_);
    if (!now) {
        // gone: written back whole
        try {
            book_->save_as(path_, options);
        } catch (const std::exception& e) {
            failure_ = why_of(e);
            return false;
        }
        home_ = Home::Workbook;
        log_written_back(path_);
        return true;
    }
    const bool changed = !workbook_seen_ || !file_stamps::same_content(*workbook_seen_, *now);
    if (!changed) {
        // as it was when it could not be used: a file that does not read as a workbook
        // stays untouched; one that could not be written is tried again
        if (left_ == Left::Unreadable) return false;
        try {
            book_->save_as(path_, options);
        } catch (const std::exception& e) {
            failure_ = why_of(e);
            workbook_seen_ = ooxml::version_of(path_);
            return false;
        }
        home_ = Home::Workbook;
        return true;
    }
    // another program changed it since: read it again
    std::unique_ptr<xlsx::Workbook> fresh;
    try {
        fresh = xlsx::Workbook::open(path_);
    } catch (const std::exception& e) {
        left_ = Left::Unreadable;
        failure_ = why_of(e);
        workbook_seen_ = now;
        return false;
    }
    put_back_into(std::move(fresh));
    home_ = Home::Workbook;
    log_read_again(path_);
    return save_into_workbook(options);
}

RunWorkbook::Saved RunWorkbook::save_into_copy(const xlsx::SaveOptions& options) {
    QString why;
    if (home_ == Home::Copy) {
        for (int reads = 0;; ++reads) {
            try {
                book_->save(options);
                copy_written_ = ooxml::version_of(copy_);
                in_no_file_.clear();
                said_nowhere_ = false;
                return Saved::RecoveryCopy;
            } catch (const xlsx::Error& e) {
                why = e.message();
                if (e.kind() != xlsx::ErrorKind::ChangedOnDisk || reads == kReadsPerSave) break;
            } catch (const std::exception& e) {
                why = QString::fromUtf8(e.what());
                break;
            }
            // another program saved the copy (the teacher, after reading the log): read
            // again, everything put back
            try {
                put_back_into(xlsx::Workbook::open(copy_));
                warn(QStringLiteral("⚠️ 다른 프로그램이 복구 파일을 바꾸어 복구 파일을 다시 읽었습니다. 바뀐 내용은 그대로 "
                                    "두고 출제 결과를 이어서 저장합니다. (복구 파일 경로: %1)")
                         .arg(copy_));
            } catch (const std::exception&) {
                // no longer a workbook: a new copy takes everything
                home_ = Home::Memory;
                break;
            }
        }
    }
    if (home_ != Home::Copy && write_new_copy(options, &why)) {
        in_no_file_.clear();
        said_nowhere_ = false;
        return Saved::RecoveryCopy;
    }
    if (!said_nowhere_)
        error(QStringLiteral("⚠️ 출제 결과를 복구 파일에도 저장하지 못했습니다: %1 지금까지의 출제 결과는 프로그램이 "
                             "가지고 있으며, 저장할 때마다 엑셀 파일과 복구 파일에 다시 저장해 봅니다.")
                  .arg(why));
    said_nowhere_ = true;
    return Saved::Nowhere;
}

// The whole workbook as the run holds it, into a recovery copy: the one written before when
// it is still as written here, else a new one under a name no other writer can take.
bool RunWorkbook::write_new_copy(const xlsx::SaveOptions& options, QString* why) {
    auto write = [&](const QString& target, bool exclusive) {
        xlsx::SaveOptions o = options;
        o.exclusive = exclusive;
        try {
            book_->save_as(target, o);
        } catch (const xlsx::Error& e) {
            // the file held was cut short or written into: its parts cannot be copied
            if (e.kind() != xlsx::ErrorKind::ChangedOnDisk) throw;
            put_back_into(rebuilt());
            book_->save_as(target, o);
        }
    };
    const std::optional<file_stamps::Version> copy_now = copy_.isEmpty() ? std::nullopt : ooxml::version_of(copy_);
    if (copy_now && copy_written_ && file_stamps::same_content(*copy_written_, *copy_now)) {
        try {
            write(copy_, false);
            home_ = Home::Copy;
            copy_written_ = ooxml::version_of(copy_);
            return true;
        } catch (const std::exception& e) {
            *why = why_of(e);
            return false;
        }
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    for (const QString& folder : {QFileInfo(path_).absolutePath(), state::backup_data_dir()}) {
        for (int n = 1; n < 1000; ++n) {
            const QString target = recovery_name(path_, folder, stamp, n);
            try {
                write(target, true);
            } catch (const xlsx::Error& e) {
                if (e.kind() == xlsx::ErrorKind::Exists) continue;  // another writer's: the next name
                *why = e.message();
                break;
            } catch (const std::exception& e) {
                *why = why_of(e);
                break;
            }
            home_ = Home::Copy;
            copy_ = book_->path();
            copy_written_ = ooxml::version_of(copy_);
            error(QStringLiteral("⚠️ 엑셀 파일에 저장하지 못해 지금까지의 출제 결과를 모두 복구 파일에 저장했습니다. "
                                 "출제는 계속하며, 엑셀 파일에 다시 저장할 수 있을 때까지 결과는 복구 파일에 "
                                 "저장합니다. (복구 파일 경로: %1)")
                      .arg(copy_));
            return true;
        }
    }
    return false;
}

void RunWorkbook::report_unsaved() const {
    if (not_in_workbook_.empty()) return;
    const size_t lacking = not_in_workbook_.size();
    const size_t nowhere = in_no_file_.size();
    if (copy_.isEmpty())
        error(QStringLiteral("⚠️ 출제 결과 %1개를 엑셀 파일에도 복구 파일에도 저장하지 못했습니다. (파일 경로: %2)")
                  .arg(lacking)
                  .arg(path_));
    else if (nowhere == 0)
        error(QStringLiteral("⚠️ 출제 결과 %1개를 엑셀 파일에 저장하지 못했습니다. 모든 출제 결과는 복구 파일에 있습니다. "
                             "(복구 파일 경로: %2)")
                  .arg(lacking)
                  .arg(copy_));
    else
        error(QStringLiteral("⚠️ 출제 결과 %1개를 엑셀 파일에 저장하지 못했습니다. 그중 %2개는 복구 파일에 있고(복구 파일 "
                             "경로: %3), %4개는 어느 파일에도 저장하지 못했습니다.")
                  .arg(lacking)
                  .arg(lacking - nowhere)
                  .arg(copy_)
                  .arg(nowhere));
}
