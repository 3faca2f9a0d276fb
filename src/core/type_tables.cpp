/*
 * Holds the row-name lists for each generation category and the default sheet orders built from
 * them, in a set order. It turns rows into type-level keys ("type_Normal", "type_Hard", "type_선택")
 * and strips those suffixes and numbered-group tails from sheet names to recover a base type or
 * storage key. It also maps types to result parsers per parse context through an ordered table.
 * Every list is a namespace-scope object initialised in definition order within this file, so each
 * derived list is built after the lists it copies.
 */
#include "core/type_tables.h"

#include <QRegularExpression>

namespace tables {

// Order matters: tools::DEFAULT_ROWS_ORDER keeps the first 25 entries, so inserting or removing an
// entry before 영작2 changes what it keeps.
const QStringList 문제rows = {
    "어휘1단계", "어휘2단계", "어휘3단계", "내용일치(한)", "내용일치", "밑줄의미", "함축의미",
    "무관한문장", "빈칸추론", "추론",     "추론불가",   "순서",         "삽입",     "주제",
    "제목",       "요지",     "연결어",   "요약",       "어법1단계",    "어법2단계", "빈칸암기",
    "어휘종합",   "내용종합", "영작1",    "영작2",      "주제영작",     "동형문제"};

// levels_for_문제 reads this list to decide whether a type also gets a "Hard" level.
const QStringList 문제rows_with_hard_level = {
    "어휘1단계", "어휘2단계", "어휘3단계", "내용일치", "내용일치(한)", "무관한문장", "빈칸추론", "추론",
    "추론불가",  "순서",      "연결어",    "어법2단계", "빈칸암기",    "영작1",      "영작2",    "주제영작"};

const QStringList 문제rows_with_options = {
    "어휘1단계", "어휘2단계", "어휘3단계", "내용일치", "내용일치(한)", "밑줄의미", "함축의미", "무관한문장",
    "빈칸추론",  "추론",      "추론불가",  "순서",     "삽입",         "주제",     "제목",     "요지",
    "연결어",    "요약",      "어법1단계", "어법2단계", "영작1",       "영작2",    "주제영작", "동형문제"};

// A copy made at start-up; it sees the filled list only because it is defined after
// 문제rows_with_options in this file.
const QStringList 문제rows_with_options_in_검토창 = 문제rows_with_options;

const QStringList 자료rows = {"동반의어", "동반의어문제1", "동반의어문제2", "영영정의",
                             "영영정의문제", "요약문", "커스텀", "음성파일"};

// Empty, so 자료_type_level_keys yields only "_Normal" keys.
const QStringList 자료rows_with_hard_level = {};

const QStringList 교재rows = {"지문분석", "한글해석", "직독직해", "단어정리", "한줄해석연습", "한줄영작연습"};

const QStringList 교재rows_with_options = {"단어정리"};
const QStringList 교재rows_with_options_in_검토창 = {"단어정리"};

const QStringList 실모rows = {"어휘3단계", "밑줄의미", "함축의미", "내용일치(한)", "내용일치", "무관한문장", "빈칸추론",
                             "추론",     "추론불가", "순서",     "삽입",         "주제",     "제목",       "요지",
                             "요약",     "어법2단계", "영작1",   "영작2",        "주제영작", "동형문제"};

const QStringList 실모rows_with_hard_level = {"내용일치", "내용일치(한)", "무관한문장", "빈칸추론", "추론",
                                             "추론불가", "영작1",        "영작2",      "주제영작"};

// It holds 6 교재 rows in their own order (단어정리 before 직독직해), all 27 문제rows, 7 자료 rows without 음성파일,
// then the two grouped sheets: 42 names in all.
const QStringList DEFAULT_ROWS_ORDER = [] {
    QStringList l = {"지문분석", "한글해석", "단어정리", "직독직해", "한줄해석연습", "한줄영작연습"};
    l += 문제rows;
    l += QStringList{"동반의어", "동반의어문제1", "동반의어문제2", "영영정의", "영영정의문제", "요약문", "커스텀"};
    l += QStringList{"실전모의고사", "기출문제세트"};
    return l;
}();

const QStringList 시트_DEFAULT_ORDER = QStringList{"대기열"} + DEFAULT_ROWS_ORDER;

namespace tools {
// The first 25 문제rows leave out 주제영작 and 동형문제. 동형문제 is then appended again, so 주제영작 is the one 문제
// row missing here.
const QStringList DEFAULT_ROWS_ORDER = [] {
    QStringList l = 문제rows.mid(0, 25);  // 어휘1단계 .. 영작2
    l += QStringList{"동형문제", "동반의어", "동반의어문제1", "동반의어문제2", "영영정의", "영영정의문제",
                     "요약문",   "커스텀",   "실전모의고사",  "기출문제세트"};
    return l;
}();
const QStringList 시트_DEFAULT_ORDER = QStringList{"대기열"} + DEFAULT_ROWS_ORDER;
}  // namespace tools

// For example, "순서" gives Normal and Hard, "삽입" gives Normal only, and 동형문제 gives no level at all.
QStringList levels_for_문제(const QString& type) {
    if (type == QStringLiteral("동형문제")) return {};
    QStringList l{QStringLiteral("Normal")};
    if (문제rows_with_hard_level.contains(type)) l << QStringLiteral("Hard");
    return l;
}

QStringList 문제_type_level_keys() {
    QStringList keys;
    for (const QString& t : 문제rows) {
        // levels_for_문제 returns nothing for 동형문제, so without this branch it would have no key; it
        // is listed bare instead.
        if (t == QStringLiteral("동형문제")) {
            keys << t;
            continue;
        }
        for (const QString& lvl : levels_for_문제(t)) keys << t + u'_' + lvl;
    }
    return keys;
}

QStringList 자료_type_level_keys() {
    QStringList keys;
    for (const QString& t : 자료rows) {
        keys << t + QStringLiteral("_Normal");
        if (자료rows_with_hard_level.contains(t)) keys << t + QStringLiteral("_Hard");
    }
    return keys;
}

QStringList 교재_type_level_keys() {
    QStringList keys;
    for (const QString& t : 교재rows) keys << t + QStringLiteral("_선택");
    return keys;
}

// Only a trailing "_선택" is cut: "단어정리_선택" becomes "단어정리", and any other key comes back unchanged.
QString sheet_name_for_key(const QString& key) {
    static const auto& suffix = *new QString(QStringLiteral("_선택"));
    if (key.endsWith(suffix)) return key.left(key.size() - suffix.size());
    return key;
}

namespace {
// Matches a blank followed by a number and 회, as in " 3회".
const QRegularExpression& numbered_group_re() {
    static const auto& re = *new QRegularExpression(QStringLiteral("\\s\\d+회"));
    return re;
}
}  // namespace

// QString::remove drops every occurrence of the level suffixes. For a grouped prefix, what remains
// after it is trimmed and stripped of 회. When that is empty or all digits, the group name is
// returned: "실전모의고사 3회" gives 실전모의고사, but "동형문제 A" comes back as it is.
QString sheet_kind(const QString& sheet_name) {
    QString s = sheet_name;
    s.remove(QStringLiteral("_Normal"));
    s.remove(QStringLiteral("_Hard"));
    for (const QString& grouped : {QStringLiteral("동형문제"), QStringLiteral("실전모의고사"),
                                   QStringLiteral("기출문제세트")}) {
        if (s.startsWith(grouped)) {
            QString rest = s.mid(grouped.size()).trimmed();
            rest.remove(QStringLiteral("회"));
            bool digits = !rest.isEmpty();
            for (QChar c : rest) digits = digits && c.isDigit();
            if (rest.isEmpty() || digits) return grouped;
        }
    }
    return s;
}

// NFC makes composed and decomposed Hangul compare equal; the parentheses are then dropped, so
// "내용일치(한)" becomes "내용일치한".
QString _normalize_storage_key(const QString& question_type) {
    QString s = question_type.normalized(QString::NormalizationForm_C).trimmed();
    s.remove(u'(');
    s.remove(u')');
    return s;
}

// For example, "순서_Hard_실모" with cut_mock gives "순서", and "동형문제 2회" gives "동형문제". The numbered
// tail is removed after normalisation.
QString base_type_from_sheet(const QString& sheet, bool cut_mock) {
    QString s = sheet;
    s.remove(QStringLiteral("_Normal"));
    s.remove(QStringLiteral("_Hard"));
    if (cut_mock) s.remove(QStringLiteral("_실모"));
    s = s.trimmed().normalized(QString::NormalizationForm_C);
    s.remove(numbered_group_re());
    return s.trimmed();
}

QString storage_key_from_sheet(const QString& sheet, bool cut_mock) {
    return _normalize_storage_key(base_type_from_sheet(sheet, cut_mock));
}


namespace {
// These are the contexts as unsigned values, so a row's set reads G | M | R and is tested with &.
constexpr unsigned G = unsigned(ParseContext::Generation), M = unsigned(ParseContext::MockExam),
                   R = unsigned(ParseContext::Review);
}  // namespace

// Rows are matched by substring and the first match wins, so order matters. 요약문 must come before
// 요약 in generation; 내용일치(한) reaches the 내용일치 row; 주제영작 passes the 주제 row through its "영작"
// exception. The table is built once and never freed.
const std::vector<ResultParserRow>& result_parser_table() {
    using P = ResultParser;
    // The review window re-makes the two synonym quizzes and the definition quiz locally,
    // tests 요약 only as 요약_Normal and takes every 영영정의 row whole; the mock-exam
    // generation knows only the mock-exam types.
    static const auto& rows = *new std::vector<ResultParserRow>{
        {{"어휘1단계", "어휘2단계"}, {}, P::Vocab12, P::Vocab12, G | R},
        {{"어법1단계"}, {}, P::Grammar1, P::Grammar1, G | R},
        {{"어법2단계"}, {}, P::Grammar2, P::Grammar2, G | M | R},
        {{"어휘3단계"}, {}, P::Vocab3, P::Vocab3, G | M | R},
        {{"내용일치"}, {}, P::Agreement, P::AgreementMock, G | M | R},
        {{"밑줄의미"}, {}, P::OptionExplanation, P::OptionExplanation, G | M | R},
        {{"함축의미"}, {}, P::ThreePart, P::ThreePart, G | M | R},
        {{"무관한문장"}, {}, P::OptionExplanation, P::OptionExplanation, G | M | R},
        {{"빈칸추론"}, {}, P::Blank, P::Blank, G | M | R},
        {{"추론"}, {}, P::QuestionOnly, P::QuestionOnly, G | M | R},
        {{"순서"}, {}, P::Order, P::Order, G | M | R},
        {{"삽입"}, {}, P::Insert, P::Insert, G | M | R},
        {{"주제"}, "영작", P::QuestionOnly, P::QuestionOnly, G | M | R},
        {{"제목"}, {}, P::QuestionOnly, P::QuestionOnly, G | M | R},
        {{"요지"}, {}, P::OptionExplanation, P::OptionExplanation, G | M | R},
        {{"요약_Normal"}, {}, P::QuestionOnly, P::QuestionOnly, R},
        {{"연결어"}, {}, P::Connective, P::Connective, G | R},
        {{"요약문"}, {}, P::Raw, P::Raw, G | R},
        {{"요약"}, {}, P::QuestionOnly, P::QuestionOnly, G | M},
        {{"빈칸암기"}, {}, P::Raw, P::Raw, G | R},
        {{"영작1"}, {}, P::Writing1, P::Writing1, G | M | R},
        {{"영작2"}, {}, P::Writing2, P::Writing2, G | M | R},
        {{"주제영작"}, {}, P::TopicWriting, P::TopicWriting, G | M | R},
        {{"동형문제"}, {}, P::SameForm, P::SameForm, G | M | R},
        {{"어휘종합"}, {}, P::VocabSum, P::VocabSum, G | R},
        {{"내용종합"}, {}, P::ContentSum, P::ContentSum, G | R},
        {{"동반의어_Normal"}, {}, P::Raw, P::Raw, G | R},
        {{"동반의어문제1_Normal", "동반의어문제2_Normal"}, {}, P::SynonymQuiz, P::SynonymQuiz, G},
        {{"영영정의_Normal"}, {}, P::Raw, P::Raw, G},
        {{"영영정의문제_Normal"}, {}, P::DefinitionQuiz, P::DefinitionQuiz, G},
        {{"영영정의"}, {}, P::Raw, P::Raw, R},
        {{"커스텀"}, {}, P::Custom, P::Custom, G | R},
    };
    return rows;
}

// The mock variant is used when the sheet is a mock sheet or the context is MockExam; only the
// 내용일치 row has a different one. For example, "주제영작_Normal" in generation skips 주제 because of its
// exception and gets TopicWriting. A type that no row matches gets Raw.
ResultParser result_parser_for(const QString& type, ParseContext context, bool mock_sheet) {
    const bool mock = mock_sheet || context == ParseContext::MockExam;
    for (const ResultParserRow& row : result_parser_table()) {
        if (!(row.contexts & unsigned(context))) continue;
        if (!row.unless.isEmpty() && type.contains(row.unless)) continue;
        for (const QString& part : row.contains_any)
            if (type.contains(part)) return mock ? row.mock_variant : row.parser;
    }
    return ResultParser::Raw;
}

}  // namespace tables
