// Pieces shared by the editing functions of the three families (not for callers outside
// word_export: they use editing_functions.h).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "word_export/editing_functions.h"

namespace word_export::edit {

// ---- results --------------------------------------------------------------------------------

inline EditingResult five(const EditingTexts& t, const QString& passage, const QString& question,
                          const QString& answer, const QString& explanation) {
    return {t.title, passage, question, answer, explanation};
}
inline EditingResult six(const EditingTexts& t, const QString& passage, const QString& line,
                         const QString& question, const QString& answer, const QString& explanation) {
    return {t.title, passage, line, question, answer, explanation};
}
inline EditingResult unchanged(const EditingTexts& t) {
    return {t.title, t.passage, t.result, t.answer_part, t.explanation_part};
}

// ---- cutting --------------------------------------------------------------------------------

// Where the server's English question part begins.
inline const QString kWhichOfThe = QStringLiteral("Which of the");

struct Cut {
    QString passage;
    QString question;
    bool found = false;
};

// Cuts `text` at the first `marker`: the text before it, trimmed, is the passage and the text
// from the marker on, trimmed, is the question part. A text without the marker keeps all of
// it: the whole text, trimmed, is the question part and the passage stays `column_b`.
Cut cut_at(const QString& text, const QString& marker, const QString& column_b);

// As cut_at, but a text without the marker fails the edit.
Cut cut_required(const QString& text, const QString& marker);

// ---- lines ----------------------------------------------------------------------------------

// Whether the line, without its leading blanks, starts with `prefix`.
bool line_starts_with(const QString& line, const QString& prefix);

// The lines of `text` for which `take` holds, and the others; each side joined by line
// breaks and trimmed.
struct LineSplit {
    QString taken;
    QString rest;
};
LineSplit split_lines(const QString& text, const std::function<bool(const QString&)>& take);

// `text` without its lines that start with `prefix`, trimmed.
QString drop_lines_starting(const QString& text, const QString& prefix);

// Removes `sentence` from `text`, with the line break right after it when there is one.
QString remove_line(QString text, const QString& sentence);

// Every "[" and "]" removed.
QString remove_square_brackets(QString text);

// The text inside the first `open` ... `close` pair of `text` (empty when there is none).
QString inside_first(const QString& text, const QString& open, const QString& close);

// "(1)" ... "(5)" become "①" ... "⑤".
QString circle_numbers(QString text);

// The circled number of 1..5 (empty outside).
QString circled(int n);

// "밑줄 친 [[...]]가 다음 글에서 의미하는 바로 가장 적절한 것은?" with the text inside the first "[[" ... "]]"
// of the passage (nothing between the brackets when the passage has none).
QString 함축의미_instruction(const QString& passage);

// ---- two-choice boxes -----------------------------------------------------------------------

// Shuffles the marked two-choice boxes of a text (어휘1단계, 어법1단계) and numbers them: gives
// the rewritten text, trimmed, and the answer lines joined by line breaks.
struct Shuffled {
    QString text;
    QString answers;
};
Shuffled shuffle_boxes(const QString& text, logging::Logger& log);

// 어법1단계 stores its boxes without marks: marks the first choice of every box "■" and the
// second "□".
QString mark_boxes(const QString& text);

// ---- the families ---------------------------------------------------------------------------

void add_plain_functions(std::map<QString, EditingFunction>& map);
void add_mock_functions(std::map<QString, EditingFunction>& map);
void add_past_functions(std::map<QString, EditingFunction>& map);

EditingResult 어휘1단계_편집(const EditingTexts& t, docx::Document*, logging::Logger& log, bool);
EditingResult 어휘2단계_편집(const EditingTexts& t, docx::Document*, logging::Logger& log, bool);
EditingResult 어법1단계_편집(const EditingTexts& t, docx::Document*, logging::Logger& log, bool);
EditingResult 동반의어문제_편집(const EditingTexts& t, docx::Document* doc, logging::Logger& log, bool);
EditingResult 동형문제_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool);
EditingResult 삽입_편집(const EditingTexts& t, docx::Document*, logging::Logger&, bool);

}  // namespace word_export::edit
