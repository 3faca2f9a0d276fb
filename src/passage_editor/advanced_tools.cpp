/*
 * Holds the transform radio choices in screen order and two small helpers used by the tab's find
 * box and the 한영교차 choice.
 */
#include "passage_editor/advanced_tools.h"

#include "passage_editor/passage_classification.h"

namespace passage_editor {

const std::vector<TransformChoice>& transform_choices() {
    // The list is allocated once and never freed, so the reference stays valid at exit; screen
    // order differs from the enum order, with 찾아 바꾸기 last.
    static const auto& choices = *new std::vector<TransformChoice>{
        {kSplitSentences, QStringLiteral("문장 쪼개기"), false},
        {kJoinSentences, QStringLiteral("문장 합치기"), true},
        {kFillAnswers, QStringLiteral("정답 채우기"), true},
        {kScramble, QStringLiteral("스크램블"), false},
        {kInterleave, QStringLiteral("한영교차"), false},
        {kSplitMeanings, QStringLiteral("단어 뜻 분리"), false},
        {kFindReplace, QStringLiteral("찾아 바꾸기"), false},
    };
    return choices;
}

int transform_after_find_key(const QString& find_text) {
    return find_text.trimmed().isEmpty() ? kNoTransform : kFindReplace;
}

QString with_interleave_header(QString content) {
    // Every occurrence of the placeholder is removed before the header is put in front.
    content.remove(kEditPlaceholder);
    return QStringLiteral("(A)\n\n(B)\n\n") + content;
}

}  // namespace passage_editor
