// The rules of the review window that need no widget: how a mock-exam row's column A
// splits into passage id, type and level, which levels a mock type offers, the passage's
// word count and its label, the bracketed spans the boxes colour, the option button's type
// and base, the states of the server-action buttons and the snapshot text that tells
// whether the boxes changed.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace review {

// A sheet of a mock exam ("실전모의고사 1회", ...).
bool is_mock_sheet(const QString& sheet_or_type_field);

// Column A of a mock-exam row, split: the text trimmed and cut at the first " // "; the
// right part cut at its first "_" into type and level (no "_": the level is "Normal").
// Without " // " the id keeps the whole text, the type is the first mock type and the
// level "Normal".
struct MockKeyParts {
    QString passage_id;
    QString type;
    QString level;
};
MockKeyParts split_mock_key(const QString& id_text);

// The level menu of a mock type: "Normal" and "Hard", enabled, for the types that have a
// Hard level (another value becomes "Normal"); otherwise "Normal" alone, disabled.
struct LevelMenu {
    QStringList values;
    QString value;
    bool enabled = false;
};
LevelMenu level_menu_for(const QString& mock_type, const QString& current_level);

// Blank-separated words of the text (0 when empty): the program's one word counter.
int count_words(const QString& text);

// The label under the passage box: its text and whether it is red (below 50 or above
// 800 words).
struct WordCountLabel {
    QString text;
    bool red = false;
};
WordCountLabel word_count_label(int word_count);
inline constexpr int kMinPassageWords = 50;
inline constexpr int kMaxPassageWords = 800;

// ---- bracket colouring --------------------------------------------------------------

// One coloured span: [start, end) in UTF-16 units of the box's text.
struct BracketSpan {
    int start = 0;
    int end = 0;
    bool red = false;
    bool operator==(const BracketSpan&) const = default;
};

// The characters that turn a span red when one stands just before its opener: on a
// 어법2단계 row (the type field starts with "어법2단계", or on a mock sheet the mock type
// contains it) the characters of the answer trimmed at both ends; otherwise none.
QString bracket_error_set(const QString& type_field, const QString& mock_type, const QString& answer);

// The spans of "[" "]", "[[" "]]", "<" ">" and "❮" "❯", each kind searched on its own
// from the start of the text (so a double bracket is found by two kinds); a kind ends at
// an opener without closer. For an opener at offset 0 the opener itself is examined.
std::vector<BracketSpan> bracket_spans(const QString& text, const QString& error_set);

// ---- the option button ------------------------------------------------------------

// The type the option button and its dialog work on: the type field, or on a mock sheet
// the mock type, "_" and the mock level.
QString option_type(const QString& type_field, const QString& mock_type, const QString& mock_level);
// The part before the first "_", every blank + digits + "회" group removed
// ("동형문제 2회" gives "동형문제").
QString option_base(const QString& type);
// Whether the base has an option dialog that the review window offers.
bool option_button_enabled(const QString& base);

// ---- the server-action buttons ----------------------------------------------------

struct ServerButtonStates {
    bool 재출제 = false;   // "문제 재출제"
    bool 재해설 = false;   // "해설 재시도"
    bool 추가선지 = false;  // "추가선지 제작" and "AI 추가선지 제작"
    bool operator==(const ServerButtonStates&) const = default;
};
struct ServerButtonInputs {
    QString sheet;       // the sheet selector's (or the current) sheet name
    QString type_field;  // first_column_유형text
    QString 유형_part;   // the mock type of the shown row
    QString question;    // the question box
};
ServerButtonStates server_button_states(const ServerButtonInputs& in, const QStringList& 재해설keywords,
                                        const QStringList& 추가선지keywords);

// The texts of the six boxes, each followed by one blank, joined and trimmed.
QString snapshot_text(const QStringList& six_texts);

}  // namespace review
