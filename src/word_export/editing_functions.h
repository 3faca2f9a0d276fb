// Per-type editing of a row before it is printed: the stored question text of a row is cut
// into the passage to print, an instruction line, the question body, the answer and the
// explanation, English or workbook-style instructions become the wording of a printed Korean
// exam, and the two-choice boxes of three types are shuffled with an answer key built from
// the shuffle.
//
// `FUNCTION_MAP()` maps an editing key (see `editing_key`) to its function;
// `process_question_part` is the one entry point the exporters call.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <stdexcept>

namespace docx {
class Document;
}
namespace logging {
class Logger;
}

namespace word_export {

// The stored texts of one row, all empty when the cell is empty.
struct EditingTexts {
    QString title;             // passage id, or the item number and "." where the caller numbers
    QString passage;           // column B
    QString result;            // column C, the stored question text
    QString answer_part;       // column D
    QString explanation_part;  // column E
};

// What an editing function gives back: five texts (title, passage, question part, answer,
// explanation) for the "_편집" keys, six (title, passage, question line, question part,
// answer, explanation) for the "_편집_실모" and "_편집_기출" keys.
using EditingResult = QStringList;

// An edit that cannot be done on this text (a missing cut marker where one is required, a
// malformed answer key); its message is logged by `process_question_part`.
class EditError : public std::runtime_error {
public:
    explicit EditError(const QString& message);
};

// One editing function. `doc` is the document being written: only the entries that declare
// it receive one, and it may be null (the HWPX export passes none); a document writer given
// none writes nothing. `two_column` tells whether the row is laid out in two columns: only
// the entries that declare it receive it.
using EditingFn = EditingResult (*)(const EditingTexts& texts, docx::Document* doc, logging::Logger& log,
                                    bool two_column);

struct EditingFunction {
    EditingFn fn = nullptr;
    bool takes_document = false;
    bool takes_two_column = false;
};

// The table of editing functions: 81 keys, 41 ending "_편집", 20 ending "_편집_실모" and 20
// ending "_편집_기출". Keys that share a function share one entry function. Built once.
const std::map<QString, EditingFunction>& FUNCTION_MAP();

// The six texts every caller gets back.
struct EditedRow {
    QString title;
    QString passage;
    QString question_line;  // the instruction printed after the item number (mock and past rows)
    QString question_part;
    QString answer_part;
    QString explanation_part;

    bool operator==(const EditedRow&) const = default;
};

// Runs the function of `function_name` on the row. A key missing from the table, a function
// that fails or a result of the wrong shape logs its error line on `log` and gives the failure
// result: the given title, passage, answer and explanation with an empty question line and an
// empty question part.
EditedRow process_question_part(docx::Document* doc, const QString& function_name, const EditingTexts& texts,
                                logging::Logger& log, bool two_column = false);

// ---- keys ----------------------------------------------------------------------------------

// The key of a row:
// - a type sheet named by its type and "_Normal" or "_Hard": the level becomes "_편집",
//   "내용일치(한)" becomes "내용일치한" and "무관한 문장" becomes "무관한문장";
// - a 동형문제 sheet ("동형문제" or "동형문제 3회"): "동형문제_편집";
// - a textbook sub-section (지문분석, 한글해석, ...): the name and "_편집";
// - a mock-exam sheet ("실전모의고사 N회"): the type and level of `item_key` (a
//   MocktestItemKey, "id // type_level") with "_실모", then the level becomes "_편집" and
//   "내용일치(한)" becomes "내용일치한";
// - a past-exam set sheet ("기출문제세트N"): the same with "_기출", and "무관한 문장" also
//   becomes "무관한문장".
// `item_key` is column A of the row; it is used for mock-exam and past-exam sheets only.
QString editing_key(const QString& sheet_name, const QString& item_key = {});

// The key of a mock-exam row and of a past-exam set row, from column A alone.
QString mocktest_editing_key(const QString& item_key);
QString past_exam_editing_key(const QString& item_key);

// The key under which the answer section prints the answers of 빈칸암기.
inline const QString k빈칸암기정답Key = QStringLiteral("빈칸암기_정답_편집");

}  // namespace word_export
