// Named selections of the make-questions window: type-combination presets (the boxes of
// the three type tabs together) and mock-exam presets (the plan of 실전모의). Stores are
// insertion-ordered maps name → record; a saved name keeps its place.
#pragma once

#include <QString>
#include <QStringList>

#include "make_questions/make_questions_selection.h"

namespace make_questions {

inline const QString kPresetRestingText = QStringLiteral("불러올 이름 선택");

// "문제_<key>" for the 43 boxes, then "자료_<key>" (8), then "교재_<key>" (6).
ojson build_selection_preset(const MakeQuestionsSelection& sel);
// Sets every box the preset names (others kept; unknown keys ignored).
void apply_selection_preset(MakeQuestionsSelection& sel, const ojson& preset);

QStringList preset_names(const ojson& store);
bool has_preset(const ojson& store, const QString& name);
// New names at the end; an existing name replaced in place. Empty name: false, nothing.
bool put_preset(ojson& store, const QString& name, const ojson& record);
bool remove_preset(ojson& store, const QString& name);

}  // namespace make_questions
