#include "passage_editor/queue_save.h"

#include <algorithm>

#include "platform/xlsx/workbook.h"
#include "core/app_state.h"

namespace passage_editor {

namespace {
bool all_empty(const QStringList& row) {
    return std::all_of(row.begin(), row.end(), [](const QString& c) { return c.isEmpty(); });
}
}  // namespace

QString saved_log_text(const QString& nfc_path) {
    return QStringLiteral("★[알림] 저장 성공\n(파일 경로: %1)\n삭제/덮어쓰기 주의!\n★Make Questions를 클릭하여 출제를 시작하세요.\n")
        .arg(nfc_path);
}

std::optional<QString> write_rows_into_sheet(const QString& path, const QString& sheet_name,
                                             const std::vector<QStringList>& rows, const SavedInto& saved) {
    try {
        auto wb = xlsx::Workbook::open(path);
        xlsx::Sheet& sheet = wb->sheet(sheet_name);
        sheet.clear_used_range();
        for (size_t i = 0; i < rows.size(); ++i)
            for (qsizetype c = 0; c < rows[i].size(); ++c)
                sheet.set_text(static_cast<int>(i) + 1, static_cast<int>(c) + 1,
                               state::remove_illegal_characters(rows[i][c].trimmed()));
        saved(wb->save());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

QueueSaveOutcome append_content_to_main_treeview(EditorHost& host, QString& workbook_path,
                                                 const std::vector<PreviewRow>& preview) {
    // 1. nothing to save
    if (preview.empty()) {
        host.show_box(QStringLiteral("info"), QStringLiteral("Information"),
                      QStringLiteral("'대기열 미리보기'가 비어 있습니다."));
        return QueueSaveOutcome::EmptyPreview;
    }
    // 2. no workbook yet: the main window asks for a new one
    if (workbook_path.isEmpty()) {
        host.new_새파일저장묻기();
        const QString path = host.get_current_excel_file();
        if (path.isEmpty() || !host.get_current_file_saved()) {
            host.show_box(QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("파일이 선택되지 않았습니다. 파일을 먼저 생성하거나 열어주세요."));
            return QueueSaveOutcome::NoWorkbook;
        }
        workbook_path = path;
    }
    // 3. 대기열 freshly in the main table
    host.update_sheet_selector(workbook_path);
    host.load_excel_into_treeview(workbook_path, kQueueSheet);
    // 5.-6. the checks, before the table changes: a refused save leaves it as the file holds
    // 대기열, with nothing in it for a later road to take for an edit of the teacher's
    const QStringList lines = save_check_lines(preview, state::is_word_limit_exempt(host.username()));
    if (!lines.isEmpty()) {
        host.show_box(QStringLiteral("error"), QStringLiteral("오류"),
                      QStringLiteral("다음 오류를 수정해주세요:\n\n") + lines.join(u'\n'));
        return QueueSaveOutcome::CheckFailed;
    }
    // 4. without its all-empty rows, 7.-8. the preview appended and saved through the main
    // window
    std::vector<QStringList> rows = host.main_table_rows();
    std::erase_if(rows, all_empty);
    for (const PreviewRow& r : preview) rows.push_back({r.id, r.text, QString(), QString(), QString()});
    host.set_main_table_rows(rows);
    const SaveResult saved = host.save_treeview_to_excel(workbook_path, kQueueSheet);
    if (saved.outcome != SaveOutcome::Wrote) {
        // not in the file (kept out of another program's change, or the write failed: the
        // save has said so): the passages stay in the editor, and the main table shows
        // 대기열 as the file holds it again, holding nothing of the editor's
        if (saved.outcome == SaveOutcome::Failed && !saved.told)
            host.show_box(QStringLiteral("error"), QStringLiteral("Error"),
                          QStringLiteral("'대기열' 저장 중 오류가 발생했습니다: ") + saved.message);
        host.load_excel_into_treeview(workbook_path, kQueueSheet);
        return QueueSaveOutcome::WriteFailed;
    }
    // 9. the editor's own write of the same rows, told to the open workbook
    const QString path = workbook_path;
    if (const auto failure = write_rows_into_sheet(workbook_path, kQueueSheet, host.main_table_rows(),
                                                   SavedInto([&](const file_version::Written& w) { host.note_saved(path, w); }))) {
        host.show_box(QStringLiteral("error"), QStringLiteral("Error"),
                      QStringLiteral("'대기열' 저장 중 오류가 발생했습니다: ") + *failure);
        return QueueSaveOutcome::WriteFailed;
    }
    host.restripe_main_table();
    host.update_run_button_state();
    // 10.-12. log, path label, recent files
    const QString nfc = workbook_path.normalized(QString::NormalizationForm_C);
    state::app_logger().info(saved_log_text(nfc));
    // the main window's own label, with the row count it keeps there
    host.update_filepath_label();
    host.add_to_recent_files(nfc);
    host.update_run_button_state();
    return QueueSaveOutcome::Saved;
}

}  // namespace passage_editor
