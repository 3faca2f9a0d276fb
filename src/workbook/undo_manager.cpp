#include "workbook/undo_manager.h"

#include "core/app_state.h"

bool refuse_edit_while_processing(TableDocument& host) {
    if (!state::processing_flag.load()) return false;
    host.show_message(MessageKind::Error, QStringLiteral("Error"),
                      QStringLiteral("출제중엔 내용을 수정할 수 없습니다."));
    return true;
}

UndoManager::UndoManager(TableDocument& owner) : owner_(owner) {}

UndoManager::Snapshot UndoManager::take_snapshot() const {
    // The sheet is the one the rows came from, which is also the only sheet a later save of
    // these rows is allowed to reach.
    return Snapshot{owner_.get_current_excel_file(), owner_.table().loaded_sheet(), owner_.table().rows()};
}

void UndoManager::save_state() {
    Snapshot s = take_snapshot();
    // a table a failed load left of no sheet: its rows could go back into no sheet, so no
    // step taken on it is ever restored (as a step of another workbook)
    if (s.sheet.isEmpty()) return;
    if (s.workbook != workbook_) {
        undo_stack_.clear();
        workbook_ = s.workbook;
    }
    remembered_sheet_ = s.sheet;
    undo_stack_.push_back(std::move(s));
    redo_stack_.clear();
}

void UndoManager::on_table_filled(const QString& workbook) {
    if (workbook == workbook_) return;
    clear();
    workbook_ = workbook;
}

void UndoManager::clear() {
    undo_stack_.clear();
    redo_stack_.clear();
    remembered_sheet_.clear();
}

void UndoManager::undo() { step(undo_stack_, redo_stack_); }

void UndoManager::redo() { step(redo_stack_, undo_stack_); }

bool UndoManager::step(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
    if (from.empty()) return false;
    if (refuse_edit_while_processing(owner_)) return false;
    const QString workbook = owner_.get_current_excel_file();
    if (from.back().workbook != workbook || workbook_ != workbook) {
        // Taken in another workbook: nothing here may be restored.
        clear();
        workbook_ = workbook;
        return false;
    }
    const QString sheet = from.back().sheet;
    if (owner_.table().loaded_sheet() != sheet) {
        if (workbook.isEmpty()) return false;
        // as the sheet chosen in the list: an edit held only in the window is settled first
        owner_.choose_sheet(sheet);
        if (owner_.table().loaded_sheet() != sheet) return false;
    }
    to.push_back(take_snapshot());
    Snapshot snapshot = std::move(from.back());
    from.pop_back();
    remembered_sheet_ = snapshot.sheet;
    _restore_state(snapshot);
    owner_.on_treeview_change();
    if (!workbook.isEmpty()) owner_.save_treeview_to_excel(workbook, remembered_sheet_);
    owner_.set_sheet_selector(remembered_sheet_);
    return true;
}

void UndoManager::_restore_state(const Snapshot& snapshot) { owner_.table().set_rows(snapshot.rows); }
