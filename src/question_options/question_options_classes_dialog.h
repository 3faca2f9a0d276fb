// The 26 option dialog classes, each the frame QuestionOptionsPopup on its type's record.
// Kept apart from the frame's header: moc reads that one and takes no Korean names.
#pragma once

#include "question_options/question_options_dialog.h"

namespace question_options {

// The 26 classes. Each is the frame on its own record; no Q_OBJECT of their own.
#define TOLVEX_QUESTION_OPTIONS_CLASS(NAME)                                                           \
    class QuestionOptions##NAME : public QuestionOptionsPopup {                                      \
    public:                                                                                          \
        explicit QuestionOptions##NAME(const OptionDialogKeywords& keywords);                         \
        void on_manual_placement실모() { on_manual_placement_mock(); }                               \
    };
TOLVEX_QUESTION_OPTIONS_CLASS(빈칸추론)
TOLVEX_QUESTION_OPTIONS_CLASS(내용일치)
TOLVEX_QUESTION_OPTIONS_CLASS(내용일치한)
TOLVEX_QUESTION_OPTIONS_CLASS(추론)
TOLVEX_QUESTION_OPTIONS_CLASS(추론불가)
TOLVEX_QUESTION_OPTIONS_CLASS(요지)
TOLVEX_QUESTION_OPTIONS_CLASS(영작1)
TOLVEX_QUESTION_OPTIONS_CLASS(영작2)
TOLVEX_QUESTION_OPTIONS_CLASS(주제영작)
TOLVEX_QUESTION_OPTIONS_CLASS(어법2단계)
TOLVEX_QUESTION_OPTIONS_CLASS(단어정리)
TOLVEX_QUESTION_OPTIONS_CLASS(어휘3단계)
TOLVEX_QUESTION_OPTIONS_CLASS(함축의미)
TOLVEX_QUESTION_OPTIONS_CLASS(순서)
TOLVEX_QUESTION_OPTIONS_CLASS(삽입)
TOLVEX_QUESTION_OPTIONS_CLASS(요약)
TOLVEX_QUESTION_OPTIONS_CLASS(어휘1단계)
TOLVEX_QUESTION_OPTIONS_CLASS(어휘2단계)
TOLVEX_QUESTION_OPTIONS_CLASS(밑줄의미)
TOLVEX_QUESTION_OPTIONS_CLASS(무관한문장)
TOLVEX_QUESTION_OPTIONS_CLASS(주제)
TOLVEX_QUESTION_OPTIONS_CLASS(제목)
TOLVEX_QUESTION_OPTIONS_CLASS(연결어)
TOLVEX_QUESTION_OPTIONS_CLASS(어법1단계)
TOLVEX_QUESTION_OPTIONS_CLASS(어휘종합)
TOLVEX_QUESTION_OPTIONS_CLASS(내용종합)
#undef TOLVEX_QUESTION_OPTIONS_CLASS

}  // namespace question_options
