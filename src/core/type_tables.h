// The tables that name the question, study-material, textbook and mock-exam types and fix
// their order, and the rules that turn a type and a level into a key, a sheet name and a
// storage key. Type names are Korean words used exactly as they stand.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tables {

extern const QStringList 문제rows;                          // 27
extern const QStringList 문제rows_with_hard_level;          // 16
extern const QStringList 문제rows_with_options;             // 24
extern const QStringList 문제rows_with_options_in_검토창;   // 24
extern const QStringList 자료rows;                          // 8
extern const QStringList 자료rows_with_hard_level;          // 0
extern const QStringList 교재rows;                          // 6
extern const QStringList 교재rows_with_options;             // 1
extern const QStringList 교재rows_with_options_in_검토창;   // 1
extern const QStringList 실모rows;                          // 20
extern const QStringList 실모rows_with_hard_level;          // 9
extern const QStringList DEFAULT_ROWS_ORDER;                // 42
extern const QStringList 시트_DEFAULT_ORDER;                // 43

// The workbook tools' own order (the workbook merger uses it): 35 and 36 names.
namespace tools {
extern const QStringList DEFAULT_ROWS_ORDER;
extern const QStringList 시트_DEFAULT_ORDER;
}  // namespace tools

// The TypeLevelKeys offered for one tab, in the order the run walks them.
QStringList 문제_type_level_keys();  // 26 Normal + 16 Hard + 동형문제, by table order
QStringList 자료_type_level_keys();  // 8 "_Normal"
QStringList 교재_type_level_keys();  // 6 "_선택"
// Levels offered for one type: "Normal", "Hard", or "선택"; empty for 동형문제.
QStringList levels_for_문제(const QString& type);

// The sheet a TypeLevelKey writes: the key without a final "_선택".
QString sheet_name_for_key(const QString& key);

// The sheet kind of a sheet: its name without "_Normal"/"_Hard"; numbered 동형문제,
// 실전모의고사 and 기출문제세트 sheets are grouped under their bare name.
QString sheet_kind(const QString& sheet_name);

// Storage key of a bare type name: NFC, stripped, "(" and ")" removed.
QString _normalize_storage_key(const QString& question_type);

// Storage key of a sheet name or sheet type: "_Normal" and "_Hard" (and "_실모" when
// cut_mock is set, as on the single-request road) and every "blank + digits + 회" group cut
// first, then the bare-name rule.
QString storage_key_from_sheet(const QString& sheet, bool cut_mock = true);

// The base type of a sheet type (suffixes and numbered groups cut, trimmed, NFC), before
// the parentheses are removed.
QString base_type_from_sheet(const QString& sheet, bool cut_mock = true);

// ---- the result parser of a sheet type --------------------------------------------------

// The parser families of generation results. The generation module maps each to its
// parser function; Raw is the whole result for column C alone.
enum class ResultParser {
    Raw,
    Vocab12,            // result가공_어휘12단계
    Grammar1,           // result가공_어법1단계
    Grammar2,           // result가공_어법2단계, with the type
    Vocab3,             // result가공_어휘3단계
    Agreement,          // result가공_내용일치
    AgreementMock,      // result가공_내용일치_실모
    OptionExplanation,  // result가공_옵션anal말고exp
    ThreePart,          // result가공_3단분리
    Blank,              // result가공_빈칸추론
    QuestionOnly,       // result가공_문제만
    Order,              // result가공_순서
    Insert,             // result가공_삽입
    Connective,         // result가공_연결어
    Writing1,           // result가공_영작1
    Writing2,           // result가공_영작2
    TopicWriting,       // result가공_주제영작, with the type
    SameForm,           // result가공_동형문제
    VocabSum,           // result가공_어휘종합, with the passage
    ContentSum,         // result가공_내용종합, with the passage
    SynonymQuiz,        // result가공_동반의어문제
    DefinitionQuiz,     // result가공_영영정의문제
    Custom,             // result가공_커스텀
};

// Where a result is parsed: the single-passage and batch roads of a run, the mock-exam
// generation, and the review window's re-made question.
enum class ParseContext : unsigned { Generation = 1, MockExam = 2, Review = 4 };

// One row of the dispatch: the type contains one of `contains_any` and not `unless`.
struct ResultParserRow {
    QStringList contains_any;
    QString unless;
    ResultParser parser;
    ResultParser mock_variant;  // on a mock-exam sheet
    unsigned contexts;          // the ParseContexts the row serves
};

// The rows in the order they are tested; the order carries the tie-breaks ("빈칸추론"
// before "추론", "요약문" before "요약", 주제 without "영작" so that 주제영작 reaches its own
// row). A type no row of its context takes is Raw.
const std::vector<ResultParserRow>& result_parser_table();

// The parser of a sheet type in a context; on a mock-exam sheet (always in MockExam) a
// row's mock variant.
ResultParser result_parser_for(const QString& type, ParseContext context, bool mock_sheet = false);

}  // namespace tables
