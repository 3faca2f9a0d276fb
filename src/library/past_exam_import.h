// The past-exam question import: the server's yearly question banks (one workbook per exam
// year, its 대기열 holding one published question per row in columns A-N and further
// columns carried along) and the numbered set sheets "기출문제세트{n}" they are imported
// into. Everything here is plain data: the dialog downloads, lists and writes through it.
//
// Bank columns: A id ("24-03-고1-18", "24-03-고1-41~42"), B passage, C question, D answer,
// E explanation, F translation, G vocabulary (one entry a line), H answer rate as a
// fraction, I-M the shares of ① to ⑤, N the question type.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "library/exam_library.h"

namespace xlsx {
class Workbook;
}

namespace library {

inline const QString kPastExamSetPrefix = QStringLiteral("기출문제세트");
// The type menu's 19 types, in order.
const QStringList& past_exam_types();
// "1학년" -> "고1" (empty for anything else).
QString grade_code(const QString& grade);

// One bank row: its cells as text, at least 14 (A-N).
using BankRow = QStringList;
inline QString cell(const BankRow& row, int column) { return column < row.size() ? row[column] : QString(); }

// The rate as shown: H × 100 rounded to a whole number (a half to the even neighbour) and
// "%", in at most six significant digits (a larger one with its power of ten: "1e+302%"); a
// text that is not a number is shown unchanged.
QString rate_text(const QString& h);
// The explanation block of a set row (lines joined by "\n").
QString compose_explanation(const BankRow& row);
// "{id} // {N}_Normal".
QString set_row_key(const QString& id, const QString& type);
// The set row: A the key, B-D and F onwards the bank's cells, E the block.
QStringList set_row(const BankRow& row);
// The passage id of a set row's column A: the text before " // ", trimmed.
QString passage_id_of_key(const QString& a);
// The preview of a listed question.
QString preview_text(const BankRow& row);

// The months the bank offers for the year and grade code, without leading zeros, by number.
QStringList bank_months(const std::vector<BankRow>& rows, const QString& year, const QString& grade_code);
// The id prefix of a whole exam ("24-03-고1"); empty when the month is not digits.
QString whole_exam_prefix(const QString& year, const QString& month_text, const QString& grade);
// True for an id of that year and grade ("YY-MM-고g-n" or "…-n~m").
bool is_question_id_of(const QString& id, const QString& year, const QString& grade_code);

struct BankListing {
    std::vector<BankRow> rows;  // listed, in sheet order
    QStringList duplicates;     // ids met again
};
// The wanted rows of a bank, each id once.
BankListing list_whole_exam(const std::vector<BankRow>& bank, const QString& prefix);
BankListing list_by_type(const std::vector<BankRow>& bank, const QString& year, const QString& grade,
                         const QString& type);

// Sorting a list: the new order of its rows (stable). By id: the text, character by
// character. By rate: the number in the cell without "%" (0 when not a number); blank
// cells last in both directions.
std::vector<int> order_by_id(const QStringList& ids, bool ascending);
std::vector<int> order_by_rate(const QStringList& rates, bool ascending);

// The sheets whose names begin with "기출문제세트", in workbook order.
QStringList existing_sets(const QStringList& sheet_names);
// "기출문제세트{n}" with the smallest n from 1 that no sheet has.
QString next_set_name(const QStringList& sheet_names);

// The bank of an id: "20" + its first part + ".xlsx"; empty for an id of fewer than four
// parts separated by "-".
QString bank_file_for_id(const QString& id);

// The years of /list_excel_files ({"years": [...]}), or "2024", "2023" when the reply has
// none; fetch_years asks with a total time-out.
QStringList parse_years(const http::Response& reply);
QStringList fetch_years(const QString& base_url, double timeout_seconds = 30.0);

// GET /get_excel_file/<name> through the cache, the name percent-encoded as one segment;
// an unsafe name is never requested and gives (nothing, 404).
CachedFile download_bank(const QString& base_url, const QString& file_name, const LibraryAuth& auth);

// A bank's 대기열 rows (every cell as text, at least 14 a row). NoSheet without 대기열,
// Unreadable for bytes that are no workbook.
struct BankRead {
    enum class Outcome { Ok, NoSheet, Unreadable } outcome = Outcome::Ok;
    std::vector<BankRow> rows;
};
BankRead read_bank(const std::string& bytes);

// Writes the collected rows into the set sheet (created last when absent), each id once:
// an id the set holds already is returned as a duplicate and skipped. A new set is written
// from row 1, an existing one after its last row.
QStringList write_set_rows(xlsx::Workbook& wb, const QString& set_name, const std::vector<BankRow>& rows);

}  // namespace library
