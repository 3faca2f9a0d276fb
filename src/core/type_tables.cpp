#include "core/type_tables.h"

#include <QRegularExpression>

namespace tables {

const QStringList 문제rows = {
    "어휘1단계", "어휘2단계", "어휘3단계", "내용일치(한)", "내용일치", "밑줄의미", "함축의미",
    "무관한문장", "빈칸추론", "추론",     "추론불가",   "순서",         "삽입",     "주제",
    "제목",       "요지",     "연결어",   "요약",       "어법1단계",    "어법2단계", "빈칸암기",
    "어휘종합",   "내용종합", "영작1",    "영작2",      "주제영작",     "동형문제"};

const QStringList 문제rows_with_hard_level = {
    "어휘1단계", "어휘2단계", "어휘3단계", "내용일치", "내용일치(한)", "무관한문장", "빈칸추론", "추론",
    "추론불가",  "순서",      "연결어",    "어법2단계", "빈칸암기",    "영작1",      "영작2",    "주제영작"};

const QStringList 문제rows_with_options = {
    "어휘1단계", "어휘2단계", "어휘3단계", "내용일치", "내용일치(한)", "밑줄의미", "함축의미", "무관한문장",
    "빈칸추론",  "추론",      "추론불가",  "순서",     "삽입",         "주제",     "제목",     "요지",
    "연결어",    "요약",      "어법1단계", "어법2단계", "영작1",       "영작2",    "주제영작", "동형문제"};

const QStringList 문제rows_with_options_in_검토창 = 문제rows_with_options;

const QStringList 자료rows = {"동반의어", "동반의어문제1", "동반의어문제2", "영영정의",
                             "영영정의문제", "요약문", "커스텀", "음성파일"};

const QStringList 자료rows_with_hard_level = {};

const QStringList 교재rows = {"지문분석", "한글해석", "직독직해", "단어정리", "한줄해석연습", "한줄영작연습"};

const QStringList 교재rows_with_options = {"단어정리"};
const QStringList 교재rows_with_options_in_검토창 = {"단어정리"};

const QStringList 실모rows = {"어휘3단계", "밑줄의미", "함축의미", "내용일치(한)", "내용일치", "무관한문장", "빈칸추론",
                             "추론",     "추론불가", "순서",     "삽입",         "주제",     "제목",       "요지",
                             "요약",     "어법2단계", "영작1",   "영작2",        "주제영작", "동형문제"};

const QStringList 실모rows_with_hard_level = {"내용일치", "내용일치(한)", "무관한문장", "빈칸추론", "추론",
                                             "추론불가", "영작1",        "영작2",      "주제영작"};

const QStringList DEFAULT_ROWS_ORDER = [] {
    QStringList l = {"지문분석", "한글해석", "단어정리", "직독직해", "한줄해석연습", "한줄영작연습"};
    l += 문제rows;
    l += QStringList{"동반의어", "동반의어문제1", "동반의어문제2", "영영정의", "영영정의문제", "요약문", "커스텀"};
    l += QStringList{"실전모의고사", "기출문제세트"};
    return l;
}();

const QStringList 시트_DEFAULT_ORDER = QStringList{"대기열"} + DEFAULT_ROWS_ORDER;

namespace tools {
const QStringList DEFAULT_ROWS_ORDER = [] {
    QStringList l = 문제rows.mid(0, 25);  // 어휘1단계 .. 영작2
    l += QStringList{"동형문제", "동반의어", "동반의어문제1", "동반의어문제2", "영영정의", "영영정의문제",
                     "요약문",   "커스텀",   "실전모의고사",  "기출문제세트"};
    return l;
}();
const QStringList 시트_DEFAULT_ORDER = QStringList{"대기열"} + DEFAULT_ROWS_ORDER;
}  // namespace tools

QStringList levels_for_문제(const QString& type) {
    if (type == QStringLiteral("동형문제")) return {};
    QStringList l{QStringLiteral("Normal")};
    if (문제rows_with_hard_level.contains(type)) l << QStringLiteral("Hard");
    return l;
}

QStringList 문제_type_level_keys() {
    QStringList keys;
    for (const QString& t : 문제rows) {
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

QString sheet_name_for_key(const QString& key) {
    static const QString suffix = QStringLiteral("_선택");
    if (key.endsWith(suffix)) return key.left(key.size() - suffix.size());
    return key;
}

namespace {
const QRegularExpression& numbered_group_re() {
    static const QRegularExpression re(QStringLiteral("\\s\\d+회"));
    return re;
}
}  // namespace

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

QString _normalize_storage_key(const QString& question_type) {
    QString s = question_type.normalized(QString::NormalizationForm_C).trimmed();
    s.remove(u'(');
    s.remove(u')');
    return s;
}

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

}  // namespace tables
