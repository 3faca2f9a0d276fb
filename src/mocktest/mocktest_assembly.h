// Mock-exam sheets and their assembly: the sheet name "실전모의고사 {n}회", the row key
// MocktestItemKey ("<title> // <type>_<level>"), the cleaning of texts written into a mock
// sheet, the retry rule and the parser table of mock rows, and the two assemblies (from
// per-type counts with a random source, or from the rows of a hand-composed exam).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "generation/process_result_from_flask.h"
#include "platform/json_store.h"

namespace xlsx {
class Sheet;
class Workbook;
}  // namespace xlsx

namespace mocktest {

inline const QString kMocktestPrefix = QStringLiteral("실전모의고사");

// The next mock sheet's name among these sheet names: one more than the largest whole
// number left in a "실전모의고사…" name once "실전모의고사" and "회" are cut; 1 without one.
QString next_mocktest_sheet_name(const QStringList& sheet_names);

// Column A of a mock row: title, " // ", type, "_", level.
struct MocktestItemKey {
    QString title;       // before the first " // "
    QString type_level;  // the second piece when split at " // "
    QString type;        // type_level before its first "_"
    QString level;       // after it
    static MocktestItemKey parse(const QString& a);
    static QString make(const QString& title, const QString& type_level) { return title + " // " + type_level; }
};

// One row handed from the assembly to generation.
struct MockExamItem {
    int row = 0;         // its place in the exam as made (the row the exam sheet was made with)
    int occurrence = 1;  // which of the exam sheet's rows with this key it is (rows without text too), from 1
    QString sheet_key;   // column A as the exam sheet was made (key is it trimmed)
    QString key;
    QString title;
    QString type_level;
    QString request_passage;  // 동형문제: sample + "\n\n#Your Passage\n" + passage
    QString sheet_passage;    // what column B gets back (never the sample)
    QString type() const { return MocktestItemKey::parse(key).type; }
    QString level() const { return MocktestItemKey::parse(key).level; }
};

// A text without the characters a workbook cannot hold (U+0000-0008, U+000B, U+000C,
// U+000E-001F, U+007F-009F, U+FFFE, U+FFFF; tab and line breaks stay); removals are
// reported on standard output. Any other value comes back unchanged.
QString sanitize_for_excel(const QString& value);
QVariant sanitize_for_excel(const QVariant& value);

// _needs_mock_exam_retry: whether a result breaks the mock rules, with the reason.
struct RetryCheck {
    bool retry = false;
    QString reason;
    bool operator==(const RetryCheck&) const = default;
};
RetryCheck _needs_mock_exam_retry(const QString& type_level, const std::optional<QString>& result);

// The parts of a mock row's result, by the mock-exam rows of tables::result_parser_table
// (내용일치 in its mock form).
ResultParts parse_mock_result(const QString& result, const QString& type_level);

// 대기열 as (id, text) pairs from row 1; a lookup takes the first exact id.
using Queue = std::vector<std::pair<QString, QString>>;
Queue read_queue(const xlsx::Workbook& wb);
std::optional<QString> lookup(const Queue& queue, const QString& id);

// (passage id, type_level) pairs of every earlier mock sheet's rows.
using PairSet = std::set<std::pair<QString, QString>>;
PairSet earlier_pairs(const xlsx::Workbook& wb);

struct AssembledQuestion {
    QString title;
    QString text;
    QString type_level;
    bool operator==(const AssembledQuestion&) const = default;
};

// The result of an assembly: questions, or a refusal with its box and error lines.
struct Assembly {
    bool ok = false;
    std::vector<AssembledQuestion> questions;
    bool passages_repeat = false;  // automatic: passages may repeat in this exam
    QString box_title;             // refusal: "오류" or "Error"
    QString box_text;
    QStringList error_lines;  // logged as errors, in order
};

// The type_level list of the automatic plan: each type of 실모rows in order, its count
// times; "_Hard" when the type has the level and its box is ticked.
QStringList automatic_type_levels(const ojson& entry_vars, const ojson& checkbox_vars);

// Automatic assembly of n questions from the ids (in list order) and the type_level list.
Assembly assemble_automatic(int n, const QStringList& ids, const QStringList& type_levels, const Queue& queue,
                            const PairSet& earlier, std::mt19937_64& random);

// Hand-composed assembly from the selection's entered_titles, original_titles,
// entered_types and edited_passages.
Assembly assemble_manual(const ojson& selection, const Queue& queue);

// The "[Transform]" block of a sample as a transformation object ({} when it yields
// nothing); throws std::invalid_argument for a value that is not a whole number.
ojson transformation_from_sample(const QString& sample);

}  // namespace mocktest
