// Result parsers: a generation result text is split into the texts of columns C, D and E
// (문제, 정답, 해설) of the type's sheet, by one parser per family of question types.
#pragma once

#include <QString>
#include <QStringList>

#include "core/type_tables.h"

// Three texts (문제, 정답, 해설) for a parsed type; one text (the whole result, column C
// only) for a raw type.
using ResultParts = QStringList;

namespace result_texts {
// Failure texts of the generation itself; such a result is never parsed on the
// single-passage road.
const QStringList& ERROR_RESULTS();
inline const QString kError = QStringLiteral("Error");
inline const QString kErrorLower = QStringLiteral("error");
inline const QString kMissingSections = QStringLiteral("Error: Missing sections");
inline const QString kPatternFailed = QStringLiteral("Error: Pattern matching failed");
inline const QString k문장수부족 = QStringLiteral("문제 미출제 (문장 수 부족)");
inline const QString k연결어없음 = QStringLiteral("연결어 없음");
// The blank of the writing exercises (19 underscores).
inline const QString kBlank = QStringLiteral("___________________");
}  // namespace result_texts

// Picks the parser from the sheet type (a TypeLevelKey without "_선택") by the run's rows of
// tables::result_parser_table. `passage` is the row's English passage; only 어휘종합 uses it.
ResultParts process_result_based_on_sheet_type(const QString& result, const QString& sheet_type,
                                               const QString& passage);

// One parser family applied to a result: `sheet_type` for 어법2단계 and 주제영작, `passage`
// for 어휘종합 and 내용종합; Raw gives the whole result alone.
ResultParts run_result_parser(tables::ResultParser parser, const QString& result, const QString& sheet_type,
                              const QString& passage);

// Each parser returns three texts: 문제, 정답, 해설.
ResultParts result가공_어휘12단계(const QString& result);
ResultParts result가공_어법1단계(const QString& result);
ResultParts result가공_어법2단계(const QString& result, const QString& sheet_type);
ResultParts result가공_어휘3단계(const QString& result);
ResultParts result가공_내용일치(const QString& result);
ResultParts result가공_내용일치_실모(const QString& result);
ResultParts result가공_옵션anal말고exp(const QString& result);
ResultParts result가공_빈칸추론(const QString& result);
ResultParts result가공_3단분리(const QString& result);
ResultParts result가공_문제만(const QString& result);
ResultParts result가공_순서(const QString& result);
ResultParts result가공_삽입(const QString& result);
ResultParts result가공_연결어(const QString& result);
ResultParts result가공_동형문제(const QString& result);
ResultParts result가공_어휘종합(const QString& passage, const QString& result);
ResultParts result가공_내용종합(const QString& passage, const QString& result);
ResultParts result가공_동반의어문제(const QString& result);
ResultParts result가공_영영정의문제(const QString& result);
ResultParts result가공_커스텀(const QString& result);

// Writing exercises: 정답 is always "해설참조"; the answer stands in the 해설. The blank
// modes and 주제영작mode are read afresh from make_questions_options.json at every call.
ResultParts result가공_영작1(const QString& result);
ResultParts result가공_영작2(const QString& result);
ResultParts result가공_주제영작(const QString& result, const QString& sheet_type);
