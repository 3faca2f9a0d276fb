// The preset editor's logic: the numbering checks of a sample with several questions, the
// default explanation, writing one preset into a library (new or renamed, with _order),
// the shared text size file, and the help text with its built-in sample.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "samples/copyquestion_presets.h"
#include "samples/sample_preset_bar.h"

namespace samples {

// True when the question holds both "문제1)" and "문제2)".
bool has_numbered_questions(const QString& question);
// The largest i (up to 19) such that "문제1)" .. "문제{i})" all occur; 0 without numbering.
int question_count(const QString& question);
// "정답1)\n정답2)\n…" up to the count.
QString answer_template(int count);
// The outcome of the checks before a preset is written.
struct PresetCheck {
    QString warning;                        // empty: the texts pass
    std::optional<QString> answer_box;      // the 정답 box's new content (the template)
    QString explanation;                    // the explanation to store
};
// The texts are taken stripped; the first failing rule wins.
PresetCheck check_preset_texts(const PaneTexts& texts);

// Writes the four texts into the category's preset (the explanation already defaulted):
// a new one is added and appended to _order; a renamed one moves to its new name and
// takes the old name's place in _order; other keys of the preset stay. Returns the
// warning text when refused (empty on success). The caller writes the library.
QString store_preset(CopyQuestionPresets& lib, const QString& category, const QString& old_name,
                     const QString& new_name, const PaneTexts& texts);

// copyquestion_font_size.json: {"font_size": n}; 12 when missing or unreadable.
int read_copyquestion_font_size();
bool write_copyquestion_font_size(int size, QString* error = nullptr);

// The help text of the preset help, line by line joined by line breaks.
QString preset_help_text();
// The built-in sample that "샘플 사용해보기" puts into the four boxes.
PaneTexts builtin_sample();

}  // namespace samples
