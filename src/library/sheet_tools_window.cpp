/*
 * Builds the three single-sheet windows and wires each one's button and Return key to a single
 * action. That action checks the input, asks may_write before touching the file, and calls the
 * matching workbook_tools function with saves_into(frame_, excel_file_) as the save callback. A
 * failure from that call is shown in an error box and the window stays open, so the name can be
 * corrected and tried again. On success each window shows a "Success" box, points the frame at a
 * sheet when frame_ is set, and closes.
 */
#include "library/sheet_tools_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "library/workbook_tools.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "workbook/sheet_table.h"

namespace workbook_tools {

namespace {
// With white set, the text sits in an opaque rounded white box; otherwise it is drawn transparent
// over the panel. Word wrap lets long messages break inside the fixed-size windows.
QLabel* label(const QString& text, QWidget* parent, int size, bool white = false) {
    auto* l = new QLabel(text, parent);
    l->setFont(tool_font(size));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(white ? QStringLiteral("background:white;color:black;padding:6px;border-radius:6px;")
                           : QStringLiteral("background:transparent;color:black;"));
    return l;
}
// Every entry gets the same fixed 300×30 size, so it stays centred in the 400-pixel-wide windows.
QLineEdit* make_entry(QWidget* parent, const QString& placeholder) {
    auto* e = new QLineEdit(parent);
    e->setFont(tool_font(14));
    e->setFixedSize(300, 30);
    e->setPlaceholderText(placeholder);
    e->setStyleSheet(QStringLiteral("QLineEdit{background:white;color:black;border:1px solid #C8C8C8;border-radius:4px;}"));
    return e;
}
void fix_size(QWidget* w, int width, int height) { w->setFixedSize(width, height); }
// All three windows report failures through prompts::show_box with the "error" kind, so errors
// look the same everywhere.
void error_box(QWidget* parent, const QString& text) {
    prompts::show_box(parent, QStringLiteral("error"), QStringLiteral("Error"), text);
}
}  // namespace

// ---- delete -------------------------------------------------------------------------------------

ExcelSheetDeleteApp::ExcelSheetDeleteApp(FrameHost& frame, const QString& excel_file, const QString& sheet_name)
    : ToolWindow(frame, QStringLiteral("현재 유형 전체 삭제 툴")), excel_file_(excel_file), sheet_name_(sheet_name) {
    fix_size(this, 400, 170);
    panel_layout()->addWidget(label(QStringLiteral("선택된 유형(\"%1\")을 통째로 삭제합니다.\n삭제하면 되돌릴 수 없습니다. 삭제하시겠습니까?")
                                        .arg(sheet_name),
                                    panel(), 14, true));
    auto* run = cream_button(QStringLiteral("삭제 실행"), panel(), 120, 35);
    panel_layout()->addWidget(run, 0, Qt::AlignHCenter);
    connect(run, &QPushButton::clicked, this, [this] { delete_sheet(); });
}

// Return and keypad Enter both run the deletion at once, with no confirmation beyond the warning
// label. Every other key goes on to ToolWindow's handling.
void ExcelSheetDeleteApp::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        delete_sheet();
        return;
    }
    ToolWindow::keyPressEvent(event);
}

void ExcelSheetDeleteApp::delete_sheet() {
    // An empty name means no sheet was selected when the window opened. This is checked before any
    // file access.
    if (sheet_name_.isEmpty()) {
        error_box(this, QStringLiteral("No sheet selected. Please select a sheet."));
        return;
    }
    // When may_write refuses, the method returns and the window stays open with the file
    // untouched.
    if (!may_write(this, frame_, excel_file_)) return;
    // ToolError is caught first so that its prepared text is shown as it is. Any other exception
    // gets the Korean prefix plus failure_text.
    try {
        workbook_tools::delete_sheet(excel_file_, sheet_name_, saves_into(frame_, excel_file_));
    } catch (const ToolError& e) {
        error_box(this, e.text());
        return;
    } catch (const std::exception& e) {
        error_box(this, QStringLiteral("시트 삭제 중 오류가 발생했습니다: ") + failure_text(e));
        return;
    }
    prompts::show_box(this, QStringLiteral("info"), QStringLiteral("Success"),
                      QStringLiteral("'%1' 유형이 성공적으로 삭제되었습니다. '대기열' 화면으로 전환합니다.").arg(sheet_name_));
    // The window closes first, and then the frame moves to kQueueSheet, because the deleted sheet
    // no longer exists to be shown.
    close();
    // frame_ is tested before it is dereferenced, because it can be null.
    if (frame_) show_sheet(*frame_, excel_file_, kQueueSheet);
}

// ---- create -------------------------------------------------------------------------------------

ExcelSheetCreateApp::ExcelSheetCreateApp(FrameHost& frame, const QString& excel_file)
    : ToolWindow(frame, QStringLiteral("새 시트 생성 툴")), excel_file_(excel_file) {
    fix_size(this, 400, 200);
    panel_layout()->addWidget(label(QStringLiteral("새 시트 이름을 입력하세요."), panel(), 12));
    entry_ = make_entry(panel(), QStringLiteral("시트 이름 입력"));
    panel_layout()->addWidget(entry_, 0, Qt::AlignHCenter);
    auto* ok = cream_button(QStringLiteral("확인"), panel(), 120, 35);
    panel_layout()->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, [this] { create_sheet(); });
    connect(entry_, &QLineEdit::returnPressed, this, [this] { create_sheet(); });
    entry_->setFocus();
}

void ExcelSheetCreateApp::create_sheet() {
    // The text is trimmed, so a name of blanks only counts as empty and surrounding blanks never
    // reach the sheet name.
    const QString name = entry_->text().trimmed();
    if (name.isEmpty()) {
        error_box(this, QStringLiteral("시트 이름을 입력하세요."));
        return;
    }
    if (!may_write(this, frame_, excel_file_)) return;
    try {
        workbook_tools::create_sheet(excel_file_, name, saves_into(frame_, excel_file_));
    } catch (const SheetExists& e) {
        error_box(this, e.text());
        return;
    } catch (const std::exception& e) {
        error_box(this, QStringLiteral("시트 생성 중 오류가 발생했습니다: ") + failure_text(e));
        return;
    }
    prompts::show_box(this, QStringLiteral("info"), QStringLiteral("Success"),
                      QStringLiteral("시트 '%1'이(가) 성공적으로 생성되었습니다.").arg(name));
    // The table is refilled only when the frame has this same workbook open. Otherwise the file
    // already holds the empty cells written by create_sheet.
    if (frame_ && is_open_workbook(*frame_, excel_file_)) {
        show_sheet(*frame_, excel_file_, name);
        // the rows the table offers for editing, saved into the new sheet
        frame_->document().table().set_rows(std::vector<TableRow>(kCreatedSheetRows, TableRow{}));
        frame_->document().on_treeview_change();
        // This runs after set_rows, so the rows written into the new sheet are the
        // kCreatedSheetRows (30) empty table rows just set.
        frame_->document().save_sheet(excel_file_, name);
    }
    close();
}

// ---- rename -------------------------------------------------------------------------------------

ExcelSheetRenameApp::ExcelSheetRenameApp(FrameHost& frame, const QString& excel_file, const QString& sheet_name)
    : ToolWindow(frame, QStringLiteral("현재 시트 이름 변경 툴")), excel_file_(excel_file), sheet_name_(sheet_name) {
    fix_size(this, 400, 250);
    panel_layout()->addWidget(label(QStringLiteral("새로운 시트 이름을 입력하고 \"확인\" 버튼을 클릭하세요."), panel(), 12));
    panel_layout()->addWidget(label(QStringLiteral("현재 시트 이름: ") + sheet_name, panel(), 14));
    entry_ = make_entry(panel(), QStringLiteral("새 시트 이름 입력"));
    // The entry is prefilled with the current name and fully selected, so typing replaces it.
    // Pressing Return on the unchanged name reports that the sheet already exists, because
    // rename_sheet refuses the sheet's own name.
    entry_->setText(sheet_name);
    entry_->selectAll();
    panel_layout()->addWidget(entry_, 0, Qt::AlignHCenter);
    auto* ok = cream_button(QStringLiteral("확인"), panel(), 120, 35);
    panel_layout()->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, [this] { rename_sheet(); });
    connect(entry_, &QLineEdit::returnPressed, this, [this] { rename_sheet(); });
    entry_->setFocus();
}

void ExcelSheetRenameApp::rename_sheet() {
    const QString name = entry_->text().trimmed();
    if (name.isEmpty()) {
        error_box(this, QStringLiteral("새 시트 이름을 입력하세요."));
        return;
    }
    if (!may_write(this, frame_, excel_file_)) return;
    try {
        workbook_tools::rename_sheet(excel_file_, sheet_name_, name, saves_into(frame_, excel_file_));
    } catch (const SheetExists& e) {
        error_box(this, e.text());
        return;
    } catch (const std::exception& e) {
        error_box(this, QStringLiteral("시트 이름 변경 중 오류가 발생했습니다: ") + failure_text(e));
        return;
    }
    prompts::show_box(this, QStringLiteral("info"), QStringLiteral("Success"),
                      QStringLiteral("시트 이름이 '%1'에서 '%2'으로 성공적으로 변경되었습니다.").arg(sheet_name_, name));
    // The frame moves to the new name before the window closes, since the old name no longer
    // exists in the file.
    if (frame_) show_sheet(*frame_, excel_file_, name);
    close();
}

}  // namespace workbook_tools
