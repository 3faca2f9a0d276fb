/*
 * Holds the text rules of hand-marked passages: which types allow marking, each type's instruction
 * and warning texts, the checks of the marks, the split and rejoin of a 요약 text, and the lookup of
 * a passage in a workbook. Every function is free and keeps no state. The marking editor calls
 * manual_instruction when it builds, split_summary_text on its loaded text, check_manual_marks on
 * "확인" and compose_summary_text for the stored form. A text composed here splits back into the
 * same two parts when its passage holds no "[[".
 */
#include "question_options/manual_placement.h"

#include <QStringList>
#include <exception>

#include "platform/xlsx/workbook.h"

namespace question_options {

namespace {

const QString k어휘3단계 = QStringLiteral("어휘3단계");
const QString k함축의미 = QStringLiteral("함축의미");
const QString k빈칸추론 = QStringLiteral("빈칸추론");
const QString k순서 = QStringLiteral("순서");
const QString k삽입 = QStringLiteral("삽입");
const QString k요약 = QStringLiteral("요약");
const QString k영작1 = QStringLiteral("영작1");
const QString k영작2 = QStringLiteral("영작2");

// True when "[[" and "]]" both appear anywhere, in either order and in any number; their pairing
// is not checked.
bool holds_double_brackets(const QString& t) {
    return t.contains(QStringLiteral("[[")) && t.contains(QStringLiteral("]]"));
}

}  // namespace

bool is_manual_placement_type(const QString& type) {
    return type == k어휘3단계 || type == k함축의미 || type == k빈칸추론 || type == k순서 || type == k삽입 ||
           type == k요약 || type == k영작1 || type == k영작2;
}

QString manual_instruction(const QString& type) {
    if (type == k어휘3단계)
        return QStringLiteral("정답(반의어)으로 출제할 단어 1개에 <   >, 오답(동의어)으로 출제할 단어 4개에 [   ]를 표시하세요. "
                              "(반의어만 표시해도 됩니다)\n출제시 난이도는 Normal를 선택하세요.");
    if (type == k함축의미) return QStringLiteral("함축의미 문제를 출제할 어구를 [[   ]]로 표시하세요. (대괄호 2개씩)");
    if (type == k빈칸추론) return QStringLiteral("빈칸으로 출제할 부분을 [[   ]]로 표시하세요. (대괄호 2개씩)");
    if (type == k순서)
        return QStringLiteral("Normal 유형으로 출제할 경우 3군데, Hard 유형으로 출제할 경우 4군데에 // 를 표시하세요. "
                              "(한 군데에 슬래시 2개씩)");
    if (type == k삽입) return QStringLiteral("주어진 문장으로 사용할 문장을 [[   ]]로 표시하세요. (대괄호 2개씩)");
    if (type == k요약)
        return QStringLiteral("아래 창에 요약문을 입력하고, 빈칸으로 출제할 단어 2개를 [[   ]]로 표시하세요. (대괄호 2개씩)");
    if (type == k영작1)
        return QStringLiteral("영작 문제로 출제할 부분을 [[   ]]로 표시하세요. (대괄호 2개씩)\n(영작1은 단어 배열식입니다.)");
    if (type == k영작2)
        return QStringLiteral("영작 문제로 출제할 부분을 [[   ]]로 표시하세요. (대괄호 2개씩)\n"
                              "(영작2는 어형변화, 단어추가 가능 유형입니다.)");
    return {};
}

QString summary_placeholder() {
    return QStringLiteral("이곳에 요약문을 입력하고, 빈칸으로 출제할 단어 2개를 [[  ]]로 표시하세요.");
}

int count_occurrences(const QString& text, const QString& needle) {
    // An empty needle would match at every position, so it counts as none.
    if (needle.isEmpty()) return 0;
    int n = 0;
    // Each search restarts just past the previous match, so matches never overlap: "////" gives 2
    // and "///" gives 1.
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.size())) ++n;
    return n;
}

std::optional<QString> check_manual_marks(const QString& type, const QString& passage, const QString& summary) {
    // The passage is trimmed before every check; 요약 checks only the summary.
    const QString text = passage.trimmed();
    if (type == k어휘3단계) {
        // Passes with exactly four '[' characters or exactly one '<'; each bracket counts as one
        // character, so "[[x]]" adds two.
        if (text.count(QLatin1Char('[')) == 4 || text.count(QLatin1Char('<')) == 1) return std::nullopt;
        return QStringLiteral("정답(반의어)으로 출제할 단어 1개에 <   >, 오답(동의어)으로 출제할 단어 4개에 [   ]를 표시하세요. "
                              "(반의어만 표시해도 됩니다) 출제시 난이도는 Normal를 선택하세요.");
    }
    if (type == k함축의미) {
        if (holds_double_brackets(text)) return std::nullopt;
        return QStringLiteral("함축의미 문제를 출제할 어구를 [[  ]]로 표시하세요.");
    }
    if (type == k빈칸추론) {
        if (holds_double_brackets(text)) return std::nullopt;
        return QStringLiteral("빈칸으로 출제할 부분을 [[  ]]로 표시하세요.");
    }
    if (type == k순서) {
        const int cuts = count_occurrences(text, QStringLiteral("//"));
        // Three cuts fit Normal and four fit Hard; two or five fail.
        if (cuts == 3 || cuts == 4) return std::nullopt;
        return QStringLiteral("Normal 유형으로 출제할 경우 3군데, Hard 유형으로 출제할 경우 4군데에 // 를 표시하세요. "
                              "(한 군데에 슬래시 2개씩)");
    }
    if (type == k삽입) {
        if (holds_double_brackets(text)) return std::nullopt;
        return QStringLiteral("주어진 문장으로 사용할 문장을 [[   ]]로 표시하세요. (대괄호 2개씩)");
    }
    if (type == k요약) {
        const QString s = summary.trimmed();
        // Needs exactly two of each, counted without overlap; the placeholder holds one "[[" and
        // one "]]", so a box still showing it fails here.
        if (!s.isEmpty() && count_occurrences(s, QStringLiteral("[[")) == 2 && count_occurrences(s, QStringLiteral("]]")) == 2)
            return std::nullopt;
        return QStringLiteral("아래 창에 요약문을 입력하고, 빈칸으로 출제할 단어 2개를 [[  ]]로 표시하세요.");
    }
    // Types outside the listed ones also fall through to here and pass.
    return std::nullopt;  // 영작1, 영작2: any text
}

SummarySplit split_summary_text(const QString& text) {
    SummarySplit out;
    // The counts run over the whole text, passage and summary together.
    if (count_occurrences(text, QStringLiteral("[[")) != 2 || count_occurrences(text, QStringLiteral("]]")) != 2) {
        out.passage = text;
        return out;
    }
    QStringList before;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        // The first kept line holding "[[" ends the scan. Example: "A\n\n B \nx [[a]] y [[b]]\nC"
        // gives the passage "A\nB" and the summary "x [[a]] y [[b]]", and C is dropped.
        if (line.contains(QStringLiteral("[["))) {
            out.summary = line;
            break;
        }
        before << line;
    }
    out.passage = before.join(QLatin1Char('\n'));
    out.split = true;
    return out;
}

QString compose_summary_text(const QString& passage, const QString& summary) {
    // The two line breaks leave a blank line, which split_summary_text drops again when the text
    // is loaded back.
    return passage + QStringLiteral("\n\n") + summary;
}

QString load_text_from_excel(const QString& excel_file, const QString& passage_id) {
    if (excel_file.isEmpty() || passage_id.isEmpty()) return {};
    try {
        xlsx::OpenOptions opts;
        opts.read_only = true;
        auto wb = xlsx::Workbook::open(excel_file, opts);
        const QString sheet_name = QStringLiteral("대기열");
        if (!wb || !wb->has_sheet(sheet_name)) return {};
        const xlsx::Sheet& sheet = wb->sheet(sheet_name);
        // Rows are searched in the order used_rows yields them, and the first match wins; column 1
        // holds the id and column 2 the passage.
        for (int r : sheet.used_rows()) {
            if (sheet.text(r, 1) == passage_id) return sheet.text(r, 2);
        }
    } catch (const std::exception&) {
    }
    return {};
}

}  // namespace question_options
