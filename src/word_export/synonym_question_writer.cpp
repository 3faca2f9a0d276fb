// 동반의어문제1 and 동반의어문제2 write their question straight into the document: one
// paragraph a line, "아닌" bold and underlined, left tab stops every 1.5 inches.
#include "platform/docx/document.h"
#include "platform/log.h"
#include "word_export/editing_internal.h"

namespace word_export::edit {
namespace {

const QString k아닌 = QStringLiteral("아닌");
constexpr int kTabStops[] = {2160, 4320, 6480, 8640};  // 1.5, 3.0, 4.5 and 6.0 inches in twips

void write_line(docx::Document& doc, const QString& line) {
    docx::Paragraph p = doc.body().add_paragraph({}, QStringLiteral("Normal_modified"));
    qsizetype from = 0;
    for (qsizetype at = line.indexOf(k아닌); at >= 0; at = line.indexOf(k아닌, from)) {
        if (at > from) p.add_run(line.mid(from, at - from));
        docx::Run r = p.add_run(k아닌);
        r.set_bold(true);
        r.set_underline(QStringLiteral("single"));
        from = at + k아닌.size();
    }
    if (from < line.size()) p.add_run(line.mid(from));
    for (int twips : kTabStops) p.add_left_tab_stop(twips);
}

}  // namespace

EditingResult 동반의어문제_편집(const EditingTexts& t, docx::Document* doc, logging::Logger&, bool) {
    if (doc == nullptr) return unchanged(t);  // no document (the HWPX export): nothing to write
    for (const QString& line : t.result.split(QLatin1Char('\n'))) write_line(*doc, line);
    return unchanged(t);
}

}  // namespace word_export::edit
