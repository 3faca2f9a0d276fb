// Our own instruction lines, the stems a vocabulary (어휘3단계) or grammar (어법2단계)
// question ends with: the review window's saves complete a question with them
// (review_save_rules), the export's editing functions cut a question at their common
// beginning and make a one-answer grammar stem the "모두" one, and the mock-exam page drops
// them for the printed exam's own line. S1 to S8 as the review rules name them.
#pragma once

#include <QString>

namespace stems {

// The beginning every stem shares.
inline const QString kBeginning = QStringLiteral("밑줄 친 부분 중");
// What a stem that asks for every such part says.
inline const QString kChooseAll = QStringLiteral("모두 고르시오");

inline const QString kS1 = QStringLiteral("밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.");
inline const QString kS2 = QStringLiteral("밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오.");
inline const QString kS3 = QStringLiteral("밑줄 친 부분 중 어법상 틀린 것을 고르시오.");
inline const QString kS4 = QStringLiteral("밑줄 친 부분 중 어법상 맞는 것을 고르시오.");
inline const QString kS5 = QStringLiteral("밑줄 친 부분 중 어법상 틀린 것을 모두 고르시오.");
inline const QString kS6 = QStringLiteral("밑줄 친 부분 중 어법상 틀린 것을 2개 고르시오.");
inline const QString kS7 = QStringLiteral("밑줄 친 부분 중 어법상 틀린 것을 3개 고르시오.");
inline const QString kS8 = QStringLiteral("밑줄 친 부분 중 어법상 틀린 것을 4개 고르시오.");

}  // namespace stems
