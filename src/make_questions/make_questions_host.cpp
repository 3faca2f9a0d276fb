/*
 * Default bodies for the host's hooks, and the check that runs before the hand-composed mock exam.
 * The three action hooks only write one info line to the app logger. The count-window hook also
 * returns false, so the caller keeps its window open. check_question_count_popup validates the
 * workbook path, reads column A through the given reader (or the .xlsx reader when the reader is
 * empty) and counts the passage ids of the sheet named 대기열. Every failure comes back as error text
 * in the result, never as an exception.
 */
#include "make_questions/make_questions_host.h"

#include <QFileInfo>

#include "core/app_state.h"

namespace make_questions {

logging::Logger& MakeQuestionsHost::log() const { return state::app_logger(); }

void MakeQuestionsHost::submit_selections() {
    log().info(QStringLiteral("출제 시작은 아직 사용할 수 없습니다."));
}

void MakeQuestionsHost::open_custom_options() {
    log().info(QStringLiteral("커스텀 옵션 창은 아직 사용할 수 없습니다."));
}

void MakeQuestionsHost::open_voice_options() {
    log().info(QStringLiteral("음성파일 옵션 창은 아직 사용할 수 없습니다."));
}

bool MakeQuestionsHost::open_question_count_window(int passage_count) {
    (void)passage_count;
    log().info(QStringLiteral("출제 문항 수 설정 창을 열 수 없습니다: 이 창에는 모의고사 출제가 연결되어 있지 않습니다."));
    return false;
}

CountCheck check_question_count_popup(const QString& workbook, const WorkbookColumnReader& reader) {
    CountCheck r;
    if (workbook.isEmpty()) {
        r.error = QStringLiteral("No excel file loaded.");
        return r;
    }
    if (!QFileInfo::exists(workbook)) {
        r.error = QStringLiteral("Failed to load the 대기열 sheet: %1").arg(QStringLiteral("파일이 없습니다: %1").arg(workbook));
        return r;
    }
    try {
        // An empty std::function reader means the built-in column-A reader is used; any exception
        // from either reader lands in the catch below.
        const auto sheets = reader ? reader(workbook) : read_workbook_column_a(workbook);
        for (const SheetColumn& s : sheets) {
            // Only the first sheet named exactly 대기열 is counted; the loop returns as soon as it
            // finds it.
            if (s.name != QStringLiteral("대기열")) continue;
            r.ok = true;
            r.passage_count = static_cast<int>(passage_ids_from_cells(s.cells).size());
            return r;
        }
        r.error = QStringLiteral("대기열 sheet not found in the workbook.");
    } catch (const std::exception& e) {
        r.error = QStringLiteral("Failed to load the 대기열 sheet: %1").arg(QString::fromUtf8(e.what()));
    }
    return r;
}

}  // namespace make_questions
