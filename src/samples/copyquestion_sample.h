// The same-form sample as the sample editor builds and reads it: the four texts and the
// paraphrase settings, the three checks with the answer template, the text layout with
// its "[Transform]" block, the line parser, the pane font-size file, and the read-only
// look-ups the composer makes in a sample (its question part, the presets it equals).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/paraphrase_settings.h"
#include "samples/sample_preset_bar.h"

// The four panes (지문, 문제, 정답, 해설) are samples::PaneTexts.
using CopyQuestionFields = samples::PaneTexts;

// The default explanation: the four-line multi-question text when the question holds
// both "문제1)" and "문제2)", else "(Write your own explanation in Korean.)".
QString default_copy_question_explanation(const QString& question);

// What the 해설 pane shows for a stored explanation: the teacher's own text. A default
// explanation, which a save writes in place of an empty pane, shows as that empty pane.
QString pane_explanation(const QString& stored);
// The four texts as the panes show them (the explanation by pane_explanation).
samples::PaneTexts pane_texts_of(samples::PaneTexts stored);

// The result of checking the panes: the text, or a warning (and, for the first two rules,
// the answer template to put in the answer pane).
struct CopyQuestionBuild {
    std::optional<QString> text;
    QString warning;                    // the text of the "경고" box
    std::optional<QString> answer_fill;  // "정답1)\n정답2)..." to write into the answer pane
};
CopyQuestionBuild build_copy_question_sample(const CopyQuestionFields& panes, const paraphrase::TransformValues& transform);

// Reads a sample: the four texts (stripped, as stored) and the settings block. A settings
// value that is no decimal integer fails the whole read (`error` says why).
struct CopyQuestionParsed {
    CopyQuestionFields fields;
    paraphrase::TransformValues transform;
};
std::optional<CopyQuestionParsed> parse_copy_question_sample(const QString& text, QString* error = nullptr);

// The question part of a sample: from "[Question]" to "[Answer]" (or the end), stripped;
// a sample without "[Question]" whole.
QString copy_question_question_part(const QString& sample);
// The passage, question and answer of a sample for matching; none when a header is missing.
std::optional<CopyQuestionFields> copy_question_match_fields(const QString& sample);
// The names of the presets of the library (every category, file order, names not
// beginning with "_") whose 지문, 문제 and 정답 equal the sample's; none when the file is
// missing or unreadable.
QStringList matching_copyquestion_presets(const QString& sample, const QString& presets_path = {});
