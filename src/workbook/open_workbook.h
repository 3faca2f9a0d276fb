// The open workbook as a document: its path (in NFC; none before a workbook is opened or
// after "New File"), the result of the last save-as prompt, the sheet names and the sheet
// the sheet selector shows, the shown sheet's rows (`SheetTable`) with their undo, and
// the roads between them and the file: opening and preparing a workbook, filling the
// table from a sheet, saving the table into its sheet, the sheet names, new workbooks,
// renaming, cleaning passage ids. Windows listen to its signals; the main frame shows it.
//
// Two guards stand in the save road: a save asked for while one is running (from inside
// the question of the second guard, say) writes nothing (`SaveOutcome::Busy`); and a
// workbook that another program changed on disk since this one last read or wrote it is
// not overwritten without asking ("파일 변경 확인"). The version the document knows is the
// one the open that filled the table read, or the one its last table save wrote; the
// save asks about the file it has opened to write over, so nothing written between the
// question and the save passes unseen (the package refuses its own save then, and the
// file is opened and asked about again). A file whose times alone changed (touched, a
// mode changed and back, a hard link made or removed, an extended attribute set) is not a
// change when its content is the same (file_version's rule). Every road of ours that
// writes the file outside the table tells the document (`note_saved`, `saves_into`) with
// the version each save was made from: a version another program wrote is a change even
// after a save of ours read it again and wrote over it.
//
// The question says, before it is answered, what each answer does on the road that saves
// (`SaveBy`): "예" writes the shown sheet from the table (one log line names the sheet
// written over) and the road goes on. The teacher's own save, a run's start and "Make
// Questions" ask yes or no: "아니오" writes nothing, the run does not start, the window
// does not open and the edit stays in the window (`SaveOutcome::ChangedOnDisk`). The
// other roads ask yes, no or cancel, "취소" (the default) staying where the teacher was
// with the edit in the window (`SaveOutcome::ChangedOnDisk`); "아니오" writes nothing and
// goes on (`SaveOutcome::Skipped`): renaming keeps the edit in the window, every other road
// drops it. `goes_on` tells the caller. Where the edit stays in the window, the log says
// how to keep both changes: choose the sheet again in the sheet list (which, on her "예" to
// its question, reads the file's version over the edit), then make the edit again. All
// roads but the teacher's own saves (a table operation, the review window's) and the
// passage editor's rows write only an edit held in the window (`SaveOutcome::NothingToSave`
// otherwise).
//
// No save writes rows into a sheet they were not read from: a save goes only into the
// sheet the table was filled from (`treeview_loaded_sheet`), and a table that a failed load
// emptied belongs to no sheet until a load succeeds; a save asked into no sheet is refused
// in a box, never silent. While a workbook is open the selector never shows an empty name,
// and a load that finds its sheet removed reads the list of sheets again. A failed write of
// the teacher's own save is told in an "오류" box the first time for its cause, then by its
// log line alone, until a save writes (a workbook moved or deleted while open is one cause;
// on every other road a failed write is a box each time).
//
// Unsaved rows (`unsaved_rows`): the rows the window holds that no file does, by one rule
// (SheetTable::differs_from_its_sheet: the rows, as a save writes them, differ from those
// of its sheet as this program last read or wrote them), whichever road changed them. Two
// cases: with a workbook open, an edit held against the table's sheet; with none open (at
// start with none reopened, after "New File"), the table of no workbook holding text.
// They are never dropped unasked: every road that empties or refills the table or leaves
// it (opening, "New File", another sheet, the passage editor, "Load from", an import into
// a new set, the tools that write the file and show it again, closing, logging out) passes
// the one gate, `settle_unsaved_rows`, first. A held edit is written into the sheet the
// table was filled from (asking "파일 변경 확인" where another program changed the file); a
// table of no workbook is asked about ("새 파일 저장 확인") on the roads that empty any table
// (opening, "New File", the import into a new set, closing), "예" saving it as a new
// workbook. "아니오" drops them (the table shows what the file holds: the sheet's rows, or
// the empty 대기열 of no workbook, as the log says): at once on most roads, closing among
// them, but only once the road goes on where it may yet stop after her answer (opening,
// "New File", the import into a new set: a `Settlement`), so that a road that stops leaves
// them as they were; "취소", a failed write or a cancelled save dialog keeps them and the
// road stays. Choosing the shown sheet again in the sheet
// list is the way the log names to the file's version: it asks first ("아니오", the
// default, keeps the edit), then drops the edit and says so. At an end nobody can be asked
// at they go into a recovery copy, the review window's row as that window holds it
// (`unsaved_rows_to_keep`, the unsaved rows' copy).
//
// The document reaches the teacher through its `Prompts` (the main frame routes them to
// the prompts seam); tests build it without a window and give their own.
//
// UI thread only, but path(), which any thread may read.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/file_version.h"
#include "workbook/project_workbook.h"
#include "workbook/sheet_table.h"
#include "workbook/undo_manager.h"
#include "workbook/unsaved_rows_copy.h"

namespace xlsx {
class Workbook;
}

class OpenWorkbook : public QObject, public TableDocument {
    Q_OBJECT
public:
    // How the document speaks to the teacher. Without them a message is only logged, a
    // yes/no question is answered "아니오" and a yes/no/cancel one "취소".
    enum class Reply { Yes, No, Cancel };
    struct Prompts {
        std::function<void(MessageKind kind, const QString& title, const QString& text)> message;
        std::function<bool(const QString& title, const QString& text)> ask;  // yes/no, "아니오" the default
        // yes/no/cancel, "취소" the default (Return) and Escape
        std::function<Reply(const QString& title, const QString& text)> ask_or_cancel;
        // the save dialog of a new workbook, opened in `folder` with `name`; empty: cancelled
        std::function<QString(const QString& folder, const QString& name)> ask_new_workbook_path = nullptr;
    };
    // Who saves, and so what the answers to "파일 변경 확인" do (workbook/sheet_table.h).
    using SaveBy = ::SaveBy;
    // Whether the road that saved goes on: not after a failed write, a refusal, a save
    // already running, or an answer that stays ("아니오" on the yes/no roads, "취소" on the
    // others).
    static bool goes_on(const SaveResult& r);

    // For tests: what runs in the two moments another program's save must not slip
    // through unseen: right after a fill of the table has read its sheet (before the
    // document takes the version it read), and as a table save starts, before it opens the
    // file it will ask about.
    struct Seams {
        std::function<void()> after_fill = nullptr;
        std::function<void()> before_save_opens = nullptr;
    };
    void set_seams_for_tests(Seams seams) { seams_ = std::move(seams); }

    explicit OpenWorkbook(QObject* parent = nullptr);
    ~OpenWorkbook() override;
    void set_prompts(Prompts prompts) { prompts_ = std::move(prompts); }

    // ---- the path and the save-as flag ---------------------------------------------------
    QString path() const;  // excel_file; empty when none is open
    bool is_open() const { return !path().isEmpty(); }
    // file_saved: the result of the last save-as prompt (true until one is cancelled).
    bool get_current_file_saved() const { return file_saved_; }
    void set_file_saved(bool saved) { file_saved_ = saved; }
    // The path of a workbook a caller has just made or named (a save-as, whose callers
    // put the dialog's path in NFC): the open one from now on, without reading it.
    void adopt_path(const QString& path);

    // ---- the table and its undo ------------------------------------------------------------
    const SheetTable& table() const { return table_; }
    UndoManager& undo_manager() { return undo_; }
    QString treeview_loaded_sheet() const { return table_.loaded_sheet(); }

    // ---- the sheet names and the selector's sheet ------------------------------------------
    // The sheet the selector shows (it may be a name outside the list, as "대기열" before a
    // workbook is open).
    QString get_sheetname() const override { return current_sheet_; }
    // The selector's sheet when it is one of the listed names, else empty.
    QString listed_sheet() const { return sheet_names_.contains(current_sheet_) ? current_sheet_ : QString(); }
    QStringList sheet_selector_values() const override { return sheet_names_; }
    // Shows a listed name; a name outside the list changes nothing. No table load.
    void set_sheet_selector(const QString& name) override;
    // Shows the name, listed or not. No table load.
    void show_sheet_name(const QString& name);
    // The list and the name shown.
    void set_sheet_names(const QStringList& names, const QString& shown);
    // on_sheet_select: the selector's choice; the table follows when it shows another sheet
    // (an edit held only in the window settled first: kept, the selector goes back to the
    // shown sheet). The same sheet does nothing, unless the table holds an edit the file
    // lacks: then the teacher is asked ("다시 불러오기 확인", "아니오" the default, which keeps
    // the edit), and on "예" the file's version is read over the edit and the log says the
    // edit is gone (also when the file cannot be read: the table is then of no sheet).
    void on_sheet_select(const QString& chosen);
    // The sheet-step keys and an undo into another sheet: the sheet shown from the file,
    // the shown one too (an edit held in the window settled first, as for another sheet).
    void choose_sheet(const QString& name) override { show_sheet(name); }
    // update_sheet_selector: on the next turn of the event loop the list from the file,
    // keeping the sheet shown now when it is still there (else the first); then the
    // callback. Nothing happens when by then another workbook (or none) is open. A failure shows "시트 선택기 업데이트 중 오류가 발생했습니다: …" (not while
    // a run is busy).
    void update_sheet_selector(const QString& path, std::function<void()> callback = {});
    // update_sheet_selector_realtime: the same at once, showing the given sheet (else the
    // first); no table load; a failure always shows its box.
    void update_sheet_selector_realtime(const QString& path, const QString& sheet_name);

    // ---- filling the table and saving it ----------------------------------------------------
    // load_excel_into_treeview: never throws; failures are logged. True when the sheet was
    // read. The undo stacks of another workbook are dropped. Afterwards the table holds no
    // held edit, even when the load failed and left it empty (and of no sheet).
    bool load_sheet(const QString& path, const QString& sheet_name);
    // load_excel_into_treeview_with_wb: the same from a workbook the caller holds open.
    bool load_sheet_from(const QString& path, const QString& sheet_name, xlsx::Workbook& workbook);
    // save_treeview_to_excel with the two guards. A refusal (the table shows another sheet,
    // or no sheet is named) shows its "Error" box; "아니오", "취소" and, on every road but the
    // teacher's own save, a failed write are logged here. Every failed write is told here
    // (`SaveResult::told`): on those roads in an "오류" box, an edit held in the window whose
    // file is gone included; on her own save in such a box the first time for its cause (and
    // after she answered "예", and every time from the review window, which hides the log
    // pane), by its log line after. The other outcomes are the caller's to tell.
    SaveResult save_sheet(const QString& path, const QString& sheet_name, SaveBy by = SaveBy::Teacher);
    // The table shows the sheet as the file holds it now. When the file or the sheet cannot
    // be read, the table keeps what it showed and the failure's text comes back (empty: read).
    QString reread_sheet(const QString& path, const QString& sheet_name);

    // ---- unsaved rows: the rows the window holds that no file does ---------------------------
    enum class Unsaved {
        None,
        HeldEdit,           // a workbook open: an edit held against the table's sheet
        TableOfNoWorkbook,  // none open: text typed or pasted into the table (its 대기열-to-be)
    };
    // The one rule (SheetTable::differs_from_its_sheet) over the table's rows: an empty row
    // added, or blanks, are none; a table of no sheet holds none.
    Unsaved unsaved_rows() const;
    bool has_held_edit() const { return unsaved_rows() == Unsaved::HeldEdit; }
    // What the gate left for a road (settle_unsaved_rows_pending): how the rows were settled,
    // and after "아니오" on a road that may yet stop after it (opening, "New File", an import
    // into a new set: the road table says which) their drop, pending: the rows stay in the
    // table until the road goes on. The step where the road goes on takes it and carries the
    // drop out, its line logged: `open_prepared` once the file proved a workbook and
    // `start_new_file` (whose fill takes the rows' place), `load_file_from_server` once the
    // import's set is made, or `go_on`. Destroyed with its drop still pending (the road
    // stopped), it gives the drop up: the rows stay as they were, and the log says the road
    // did not happen, as after "취소". A default one asked nothing. Move-only; UI thread.
    class [[nodiscard]] Settlement {
    public:
        Settlement() = default;
        Settlement(Settlement&& other) noexcept;
        Settlement& operator=(Settlement&& other) noexcept;
        Settlement(const Settlement&) = delete;
        Settlement& operator=(const Settlement&) = delete;
        ~Settlement();
        Settled settled() const { return settled_; }
        bool kept() const { return settled_ == Settled::Kept; }
        // The road goes on: a pending drop is carried out (the line logged, the table showing
        // what the file holds: its sheet's rows, or with no workbook the empty 대기열).
        void go_on();

    private:
        friend class OpenWorkbook;
        struct Drop {
            bool held_edit = false;  // else the table of no workbook
            QString path, sheet;     // the held edit's workbook and sheet
            QString line;            // logged as the drop is carried out
            QString stayed;          // logged as it is given up
        };
        explicit Settlement(Settled settled) : settled_(settled) {}
        Settlement(OpenWorkbook& doc, Drop drop);
        // The road's next step fills the table itself: the line alone.
        void replaced_by_the_road();
        void give_up();

        OpenWorkbook* doc_ = nullptr;
        Settled settled_ = Settled::None;
        std::optional<Drop> drop_;
        std::shared_ptr<bool> doc_alive_;  // the document's own flag: false once it is gone
    };
    // The one gate before a road that empties or refills the table or leaves it. A held edit
    // is written into the sheet the table was filled from by `road`'s save (asking "파일 변경
    // 확인", yes, no or cancel, where another program changed the file). A table of no workbook,
    // on a road that empties any table (opening, "New File", an import into a new set,
    // closing; the others fill it only from the open workbook's file), is asked about: "새 파일
    // 저장 확인", yes, no or cancel ("취소" the default), "예" taking the save-as of a new
    // workbook (`save_as_new_workbook`; the new workbook's own held edit then, should its
    // write have failed). "아니오" drops them: the table shows what the file holds (its
    // sheet's rows, or with no workbook the empty 대기열 of a new file), at once, or on a road
    // that may yet stop after her answer once the road goes on (the Settlement's drop).
    // Kept ("취소", a failed write, told in a box, a cancelled save dialog): the road stays.
    Settlement settle_unsaved_rows_pending(SaveBy road);
    // The same for a road that goes on at once (closing, the table's tools…): a drop is
    // carried out before it returns.
    Settled settle_unsaved_rows(SaveBy road) override;
    // A window that holds one of the table's rows in boxes of its own (the review window):
    // what it holds while it differs from the row. Its own question asks about it on every
    // road she is asked on; an end nobody can be asked at keeps it.
    void set_row_in_edit(std::function<std::optional<RowInEdit>()> source) { row_in_edit_ = std::move(source); }
    // What an end nobody can be asked at (the session's end, a signal, the display gone)
    // keeps in the unsaved rows' copy (workbook/unsaved_rows_copy.h): the rows the window
    // holds (the table's, the review window's row as it holds it) where they differ from the
    // file, by the one rule, with the workbook and the sheet they belong to (no workbook: the
    // table of no workbook, its 대기열); none when nothing is unsaved.
    std::optional<unsaved_rows_copy::Rows> unsaved_rows_to_keep() const;

    // ---- TableDocument (the row operations and the undo manager) -----------------------------
    SheetTable& table() override { return table_; }
    QString get_current_excel_file() const override { return path(); }
    void on_treeview_change() override;  // the stripes after a change, then rows_changed
    void save_treeview_to_excel(const QString& path, const QString& sheet) override { save_sheet(path, sheet); }
    void load_excel_into_treeview(const QString& path, const QString& sheet) override { load_sheet(path, sheet); }
    void show_message(MessageKind kind, const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;

    // ---- opening -------------------------------------------------------------------------------
    // Steps 7-9 of opening (load_file after its dialog and checks, load_file_from_server):
    // the path becomes the open one, its first sheet "대기열" (saved at once), the selector
    // lists its sheets showing 대기열, the table shows 대기열; logged, recorded in
    // last_saved_file.json and the recent files; then `opened`. A failure shows its box
    // and the path goes back to `previous`. True when it opened. `settled`: the gate's answer
    // before it, its drop carried out once the file proved a workbook (its fill takes the
    // rows' place), given up when it did not.
    bool open_prepared(const QString& path, const QString& previous, Settlement settled);
    // load_file_from_server: a path another window has just written; the table is not
    // saved first (the window passed the gate, settle_unsaved_rows, before it wrote: `settled`,
    // whose drop is carried out here, the file being made). Refused while a run is busy.
    void load_file_from_server(const QString& path, Settlement settled);
    // load_recent_file and load_excel_file: the start-up reopening of last_saved_file.json.
    // True when a workbook opened.
    bool load_recent_file();
    bool load_excel_file(const QString& path);
    // newfile_clicked, its document half: no workbook, 30 empty rows, the selector empty
    // showing 대기열, sheet_name 대기열; `settled`'s drop carried out first.
    void start_new_file(Settlement settled);
    // new_새파일저장묻기: with no workbook open, the save dialog of a new workbook (in the folder
    // and under the name used last), then `create_at` its path. A cancelled dialog is logged
    // and the save-as flag cleared.
    void save_as_new_workbook();
    // new_새파일저장묻기 step 4 for the path the save dialog gave: the workbook with 대기열
    // alone, the path, the remembered folder, the table written into it, the selector
    // refreshed. False (after its box) when the file could not be made.
    bool create_at(const QString& path);
    // rename_current_file step 4: the table saved (`SaveBy::Renaming`), the file renamed, the
    // path, the recent files and last_saved_file.json follow.
    struct RenameResult {
        bool renamed = false;
        QString failure;  // the failure's text; empty with `renamed` false: the teacher stayed
    };
    RenameResult rename_to(const QString& new_path);
    // normalize_passage_ids_in_excel: column A of every sheet cleaned; the shown sheet
    // reloaded when anything changed, unless the table holds edits the file lacks: its ids
    // are then cleaned in the table and the edits stay. Returns column A of every sheet as
    // the file holds it afterwards, from the same read (none when it could not be read, and
    // the failure's text), so a caller that needs it reads nothing again.
    project_workbook::NormalizedIds normalize_passage_ids_in_excel(const QString& path);
    // delete_all_sheets_except_daegiyeol after its question: the sheets removed, the
    // selector and the table on 대기열 when anything changed; the box to show is returned.
    project_workbook::DeleteSheetsOutcome delete_all_sheets_except_daegiyeol();

    // ---- saves of ours outside the table ------------------------------------------------------
    // A save of ours wrote the workbook at `path` outside the table: the document knows its
    // file by `written` without reading it. A save made from the version the document knows
    // (or a file written whole) leaves the file as the table knows it; one made from another
    // version (another program's change the save read again) leaves a change the table does
    // not hold, asked about at the next save until the table is filled from the file again.
    void note_saved(const QString& path, const file_version::Written& written) override;
    // The same as a callback for a road's saves into the workbook at `path` (UI thread).
    SavedInto saves_into(const QString& path) {
        return SavedInto([this, path](const file_version::Written& w) { note_saved(path, w); });
    }

    // ---- recent files (최근 파일) ---------------------------------------------------------------
    const QStringList& recent_files() const { return recent_files_; }
    void add_to_recent_files(const QString& path);
    void clear_recent_files();

signals:
    void opened(const QString& path);        // a workbook became the open one
    void path_changed(const QString& path);  // the path changed (empty: none open)
    void sheet_loaded(const QString& sheet); // the table was filled from this sheet
    void saved(const QString& path, const QString& sheet);  // the table was written into the sheet
    void rows_changed();                     // the table's rows or stripes changed
    void sheets_changed();                   // the sheet names or the selector's sheet changed
    void recent_files_changed();

private:
    void set_path(const QString& path);
    // The sheet shown from the file, an edit held in the window settled first (kept: the
    // selector shows the table's sheet again).
    void show_sheet(const QString& name);
    // An empty name while a workbook is open: never shown in the selector.
    bool no_name_while_open(const QString& name) const;
    // The table was filled anew, from a sheet of `workbook` (empty: none): the undo stacks
    // follow.
    void table_filled(const QString& workbook);
    // A load found `sheet_name` missing from the file, which has `sheets` (none: not that):
    // the list shows them, and the log says in Korean that the sheet is gone.
    void forget_missing_sheet(const QString& sheet_name, const QStringList& sheets);
    // That the sheet is no longer in the file, and the advice to choose one the list offers.
    QString sheet_gone_text(const QString& sheet_name) const;
    QString choose_listed_sheet() const;
    // The box text of a save refused into `sheet_name` (`refused`, the guard's text): for a
    // table of no sheet whose sheet the file no longer has, that it is gone and which sheet
    // to choose.
    QString refusal_text(const QString& sheet_name, const QString& refused) const;
    // A failed write of the teacher's own save, told (see save_sheet); `every_time`: a box
    // whatever was told before (after her "예", or in the review window, which hides the log
    // pane); `gone`: the workbook is not at its path.
    void tell_own_failed_write(SaveResult& r, bool every_time, bool gone);
    void finish_open(const QString& path, const QStringList& sheet_names);
    // The file as the table now holds it (after a load or a save of the table): the version
    // the fill or the save read or wrote; none read (a fill from a workbook the caller holds,
    // a file just made), the version of the file at the path now.
    void remember_file_version(const QString& path, const std::optional<file_version::Version>& version = {});
    // Whether `opened`, the file at the path as a save opened it, holds a change of another
    // program's the table lacks.
    bool changed_by_another_program(const QString& path, const file_version::Version& opened);
    void message(MessageKind kind, const QString& title, const QString& text);
    // The gate's two cases (settle_unsaved_rows_pending).
    Settlement settle_held_edit(SaveBy road);
    Settlement settle_table_of_no_workbook(SaveBy road);
    // The gate's answer on `road`: a drop left pending where the road may yet stop after it,
    // else carried out now.
    Settlement settled_by(SaveBy road, Settlement settled);
    // start_new_file without a gate: the table of no workbook.
    void become_new_file();
    // The table's rows with the row a window holds in its boxes as that window holds it.
    std::vector<TableRow> rows_the_window_holds() const;

    mutable std::mutex path_lock_;
    QString path_;
    bool file_saved_ = true;
    SheetTable table_;
    UndoManager undo_{*this};
    QStringList sheet_names_;
    QString current_sheet_;
    QStringList recent_files_;
    Prompts prompts_;
    Seams seams_;
    std::function<std::optional<RowInEdit>()> row_in_edit_;
    bool saving_ = false;
    // the causes of failed writes of the teacher's own saves told in a box (until a save
    // writes or another workbook is opened)
    QSet<QString> told_failures_;
    // the file as this document last read or wrote it, or a save of ours left it
    QString known_path_;
    std::optional<file_version::Version> known_version_;
    bool others_change_ = false;  // a save of ours carried another program's change
    // false once the document is gone: a Settlement that outlives it does nothing
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
