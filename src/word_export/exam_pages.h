// The cuts of the mock-exam and past-exam pages: sub-questions of a set ("문제1)",
// "정답2)", "해설1)"), the answers of a set (one per character) and its explanations.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

namespace word_export {

// (marker, content) pairs: the text cut at every prefix + digits + ")"; each marker and its
// content trimmed; text before the first marker dropped. Empty when there is no marker.
using SubQuestions = std::vector<std::pair<QString, QString>>;
SubQuestions split_sub_questions(const QString& text, const QString& prefix = QStringLiteral("문제"));
SubQuestions split_multi_questions(const QString& text);
// Every character (code point) of the answer is one answer ("①④" -> "①", "④").
QStringList split_answers(const QString& answer_part);
// marker -> content of split_multi_questions; a later marker replaces an earlier one.
std::map<QString, QString> split_explanations(const QString& explanation_part);

// The source line of a past-exam passage id ("23-11-고3-18" -> "24 수능 18번"); empty when
// the id does not have the four parts year-month-grade-number.
QString past_exam_source(const QString& passage_id);

// The picture name of a past-exam item: the id without "고", percent-encoded as one path
// segment.
QString item_picture_segment(const QString& passage_id);

}  // namespace word_export
