// Passages marked by hand for the next run (the span to ask about, cut points, answer words,
// a summary line): the texts the marking editor shows and checks, the summary split of 요약,
// and the workbook passage an editor starts from. Widget-free.
#pragma once

#include <QString>
#include <optional>

namespace question_options {

// The eight types whose option dialogs offer hand marking.
bool is_manual_placement_type(const QString& type);

// The instruction shown under the editor's boxes (one or two lines); empty for another type.
QString manual_instruction(const QString& type);

// The grey placeholder of 요약's summary box.
QString summary_placeholder();

// The check of "확인": none when the marks pass, else the warning text (title "경고").
// `passage` is the passage box's text, `summary` the summary box's (요약 only).
std::optional<QString> check_manual_marks(const QString& type, const QString& passage, const QString& summary = {});

// Occurrences of `needle` counted from the left without overlap ("///" holds one "//").
int count_occurrences(const QString& text, const QString& needle);

// 요약: a loaded text with exactly two "[[" and two "]]" is split: its lines stripped and
// blank ones dropped, the lines before the first one holding "[[" form the passage, that
// line is the summary and later lines are dropped. Any other text stays whole (split false).
struct SummarySplit {
    QString passage;
    QString summary;
    bool split = false;
};
SummarySplit split_summary_text(const QString& text);
// The stored form of a 요약 marking: the passage, two line breaks and the summary.
QString compose_summary_text(const QString& passage, const QString& summary);

// Column B of the first row of sheet "대기열" whose column A is exactly `passage_id` (a
// number cell compares as its text, 1 as "1"). The workbook is opened read-only with cached
// values. Empty for no path or id, no such sheet or row, or any failure to read.
QString load_text_from_excel(const QString& excel_file, const QString& passage_id);

}  // namespace question_options
