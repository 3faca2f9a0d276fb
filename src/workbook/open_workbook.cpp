#include "workbook/open_workbook.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTimer>
#include <utility>

#include "core/app_state.h"
#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "workbook/recent_files.h"

namespace pw = project_workbook;

namespace {
QString nfc(const QString& s) { return s.normalized(QString::NormalizationForm_C); }

// The question before the shown sheet, chosen again over an edit held in the window, is
// read from the file: what each answer does, "아니오" the default.
const QString kRereadTitle = QStringLiteral("다시 불러오기 확인");
QString reread_question(const QString& sheet, const QString& path);
}  // namespace

OpenWorkbook::OpenWorkbook(QObject* parent)
    : QObject(parent), current_sheet_(pw::kQueueSheet), recent_files_(recent_files::load_recent_files()) {
    table_.set_listener([this] { emit rows_changed(); });
}

OpenWorkbook::~OpenWorkbook() {
    *alive_ = false;
    table_.set_listener({});
}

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
    told_failures_.clear();  // another workbook: its failures are told anew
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
    if (current_sheet_ == name || no_name_while_open(name)) return;
    current_sheet_ = name;
    emit sheets_changed();
}

void OpenWorkbook::set_sheet_names(const QStringList& names, const QString& shown) {
    sheet_names_ = names;
    if (!no_name_while_open(shown)) current_sheet_ = shown;
    emit sheets_changed();
}

void OpenWorkbook::on_sheet_select(const QString& chosen) {
    const QString shown = table_.loaded_sheet();
    if (chosen.isEmpty() || chosen != shown) {
        show_sheet(chosen);
        return;
    }
    show_sheet_name(chosen);
    const QString p = path();
    if (!has_held_edit()) return;
    // the shown sheet chosen again over an edit held in the window: the way to the file's
    // version that the log names where an edit stays. The list's activation also fires for
    // a click that only closes the list, so the edit goes only on her "예"
    if (!ask_yes_no(kRereadTitle, reread_question(chosen, p))) {
        state::app_logger().info(
            QStringLiteral("'%1' 시트를 다시 불러오지 않았습니다. 수정한 내용은 창에 그대로 남아 있습니다. (파일 경로: %2)")
                .arg(chosen, p));
        return;
    }
    const QString read = load_sheet(p, chosen) ? QStringLiteral("파일에 있는 내용으로 다시 불러왔습니다")
                                               : QStringLiteral("파일에서 다시 불러오지 못했습니다");
    state::app_logger().warning(
        QStringLiteral("'%1' 시트를 %2. 창에만 남아 있던 수정은 사라졌습니다. (파일 경로: %3)").arg(chosen, read, p));
}

namespace {
QString reread_question(const QString& sheet, const QString& path) {
    // what "예" leaves in the table: the sheet as the file holds it, or, with no file to
    // read at the path, an empty table of no sheet; and when "아니오" writes the edit
    const bool gone = !QFileInfo(path).isFile();
    const QString after = gone ? QStringLiteral("엑셀 파일이 그 자리에 없어 표는 빈 채로 남습니다.")
                               : QStringLiteral("표에는 파일에 있는 내용이 보입니다.");
    const QString next = gone ? QStringLiteral("엑셀 파일을 원래 자리에 되돌려 놓으면 다음에 저장할 때 함께 저장됩니다.")
                              : QStringLiteral("다음에 저장할 때 다시 저장을 시도합니다.");
    return QStringLiteral("'%1' 시트에 파일에 저장되지 않은 수정이 창에만 남아 있습니다.\n(파일 경로: %2)\n\n"
                          "'예'를 누르면 '%1' 시트를 파일에서 다시 불러옵니다. 창에만 남아 있던 수정은 사라지고, %3\n"
                          "'아니오'를 누르면 아무것도 불러오지 않습니다. 수정한 내용은 창에 그대로 남고, %4")
        .arg(sheet, path, after, next);
}
}  // namespace

void OpenWorkbook::show_sheet(const QString& name) {
    if (no_name_while_open(name)) return;
    // (a sheet-step key may land on the sheet shown: its question says it is read again)
    if (settle_unsaved_rows(name == table_.loaded_sheet() ? SaveBy::ShownSheet : SaveBy::OtherSheet) == Settled::Kept) {
        // the edit stays, and so does its sheet: the selector shows it again
        current_sheet_ = table_.loaded_sheet();
        emit sheets_changed();
        return;
    }
    show_sheet_name(name);
    if (const QString p = path(); !p.isEmpty()) load_sheet(p, name);
}

void OpenWorkbook::update_sheet_selector(const QString& path, std::function<void()> callback) {
    const QString remembered = get_sheetname();
    QTimer::singleShot(0, this, [this, path, remembered, callback] {
        // (a road that made a workbook and went on to open another, or to none, meanwhile)
        if (this->path() != path) return;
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

bool OpenWorkbook::no_name_while_open(const QString& name) const { return name.isEmpty() && is_open(); }

void OpenWorkbook::table_filled(const QString& workbook) {
    // the undo stacks belong to one workbook: filling from another empties them
    undo_.on_table_filled(workbook);
}

void OpenWorkbook::forget_missing_sheet(const QString& sheet_name, const QStringList& sheets) {
    if (sheets.isEmpty()) return;
    // another program removed the sheet: the list no longer offers it (the table, emptied,
    // stays of no sheet, and the selector shows the name chosen outside the list)
    set_sheet_names(sheets, current_sheet_);
    state::app_logger().error(sheet_gone_text(sheet_name) + QStringLiteral(" 표는 비어 있고 어느 시트에도 저장되지 않습니다. ") +
                              choose_listed_sheet());
}

QString OpenWorkbook::sheet_gone_text(const QString& sheet_name) const {
    return QStringLiteral("'%1' 시트가 이제 엑셀 파일에 없습니다(다른 프로그램에서 지웠거나 이름을 바꾸었을 수 있습니다).")
        .arg(sheet_name);
}

QString OpenWorkbook::choose_listed_sheet() const {
    // a sheet the list offers: 대기열, the first, in any workbook this program opened
    return QStringLiteral("시트 목록에서 '%1' 시트처럼 목록에 있는 시트를 골라 불러온 뒤 다시 하세요.").arg(sheet_names_.value(0));
}

QString OpenWorkbook::refusal_text(const QString& sheet_name, const QString& refused) const {
    // a table of no sheet, the sheet asked for gone from the file (no longer listed): the
    // list's advice names a sheet it offers
    if (!table_.loaded_sheet().isEmpty() || sheet_name.isEmpty() || sheet_names_.isEmpty() ||
        sheet_names_.contains(sheet_name))
        return refused;
    return sheet_gone_text(sheet_name) + QStringLiteral(" 표는 그 시트를 불러오지 못한 채로 있어 어느 시트에도 저장하지 않았습니다. ") +
           choose_listed_sheet();
}

bool OpenWorkbook::load_sheet(const QString& path, const QString& sheet_name) {
    ReadVersion read;
    QStringList sheets;  // the file's sheets, when it lacks this one
    const bool ok = load_excel_into_table(table_, path, sheet_name, &read, &sheets);
    if (seams_.after_fill) seams_.after_fill();
    // a load that could not read the sheet has emptied the table all the same, into a table
    // of no sheet: nothing of it is an edit to write
    table_filled(path);
    forget_missing_sheet(sheet_name, sheets);
    if (ok) {
        remember_file_version(path, read);
        emit sheet_loaded(sheet_name);
    }
    return ok;
}

QString OpenWorkbook::reread_sheet(const QString& path, const QString& sheet_name) {
    ReadVersion read;
    const QString failure = reread_into_table(table_, path, sheet_name, &read);
    if (!failure.isEmpty()) return failure;  // the table is as it was
    if (seams_.after_fill) seams_.after_fill();
    table_filled(path);
    remember_file_version(path, read);
    emit sheet_loaded(sheet_name);
    return QString();
}

bool OpenWorkbook::load_sheet_from(const QString& path, const QString& sheet_name, xlsx::Workbook& workbook) {
    const bool ok = load_excel_into_table_with_wb(table_, workbook, sheet_name);
    table_filled(path);  // as load_sheet
    if (!ok && !sheet_name.isEmpty() && !workbook.has_sheet(sheet_name)) forget_missing_sheet(sheet_name, workbook.sheet_names());
    if (ok) {
        const file_version::Held held = workbook.held_version();
        remember_file_version(path, held ? ReadVersion(held.version()) : std::nullopt);
        emit sheet_loaded(sheet_name);
    }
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

bool OpenWorkbook::changed_by_another_program(const QString& path, const file_version::Version& opened) {
    if (path != known_path_ || !known_version_) return false;
    if (others_change_) return true;
    if (!file_version::same(*known_version_, opened)) return true;
    known_version_ = opened;  // the same, or only its times moved
    return false;
}

namespace {
// What each road's save tells the teacher when another program changed the file: in the
// question, what each answer does, and in the log, what became of the edit and, where it
// stays in the window, how to keep both changes. One row a road, chosen by a switch over
// every road, so that a road without its row does not compile; the texts are made of its
// phrases below.
enum class Answers {
    YesNo,         // "아니오" stays where the teacher was, the edit in the window
    DropsTheEdit,  // yes/no/cancel: "아니오" goes on without the edit (the table shows the file)
    KeepsTheEdit,  // yes/no/cancel: "아니오" goes on, the edit stays in the window (renaming)
};
struct Road {
    Answers answers;
    const char16_t* goes;     // what the road does: "출제를 시작합니다" (empty: the save alone)
    const char16_t* stays;    // what it does not do, as the question says it: after "아니오 …하고 "
                              // on the yes/no roads ("출제도 시작하지 않습니다"), alone after "취소"
    const char16_t* stayed;   // the same in the log: "출제를 시작하지 않았습니다"
    const char16_t* then;     // after "같은 수정을 다시 ": how to go on once both changes stay
    bool path_stays = true;   // the file keeps its path on this road (renaming: it does not)
    // Where the edit is when the road stays, for a road whose edit is not the teacher's edit
    // of the table (the passage editor's rows, which its preview keeps): said in place of
    // "the edit stays in the window" and of the way to keep both changes. Such a road writes
    // its own rows, not an edit held in the window.
    const char16_t* kept = nullptr;
    // The teacher's own save (a table operation, the review window's): it writes the table
    // whatever it holds, and tells a failed write as her own.
    bool own = false;
    // The road empties the table whatever it holds (another workbook or a new file shown,
    // the program closed), a table of no workbook too; the other roads fill it only from the
    // open workbook's file, and with none open leave it as it stands.
    bool empties_any_table = false;
    // The road may yet stop after the gate's answer (a file that proves no workbook, a save
    // dialog cancelled, downloads that fail): "아니오" leaves the drop pending until the road
    // goes on (OpenWorkbook::Settlement). On every other road the drop is carried out at once:
    // the road goes on as the answer is given (closing, with nothing left for the end).
    bool drop_waits = false;
};
constexpr bool kEmptiesAnyTable = true;
constexpr bool kDropWaits = true;
// clang-format off
constexpr Road road_of(SaveBy by) {
    switch (by) {
    case SaveBy::Teacher: return {Answers::YesNo, u"", u"", u"", u"하세요.", true, nullptr, true};
    case SaveBy::ReviewStep:
        return {Answers::YesNo, u"다른 행으로 넘어갑니다", u"다른 행으로 넘어가지도 않습니다", u"다른 행으로 넘어가지 않았습니다",
                u"하세요.", true, nullptr, true};
    case SaveBy::ReviewTypeStep:
        return {Answers::YesNo, u"다른 유형의 시트로 넘어갑니다", u"다른 유형의 시트로 넘어가지도 않습니다",
                u"다른 유형의 시트로 넘어가지 않았습니다", u"하세요.", true, nullptr, true};
    case SaveBy::ReviewClose:
        return {Answers::YesNo, u"검토창을 닫습니다", u"검토창도 닫지 않습니다", u"검토창을 닫지 않았습니다", u"하세요.", true,
                nullptr, true};
    case SaveBy::Run:
        return {Answers::YesNo, u"출제를 시작합니다", u"출제도 시작하지 않습니다", u"출제를 시작하지 않았습니다",
                u"하고 출제를 시작하세요. 다른 프로그램의 변경 대신 표의 내용으로 출제하려면 출제를 다시 시작하고 '예'를 누르세요."};
    case SaveBy::MakeQuestions:
        return {Answers::YesNo, u"문제 유형 선택 창을 엽니다", u"문제 유형 선택 창도 열지 않습니다",
                u"문제 유형 선택 창을 열지 않았습니다",
                u"하세요. 다른 프로그램의 변경 대신 표의 내용을 남기려면 'Make Questions'를 다시 누르고 '예'를 누르세요."};
    case SaveBy::Renaming:
        return {Answers::KeepsTheEdit, u"파일명을 변경합니다", u"파일명을 변경하지 않습니다", u"파일명을 변경하지 않았습니다",
                u"하세요.", false};
    case SaveBy::Opening:
        return {Answers::DropsTheEdit, u"고른 파일을 엽니다", u"파일을 열지 않습니다", u"고른 파일을 열지 않았습니다", u"하세요.",
                true, nullptr, false, kEmptiesAnyTable, kDropWaits};
    case SaveBy::NewFile:
        return {Answers::DropsTheEdit, u"새 파일을 시작합니다", u"새 파일을 시작하지 않습니다", u"새 파일을 시작하지 않았습니다",
                u"하세요.", true, nullptr, false, kEmptiesAnyTable, kDropWaits};
    case SaveBy::OtherSheet:
        return {Answers::DropsTheEdit, u"고른 시트를 엽니다", u"다른 시트를 열지 않습니다", u"고른 시트를 열지 않았습니다",
                u"하세요."};
    case SaveBy::ShownSheet:
        return {Answers::DropsTheEdit, u"지금 보이는 시트를 파일에서 다시 불러옵니다", u"지금 보이는 시트를 다시 불러오지 않습니다",
                u"지금 보이는 시트를 다시 불러오지 않았습니다", u"하세요."};
    case SaveBy::PassageEditor:
        return {Answers::DropsTheEdit, u"지문 편집기를 엽니다", u"지문 편집기를 열지 않습니다", u"지문 편집기를 열지 않았습니다",
                u"하세요."};
    case SaveBy::PassageEditorSave:
        return {Answers::YesNo, u"편집기의 지문을 대기열에 더합니다", u"편집기의 지문도 대기열에 더하지 않습니다",
                u"편집기의 지문을 대기열에 더하지 않았습니다", u"", true,
                u"편집기의 지문은 편집기에 그대로 있습니다. 다시 저장하면 그때 파일에 있는 대기열에 더합니다."};
    case SaveBy::LoadFrom:
        return {Answers::DropsTheEdit, u"지문/문제 불러오기 창을 엽니다", u"지문/문제 불러오기 창을 열지 않습니다",
                u"지문/문제 불러오기 창을 열지 않았습니다", u"하세요."};
    case SaveBy::ImportNewSet:  // named as the import dialog names her choice
        return {Answers::DropsTheEdit, u"'새로운 파일로 저장'을 계속합니다", u"'새로운 파일로 저장'을 하지 않습니다",
                u"'새로운 파일로 저장'을 하지 않았습니다", u"하세요.", true, nullptr, false, kEmptiesAnyTable, kDropWaits};
    case SaveBy::Tool:
        return {Answers::DropsTheEdit, u"도구를 실행합니다", u"도구를 실행하지 않습니다", u"도구를 실행하지 않았습니다", u"하세요."};
    case SaveBy::Closing:
        return {Answers::DropsTheEdit, u"프로그램을 닫습니다", u"프로그램을 닫지 않습니다", u"프로그램을 닫지 않았습니다",
                u"하세요.", true, nullptr, false, kEmptiesAnyTable};
    case SaveBy::LoggingOut:
        return {Answers::DropsTheEdit, u"로그아웃합니다", u"로그아웃하지 않습니다", u"로그아웃하지 않았습니다", u"하세요."};
    }
    // a value outside the enumeration (a cast) is no road of ours: the teacher's own texts, never
    // an end of the program
    return road_of(SaveBy::Teacher);
}
// clang-format on

QString text(const char16_t* s) { return QString::fromUtf16(s); }

const QString kStaysInTheWindow = QStringLiteral("수정한 내용은 창에 그대로 남습니다.");
const QString kOnlyInTheWindow = QStringLiteral("수정한 내용은 창에만 남아 있습니다.");

// The road's texts for the sheet and the file.
struct RoadTexts {
    Road road;
    QString sheet, path;

    bool has_cancel() const { return road.answers != Answers::YesNo; }
    bool teachers_own() const { return road.own; }
    // the save alone, no road after it
    bool save_alone() const { return *road.goes == u'\0'; }
    // the road writes an edit held only in the window (not the teacher's own save, nor a
    // road that writes its own rows), and only such an edit
    bool writes_held_edit() const { return !teachers_own() && !road.kept; }
    QString stays_in_the_window() const { return road.kept ? text(road.kept) : kStaysInTheWindow; }
    QString where() const { return QStringLiteral(" (파일 경로: %1)").arg(path); }
    QString changed() const {
        return QStringLiteral("다른 프로그램에서 변경된 파일이라 '%1' 시트를 저장하지 않았").arg(sheet);
    }
    // How to keep both changes, the edit being in the window: the sheet chosen again reads
    // the file's version over it, then the edit is made again.
    QString both_changes() const {
        return kOnlyInTheWindow +
               QStringLiteral(" 두 변경을 모두 남기려면 시트 목록에서 '%1' 시트를 다시 골라 파일에 있는 내용을 불러온 뒤"
                              "(창의 수정은 사라집니다) 같은 수정을 다시 %2")
                   .arg(sheet, text(road.then));
    }

    // ---- the question ----
    QString question() const {
        QString q = QStringLiteral("엑셀 파일이 불러온 뒤에 다른 프로그램에서 변경되었습니다.\n(파일 경로: %1)\n\n"
                                   "'예'를 누르면 '%2' 시트를 지금 표의 내용으로 %3. 다른 프로그램이 이 시트에 한 "
                                   "변경은 사라지고, 다른 시트는 지금 파일에 있는 그대로 남습니다.\n"
                                   "'아니오'를 누르면 %4")
                        .arg(path, sheet, save_alone() ? QStringLiteral("바꿉니다") : QStringLiteral("바꾸고 ") + text(road.goes), no());
        if (has_cancel()) q += QStringLiteral("\n'취소'를 누르면 ") + text(road.stays) + QStringLiteral(". ") + stays_in_the_window();
        return q;
    }
    QString no() const {
        switch (road.answers) {
        case Answers::YesNo:
            return (save_alone() ? QStringLiteral("저장하지 않습니다")
                                 : QStringLiteral("아무것도 저장하지 않고 ") + text(road.stays)) +
                   QStringLiteral(". ") + stays_in_the_window();
        case Answers::DropsTheEdit:
            return QStringLiteral("아무것도 저장하지 않고 ") + text(road.goes) + QStringLiteral(". 표에서 수정한 내용은 사라집니다.");
        case Answers::KeepsTheEdit:
            return QStringLiteral("아무것도 저장하지 않고 ") + text(road.goes) + QStringLiteral(". ") + kStaysInTheWindow;
        }
        return {};
    }

    // ---- the log ----
    // "예": the sheet written over (a renamed file's path is gone a moment later: none named)
    QString yes_line() const {
        return QStringLiteral("'%1' 시트를 표의 내용으로 바꾸어 저장했습니다. 다른 프로그램이 이 시트에 한 변경은 사라졌고, "
                              "다른 시트는 파일에 있던 그대로입니다.")
                   .arg(sheet) +
               (road.path_stays ? where() : QString());
    }
    // The edit kept in the window and the road stopped: "아니오" on the yes/no roads, "취소" on the others.
    QString stayed_line() const {
        return changed() + (save_alone() ? QStringLiteral("습니다.") : QStringLiteral("고 ") + text(road.stayed) + u'.') + where() +
               u'\n' + (road.kept ? text(road.kept) : both_changes());
    }
    // "아니오" on the roads that go on.
    QString went_on_line() const {
        if (road.answers == Answers::KeepsTheEdit)
            return changed() + QStringLiteral("습니다.") + (road.path_stays ? where() : QString()) + u'\n' + both_changes();
        return changed() + QStringLiteral("습니다. 표에서 수정한 내용 대신 파일에 있는 내용이 남습니다.") + where();
    }
    // An edit held only in the window, written without a question (its file unchanged).
    QString held_written_line() const {
        return QStringLiteral("창에만 남아 있던 수정을 '%1' 시트에 저장했습니다.").arg(sheet) + where();
    }
    // A failed write that stopped the road (the failure's own line is logged already); on
    // the roads that would drop the edit, how to go on without it.
    QString failed_line() const {
        QString line = QStringLiteral("수정한 내용을 저장하지 못해 ") + text(road.stayed) + QStringLiteral(". ") +
                       (road.kept ? text(road.kept) : kOnlyInTheWindow);
        if (road.answers == Answers::DropsTheEdit)
            line += QStringLiteral(" 수정한 내용 없이 계속하려면 시트 목록에서 '%1' 시트를 다시 골라 파일에 있는 내용을 "
                                   "불러온 뒤 다시 하세요.")
                        .arg(sheet);
        return line;
    }
};
}  // namespace

namespace {
// The review window stands over the main window and its log pane: a save she pressed there
// that fails is told in a box every time, never by a log line she cannot see.
bool log_pane_in_sight(SaveBy by) {
    return by != SaveBy::ReviewStep && by != SaveBy::ReviewTypeStep && by != SaveBy::ReviewClose;
}
}  // namespace

bool OpenWorkbook::goes_on(const SaveResult& r) {
    switch (r.outcome) {
    case SaveOutcome::Wrote:
    case SaveOutcome::NothingToSave:
    case SaveOutcome::Skipped:
    // no workbook file to write into: no edit of the teacher's is at stake here (the road
    // after it meets the missing file itself)
    case SaveOutcome::NoFile: return true;
    // the held edit could not go into its sheet (the sheet asked for is not the table's,
    // its box said so): a road that went on would lose it
    case SaveOutcome::Refused:
    case SaveOutcome::Failed:
    case SaveOutcome::Busy:
    case SaveOutcome::ChangedOnDisk: break;
    }
    return false;
}

SaveResult OpenWorkbook::save_sheet(const QString& path, const QString& sheet_name, SaveBy by) {
    const RoadTexts texts{road_of(by), sheet_name, path};
    const bool teachers_own = texts.teachers_own();
    // every road but the teacher's own save and the one that writes its own rows writes
    // only an edit held in the window, else nothing
    if (texts.writes_held_edit() && !has_held_edit()) return {SaveOutcome::NothingToSave, {}};
    if (saving_) {
        // the save running writes the table as it then stands; else the edit stays held
        SaveResult busy{SaveOutcome::Busy,
                        QStringLiteral("'%1' 시트를 저장하는 중이어서 이번 저장은 하지 않았습니다.").arg(sheet_name)};
        state::app_logger().warning(busy.message);
        return busy;
    }
    const QScopedValueRollback<bool> running(saving_, true);
    bool asked = false, writes_over_a_change = false;
    SaveResult r;
    const bool gone = !path.isEmpty() && !sheet_name.isEmpty() && !QFileInfo(path).isFile();
    if (gone) {
        // the workbook moved or deleted while open: no road goes on as if the edit were
        // written, nor drops it unasked, and the teacher's own save says so where she looks
        r.outcome = SaveOutcome::Failed;
        r.cause = pw::check_file_accessibility(path).message;
        r.message = QStringLiteral("'%1' 시트를 저장하지 못했습니다: %2").arg(sheet_name, r.cause);
        state::app_logger().error(r.message);
    } else {
        SaveSteps steps;
        steps.before_open = seams_.before_save_opens;
        // asked about the very file the save opened to write over
        steps.before_write = [&](const file_version::Version& opened) -> std::optional<SaveResult> {
            if (!changed_by_another_program(path, opened)) return std::nullopt;
            asked = true;
            const QString question = texts.question();
            Reply reply = Reply::Cancel;
            if (!texts.has_cancel())
                reply = ask_yes_no(QStringLiteral("파일 변경 확인"), question) ? Reply::Yes : Reply::No;
            else if (prompts_.ask_or_cancel)
                reply = prompts_.ask_or_cancel(QStringLiteral("파일 변경 확인"), question);
            if (reply == Reply::Yes) {
                writes_over_a_change = true;
                return std::nullopt;
            }
            // "아니오" goes on where there is a "취소" to stay
            const bool goes_on = reply == Reply::No && texts.has_cancel();
            SaveResult kept{goes_on ? SaveOutcome::Skipped : SaveOutcome::ChangedOnDisk,
                            goes_on ? texts.went_on_line() : texts.stayed_line()};
            // (the edit dropped: the gate, whose save this is, logs it as it drops the edit,
            // which may wait for the road to go on)
            if (!goes_on || texts.road.answers != Answers::DropsTheEdit) state::app_logger().warning(kept.message);
            return kept;
        };
        r = save_table_to_excel(table_, path, sheet_name, steps);
    }
    switch (r.outcome) {
    case SaveOutcome::Refused:
        r.message = refusal_text(sheet_name, r.message);
        // the guard between two named sheets keeps its own box; ours are titled as the rest
        // of the save road's boxes
        message(MessageKind::Error,
                !sheet_name.isEmpty() && !table_.loaded_sheet().isEmpty() ? QStringLiteral("Error") : QStringLiteral("오류"),
                r.message);
        break;
    case SaveOutcome::Wrote:
        told_failures_.clear();
        remember_file_version(path, r.written);
        if (writes_over_a_change)
            state::app_logger().warning(texts.yes_line());
        else if (texts.writes_held_edit())
            state::app_logger().info(texts.held_written_line());
        emit saved(path, sheet_name);
        break;
    case SaveOutcome::Failed:
        // the failure's own line is logged already
        if (teachers_own) {
            tell_own_failed_write(r, asked || !log_pane_in_sight(by), gone);
            break;
        }
        // a road the teacher did not start as a save: what became of the road, in the log
        // and in a box (renaming tells it in its own box, its dialog staying open)
        state::app_logger().warning(texts.failed_line());
        if (by == SaveBy::Renaming) break;
        message(MessageKind::Error, QStringLiteral("오류"), r.message + QStringLiteral("\n\n") + texts.failed_line());
        r.told = true;
        break;
    case SaveOutcome::ChangedOnDisk:
    case SaveOutcome::Skipped:  // the gate's "아니오" fills the table from the file
    case SaveOutcome::Busy:
    case SaveOutcome::NoFile:
    case SaveOutcome::NothingToSave: break;
    }
    return r;
}

void OpenWorkbook::tell_own_failed_write(SaveResult& r, bool every_time, bool gone) {
    // a box the first time for its cause, and every time after her "예" or where the log
    // pane is out of her sight, else the log line alone until a save writes: the caller
    // tells nothing more
    r.told = true;
    if (!every_time && told_failures_.contains(r.cause)) return;
    told_failures_.insert(r.cause);
    const QString next = gone ? QStringLiteral(" 엑셀 파일을 원래 자리에 되돌려 놓으면 다음에 저장할 때 함께 저장됩니다.")
                              : QStringLiteral(" 원인이 해결되면 다음에 저장할 때 함께 저장됩니다.");
    message(MessageKind::Error, QStringLiteral("오류"), r.message + QStringLiteral("\n\n") + kOnlyInTheWindow + next);
}

OpenWorkbook::Unsaved OpenWorkbook::unsaved_rows() const {
    if (!table_.differs_from_its_sheet()) return Unsaved::None;
    return is_open() ? Unsaved::HeldEdit : Unsaved::TableOfNoWorkbook;
}

// ---- the gate's answer, and its drop ----------------------------------------------------------------

OpenWorkbook::Settlement::Settlement(OpenWorkbook& doc, Drop drop)
    : doc_(&doc), settled_(Settled::Dropped), drop_(std::move(drop)), doc_alive_(doc.alive_) {}

OpenWorkbook::Settlement::Settlement(Settlement&& other) noexcept
    : doc_(other.doc_), settled_(other.settled_), drop_(std::move(other.drop_)), doc_alive_(std::move(other.doc_alive_)) {
    other.drop_.reset();
}

OpenWorkbook::Settlement& OpenWorkbook::Settlement::operator=(Settlement&& other) noexcept {
    if (this == &other) return *this;
    give_up();  // the drop this one held: its road did not go on
    doc_ = other.doc_;
    settled_ = other.settled_;
    drop_ = std::move(other.drop_);
    doc_alive_ = std::move(other.doc_alive_);
    other.drop_.reset();
    return *this;
}

OpenWorkbook::Settlement::~Settlement() { give_up(); }

void OpenWorkbook::Settlement::go_on() {
    if (!drop_) return;
    const Drop drop = *std::exchange(drop_, std::nullopt);
    // (rows another gate has settled meanwhile are no longer hers to drop)
    if (!doc_alive_ || !*doc_alive_ || !doc_->table_.differs_from_its_sheet()) return;
    state::app_logger().warning(drop.line);
    // the table as no file holds it: the sheet's rows, or the empty 대기열 of a new file
    if (drop.held_edit)
        doc_->load_sheet(drop.path, drop.sheet);
    else
        doc_->become_new_file();
}

void OpenWorkbook::Settlement::replaced_by_the_road() {
    if (!drop_) return;
    const Drop drop = *std::exchange(drop_, std::nullopt);
    if (doc_alive_ && *doc_alive_ && doc_->table_.differs_from_its_sheet()) state::app_logger().warning(drop.line);
}

void OpenWorkbook::Settlement::give_up() {
    if (!drop_) return;
    const Drop drop = *std::exchange(drop_, std::nullopt);
    // the road stopped: the rows stay as they were, and the log says so in place of the drop
    if (!doc_alive_ || !*doc_alive_ || !doc_->table_.differs_from_its_sheet()) return;
    if (drop.held_edit)
        state::app_logger().warning(drop.stayed);
    else
        state::app_logger().info(drop.stayed);
}

OpenWorkbook::Settlement OpenWorkbook::settled_by(SaveBy road, Settlement settled) {
    if (!road_of(road).drop_waits) settled.go_on();
    return settled;
}

Settled OpenWorkbook::settle_unsaved_rows(SaveBy road) {
    Settlement settled = settle_unsaved_rows_pending(road);
    settled.go_on();  // the road goes on at once
    return settled.settled();
}

OpenWorkbook::Settlement OpenWorkbook::settle_unsaved_rows_pending(SaveBy road) {
    switch (unsaved_rows()) {
    case Unsaved::None: break;
    case Unsaved::HeldEdit: return settled_by(road, settle_held_edit(road));
    case Unsaved::TableOfNoWorkbook: {
        // (a road that fills the table only from the open workbook's file leaves it as it stands)
        if (!road_of(road).empties_any_table) break;
        Settlement settled = settle_table_of_no_workbook(road);
        // the new workbook's write failed and told so: its held edit is the road's to settle
        if (settled.settled() == Settled::Written && has_held_edit()) return settled_by(road, settle_held_edit(road));
        return settled_by(road, std::move(settled));
    }
    }
    return Settlement();
}

OpenWorkbook::Settlement OpenWorkbook::settle_held_edit(SaveBy road) {
    // into the sheet the table's rows came from, through the guard every save passes: the
    // rows of one sheet never go into another
    const QString p = path(), sheet = table_.loaded_sheet();
    const SaveResult r = save_sheet(p, sheet, road);
    switch (r.outcome) {
    case SaveOutcome::Wrote: return Settlement(Settled::Written);
    case SaveOutcome::Skipped:
        // "아니오": the table shows the file's version, as the line says; given up, the road
        // stayed and the edit with it
        return Settlement(*this, {true, p, sheet, r.message, RoadTexts{road_of(road), sheet, p}.stayed_line()});
    case SaveOutcome::Failed:
    case SaveOutcome::Busy:
    case SaveOutcome::ChangedOnDisk:
    case SaveOutcome::Refused: return Settlement(Settled::Kept);
    case SaveOutcome::NoFile:
    case SaveOutcome::NothingToSave: break;
    }
    return Settlement();
}

OpenWorkbook::Settlement OpenWorkbook::settle_table_of_no_workbook(SaveBy road) {
    const Road r = road_of(road);
    const QString question =
        QStringLiteral("표에 입력한 내용이 아직 어느 엑셀 파일에도 저장되지 않았습니다.\n\n"
                       "'예'를 누르면 저장할 곳을 골라 새 엑셀 파일로 저장하고 %1.\n"
                       "'아니오'를 누르면 아무것도 저장하지 않고 %1. 표에 입력한 내용은 사라집니다.\n"
                       "'취소'를 누르면 %2. 입력한 내용은 표에 그대로 남습니다.")
            .arg(text(r.goes), text(r.stays));
    const Reply reply =
        prompts_.ask_or_cancel ? prompts_.ask_or_cancel(QStringLiteral("새 파일 저장 확인"), question) : Reply::Cancel;
    const QString stays_in_the_table = QStringLiteral(" 입력한 내용은 표에 그대로 남아 있습니다.");
    switch (reply) {
    case Reply::No:
        // the table as no file holds it: the empty 대기열 of a new file (nothing of hers is
        // left for the end to keep); given up, the road stayed and the rows with it
        return Settlement(*this, {false, {}, {}, QStringLiteral("표에 입력한 내용을 저장하지 않고 %1.").arg(text(r.goes)),
                                  text(r.stayed) + u'.' + stays_in_the_table});
    case Reply::Cancel:
        state::app_logger().info(text(r.stayed) + u'.' + stays_in_the_table);
        return Settlement(Settled::Kept);
    case Reply::Yes: break;
    }
    save_as_new_workbook();
    if (!is_open()) {
        // the save dialog cancelled (its own line logged) or the file not made (its box shown)
        state::app_logger().info(QStringLiteral("새 엑셀 파일로 저장하지 않아 ") + text(r.stayed) + u'.' + stays_in_the_table);
        return Settlement(Settled::Kept);
    }
    // a write that failed has told so, and the edit is held
    if (!has_held_edit())
        state::app_logger().info(QStringLiteral("표에 입력한 내용을 새 엑셀 파일에 저장했습니다. (파일 경로: %1)").arg(path()));
    return Settlement(Settled::Written);
}

std::vector<TableRow> OpenWorkbook::rows_the_window_holds() const {
    std::vector<TableRow> rows = table_.rows();
    const std::optional<RowInEdit> edit = row_in_edit_ ? row_in_edit_() : std::nullopt;
    if (!edit || edit->row < 0 || edit->row >= table_.row_count()) return rows;
    TableRow& row = rows[static_cast<size_t>(edit->row)];
    for (size_t c = 0; c < TableRow::kMinColumns; ++c) row.set(c, edit->values[c]);
    return rows;
}

std::optional<unsaved_rows_copy::Rows> OpenWorkbook::unsaved_rows_to_keep() const {
    std::vector<TableRow> rows = rows_the_window_holds();
    if (!table_.differs_from_its_sheet(rows)) return std::nullopt;
    // of the workbook; with none open (an empty path), the 대기열 the save-as of a new
    // workbook would have written
    return unsaved_rows_copy::Rows{path(), table_.loaded_sheet(), std::move(rows)};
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

bool OpenWorkbook::open_prepared(const QString& path, const QString& previous, Settlement settled) {
    set_path(path);
    const pw::OpenOutcome o = pw::open_and_prepare(path);
    if (!o.ok) {
        // the service has logged the failure already; the rows the gate was to drop stay
        // (`settled` gives its drop up as it goes), as does the table of the previous state
        set_path(previous);
        if (!o.box_title.isEmpty()) message(MessageKind::Error, o.box_title, o.box_text);
        return false;
    }
    settled.replaced_by_the_road();  // the file's 대기열 takes their place
    finish_open(path, o.sheet_names);
    return true;
}

void OpenWorkbook::load_file_from_server(const QString& path, Settlement settled) {
    settled.go_on();  // the file is made: the road the gate answered for went on
    if (state::processing_flag) {
        message(MessageKind::Error, QStringLiteral("Error"), QStringLiteral("출제중엔 다른 파일을 열 수 없습니다."));
        return;
    }
    open_prepared(path, this->path(), Settlement());
}

bool OpenWorkbook::load_recent_file() {
    const std::optional<QString> p = pw::load_recent_file_info();
    return p && QFileInfo(*p).isFile() && load_excel_file(*p);
}

bool OpenWorkbook::load_excel_file(const QString& path) {
    const pw::OpenOutcome o = pw::reopen_at_start(path, table_);
    table_filled(o.ok ? path : QString());
    if (!o.ok) {
        if (!o.box_title.isEmpty()) message(MessageKind::Error, o.box_title, o.box_text);
        return false;
    }
    remember_file_version(path, o.read);
    emit sheet_loaded(pw::kQueueSheet);
    set_sheet_names(o.sheet_names, pw::kQueueSheet);
    set_path(nfc(path));
    emit opened(nfc(path));
    add_to_recent_files(nfc(path));
    return true;
}

void OpenWorkbook::start_new_file(Settlement settled) {
    settled.replaced_by_the_road();  // the empty 대기열 takes their place
    become_new_file();
}

void OpenWorkbook::become_new_file() {
    set_path(QString());
    known_version_.reset();
    table_.reset_for_new_file();
    table_filled(QString());
    set_sheet_names({}, pw::kQueueSheet);
    state::sheet_name.set(pw::kQueueSheet);
}

void OpenWorkbook::save_as_new_workbook() {
    if (is_open()) return;
    const auto [folder, name] = recent_files::get_most_recent_excel_folder_and_file();
    const QString p = prompts_.ask_new_workbook_path ? prompts_.ask_new_workbook_path(folder, name) : QString();
    if (p.isEmpty()) {
        state::app_logger().info(QStringLiteral("저장이 취소되었습니다.\n"));
        file_saved_ = false;
        return;
    }
    create_at(p);
}

bool OpenWorkbook::create_at(const QString& path) {
    try {
        pw::create_new_workbook(path);
    } catch (const std::exception& e) {
        // nothing was made: say so, and leave the table as it is
        file_saved_ = false;
        message(MessageKind::Error, QStringLiteral("오류"), QStringLiteral("파일을 만들 수 없습니다: ") + QString::fromUtf8(e.what()));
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
    // (the teacher stayed, or a box has told the failure)
    const bool told = saved.outcome == SaveOutcome::ChangedOnDisk || saved.outcome == SaveOutcome::Refused || saved.told;
    if (!goes_on(saved)) return {false, told ? QString() : saved.message};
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

pw::NormalizedIds OpenWorkbook::normalize_passage_ids_in_excel(const QString& path) {
    pw::NormalizedIds normalized = pw::normalize_passage_ids_in_excel(path);
    if (!normalized.written) return normalized;
    note_saved(path, *normalized.written);
    if (!has_held_edit()) {
        load_sheet(path, get_sheetname());
        return normalized;
    }
    // a reload would drop the edit the file lacks: the table's ids are cleaned where they
    // stand, and the edit waits for its save (a run's start writes it, asking as ever)
    table_.batch([this] {
        for (int r = 0; r < table_.row_count(); ++r)
            if (const QString id = table_.cell(r, 0), cleaned = pw::clean_passage_id(id); !id.isEmpty() && cleaned != id)
                table_.set_cell(r, 0, cleaned);
    });
    return normalized;
}

pw::DeleteSheetsOutcome OpenWorkbook::delete_all_sheets_except_daegiyeol() {
    const QString p = path();
    const pw::DeleteSheetsOutcome o = pw::delete_all_sheets_except_daegiyeol(p, saves_into(p));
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
