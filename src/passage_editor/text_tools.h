// The text tools of the tab "고급 편집기": the deleter, the transforms and the answer filling.
// Each is a pure function of the text and its options; the window reads its controls into
// the options, calls the tool and writes the result into the edit box.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <random>

namespace nlp { class Pipeline; }

namespace passage_editor {

// What a tool gives back: the edit box's new text (unset: the box stays unchanged), or a
// message box ("오류", "경고", "알림") to show instead.
struct ToolResult {
    std::optional<QString> text;
    QString message_title;
    QString message;
};

// ---- the deleter ----------------------------------------------------------------------
const QStringList& default_unwanted_prefixes();
const QStringList& default_unwanted_phrases();

struct DeleteOptions {
    bool double_blanks = false;   // 공백 2칸
    bool blank_lines = false;     // 빈 줄(enter)
    bool trim = false;            // 단락 앞/뒤 공백
    bool korean = false;          // 한글 문장
    bool english = false;         // 영어 문장
    bool numbering = false;       // 숫자/문자
    bool strings = false;         // 특정 문자열
    bool word_count = false;      // 단어 n개 이상/이하
    bool instructions = false;    // 수능 독해 발문
    QString exception_box;        // one prefix a line
    int korean_mode = 0;          // 0: starts with Korean, 1: contains Korean
    bool upper = true, lower = true;
    std::array<bool, 13> kinds{true};
    int numbering_method = 0;     // 0: whole paragraph, 1: the marks only
    QString strings_box;          // one string a line
    bool strings_start = true, strings_contain = false;
    std::optional<int> n = 10;
    int word_mode = 2;            // 1: N words or more, 2: fewer than N
    QStringList prefixes = default_unwanted_prefixes();
    QStringList phrases = default_unwanted_phrases();

    bool any_ticked() const;
};

// "삭제 실행": the pre-check and the run.
ToolResult run_deleter(const QString& text, const DeleteOptions& o);
// The deleter's own run on a text that passed the pre-check.
QString delete_filtered(const QString& text, const DeleteOptions& o);

// Ignoring case: begins (after leading white space) with a prefix or contains a phrase.
bool is_instruction_line(const QString& paragraph, const QStringList& prefixes, const QStringList& phrases);
// Every two blanks become one, left to right without overlaps.
QString halve_double_blanks(const QString& text);
// The N entry: a whole number with blanks around it and a sign allowed, else unset.
std::optional<int> parse_word_count(const QString& entry);
// The marks of the chosen numbering kinds (single characters and parenthesised forms).
QStringList numbering_marks(const std::array<bool, 13>& kinds);
// The popup labels of the 13 numbering kinds, in order.
const QStringList& numbering_kind_labels();

// ---- the transforms ----------------------------------------------------------------
QString protect_abbreviations(const QString& text);
QString split_sentences(const QString& text);                              // 1 문장 쪼개기
QString join_sentences(const QString& text, const QString& title_strings);  // 2 문장 합치기 (empty: no title)
ToolResult find_replace(const QString& text, const QString& find, const QString& replace);  // 4
QStringList tokenize_keep_brackets(const QString& line);
QString jumble_line(const QString& line, const nlp::Pipeline& pipeline, std::mt19937_64& random);
QString scramble_sentences(const QString& text, const nlp::Pipeline& pipeline, std::mt19937_64& random);  // 5
QString process_bilingual_text(const QString& text);                        // 6 한영교차
QString split_word_meanings(const QString& text);                            // 7 단어 뜻 분리

// The pre-check of "편집 실행": a message when no operation is chosen or the text is blank.
std::optional<ToolResult> transform_precheck(int operation, const QString& text);
// The transform pre-check, then operations 1, 2, 4, 6 and 7 (3 is fill_answers, 5 scramble_sentences).
ToolResult run_transform(int operation, const QString& text, const QString& title_strings,
                         const QString& find = {}, const QString& replace = {});

// ---- 정답 채우기 -------------------------------------------------------------------
struct FillOptions {
    bool double_blanks = false;  // the deleter's "공백 2칸"
    bool blank_lines = false;    // the deleter's "빈 줄(enter)"
    QString exception_box;
    QStringList prefixes = default_unwanted_prefixes();
    QStringList phrases = default_unwanted_phrases();
    QString title_strings;       // 제목인식
};
ToolResult fill_answers(const QString& text, const FillOptions& o);

inline const QString kNotFoundNotice = QStringLiteral(
    "\n\n정답이 발견되지 않았습니다. 각 문제마다 지문 아래에 다음과 같이 정답을 적어주세요\n정답: 3\n\n");
inline const QString kCorrectionNotice = QStringLiteral(
    "\n\n수정할 표현이 발견되지 않았습니다. 어떤 표현을 어떻게 고쳐야 하는지 문재 아래에 다음과 같이 적어주세요.\n"
    "include -> exclude\n\n");

// The usage text of the popup of "정답 채우기".
QString fill_answers_usage_text();

}  // namespace passage_editor
