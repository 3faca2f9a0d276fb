// Our own instruction lines. The stems a vocabulary (어휘3단계) or grammar (어법2단계)
// question ends with: the review window's saves complete a question with them
// (review_save_rules), the export's editing functions cut a question at their common
// beginning and make a one-answer grammar stem the "모두" one, and the mock-exam page drops
// them for the printed exam's own line. S1 to S8 as the review rules name them. Then the
// printed exam's instruction lines the Word export writes over a question (the plain, mock-exam
// and past-exam editing functions and the question layouts), which the passage editor's answer
// fill also finds and drops in a pasted exam, and the server's English lines the export
// replaces with them.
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

// The printed exam's lines.
inline const QString k밑줄의미 = QStringLiteral("밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오.");
inline const QString k순서 = QStringLiteral("주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.");
inline const QString k삽입 = QStringLiteral("글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오.");
inline const QString k요약 =
    QStringLiteral("다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?");
inline const QString k장문 = QStringLiteral("다음 글을 읽고, 물음에 답하시오.");

// The server's English lines: the two forms of the 밑줄의미 line and the 함축의미 line.
inline const QString k밑줄의미English1 = QStringLiteral("Which of the following understanding for ⓐ-ⓔ is NOT correct?");
inline const QString k밑줄의미English2 = QStringLiteral("Which of the following interpretations of ⓐ-ⓔ is NOT correct?");
inline const QString k함축의미English =
    QStringLiteral("Which of the following is the most appropriate meaning of the bracketed expression?");

}  // namespace stems
