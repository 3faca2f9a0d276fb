#include "workbook/open_workbook.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTimer>

#include "core/app_state.h"
#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "workbook/recent_files.h"

namespace pw = project_workbook;

namespace {
QString nfc(const QString& s) { return s.normalized(QString::NormalizationForm_C); }
}  // namespace

OpenWorkbook::OpenWorkbook(QObject* parent)
    : QObject(parent), current_sheet_(pw::kQueueSheet), recent_files_(recent_files::load_recent_files()) {
    table_.set_listener([this] {
        unsaved_ = true;
        emit rows_changed();
    });
}

OpenWorkbook::~OpenWorkbook() { table_.set_listener({}); }

// ---- the path -------------------------------------------------------------------------------------

QString OpenWorkbook::path() const {
    std::lock_guard lock(path_lock_);
    return path_;
}

void OpenWorkbook::set_path(const QString& path) {
    {
        std::lock_guard lock(path_lock_);
        if (path_ == path) return;
        path_ = path;
    }
    emit path_changed(path);
}

void OpenWorkbook::adopt_path(const QString& path) {
    set_path(path);
    remember_file_version(path);
}

// ---- messages -------------------------------------------------------------------------------------

void OpenWorkbook::message(MessageKind kind, const QString& title, const QString& text) {
    if (prompts_.message)
        prompts_.message(kind, title, text);
    else
        state::app_logger().warning(title + QStringLiteral(": ") + text);
}

void OpenWorkbook::show_message(MessageKind kind, const QString& title, const QString& text) { message(kind, title, text); }

bool OpenWorkbook::ask_yes_no(const QString& title, const QString& text) {
    return prompts_.ask ? prompts_.ask(title, text) : false;
}

// ---- the selector's model --------------------------------------------------------------------------

void OpenWorkbook::set_sheet_selector(const QString& name) {
    if (!sheet_names_.contains(name) || current_sheet_ == name) return;
    current_sheet_ = name;
    emit sheets_changed();
}

void OpenWorkbook::show_sheet_name(const QString& name) {
    if (current_sheet_ == name) return;
    current_sheet_ = name;
    emit sheets_changed();
}

void OpenWorkbook::set_sheet_names(const QStringList& names, const QString& shown) {
    sheet_names_ = names;
    current_sheet_ = shown;
    emit sheets_changed();
}

void OpenWorkbook::on_sheet_select(const QString& chosen) {
    show_sheet_name(chosen);
    // the shown sheet chosen again while the table holds an edit the file lacks: the way
    // to the file's version that the log names after a kept change
    if (chosen != table_.loaded_sheet() || unsaved_) {
        const QString p = path();
        if (!p.isEmpty()) load_sheet(p, chosen);
    }
}

void OpenWorkbook::update_sheet_selector(const QString& path, std::function<void()> callback) {
    const QString remembered = get_sheetname();
    QTimer::singleShot(0, this, [this, path, remembered, callback] {
        try {
            auto wb = xlsx::Workbook::open(path, xlsx::OpenOptions{.read_only = true});
            const QStringList names = wb->sheet_names();
            set_sheet_names(names, names.contains(remembered) ? remembered : names.value(0));
            if (callback) callback();
        } catch (const std::exception& e) {
            if (!state::processing_flag)
                message(MessageKind::Error, QStringLiteral("Error"),
                        QStringLiteral("시트 선택기 업데이트 중 오류가 발생했습니다: ") + QString::fromUtf8(e.what()));
        }
    });
}

void OpenWorkbook::update_sheet_selector_realtime(const QString& path, const QString& sheet_name) {
    try {
        auto wb = xlsx::Workbook::open(path, xlsx::OpenOptions{.read_only = true});
        const QStringList names = wb->sheet_names();
        set_sheet_names(names, names.contains(sheet_name) ? sheet_name : names.value(0));
    } catch (const std::exception& e) {
        message(MessageKind::Error, QStringLiteral("Error"),
                QStringLiteral("시트 선택기 업데이트 중 오류가 발생했습니다: ") + QString::fromUtf8(e.what()));
    }
}

// ---- loads and saves -------------------------------------------------------------------------------

void OpenWorkbook::table_filled(const QString& workbook, HeldEdit held) {
    if (held == HeldEdit::None) unsaved_ = false;
    // the undo stacks belong to one workbook: filling from another empties them
    undo_.on_table_filled(workbook);
}

bool OpenWorkbook::load_sheet(const QString& path, const QString& sheet_name) {
    const bool ok = load_excel_into_table(table_, path, sheet_name);
    // a load that could not read the sheet has emptied the table all the same: what it
    // holds now is no edit of the teacher's, and a later save must not take it for one
    // (a run's start would write the empty table over the sheet)
    table_filled(path, (ok || (!path.isEmpty() && !sheet_name.isEmpty())) ? HeldEdit::None : HeldEdit::AsBefore);
    if (ok) {
        remember_file_version(path);
        emit sheet_loaded(sheet_name);
    }
    return ok;
}

QString OpenWorkbook::reread_sheet(const QString& path, const QString& sheet_name) {
    const QString failure = reread_into_table(table_, path, sheet_name);
    if (!failure.isEmpty()) return failure;  // the table is as it was
    table_filled(path, HeldEdit::None);
    remember_file_version(path);
    emit sheet_loaded(sheet_name);
    return QString();
}

bool OpenWorkbook::load_sheet_from(const QString& path, const QString& sheet_name, xlsx::Workbook& workbook) {
    const bool ok = load_excel_into_table_with_wb(table_, workbook, sheet_name);
    table_filled(path, (ok || !sheet_name.isEmpty()) ? HeldEdit::None : HeldEdit::AsBefore);  // as load_sheet
    if (ok) emit sheet_loaded(sheet_name);
    return ok;
}

void OpenWorkbook::on_treeview_change() {
    table_.stripe_after_change();
    emit rows_changed();
}

void OpenWorkbook::remember_file_version(const QString& path, const std::optional<file_version::Version>& version) {
    known_path_ = path;
    known_version_ = version ? version : ooxml::version_of(path);
    others_change_ = false;
}

void OpenWorkbook::note_saved(const QString& path, const file_version::Written& written) {
    if (path != known_path_ || !known_version_) return;
    if (written.from && !file_version::same(*written.from, *known_version_)) others_change_ = true;
    known_version_ = written.to;
}

bool OpenWorkbook::changed_by_another_program(const QString& path) {
    if (path != known_path_ || !known_version_) return false;
    if (others_change_) return true;
    // the file as this document knows it, to the stamp: nothing to read
    if (file_version::stamp_of(path) == known_version_->stamp) return false;
    const std::optional<file_version::Version> now = ooxml::version_of(path);
    if (!now) return false;  // gone: a save writes it anew and loses nobody's change
    if (!file_version::same(*known_version_, *now)) return true;
    known_version_ = now;  // only its times moved
    return false;
}

namespace {
// What each road's save tells the teacher when another program changed the file: in the
// question, what each answer does, and in the log, what became of the edit and, where it
// stays in the window, how to keep both changes.
struct RoadTexts {
    QString yes;     // what "예" does, after "'<sheet>' 시트를 지금 표의 내용으로 "
    QString no;      // what "아니오" does
    QString cancel;  // what "취소" does; empty: a yes/no question
    QString no_line;      // the log line after "아니오"
    QString cancel_line;  // the log line after "취소"
    QString failed;       // the log line after a failed write (empty: the teacher's own save, whose box says it)
};

const QString kStaysInTheWindow = QStringLiteral("수정한 내용은 창에 그대로 남습니다.");
const QString kOnlyInTheWindow = QStringLiteral("수정한 내용은 창에만 남아 있습니다.");

// How to keep both changes, the edit being in the window: the sheet chosen again reads the
// file's version over it, then the edit is made again (`then`: what follows "같은 수정을 다시 ").
QString both_changes(const QString& sheet, const QString& then) {
    return kOnlyInTheWindow +
           QStringLiteral(" 두 변경을 모두 남기려면 시트 목록에서 '%1' 시트를 다시 골라 파일에 있는 내용을 불러온 뒤"
                          "(창의 수정은 사라집니다) 같은 수정을 다시 %2")
               .arg(sheet, then);
}

RoadTexts road_texts(OpenWorkbook::SaveBy by, const QString& sheet, const QString& path) {
    const QString changed = QStringLiteral("다른 프로그램에서 변경된 파일이라 '%1' 시트를 저장하지 않았").arg(sheet);
    const QString where = QStringLiteral(" (파일 경로: %1)").arg(path);
    switch (by) {
    case OpenWorkbook::SaveBy::Run:
        return {QStringLiteral("바꾸고 출제를 시작합니다"),
                QStringLiteral("아무것도 저장하지 않고 출제도 시작하지 않습니다. ") + kStaysInTheWindow,
                QString(),
                changed + QStringLiteral("고 출제를 시작하지 않았습니다.") + where + u'\n' +
                    both_changes(sheet, QStringLiteral("하고 출제를 시작하세요. 다른 프로그램의 변경 대신 표의 내용으로 "
                                                       "출제하려면 출제를 다시 시작하고 '예'를 누르세요.")),
                QString(),
                QStringLiteral("수정한 내용을 저장하지 못해 출제를 시작하지 않았습니다. ") + kOnlyInTheWindow};
    case OpenWorkbook::SaveBy::MakeQuestions:
        return {QStringLiteral("바꾸고 문제 유형 선택 창을 엽니다"),
                QStringLiteral("아무것도 저장하지 않고 문제 유형 선택 창도 열지 않습니다. ") + kStaysInTheWindow,
                QString(),
                changed + QStringLiteral("고 문제 유형 선택 창을 열지 않았습니다.") + where + u'\n' +
                    both_changes(sheet, QStringLiteral("하세요. 다른 프로그램의 변경 대신 표의 내용을 남기려면 'Make "
                                                       "Questions'를 다시 누르고 '예'를 누르세요.")),
                QString(),
                QStringLiteral("수정한 내용을 저장하지 못해 문제 유형 선택 창을 열지 않았습니다. ") + kOnlyInTheWindow};
    case OpenWorkbook::SaveBy::Opening:
        return {QStringLiteral("바꾸고 고른 파일을 엽니다"),
                QStringLiteral("아무것도 저장하지 않고 고른 파일을 엽니다. 표에서 수정한 내용은 사라집니다."),
                QStringLiteral("파일을 열지 않습니다. ") + kStaysInTheWindow,
                changed + QStringLiteral("습니다. 표에서 수정한 내용 대신 파일에 있는 내용이 남습니다.") + where,
                changed + QStringLiteral("고 고른 파일을 열지 않았습니다.") + where + u'\n' +
                    both_changes(sheet, QStringLiteral("하세요.")),
                QStringLiteral("수정한 내용을 저장하지 못해 고른 파일을 열지 않았습니다. ") + kOnlyInTheWindow};
    case OpenWorkbook::SaveBy::Renaming:
        // the line after "아니오" names no path: the file is renamed right after it
        return {QStringLiteral("바꾸고 파일명을 변경합니다"),
                QStringLiteral("아무것도 저장하지 않고 파일명을 변경합니다. ") + kStaysInTheWindow,
                QStringLiteral("파일명을 변경하지 않습니다. ") + kStaysInTheWindow,
                changed + QStringLiteral("습니다.\n") + both_changes(sheet, QStringLiteral("하세요.")),
                changed + QStringLiteral("고 파일명을 변경하지 않았습니다.") + where + u'\n' +
                    both_changes(sheet, QStringLiteral("하세요.")),
                QStringLiteral("수정한 내용을 저장하지 못해 파일명을 변경하지 않았습니다. ") + kOnlyInTheWindow};
    case OpenWorkbook::SaveBy::Teacher: break;
    }
    return {QStringLiteral("바꿉니다"), QStringLiteral("저장하지 않습니다. ") + kStaysInTheWindow, QString(),
            changed + QStringLiteral("습니다.") + where + u'\n' + both_changes(sheet, QStringLiteral("하세요.")),
            QString(), QString()};
}
}  // namespace

bool OpenWorkbook::goes_on(const SaveResult& r) {
    switch (r.outcome) {
    case SaveOutcome::Wrote:
    case SaveOutcome::NothingToSave:
    case SaveOutcome::Skipped:
    // no file or no sheet to write into, or the table shows another sheet than the one
    // asked for: no edit of the teacher's is at stake here (the road after it meets the
    // missing file itself)
    case SaveOutcome::NoFile:
    case SaveOutcome::Refused: return true;
    case SaveOutcome::Failed:
    case SaveOutcome::Busy:
    case SaveOutcome::ChangedOnDisk: break;
    }
    return false;
}

SaveResult OpenWorkbook::save_sheet(const QString& path, const QString& sheet_name, SaveBy by) {
    if (saving_) {
        SaveResult busy{SaveOutcome::Busy,
                        QStringLiteral("'%1' 시트를 저장하는 중이어서 이번 저장은 하지 않았습니다.").arg(sheet_name)};
        state::app_logger().warning(busy.message);
        return busy;
    }
    const QScopedValueRollback<bool> running(saving_, true);
    // every road but the teacher's own save writes nothing over the file when the table
    // holds nothing new
    if (by != SaveBy::Teacher && !unsaved_) return {SaveOutcome::NothingToSave, {}};
    const bool would_write = !path.isEmpty() && !sheet_name.isEmpty() && sheet_name == table_.loaded_sheet() &&
                             QFileInfo(path).isFile();
    const RoadTexts texts = road_texts(by, sheet_name, path);
    bool writes_over_a_change = false;
    if (would_write && changed_by_another_program(path)) {
        QString question =
            QStringLiteral("엑셀 파일이 불러온 뒤에 다른 프로그램에서 변경되었습니다.\n(파일 경로: %1)\n\n"
                           "'예'를 누르면 '%2' 시트를 지금 표의 내용으로 %3. 다른 프로그램이 이 시트에 한 "
                           "변경은 사라지고, 다른 시트는 지금 파일에 있는 그대로 남습니다.\n"
                           "'아니오'를 누르면 %4")
                .arg(path, sheet_name, texts.yes, texts.no);
        Reply reply = Reply::Yes;
        if (texts.cancel.isEmpty()) {
            reply = ask_yes_no(QStringLiteral("파일 변경 확인"), question) ? Reply::Yes : Reply::No;
        } else {
            question += QStringLiteral("\n'취소'를 누르면 ") + texts.cancel;
            reply = prompts_.ask_or_cancel ? prompts_.ask_or_cancel(QStringLiteral("파일 변경 확인"), question)
                                           : Reply::Cancel;
        }
        if (reply != Reply::Yes) {
            // "아니오" goes on where there is a "취소" to stay
            const bool goes_on = reply == Reply::No && !texts.cancel.isEmpty();
            SaveResult kept{goes_on ? SaveOutcome::Skipped : SaveOutcome::ChangedOnDisk,
                            reply == Reply::No ? texts.no_line : texts.cancel_line};
            state::app_logger().warning(kept.message);
            return kept;
        }
        writes_over_a_change = true;
    }
    SaveResult r = save_table_to_excel(table_, path, sheet_name);
    if (r.outcome == SaveOutcome::Refused) message(MessageKind::Error, QStringLiteral("Error"), r.message);
    if (r.outcome == SaveOutcome::Wrote) {
        unsaved_ = false;
        remember_file_version(path, r.written);
        if (writes_over_a_change)
            state::app_logger().warning(
                QStringLiteral("'%1' 시트를 표의 내용으로 바꾸어 저장했습니다. 다른 프로그램이 이 시트에 한 변경은 "
                               "사라졌고, 다른 시트는 파일에 있던 그대로입니다. (파일 경로: %2)")
                    .arg(sheet_name, path));
        emit saved(path, sheet_name);
    } else if (r.outcome == SaveOutcome::Failed && !texts.failed.isEmpty()) {
        // the failure's own line is logged already; this one says what became of the road
        state::app_logger().warning(texts.failed);
    }
    return r;
}

// ---- opening ------------------------------------------------------------------------------------------

void OpenWorkbook::finish_open(const QString& path, const QStringList& sheet_names) {
    // step 8: the selector and the table from 대기열
    set_sheet_names(sheet_names, pw::kQueueSheet);
    load_sheet(path, pw::kQueueSheet);
    // step 9
    const QString p = nfc(path);
    set_path(p);
    emit opened(p);
    state::app_logger().info(QStringLiteral("파일을 불러왔습니다.\n(파일 경로: ") + p);
    pw::write_last_saved_file(p);
    add_to_recent_files(p);
}

bool OpenWorkbook::open_prepared(const QString& path, const QString& previous) {
    set_path(path);
    const pw::OpenOutcome o = pw::open_and_prepare(path);
    if (!o.ok) {
        // the service has logged the failure already
        set_path(previous);
        if (!o.box_title.isEmpty()) message(MessageKind::Error, o.box_title, o.box_text);
        return false;
    }
    finish_open(path, o.sheet_names);
    return true;
}

void OpenWorkbook::load_file_from_server(const QString& path) {
    if (state::processing_flag) {
        message(MessageKind::Error, QStringLiteral("Error"), QStringLiteral("출제중엔 다른 파일을 열 수 없습니다."));
        return;
    }
    open_prepared(path, this->path());
}

bool OpenWorkbook::load_recent_file() {
    const std::optional<QString> p = pw::load_recent_file_info();
    return p && QFileInfo(*p).isFile() && load_excel_file(*p);
}

bool OpenWorkbook::load_excel_file(const QString& path) {
    const pw::OpenOutcome o = pw::reopen_at_start(path, table_);
    table_filled(o.ok ? path : QString(), o.ok ? HeldEdit::None : HeldEdit::AsBefore);
    if (!o.ok) {
        if (!o.box_title.isEmpty()) message(MessageKind::Error, o.box_title, o.box_text);
        return false;
    }
    remember_file_version(path);
    emit sheet_loaded(pw::kQueueSheet);
    set_sheet_names(o.sheet_names, pw::kQueueSheet);
    set_path(nfc(path));
    emit opened(nfc(path));
    add_to_recent_files(nfc(path));
    return true;
}

void OpenWorkbook::start_new_file() {
    set_path(QString());
    known_version_.reset();
    table_.reset_for_new_file();
    table_filled(QString(), HeldEdit::None);
    set_sheet_names({}, pw::kQueueSheet);
    state::sheet_name.set(pw::kQueueSheet);
}

bool OpenWorkbook::create_at(const QString& path) {
    try {
        pw::create_new_workbook(path);
    } catch (const std::exception& e) {
        // nothing was made: say so, and leave the table as it is
        file_saved_ = false;
        message(MessageKind::Error, QStringLiteral("Error"), QStringLiteral("파일을 만들 수 없습니다: ") + QString::fromUtf8(e.what()));
        return false;
    }
    file_saved_ = true;
    set_path(path);
    remember_file_version(path);
    const QFileInfo fi(path);
    recent_files::set_most_recent_excel_folder_and_file(fi.absolutePath(), fi.fileName());
    state::sheet_name.set(pw::kQueueSheet);
    save_sheet(path, pw::kQueueSheet);
    update_sheet_selector(path);
    return true;
}

OpenWorkbook::RenameResult OpenWorkbook::rename_to(const QString& new_path) {
    const QString old_path = path();
    // the table's edit first, asked about as when another workbook is opened: "아니오"
    // renames without it, "취소" renames nothing
    const SaveResult saved = save_sheet(old_path, get_sheetname(), SaveBy::Renaming);
    if (!goes_on(saved)) return {false, saved.outcome == SaveOutcome::ChangedOnDisk ? QString() : saved.message};
    try {
        pw::rename_workbook_file(old_path, new_path);
    } catch (const std::exception& e) {
        return {false, QString::fromUtf8(e.what())};
    }
    if (known_path_ == old_path) known_path_ = new_path;  // the same file under its new name
    set_path(new_path);
    if (recent_files_.contains(old_path)) {
        recent_files_ = recent_files::with_renamed(recent_files_, old_path, new_path);
        recent_files::save_recent_files(recent_files_);
        emit recent_files_changed();
    } else {
        add_to_recent_files(new_path);
    }
    pw::write_last_saved_file(new_path);
    return {true, QString()};
}

void OpenWorkbook::normalize_passage_ids_in_excel(const QString& path) {
    const std::optional<file_version::Written> written = pw::normalize_passage_ids_in_excel(path);
    if (!written) return;
    note_saved(path, *written);
    if (!unsaved_) {
        load_sheet(path, get_sheetname());
        return;
    }
    // a reload would drop the edit the file lacks: the table's ids are cleaned where they
    // stand, and the edit waits for its save (a run's start writes it, asking as ever)
    table_.batch([this] {
        for (int r = 0; r < table_.row_count(); ++r)
            if (const QString id = table_.cell(r, 0), cleaned = pw::clean_passage_id(id); !id.isEmpty() && cleaned != id)
                table_.set_cell(r, 0, cleaned);
    });
}

pw::DeleteSheetsOutcome OpenWorkbook::delete_all_sheets_except_daegiyeol() {
    const QString p = path();
    const pw::DeleteSheetsOutcome o = pw::delete_all_sheets_except_daegiyeol(p);
    if (o.changed) {
        set_sheet_names({pw::kQueueSheet}, pw::kQueueSheet);
        update_sheet_selector(p);
        load_sheet(p, pw::kQueueSheet);
    }
    return o;
}

// ---- recent files ------------------------------------------------------------------------------------

void OpenWorkbook::add_to_recent_files(const QString& path) {
    recent_files_ = recent_files::with_added(recent_files_, path);
    recent_files::save_recent_files(recent_files_);
    emit recent_files_changed();
}

void OpenWorkbook::clear_recent_files() {
    recent_files_.clear();
    recent_files::save_recent_files(recent_files_);
    emit recent_files_changed();
}
