// The export window's HWPX action, over what the window gives it: its checks, the save
// dialog and the error box come through `HwpxExportHost`, so the action runs headless too.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "export_window/export_selection.h"

namespace export_window {

struct HwpxExportHost {
    QString workbook_path;        // empty: no workbook open
    QString passage_list_text;    // the checked ids of the passage list, one a line
    ExportCheckboxState checkbox_state;
    QStringList rows_order;
    QString recent_file;          // the main window's most recent file, or empty
    QString base_path;            // the folder holding assets/
    // Stores the selection state with the row order, and the row order by itself.
    std::function<void(const ExportCheckboxState&, const QStringList&)> store_selection;
    // The save dialog over the export window (".hwpx", "HWPX Documents"); empty: cancelled.
    std::function<QString(const QString& proposed_path)> ask_save_path;
    // A modal message box.
    std::function<void(const QString& title, const QString& text)> show_message;
};

// The path proposed in the save dialog.
QString proposed_hwpx_path(const QString& recent_file);

// Runs the export; returns the written path, or none (refused, cancelled or failed).
std::optional<QString> export_hwpx_beta(const HwpxExportHost& host);

}  // namespace export_window
