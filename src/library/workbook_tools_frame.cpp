/*
 * Installs the main frame's openers for the workbook tool windows. Each opener comes from
 * single(), which keeps one weak slot per tool, so a second call raises the window that is still
 * open instead of building another. The tool is built only when the opener runs, from the
 * document's path at that moment and, for the rename and delete tools, its current sheet name.
 */
#include "library/workbook_tools_frame.h"

#include <QPointer>
#include <memory>

#include "core/app_state.h"
#include "core/type_tables.h"
#include "library/excel_merger_window.h"
#include "library/passage_delete_window.h"
#include "library/sheet_sorting_window.h"
#include "library/sheet_tools_window.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"

namespace workbook_tools {

namespace {
// An opener that raises its open window instead of opening a second one.
template <typename Make>
std::function<void()> single(FrameHost& frame, Make make) {
    // Every copy of the returned closure shares this one slot. The QPointer turns null when the
    // tool window is deleted on close, so the next call builds a new window.
    auto slot = std::make_shared<QPointer<ToolWindow>>();
    QPointer<FrameHost> guard(&frame);
    return [slot, guard, make] {
        // A stored opener can outlive the frame; once the frame is gone, calling it opens nothing.
        if (!guard) return;
        if (*slot) {
            (*slot)->raise();
            (*slot)->activateWindow();
            return;
        }
        ToolWindow* w = make(*guard);
        *slot = w;
        w->show_over_owner();
    };
}
}  // namespace

void install_frame_openers(FrameHost& frame) {
    FrameOpeners& o = frame.openers();
    o.excel_merger = single(frame, [](FrameHost& f) -> ToolWindow* { return new ExcelMergerApp(f); });
    o.sheet_delete = single(frame, [](FrameHost& f) -> ToolWindow* {
        return new ExcelSheetDeleteApp(f, f.document().path(), f.document().get_sheetname());
    });
    o.sheet_create = single(frame, [](FrameHost& f) -> ToolWindow* { return new ExcelSheetCreateApp(f, f.document().path()); });
    o.sheet_rename = single(frame, [](FrameHost& f) -> ToolWindow* {
        return new ExcelSheetRenameApp(f, f.document().path(), f.document().get_sheetname());
    });
    o.passage_delete = single(frame, [](FrameHost& f) -> ToolWindow* { return new ExcelDeleteAppCurrent(f, f.document().path()); });
    o.combined_sorting = single(frame, [](FrameHost& f) -> ToolWindow* { return new CombinedSortingApp(f, f.document().path()); });
    o.sheet_sorting = single(frame, [](FrameHost& f) -> ToolWindow* {
        return new ExcelSheetSortingApp(f, f.document().path(), tables::시트_DEFAULT_ORDER);
    });
}

}  // namespace workbook_tools
