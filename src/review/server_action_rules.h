// The rules of the review window's server actions that need no thread and no widget: the
// row type and passage id a request carries, the checks before a new question, the parser
// table of a re-made question, the cuts of the passage, the translation block of the
// sentence-practice types, and the clean-up of re-explain and extra-choice results.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/type_tables.h"

namespace review {

// ---- the request ----------------------------------------------------------------------

// What the boxes and menus of the shown row give a request.
struct RowRequest {
    QString sheet_type;  // sent as `sheet_type`
    QString passage_id;  // sent as `title`
};
// A mock-exam row (the type field holds "실전모의고사" and the mock menus exist): the mock
// type, "_" and the mock level; any other row: `sheet` (the type field, or for the extra
// choices the main window's sheet selector). The passage id is the id box as it stands.
RowRequest row_request(const QString& type_field, const QString& mock_type, const QString& mock_level,
                       const QString& sheet, const QString& id_box);

// ---- the checks of "문제 재출제" ------------------------------------------------------------

struct CheckFailure {
    QString title;
    QString text;
    bool focus_passage = false;  // the passage box takes the focus, its text selected
};
// The word limits (unless the account is exempt), then one answer mark on 어휘3단계_Hard.
// `passage` is the passage box trimmed.
std::optional<CheckFailure> regenerate_check(const QString& type_field, const QString& passage, bool word_limit_exempt);

// ---- the re-made question -----------------------------------------------------------

// The local quizzes, first match by substring of the row type: "동반의어문제1" (type1),
// "동반의어문제2" (type2), "영영정의문제". None for a type the server makes.
enum class LocalQuiz { None, SynonymType1, SynonymType2, Definitions };
LocalQuiz local_quiz_for(const QString& row_type);
// The quiz made from the word table in the passage box, parsed into its three parts.
QStringList make_local_quiz(LocalQuiz quiz, const QString& word_table);

// 요약_Normal: the passage box without its lines that hold "[[" (the summary line with
// its marked spans, which the request still carries).
bool strips_summary_line(const QString& row_type);
QString without_summary_lines(const QString& passage);

// 한줄해석연습 / 한줄영작연습 (the part before the first "_"): the translation step runs.
bool needs_translation_step(const QString& row_type);
// The passage sent with its translation: passage, "\n\n[해석]\n", translation.
QString with_translation(const QString& passage, const QString& translation);
inline const QString kSamplePrefix = QStringLiteral("\n\n#Your Passage\n");

// The passage box after a result: the text before the first "[해석]", stripped, when the
// passage sent holds "[해석]" and the row type is none of the types that keep the block;
// otherwise the box text unchanged.
QString passage_after_result(const QString& box_text, const QString& passage_sent, const QString& row_type);

// The re-made question parsed by the review window's rows of tables::result_parser_table
// (내용일치 in its mock form on a mock-exam sheet). `parts` fill the question, answer and
// explanation boxes in order (fewer parts leave the other boxes empty); `error_log` is the
// ERROR line of a writing exercise's "Error: " result.
struct RegeneratedParts {
    QStringList parts;
    std::optional<QString> error_log;
    tables::ResultParser parser = tables::ResultParser::Raw;  // the parser the row type took
};
RegeneratedParts parse_regenerated(const QString& result, const QString& row_type, const QString& type_field,
                                   const QString& passage_sent);

// A premade result: sections C, D, E, each stripped, an empty text where one is missing.
QStringList premade_parts(const QString& result);

// Why a re-made question's parts cannot fill the boxes, as the ERROR line to log, or none:
// no question part (a server's passing trouble sent as its result), or a part longer than a
// workbook cell holds. The run refuses such a row the same way; the boxes keep the row.
std::optional<QString> unusable_regenerated_parts(const QStringList& parts, const QString& result,
                                                  const QString& row_type, const QString& passage_id);
// The ERROR line of a re-make that got no result from the server (the boxes keep the row).
QString no_regenerated_result_line(const QString& passage_id);

// ---- "해설 재시도" and "추가선지 제작" -------------------------------------------------------

// Every run of two or more line breaks becomes one; a line break goes in front of every
// "[해석]" and "[어휘]".
QString normalize_reexplain(const QString& result);
// The explanation box's new text for the row type, or none when the type takes none:
// 내용일치 the result; 함축의미, 빈칸추론, 추론 without "1. Option Analysis:\n"; 주제 (not
// 영작), 제목, 요지 the result.
std::optional<QString> reexplained_explanation(const QString& row_type, const QString& normalized);
// The explanation is shown red when the result holds this mark.
inline const QString kWrongAnswerMark = QStringLiteral("★정답오류★");
// One left-to-right pass of "\n\n" -> "\n" (three line breaks give two).
QString normalize_extra_choices(const QString& result);

// ---- texts ------------------------------------------------------------------------------
inline const QString kBusyTitle = QStringLiteral("Info");
inline const QString kBusyText = QStringLiteral("출제 중입니다. 잠시만 기다려주세요.");
inline const QString kRegeneratingText = QStringLiteral("재출제 중...");
inline const QString kReexplainingText = QStringLiteral("해설 재시도 중...");
inline const QString kExtraChoicesText = QStringLiteral("추가선지 제작중...");
inline const QString kReexplainFailedText = QStringLiteral("해설 재시도에 실패했습니다. '문제 재출제'를 시도해보세요.");
inline const QString kPolicyRefusal = QStringLiteral("Error - openAI 정책위반");

}  // namespace review
