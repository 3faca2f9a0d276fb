// Classification of pasted raw text (often a whole exam paper) into preview rows of
// passage id and passage text, and the checks of those rows (the red mark of the preview
// and the refusal lines of the save). Pure functions: no widgets, no files.
#pragma once

#include <QString>

#include "core/word_count.h"
#include <QStringList>
#include <vector>

namespace passage_editor {

// The edit box's content while it is blank and unfocused.
inline const QString kEditPlaceholder = QStringLiteral("Write here.");
inline const QString kTitlePrefixPlaceholder = QStringLiteral("대소문자 구분, 여러개 입력시 엔터로 구분");
inline const QString kKoreanExceptionPlaceholder = QStringLiteral("여러개 입력시 엔터로 구분");

inline const QString kFormatErrorTitle = QStringLiteral("포맷 오류");
inline const QString kNoTitleError =
    QStringLiteral("'지문 번호'가 인식되지 않았습니다. 데이터의 포맷과 지문 번호 규칙을 확인하세요.");
inline const QString kFirstTitleError =
    QStringLiteral("첫 번째 글의 '지문 번호'가 인식되지 않았습니다. 데이터의 포맷과 지문 번호 규칙을 확인하세요.");

// Passage length limits of the check (words).
inline constexpr int kMinWords = 50;
inline constexpr int kMaxWords = 700;

struct PreviewRow {
    QString id;
    QString text;
    bool operator==(const PreviewRow&) const = default;
};

// The options of the tab "출제용 편집기", as read from its controls. The box texts are the
// boxes' contents as they stand (a shown placeholder included).
struct ClassifyOptions {
    enum Mode { Whole = 1, ByParagraph = 2, ByLimit = 3 };
    enum TitleRule { Automatic = 1, Manual = 2 };
    int mode = Whole;
    QString chunk_limit_text = QStringLiteral("150");  // a whole number, else 150
    int title_rule = Automatic;
    QString title_limit_text = QStringLiteral("10");   // a whole number, else 10
    bool not_ending_period = true;    // ".로 끝나지 않음"
    bool not_ending_exclaim = true;   // "!로 끝나지 않음"
    bool not_ending_question = true;  // "?로 끝나지 않음"
    QString title_prefix_text = kTitlePrefixPlaceholder;
    bool drop_korean = false;
    QString korean_exception_text = kKoreanExceptionPlaceholder;
    QString extra_drop_text;

    int chunk_limit() const;
    int title_limit() const;
};

// Rows, or the text of the "포맷 오류" box (rows then empty and meaningless).
struct ClassifyResult {
    std::vector<PreviewRow> rows;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The whole classification: line preparation, titles, and the mode's cutting. Texts come
// out with each of their lines trimmed.
ClassifyResult classify_passages(const QString& text, const ClassifyOptions& options);

// ---- the pieces (also used on their own) ---------------------------------------------
// Words are the runs of characters between white space.
using wordcount::count_words;
// Box text → lines: the whole text trimmed, split at line breaks, blank lines left out;
// each line trimmed (trimmed list) or kept as typed (as-typed list).
QStringList trimmed_list(const QString& box_text);
QStringList as_typed_list(const QString& box_text);
// Curly double and single quotes and the backtick become straight.
QString normalize_quotations(QString line);
// The automatic title rule.
bool is_title(const QString& line, const ClassifyOptions& options);
// The prefixes that keep a Korean line when "한글 삭제" is on.
QStringList get_allowed_prefixes(const ClassifyOptions& options);
// A line whose first character is a Hangul syllable and that begins with no keeping prefix.
bool is_korean_unless_allowed(const QString& line, const QStringList& prefixes);
// Steps 1-4 of the line preparation: cleaned, dropped lines out, quotes straightened,
// Korean lines out when asked.
QStringList prepare_lines(const QString& text, const ClassifyOptions& options);

// ---- checks -----------------------------------------------------------------------------
// The preview's red mark: an id without text, a text without id, or a text under 50 or
// over 700 words (both trimmed).
bool row_has_error(const QString& id, const QString& text);
// The save's refusal lines, in row order; exempt accounts skip the length lines.
QStringList save_check_lines(const std::vector<PreviewRow>& rows, bool word_limit_exempt);

}  // namespace passage_editor
