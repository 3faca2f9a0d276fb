// "클립보드로 복사": the question box's text with its markup turned into bold, underline and
// italics, as an HTML fragment, with its plain text beside it; and the clipboard texts made
// from the fragment ("HTML Format" on Windows, a whole document for the macOS converter).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class ClipboardAccess;

namespace review {

// The 11 words the first question line emphasises.
const QStringList& question_words();

// "&", "<", ">", the double quote and the apostrophe as entities.
QString escape_html(const QString& text);
// Escaped text with every occurrence of one of the words bold and underlined.
QString apply_word_highlights(const QString& text, const QStringList& words);
// A passage line: angle, double-square, square and brace spans and numbered choice boxes.
QString format_segment_full(const QString& line, const QStringList& words);
// The first question line: brace spans in italics, the words emphasised, the rest as text.
QString format_segment_first_question(const QString& line, const QStringList& words);
// A later question line: a choice mark or label directly before "[x]" gives x bold and
// underlined; brace spans in italics; the rest as text.
QString format_segment_minimal(const QString& line);

struct QuestionCopy {
    QString fragment;  // "<div>" … "</div>"
    QString plain;
};
// None for an empty question. `sheet` is the sheet name, `mock_type` the mock type menu's
// value on a mock-exam sheet (else empty).
std::optional<QuestionCopy> build_question_copy(const QString& question, const QString& sheet,
                                                const QString& mock_type);

// Windows: a blank after one or two closing tags becomes "&nbsp;".
QString keep_blanks_after_tags(const QString& fragment);
// The "HTML Format" clipboard text: header with 8-digit UTF-8 byte offsets, then the
// document around the fragment.
QByteArray make_cf_html(const QString& fragment);
// The whole document the macOS converter reads.
QString mac_html_document(const QString& fragment);

// The copy: the formatted way of this system, else (and on any failure) the plain text;
// then the log line. Nothing at all for an empty question. True when something was copied.
bool copy_question_to_clipboard(const QString& question, const QString& sheet, const QString& mock_type,
                                ClipboardAccess& clipboard);

}  // namespace review
