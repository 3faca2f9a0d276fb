// The rules of saving a reviewed row that need no window: the two ways of completing a
// vocabulary or grammar question with its stem (core/stem_lines.h: save and close, and the
// save before a step), the check that the answer's circled numbers and the explanation's
// agree, the passage word limits of 대기열 and the five values a row is saved with.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "workbook/sheet_table.h"

namespace review {

// What the rules know of the row's type: the type field (the shown sheet) and, on a
// mock-exam sheet, the mock type and level from the two menus (empty elsewhere).
struct RowType {
    QString type_field{};
    QString mock_type{};
    QString mock_level{};
    // The rule of a Normal type applies when the type field or "type_level" of the menus
    // contains it; the Hard rules test the type field alone.
    bool is_normal(const QString& name) const;
    bool is_hard(const QString& name) const { return type_field.contains(name); }
};

// Stem rule of "저장 후 닫기" (and of closing with Yes): the question completed with its stem.
QString stem_for_save_and_close(const RowType& type, const QString& question, const QString& answer,
                                const QString& explanation);
// Stem rule of the save before a step: stems appended without a line break.
QString stem_for_stepping_save(const RowType& type, const QString& question, const QString& answer);

// The number check of 어법2단계_Hard and 어휘3단계_Hard rows: none when the circled
// numbers of the answer and of the explanation (for 어휘3단계_Hard only the part before
// the first "Explanation:") agree, else the text of the "불일치 경고" question under the
// given head line.
inline const QString kMismatchTitle = QStringLiteral("불일치 경고");
inline const QString kMismatchHeadSave = QStringLiteral("정답과 해설이 일치하지 않습니다. 그래도 이대로 저장하시겠습니까?");
inline const QString kMismatchHeadClose = QStringLiteral("정답과 해설이 일치하지 않습니다. 그래도 이대로 창을 닫으시겠습니까?");
std::optional<QString> number_mismatch(const RowType& type, const QString& answer, const QString& explanation,
                                       const QString& head_line);

// The word limits of a 대기열 passage in "저장 후 닫기": the "오류" box text when the
// passage is too short (below 50 words) or too long (above 800), else none.
std::optional<QString> word_limit_refusal(int word_count);

// The five values a row is saved with: the texts of the id field and the four boxes in
// column order (row_texts), each trimmed, every en dash made "-"; on a mock-exam row
// column A is "id // type_level".
TableRow new_row_values(const RowType& type, const TableRow& texts);

}  // namespace review
