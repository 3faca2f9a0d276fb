// What the 26 per-type option dialogs are made of, as data: title, size, the type section
// (radio rows, range rows, the 영작 blank switch, the 주제영작 word count), the paraphrase
// block's variant and place, the manual-placement button, the keywords each class takes
// and its key table; and the rules they share that need no window: the range check, the
// 주제영작 count check and loading a dialog's values (per key, or stopping at the first
// value a control cannot take). The dialog window
// (question_options_dialog.h) builds itself from one of these records.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "question_options/make_questions_options.h"

class FrameHost;
class QObject;
class QWidget;

namespace question_options {

// ---- constructor keywords ----------------------------------------------------------------------
// (ASCII names: moc reads this header through the dialog's; keyword_name gives the real ones)
enum class Keyword : unsigned {
    parent = 1u << 0,
    default_font = 1u << 1,
    excel_file = 1u << 2,
    main_frame = 1u << 3,
    mock_flag = 1u << 4,        // 실모flag
    mock_passage_id = 1u << 5,  // 수동출제할지문번호
    row_idx = 1u << 6,
    type_name = 1u << 7,        // 유형
    level = 1u << 8,            // 난이도
    passage_ids = 1u << 9,
    manual_mocktest_popup = 1u << 10,
    from_review = 1u << 11,     // 검토창에서넘어옴
    options_file_path = 1u << 12,
};
using KeywordSet = unsigned;
constexpr KeywordSet operator|(Keyword a, Keyword b) { return unsigned(a) | unsigned(b); }
constexpr KeywordSet operator|(KeywordSet a, Keyword b) { return a | unsigned(b); }
QString keyword_name(Keyword k);

// The keywords a dialog is built with: one typed record of optional fields; a field that is
// set (a value, or a pointer that is not null) counts as passed.
struct OptionDialogKeywords {
    QWidget* parent = nullptr;
    std::optional<QString> default_font;
    std::optional<QString> excel_file;
    FrameHost* main_frame = nullptr;
    std::optional<bool> 실모flag;
    std::optional<QString> 수동출제할지문번호;
    std::optional<int> row_idx;
    std::optional<QString> 유형;
    std::optional<QString> 난이도;
    std::optional<QString> passage_ids;
    QObject* manual_mocktest_popup = nullptr;
    std::optional<bool> 검토창에서넘어옴;
    std::optional<QString> options_file_path;

    KeywordSet passed() const;
};

// ---- the dialog records -------------------------------------------------------------------------
// The paraphrase block's texts: A the frame's ("내용 변화 없음"), B the range dialogs', C the
// set of 순서/삽입/요약/요지/영작, D the second set ("변화 없음"; 주제영작, 어법2단계, the
// transformation-only and combined dialogs). Same order as paraphrase::TransformVariant.
enum class TransformTexts { A, B, C, D };

struct Choice {
    int value;
    QString text;
};

// A labelled row of radio buttons on one integer key.
struct RadioSection {
    std::string key;        // the options-file key
    QString label;          // bold section label
    std::vector<Choice> choices;
    bool label_inline = false;  // label and radios on one row (else radios under the label)
    bool vertical = false;      // radios one under another (단어정리)
    bool centred = false;       // label centred (단어정리)
    QString note{};             // a line above the section ("(Normal 전용)")
    QString hint{};             // a grey line under the radios (내용일치)
};

struct RangeDefaults {
    QString normal_min, normal_max, hard_min, hard_max;
};

// Where the paraphrase block stands: after the type section (the default), between the
// radio section and the range rows (내용일치(한)), or above everything (어법2단계).
enum class TransformPlace { Last, AfterRadios, First };

enum class ManualFlow {
    ConfirmFirst,  // the frame's: the "확인" flow, then the popup (빈칸추론)
    CloseFirst,    // the close flow without saving, then the popup (영작, 7.105's five)
};

// How loading treats a value its control cannot take.
enum class LoadRule {
    PerKey,       // each key by itself; such a row shows no selection and is written back
    StopAtFirst,  // stop at that key; later keys keep their start values
};

struct DialogSpec {
    QString class_name;          // "QuestionOptions빈칸추론"
    QString type;                // the type name ("내용일치(한)")
    std::string storage_key;     // the key prefix ("내용일치한")
    int width = 650, height = 500;
    QString intro;               // intro line; empty: none
    std::optional<RadioSection> radios;  // the mode / count / level section
    std::optional<RangeDefaults> range;  // the two length rows
    bool blank_switch = false;           // 영작: "한글 뜻 없이 빈칸으로 출제", saved at once
    bool topic_count = false;            // 주제영작: the word-count row
    bool transform = true;               // the paraphrase block
    TransformPlace transform_place = TransformPlace::Last;
    TransformTexts transform_texts = TransformTexts::A;
    bool bold_switch = false;            // "지문을 변형하여 출제" in bold
    QString manual_label;                // the manual-placement button; empty: none
    ManualFlow manual_flow = ManualFlow::ConfirmFirst;
    int reset_width = 160, manual_width = 160, confirm_width = 160;
    bool type_from_keyword = false;      // the owners' type name is `유형` when passed
    LoadRule load_rule = LoadRule::PerKey;
    KeywordSet keywords = 0;             // what the class accepts
    DialogKeyTable keys;                 // its keys, in table order

    QString title() const { return type + QStringLiteral(" 옵션"); }
    bool accepts(Keyword k) const { return keywords & unsigned(k); }
};

// The record of a class by its name ("QuestionOptions내용일치한") or its type ("내용일치(한)");
// none for an unknown one.
const DialogSpec* spec_for_class(const QString& class_name);
const DialogSpec* spec_for_type(const QString& type);
// Every record, in the family index order.
const std::vector<DialogSpec>& all_specs();

// The names of the keywords passed that the class does not take (empty: accepted).
QStringList refused_keywords(const DialogSpec& spec, const OptionDialogKeywords& kw);

// The manual button's text: the label, and "(현재 문항)" on a second line for a composer row.
QString manual_button_text(const DialogSpec& spec, bool 실모flag);

// ---- values ---------------------------------------------------------------------------------------
// The dialog's values from its options file (keys in table order):
//  - PerKey: as load_dialog_values; in 주제영작 an absent count is "10" when the stored mode
//    is 1, else "20";
//  - StopAtFirst: keys applied in table order; a value its control cannot take (a switch that
//    is no truth value, a level outside its radios) stops there, and that key and the later
//    ones keep the table values.
ojson load_spec_values(const DialogSpec& spec, const QString& options_file);
// The values "기본값" puts into the controls (the table's absent values; 주제영작 "10").
ojson default_values(const DialogSpec& spec);
// The radio values a key's control offers (the paraphrase levels 1-3, the content change
// 0-3, the section's choices); empty for a key without radios.
std::vector<int> radio_values(const DialogSpec& spec, const std::string& key);

// ---- checks ---------------------------------------------------------------------------------------
// Where a check's warning goes ("경고" and the text); the window shows a box.
using WarningSink = std::function<void(const QString& title, const QString& text)>;

// A whole decimal number (blanks around it allowed, an optional sign).
std::optional<long long> parse_whole_number(const QString& text);

struct RangeCheck {
    bool ok = false;
    std::optional<QString> corrected_right;  // the upper entry's new text
};
// The range check of one row: "숫자를 입력해주세요." when either bound is no whole number;
// "우측 값이 좌측 값보다 작습니다. 우측 값을 {left_num}으로 설정합니다." and the upper bound set
// to the lower one when it is smaller. Equal, zero and negative bounds pass.
RangeCheck check_and_fix_range(const QString& left, const QString& right, const WarningSink& warn);

// 주제영작's count: a whole number above 0 ("숫자를 입력해주세요." / "양수를 입력해주세요.").
bool validate_topic_count(const QString& text, const WarningSink& warn);
// The count a mode starts with: "10" (mode 1) or "20".
QString topic_count_default(int mode);

}  // namespace question_options
