// The tab "고급 편집기": the remembered settings of the tools' option popups (fresh at every
// opening of the editor), the transform choices, and the small behaviours wired into the
// tab itself.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <array>
#include <vector>

namespace passage_editor {

inline const QString kDeleteListPlaceholder = QStringLiteral("여러 항목은 엔터로 구분");
inline const QString kDeleteExceptionPlaceholder =
    QStringLiteral("이 문자로 시작시 삭제 예외\n(여러 항목은 엔터로 구분)");

// Values of the transform radio group `편집기_radio_var` (0: none chosen).
enum Transform {
    kNoTransform = 0,
    kSplitSentences = 1,  // 문장 쪼개기
    kJoinSentences = 2,   // 문장 합치기
    kFillAnswers = 3,     // 정답 채우기
    kFindReplace = 4,     // 찾아 바꾸기
    kScramble = 5,        // 스크램블
    kInterleave = 6,      // 한영교차
    kSplitMeanings = 7,   // 단어 뜻 분리
};

struct TransformChoice {
    int value;
    QString label;
    bool has_options;
};
// The radio buttons in screen order.
const std::vector<TransformChoice>& transform_choices();

// The option popups' remembered settings, at their start values.
struct ToolPopupSettings {
    int 한글옵션_radio_state = 0;                      // 한글로 시작하면 삭제
    std::array<int, 2> start_with_case_states{1, 1};   // 대문자 / 소문자로 시작하면 삭제
    std::array<int, 13> checkbox_states{1};            // only "1234567890" on
    int radio_button_state = 0;                        // 단락 통째로 삭제
    std::optional<int> remembered_number = 10;         // 단어 n개 이상/이하 (unset: the filter idles)
    int whatnumber_state = 2;                          // 기준 단어수 '미만'인 단락 모두 삭제
    bool strings_start = true;                         // 특정 문자열로 시작하면 삭제
    bool strings_contain = false;                      // 특정 문자열을 포함하면 삭제
    QStringList unwanted_prefixes;                     // 수능 독해 발문 (set to the defaults by the window)
    QStringList unwanted_phrases;
    QString 제목인식;                                   // title strings, one a line
};

// The find box after a key: "찾아 바꾸기" when it holds text other than white space, else
// no transform.
int transform_after_find_key(const QString& find_text);

// The edit box when "한영교차" is chosen: "Write here." removed everywhere, and the header
// "(A)", an empty line, "(B)", an empty line put in front.
QString with_interleave_header(QString content);


}  // namespace passage_editor
