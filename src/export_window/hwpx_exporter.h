// The HWPX export: the selected questions of the workbook written into an .hwpx built from
// a template package whose section holds six prototype paragraphs (type heading, passage
// id, passage box, question line, answer table, quick-answer table). Text is written plain:
// the question markup stays as typed.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace logging {
class Logger;
}

namespace export_window {

// The export selection: one flag per "<type>_Normal" / "<type>_Hard" key or bare sheet name.
using ExportCheckboxState = std::map<QString, bool>;

// The 15 namespace prefixes every OWPML root of ours declares, with their URIs.
extern const std::vector<std::pair<const char*, const char*>> SECTION_NAMESPACES;

struct HwpxQuestion {
    QString section_title;
    QString question_title;
    QStringList passage_lines;
    QStringList question_lines;
    QString answer;
    QStringList explanation_lines;
};

struct AnswerEntry {
    QString question_title;
    QString answer;
    QStringList explanation_lines;
};

// A failure of the export with its message (the workbook and package layers raise their
// own errors, which reach the caller as they are).
class HwpxExportError : public std::runtime_error {
public:
    explicit HwpxExportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The six texts of one pre-edited row.
struct HwpxEditedRow {
    QString title, passage, question_line, question_part, answer, explanation;
};

class ExcelToHwpxExporter {
public:
    // An empty path takes questions.hwpx in assets/hwp under the program's base folder.
    // Throws HwpxExportError when no file is there.
    explicit ExcelToHwpxExporter(const QString& template_path = {}, logging::Logger* logger = nullptr);

    struct SheetLists {
        QStringList copyquestion_rows;  // "동형문제…" sheets
        QStringList mock_test_rows;     // "실전모의고사…" sheets
        QStringList past_test_rows;     // "기출문제세트…" sheets
    };

    // Writes the package and returns output_path. Throws HwpxExportError, xlsx::Error or
    // ooxml::Error; a failure leaves an existing file at output_path as it was.
    QString export_to(const QString& excel_path, const QString& output_path, const QStringList& passage_ids,
                      const QStringList& rows_order, const ExportCheckboxState& selection_state,
                      const SheetLists& sheet_lists = {});

    const QString& template_path() const { return template_path_; }

    static QString _determine_function_name(const QString& sheet_name);
    static QStringList _split_keep_blanks(const QString& text);
    // Pre-edits one row (title, passage, question cell, answer, explanation) for its sheet.
    HwpxEditedRow _process_question_editing(const QString& sheet_name, const QString& title, const QString& passage,
                                            const QString& question, const QString& answer,
                                            const QString& explanation);

private:
    QString template_path_;
    logging::Logger* log_;
};

}  // namespace export_window
