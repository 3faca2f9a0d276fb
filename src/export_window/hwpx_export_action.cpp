/*
 * Exports the chosen passages and result kinds to an HWPX file, working through a host that
 * supplies the values and the callbacks. export_hwpx_beta checks in turn for a workbook path, at
 * least one passage id and at least one ticked kind, and reports each failure through show_message
 * with no result. It then stores the selection, asks for a save path starting from
 * proposed_hwpx_path, and runs ExcelToHwpxExporter with the template under base_path. On success
 * it returns the written path.
 */
#include "export_window/hwpx_export_action.h"

#include <QDir>
#include <QFileInfo>

#include "platform/log.h"
#include "platform/xlsx/workbook.h"

#include <algorithm>

namespace export_window {

// The file is proposed beside the recent file, with that file's name and an .hwpx extension:
// "/data/book.xlsx" gives "/data/book.hwpx", and "a.b.xlsx" keeps "a.b". With no recent file, it
// is exported_questions.hwpx in the home folder.
QString proposed_hwpx_path(const QString& recent_file) {
    QString folder = QDir::homePath();
    QString name;
    if (!recent_file.isEmpty()) {
        QFileInfo info(recent_file);
        folder = info.absolutePath();
        name = info.completeBaseName();
    }
    name = name.isEmpty() ? QStringLiteral("exported_questions.hwpx") : name + QStringLiteral(".hwpx");
    return QDir(folder).filePath(name);
}

std::optional<QString> export_hwpx_beta(const HwpxExportHost& host) {
    const QString error_title = QStringLiteral("오류");
    if (host.workbook_path.isEmpty()) {
        host.show_message(error_title, QStringLiteral("엑셀 파일이 없습니다."));
        return std::nullopt;
    }
    QStringList ids;
    // Each non-blank line, trimmed, becomes one id; duplicates are kept and their order is
    // preserved.
    for (const QString& line : host.passage_list_text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) ids << line.trimmed();
    if (ids.isEmpty()) {
        host.show_message(error_title, QStringLiteral("왼쪽 창에서 추출할 지문을 선택하세요."));
        return std::nullopt;
    }
    const bool any = std::any_of(host.checkbox_state.begin(), host.checkbox_state.end(),
                                 [](const auto& kv) { return kv.second; });
    if (!any) {
        host.show_message(error_title, QStringLiteral("추출할 유형을 1개 이상 선택하세요."));
        return std::nullopt;
    }
    // The selection is stored before the save prompt, so it is kept even if the prompt is
    // cancelled.
    if (host.store_selection) host.store_selection(host.checkbox_state, host.rows_order);
    const QString path = host.ask_save_path(proposed_hwpx_path(host.recent_file));
    // An empty path means the prompt was cancelled; nothing is reported.
    if (path.isEmpty()) return std::nullopt;
    logging::Logger& app = logging::get(QStringLiteral("app"));
    try {
        ExcelToHwpxExporter exporter(QDir(host.base_path).filePath(QStringLiteral("assets/hwp/questions.hwpx")));
        QStringList sheets;
        if (QFileInfo(host.workbook_path).isFile())  // a missing file is the exporter's to report
            sheets = xlsx::Workbook::open(host.workbook_path, {.read_only = true})->sheet_names();
        const DynamicRows rows = get_dynamic_rows_and_levels(sheets);
        exporter.export_to(host.workbook_path, path, ids, host.rows_order, host.checkbox_state,
                           {rows.copyquestion_rows, rows.mock_test_rows, rows.past_test_rows});
        app.info(QStringLiteral("HWPX 파일 저장 완료: ") + path);
        return path;
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("HWPX 추출 중 오류가 발생했습니다: ") + QString::fromUtf8(e.what());
        app.error(text);
        host.show_message(QStringLiteral("HWPX 오류"), text);
        return std::nullopt;
    }
}

}  // namespace export_window
