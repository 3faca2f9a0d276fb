/*
 * Decides whether the make-questions window may open, working only through the PreOpenHost
 * interface. check_queue_rows is the pure table check, and check_treeview_for_empty_cells adds its
 * error box and review window. pre_open_question_checkbox runs its steps in a fixed order and
 * stops at the first one that fails: edit mode, an unsaved workbook, a busy run, refreshing and
 * checking 대기열, saving it, then normalising the ids. The window opens only on a column-A read that
 * succeeded, taken either from the normalisation or from one read-only retry.
 */
#include "make_questions/pre_open_check.h"

#include <QFileInfo>
#include <QHash>

namespace make_questions {

// Returns at the first fault in display order, so only the earliest bad row is reported. Example:
// rows (A, 60 words), (blank, blank), (A, 70 words) with limits on. Row 2 is skipped, and row 3
// fails the duplicate check with a message naming rows 1 and 3.
std::optional<QueueRowFault> check_queue_rows(const std::vector<QueueRow>& rows, bool word_limits_apply) {
    QHash<QString, int> seen;  // id -> the row number where it first occurred
    for (size_t i = 0; i < rows.size(); ++i) {
        // The teacher sees 1-based row numbers, while QueueRowFault.row keeps the 0-based index i
        // for open_review_window_for_row.
        const int number = static_cast<int>(i) + 1;
        const QString id = rows[i].id.trimmed();
        const QString text = rows[i].text.trimmed();
        // A row blank in both cells is a spare row and also skips the duplicate check, so several
        // blank rows never collide.
        if (id.isEmpty() && text.isEmpty()) continue;
        if (id.isEmpty() || text.isEmpty())
            return QueueRowFault{static_cast<int>(i),
                                 QStringLiteral("오류: %1행\n 반드시 '지문번호'와 '지문' 모두가 입력되어 있어야 합니다.")
                                     .arg(number)};
        // Words are counted on the trimmed text, and a count exactly equal to kMinPassageWords or
        // kMaxPassageWords passes.
        if (word_limits_apply) {
            const int words = count_words(text);
            if (words < kMinPassageWords)
                return QueueRowFault{static_cast<int>(i),
                                     QStringLiteral("오류: %1행 (지문번호: %2)\n지문이 너무 짧습니다 (현재 %3단어, 50단어 이상 필요)")
                                         .arg(number)
                                         .arg(id)
                                         .arg(words)};
            if (words > kMaxPassageWords)
                return QueueRowFault{static_cast<int>(i),
                                     QStringLiteral("오류: %1행 (지문번호: %2)\n지문이 너무 깁니다 (현재 %3단어, 800단어 미만 필요)")
                                         .arg(number)
                                         .arg(id)
                                         .arg(words)};
        }
        // Ids are compared after trimming, so "A" and " A " collide. The row number of the first
        // occurrence is reported together with the current one.
        if (const auto it = seen.constFind(id); it != seen.constEnd())
            return QueueRowFault{
                static_cast<int>(i),
                QStringLiteral("오류: %1, %2행 (지문번호: %3)\n지문번호가 동일한 지문이 있습니다. 지문번호는 모두 달라야 합니다.")
                    .arg(it.value())
                    .arg(number)
                    .arg(id)};
        seen.insert(id, number);
    }
    return std::nullopt;
}

// An empty vector, or one whose rows all lack a trimmed id or text, gives false.
bool has_passage(const std::vector<QueueRow>& rows) {
    for (const QueueRow& r : rows)
        if (!r.id.trimmed().isEmpty() && !r.text.trimmed().isEmpty()) return true;
    return false;
}

namespace {
// The box of a 대기열 the file could not give names the sheet once: where the failure names it
// (the sheet unreadable, or not in the file), the box says only what did not happen before it.
QString queue_unreadable_text(const QString& failure) {
    const QString sheet = QStringLiteral("'%1'").arg(kQueueSheet);
    const QString head = failure.contains(sheet) ? QString() : sheet + QStringLiteral(" 시트를 읽지 못해 ");
    return head + QStringLiteral("문제 유형 선택 창을 열지 않았습니다.\n\n") + failure;
}
}  // namespace

bool check_treeview_for_empty_cells(PreOpenHost& host) {
    // The rows are read from the host at call time, so the check sees whatever the table shows
    // now, after any refresh the caller made.
    const auto fault = check_queue_rows(host.table_rows(), host.word_limits_apply());
    if (!fault) return true;
    host.box(QStringLiteral("error"), QStringLiteral("오류"), fault->message);
    // The box comes first, then the review window opens on the 0-based index of the failing row.
    host.open_review_window_for_row(fault->row);
    return false;
}

// Every false return leaves the window closed. Edit mode returns before the completion counter is
// reset.
bool pre_open_question_checkbox(PreOpenHost& host) {
    // 1. Edit mode.
    if (host.edit_mode()) {
        host.box(QStringLiteral("info"), QStringLiteral("편집모드"),
                 QStringLiteral("편집모드에서는 문제 출제를 할 수 없습니다.\n정상 로그인 후 사용하세요."));
        return false;
    }
    // 2. The run's pass counter.
    host.reset_completion_count();
    // 3. A table without a file: save it as a new workbook first.
    if (host.workbook_path().isEmpty()) {
        host.box(QStringLiteral("info"), QStringLiteral("Info"),
                 QStringLiteral("문제를 출제하기 전에 현재 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 파일을 저장합니다."));
        const QString saved = host.save_new_workbook();
        // An empty result means the teacher cancelled. The flow still goes on and ends at the
        // path.isEmpty() return below.
        if (!saved.isEmpty()) {
            host.adopt_new_workbook(saved);
            // The path is read back from the host, so the log shows the path adopt_new_workbook
            // made current.
            const QString path = host.workbook_path();
            host.log(QStringLiteral("★[알림] 저장 성공"));
            host.log(QStringLiteral("(파일 경로: ") + path + QStringLiteral(")"));
            host.log(QStringLiteral("삭제/덮어쓰기 주의!"));
            host.log(QStringLiteral("★Make Questions를 클릭하여 출제를 시작하세요.\n"));
        }
    }
    // 4. Busy.
    if (host.processing()) {
        host.box(QStringLiteral("error"), QStringLiteral("Error"),
                 QStringLiteral("진행중인 작업이 있습니다. 문제를 출제하려면 'STOP' 버튼을 눌러 기존 작업을 중단하세요."));
        return false;
    }
    // 5. The 대기열 table check, on 대기열 as the file holds it now when the table holds no
    //    edit the file lacks.
    const bool queue_shown = host.shown_sheet() == kQueueSheet;
    // Read after the possible save in step 3, so a workbook saved just now is used by the later
    // steps.
    const QString path = host.workbook_path();
    if (queue_shown && !path.isEmpty()) {
        if (const QString failure = host.refresh_queue_sheet(path); !failure.isEmpty()) {
            host.box(QStringLiteral("error"), QStringLiteral("오류"), queue_unreadable_text(failure));
            return false;
        }
    }
    // With another sheet shown, the table is neither refreshed, checked, saved nor tested for
    // passages.
    if (queue_shown && !check_treeview_for_empty_cells(host)) return false;
    // 6. Save 대기열 (its edits alone), normalise the ids, open the window.
    if (path.isEmpty()) return false;
    if (queue_shown) {
        // The host has already reported why the save failed, so no box is shown here.
        if (!host.save_queue_sheet(path)) return false;
        // This test comes after the save, so the table's edits are written even when it holds no
        // passage.
        if (!has_passage(host.table_rows())) {
            host.box(QStringLiteral("warning"), QStringLiteral("경고"),
                     QStringLiteral("입력된 지문이 없습니다. 메인화면의 빈 행을 더블클릭한 후 지문을 입력하세요."));
            return false;
        }
    }
    ColumnARead read = host.normalize_passage_ids(path);
    if (!read.column_a) {
        const QString file = QFileInfo(path).fileName();
        // The retry is read-only. The file name is used only in the boxes.
        ColumnARead again = host.read_column_a(path);
        if (!again.column_a) {
            host.box(QStringLiteral("error"), QStringLiteral("오류"),
                     QStringLiteral("'%1' 파일을 읽지 못해 문제 유형 선택 창을 열지 않았습니다.\n\n%2\n\n"
                                    "다른 프로그램(동기화 프로그램 등)이 파일을 쓰는 중이었다면, 끝난 뒤에 "
                                    "'Make Questions'를 다시 눌러 주세요.")
                         .arg(file, again.failure));
            return false;
        }
        // The retry succeeded, so the normalisation failure is still reported, but the window
        // opens on the second read.
        host.box(QStringLiteral("error"), QStringLiteral("오류"),
                 QStringLiteral("'%1' 파일의 지문번호를 정리하지 못했습니다.\n\n%2\n\n"
                                "파일을 다시 읽어 문제 유형 선택 창을 엽니다.")
                     .arg(file, read.failure));
        // From here on read.column_a holds a value, which the dereference below relies on.
        read = std::move(again);
    }
    host.open_question_checkbox(std::move(*read.column_a));
    return true;
}

}  // namespace make_questions
