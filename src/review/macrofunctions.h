// The question box's function-key macros: two-choice boxes (어법1단계, 어휘1단계, 어휘2단계),
// numbered choices with their answer and explanation lines (어법2단계, 어휘3단계), and
// deleting one item of a word table or a sentence list. Each macro is a pure function
// over the three boxes, the question box's cursor and the macros' state; the window's
// binding (macro_keys) reads the boxes, calls, and writes back what changed.
// Positions are indices into the QString, as QTextCursor positions are.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "review/review_view.h"

namespace review::macros {

// "①" … "⑳" then "㉑" … "㊵".
const QStringList& circled_numbers();
// 0 … 39, or -1 when c is none of the 40.
int circled_index(QChar c);
// Every circled number of the 40 in the text, in text order.
QStringList fetch_circled_numbers(const QString& text);

enum class RowKind {
    None,
    PlainTwoChoice,     // 어법1단계_Normal
    MarkedTwoChoice,    // 어휘1단계
    NumberedTwoChoice,  // 어휘2단계: numbered boxes and the "Original Words:" list
    GrammarChoices,     // 어법2단계
    VocabularyChoices,  // 어휘3단계
    WordTable,          // 동반의어_Normal (F3 only)
    SentenceList,       // 한줄해석연습, 한줄영작연습 (F3 only)
};

// What the row kind is read from: the type field (the shown sheet), the id box and the
// mock type (the type menu's value on a mock-exam sheet, else empty).
struct RowInfo {
    QString type_field;
    QString id;
    QString mock_type;
};
RowKind f1_f2_kind(const RowInfo& row);
RowKind f3_kind(const RowInfo& row);
// The name F4 and F5 test: the sheet name, or on a mock-exam sheet the mock type, "_"
// and the mock level when that is 어법2단계_Normal or 어법2단계_Hard.
QString f4_f5_sheet_name(const QString& sheet, const QString& mock_type, const QString& mock_level);
bool is_grammar2_sheet(const QString& name);

struct Message {
    enum class Kind { Info, Warning, Error };
    Kind kind = Kind::Info;
    QString title;
    QString text;
    bool operator==(const Message&) const = default;
};

struct Boxes {
    QString question, answer, explanation;
    bool operator==(const Boxes&) const = default;
};

struct MacroState {
    QString clipboard_A;
    QString clipboard_B;
    bool synonym = false;  // 어휘2단계동의어변경flag: the F2 started by Shift+F2
};

struct MacroInput {
    Boxes boxes;
    TextCursor cursor;  // in the question box
    RowKind kind = RowKind::None;
    MacroState state;
    bool grammar2_sheet = false;  // F4, F5: is_grammar2_sheet(f4_f5_sheet_name(...))
};

struct MacroResult {
    Boxes boxes;
    TextCursor cursor;
    MacroState state;
    std::optional<bool> macro;      // the new value of `macro`, when the macro sets it
    std::vector<Message> messages;  // at most one, but two for "no number left"
};

MacroResult F1_process_and_select_word(const MacroInput& in);
MacroResult F2_process_and_select_two_words(const MacroInput& in);
// F2 with the synonym flag set (only the vocabulary choices read it).
MacroResult F2_어휘2단계동의어변경(const MacroInput& in);
MacroResult F3_replace_phrase(const MacroInput& in);
MacroResult F4_어법2단계(const MacroInput& in);
MacroResult F5_어법2단계(const MacroInput& in);

// The first circled number of the 40 that is not in `used`; none when all 40 are.
std::optional<QString> find_smallest_unused_number(const QStringList& used);

// Texts of the messages.
namespace text {
inline const QString kNoWord = QStringLiteral("먼저 특정 어구를 선택하거나, 특정 단어에 커서를 위치시키세요.");
inline const QString kF1First = QStringLiteral("특정 어구를 선택한 뒤 F1을 먼저 누르세요.");
inline const QString kNoOpen = QStringLiteral("커서 위치에 '[' 가 없습니다.");
inline const QString kNoClose = QStringLiteral("커서 위치에 ']' 가 없습니다.");
inline const QString kAllUsed = QStringLiteral("모든 circled numbers가 사용되었습니다.");
inline const QString kNoNumberLeft = QStringLiteral("더 이상 사용할 수 있는 번호가 없습니다.");
inline const QString kNotInBracket = QStringLiteral("Cursor is not inside a bracket with a circled number.");
inline const QString kHeader = QStringLiteral("헤더는 삭제할 수 없습니다");
inline const QString kNoLineNumber = QStringLiteral("현재 줄에서 번호를 찾을 수 없습니다");
inline const QString kNoSections = QStringLiteral("[해석]과 [영어] 섹션을 찾을 수 없습니다");
inline const QString kF4NotAnswer = QStringLiteral("%1는 정답 선지가 아니므로 원래 형태로 되돌릴 수 없습니다.");
inline const QString kEmptyBracket = QStringLiteral("선택된 어구가 비어 있습니다.");
inline const QString kF5NotAnswer = QStringLiteral("%1는 정답 선지가 아니므로 해설지를 수정할 수 없습니다.");
inline const QString kWrongSheet = QStringLiteral("해당 조건에 맞는 sheet_name이 아닙니다.");
}  // namespace text

}  // namespace review::macros
