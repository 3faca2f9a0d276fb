/*
 * Builds and drives the merger window: a button bar over a list of input paths, and a Save button.
 * The buttons edit excel_files, which alone holds the list's order, and update_file_list redraws
 * the list from it after every change. Save runs select_output_and_merge, which asks for the
 * output path and checks it against the inputs, an existing file and the workbook open in the main
 * window. Only then does it store the path in output_path and call start_merging. start_merging
 * passes the inputs, the output and the tools' sheet order to merge_excel_files, shows any failure
 * in an error box and, on success, reloads the merged file in the main window.
 */
#include "library/excel_merger_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "core/type_tables.h"
#include "library/workbook_tools.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"

namespace workbook_tools {

namespace {
// Every bar button gets the same 25-pixel height, a 12-pixel font and a pointing cursor.
QPushButton* list_button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFixedHeight(25);
    QFont f;  // the system's default font
    f.setPixelSize(12);
    b->setFont(f);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:white;color:black;border:1px solid #D0D0D0;border-radius:4px;}"
                                    "QPushButton:hover{background:#DDA15C;}"));
    return b;
}
}  // namespace

ExcelMergerApp::ExcelMergerApp(FrameHost& frame) : ToolWindow(frame, QStringLiteral("Excel Merger Tool")) {
    resize(640, 300);
    setMinimumSize(640, 300);
    auto* bar = new QWidget(panel());
    bar->setStyleSheet(QStringLiteral("background:white;border-radius:4px;"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    auto* add = list_button(QStringLiteral("Add Excel Files"), bar);
    auto* clear = list_button(QStringLiteral("Clear"), bar);
    auto* up = list_button(QStringLiteral("Move Up"), bar);
    auto* down = list_button(QStringLiteral("Move Down"), bar);
    // Stretch 1 each gives the four buttons equal shares of the bar's width.
    for (QPushButton* b : {add, clear, up, down}) row->addWidget(b, 1);
    panel_layout()->addWidget(bar);
    list_ = new QListWidget(panel());
    list_->setMinimumHeight(160);  // as wide as the window leaves it
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setStyleSheet(QStringLiteral("QListWidget{background:white;color:black;}"));
    panel_layout()->addWidget(list_, 1);
    auto* save = cream_button(QStringLiteral("Save"), panel(), 120, 32);
    panel_layout()->addWidget(save, 0, Qt::AlignHCenter);
    connect(add, &QPushButton::clicked, this, [this] { add_files(); });
    connect(clear, &QPushButton::clicked, this, [this] { clear_files(); });
    connect(up, &QPushButton::clicked, this, [this] { move_up(); });
    connect(down, &QPushButton::clicked, this, [this] { move_down(); });
    connect(save, &QPushButton::clicked, this, [this] { select_output_and_merge(); });
}

void ExcelMergerApp::add_files() {
    const QStringList chosen =
        prompts::ask_open_paths(this, QStringLiteral("Select Excel Files"), QString(), prompts::kExcelFilters);
    // Paths are appended without checking for repeats, so a file chosen twice is merged twice.
    excel_files << chosen;
    update_file_list();
}

void ExcelMergerApp::clear_files() {
    excel_files.clear();
    update_file_list();
}

void ExcelMergerApp::move_up() {
    const int i = list_->currentRow();
    // Returns at the top row and when nothing is selected (currentRow -1); example: with three
    // files, row 2 moves to 1 and row 0 stays.
    if (i <= 0 || i >= excel_files.size()) return;
    excel_files.swapItemsAt(i, i - 1);
    // Redrawing clears the list and with it the selection, so the current row must be set again
    // afterwards.
    update_file_list();
    list_->setCurrentRow(i - 1);  // the selection follows the entry
}

void ExcelMergerApp::move_down() {
    const int i = list_->currentRow();
    // Returns on the last row and when nothing is selected; with three files only rows 0 and 1 can
    // move down.
    if (i < 0 || i >= excel_files.size() - 1) return;
    excel_files.swapItemsAt(i, i + 1);
    update_file_list();
    list_->setCurrentRow(i + 1);
}

void ExcelMergerApp::update_file_list() {
    list_->clear();
    list_->addItems(excel_files);
}

void ExcelMergerApp::select_output_and_merge() {
    const QString chosen = prompts::ask_save_path(this, QStringLiteral("Select Output File and Start Merging"), QString(),
                                                  QString(), QStringLiteral("Excel files (*.xlsx)"), QString());
    // An empty answer ends here without a message.
    if (chosen.isEmpty()) return;
    // The checks below use the path as merge_output_path adjusts it, not as typed.
    const QString path = merge_output_path(chosen);
    for (const QString& input : excel_files)
        if (same_file(path, input)) {
            prompts::show_box(this, QStringLiteral("warning"), QStringLiteral("경고"),
                              QStringLiteral("입력 파일과 동일한 이름으로 병합 파일을 저장할 수 없습니다. 다른 이름을 선택해주세요."));
            return;
        }
    if (QFileInfo::exists(path)) {
        if (!prompts::show_box(this, QStringLiteral("question"), QStringLiteral("파일 존재"),
                               QStringLiteral("이 파일이 이미 존재합니다. 덮어쓰시겠습니까?")))
            return;
        // Opening for append leaves the file's contents as they are; if opening fails, the file is
        // taken to be in use, and the user is only told so.
        QFile f(path);
        if (!f.open(QIODevice::Append)) {
            prompts::show_box(this, QStringLiteral("warning"), QStringLiteral("파일 사용 중"),
                              QStringLiteral("이 파일이 현재 다른 프로그램에서 열려 있습니다. 파일을 닫거나 다른 파일을 선택해주세요."));
            return;
        }
        f.close();
    }
    // This check comes after the output checks, so with no inputs the user may be asked about
    // overwriting first.
    if (excel_files.isEmpty()) {
        prompts::show_box(this, QStringLiteral("warning"), QStringLiteral("경고"), QStringLiteral("병합하기 전에 파일을 추가해주세요."));
        return;
    }
    // a run saves the open workbook after each result: it is not replaced under it; and
    // the merged file is shown in its place afterwards (an edit held only in the main
    // window settled first)
    const QString open = frame_ ? frame_->document().path() : QString();
    // may_write is asked only when the output is the workbook open in the main window; a false
    // answer ends here.
    if (!open.isEmpty() && same_file(path, open) && !may_write(this, frame_, path)) return;
    output_path = path;
    start_merging();
}

void ExcelMergerApp::start_merging() {
    try {
        // Runs on the UI thread, so the window waits until the merge returns or throws.
        merge_excel_files(excel_files, output_path, tables::tools::시트_DEFAULT_ORDER, saves_into(frame_, output_path));
    } catch (const ToolError& e) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), e.text());
        return;
    } catch (const std::exception& e) {
        prompts::show_box(this, QStringLiteral("error"), QStringLiteral("Error"), QStringLiteral("An error occurred: ") + failure_text(e));
        return;
    }
    // the open workbook replaced by the merge: the selector and the table show the merged
    // file, or the next edit would write the rows the table still held back over it
    if (frame_) show_sheet(*frame_, output_path, frame_->document().get_sheetname());
    // With no frame_ the reload is skipped, and the success box shows either way.
    prompts::show_box(this, QStringLiteral("info"), QStringLiteral("Success"), QStringLiteral("파일이 성공적으로 통합되었습니다."));
}

}  // namespace workbook_tools
