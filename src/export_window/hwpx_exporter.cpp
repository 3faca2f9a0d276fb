/*
 * Builds an HWPX file from the selected questions of a workbook. export_to reads the first five
 * columns of the chosen sheets, turns each row through _process_question_editing into an
 * HwpxQuestion plus an AnswerEntry, and groups them into numbered sections in the order of
 * rows_order. It then reads every entry of the template package and gives the section entry to
 * SectionBuilder, which clones six prototype paragraphs of that section. Every entry is then
 * written to the output path. All questions are collected before the builder runs, because the
 * answer tables are appended only after the last question block. Table ids come from one counter
 * in the builder, so they follow document order.
 */
#include "export_window/hwpx_exporter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <pugixml.hpp>

#include "core/app_state.h"
#include "platform/hwpx/package.h"
#include "platform/log.h"
#include "platform/ooxml/xml.h"
#include "platform/xlsx/workbook.h"
#include "word_export/editing_functions.h"

namespace export_window {

// SectionBuilder adds each of these prefixes to the section root only when the root lacks it; a
// prefix the template already declares keeps its own URI.
const std::vector<std::pair<const char*, const char*>> SECTION_NAMESPACES = {
    {"ha", "http://www.hancom.co.kr/hwpml/2011/app"},
    {"hp", "http://www.hancom.co.kr/hwpml/2011/paragraph"},
    {"hp10", "http://www.hancom.co.kr/hwpml/2016/paragraph"},
    {"hs", "http://www.hancom.co.kr/hwpml/2011/section"},
    {"hc", "http://www.hancom.co.kr/hwpml/2011/core"},
    {"hh", "http://www.hancom.co.kr/hwpml/2011/head"},
    {"hhs", "http://www.hancom.co.kr/hwpml/2011/history"},
    {"hm", "http://www.hancom.co.kr/hwpml/2011/master-page"},
    {"hpf", "http://www.hancom.co.kr/schema/2011/hpf"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"opf", "http://www.idpf.org/2007/opf/"},
    {"ooxmlchart", "http://www.hancom.co.kr/hwpml/2016/ooxmlchart"},
    {"hwpunitchar", "http://www.hancom.co.kr/hwpml/2016/HwpUnitChar"},
    {"epub", "http://www.idpf.org/2007/ops"},
    {"config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0"},
};

namespace {

// The template must have this entry, and the output gets the rebuilt section under the same name.
constexpr char kSectionEntry[] = "Contents/section0.xml";

// The first five cells of a sheet row as text: a is the id column, and b to e reach
// _process_question_editing as passage, question, answer and explanation.
struct Rows5 {
    QString a, b, c, d, e;
};

using AnswersMap = std::vector<std::pair<QString, std::vector<AnswerEntry>>>;

// Paragraph text passes through here, so characters that state::remove_illegal_characters drops do
// not reach the XML.
std::string utf8(const QString& s) { return state::remove_illegal_characters(s).toStdString(); }

// Overwrites an existing attribute in place instead of appending a second one, so setting
// pageBreak or id on a copied prototype leaves one attribute of that name.
void set_attr(pugi::xml_node node, const char* name, const std::string& value) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) a = node.append_attribute(name);
    a.set_value(value.c_str());
}

// Builds the new section from the template's prototypes.
class SectionBuilder {
public:
    // Parses the template section and declares any missing namespace prefix. It copies the first
    // six element children into the separate document protos_ and then empties the root. The
    // copies must live outside doc_ because the root is cleared, and every later node is cloned
    // from them. The three cell prototypes are the first hp:p inside the passage, answer and
    // quick-answer prototypes. Example: a section with five element children throws; a seventh
    // element is dropped with the rest of the root.
    explicit SectionBuilder(const std::string& section_xml) {
        ooxml::parse_xml(doc_, section_xml, kSectionEntry);
        root_ = doc_.document_element();
        for (const auto& [prefix, uri] : SECTION_NAMESPACES) {
            std::string attr = std::string("xmlns:") + prefix;
            if (!root_.attribute(attr.c_str())) root_.append_attribute(attr.c_str()).set_value(uri);
        }
        // Every name built by q() uses this prefix, with "hp:" given as the fallback argument, so
        // a template that binds the paragraph namespace to another prefix still matches.
        hp_ = hwpx::prefix_for(root_, hwpx::kParagraphNamespace, "hp:");
        std::vector<pugi::xml_node> kids;
        for (pugi::xml_node n : root_.children())
            if (n.type() == pugi::node_element) kids.push_back(n);
        // Only element nodes count, so text or comment nodes between the prototypes do not shift
        // the six slots.
        if (kids.size() < 6)
            throw HwpxExportError(QStringLiteral("Template must include section title, passage ID, passage table, "
                                                 "question text, answer table, and quick-answer table."));
        pugi::xml_node holder = protos_.append_child("protos");
        for (int i = 0; i < 6; ++i) proto_[i] = holder.append_copy(kids[i]);
        passage_cell_ = hwpx::first_descendant(proto_[2], q("p"));
        if (!passage_cell_) throw HwpxExportError(QStringLiteral("Template passage table missing hp:p element."));
        answer_cell_ = hwpx::first_descendant(proto_[4], q("p"));
        if (!answer_cell_) throw HwpxExportError(QStringLiteral("Answer table prototype missing hp:p element."));
        quick_cell_ = hwpx::first_descendant(proto_[5], q("p"));
        if (!quick_cell_) throw HwpxExportError(QStringLiteral("Quick answer table prototype missing hp:p element."));
        while (root_.first_child()) root_.remove_child(root_.first_child());
    }

    // A heading is emitted for the first block and whenever section_title differs from the
    // previous block's, so the blocks of one section must be adjacent. Headings after the first
    // get pageBreak="1" and lose secPr and ctrl, so only the first heading keeps the template's
    // section definition. Each block then gets its id paragraph, a passage table, and one question
    // paragraph per line. Example: titles A, A, B give a heading for A without a break and one for
    // B with a break.
    std::string build(const std::vector<HwpxQuestion>& blocks, const AnswersMap& answers) {
        QString previous;
        bool first_heading = true;
        for (const HwpxQuestion& b : blocks) {
            if (first_heading || b.section_title != previous) {
                pugi::xml_node h = root_.append_copy(proto_[0]);
                set_text(h, b.section_title, !first_heading);
                if (!first_heading) set_attr(h, "pageBreak", "1");
                first_heading = false;
                previous = b.section_title;
            }
            set_text(root_.append_copy(proto_[1]), b.question_title, false);
            populate_table(root_.append_copy(proto_[2]), b.passage_lines);
            for (const QString& line : b.question_lines) set_text(root_.append_copy(proto_[3]), line, false);
            // An empty question paragraph closes each block as a spacer.
            set_text(root_.append_copy(proto_[3]), {}, false);
        }
        append_answers(answers);
        append_quick_answers(answers);
        return ooxml::serialize(doc_);
    }

private:
    // Qualifies a local name with the section's prefix, e.g. "run" becomes "hp:run" when hp_ is
    // "hp:".
    std::string q(const char* local) const { return hp_ + local; }

    // Reduces a paragraph to one run holding one text node. Further runs and t elements are
    // removed, the kept t is emptied, and linesegarray children are dropped, so no line-segment
    // data copied from the prototype stays with the new text. Empty text leaves an empty t.
    // strip_section removes the run's secPr and ctrl.
    void set_text(pugi::xml_node p, const QString& text, bool strip_section) {
        pugi::xml_node run = hwpx::first_child(p, q("run"));
        if (!run) run = p.append_child(q("run").c_str());
        if (strip_section) {
            if (auto n = hwpx::first_child(run, q("secPr"))) run.remove_child(n);
            if (auto n = hwpx::first_child(run, q("ctrl"))) run.remove_child(n);
        }
        // Later runs are collected first and removed afterwards, because removing a node while
        // stepping with next_sibling would cut the walk short.
        std::vector<pugi::xml_node> later;
        for (pugi::xml_node n = run.next_sibling(q("run").c_str()); n; n = n.next_sibling(q("run").c_str()))
            later.push_back(n);
        for (auto n : later) p.remove_child(n);
        std::vector<pugi::xml_node> ts = hwpx::children(run, q("t"));
        pugi::xml_node t = ts.empty() ? run.append_child(q("t").c_str()) : ts[0];
        for (size_t i = 1; i < ts.size(); ++i) run.remove_child(ts[i]);
        while (t.first_child()) t.remove_child(t.first_child());
        std::string s = utf8(text);
        if (!s.empty()) t.append_child(pugi::node_pcdata).set_value(s.c_str());
        for (auto n : hwpx::children(p, q("linesegarray"))) p.remove_child(n);
    }

    // Ids run tbl1, tbl2, … in the order tables are filled. Example: two question blocks and one
    // answer table give tbl1 and tbl2 to the passage tables and tbl3 to the answer table.
    void set_table_id(pugi::xml_node tbl) { set_attr(tbl, "id", "tbl" + std::to_string(table_counter_++)); }

    // Empties the first subList of the copied passage table and fills it with one paragraph per
    // line, each cloned from passage_cell_. An empty line list still gets one empty paragraph, so
    // the cell is never without one. A copy without tbl is left untouched. A copy without subList
    // still gets its new id.
    void populate_table(pugi::xml_node copy, const QStringList& lines) {
        pugi::xml_node tbl = hwpx::first_descendant(copy, q("tbl"));
        if (!tbl) return;
        set_table_id(tbl);
        pugi::xml_node sub = hwpx::first_descendant(tbl, q("subList"));
        if (!sub) return;
        while (sub.first_child()) sub.remove_child(sub.first_child());
        if (lines.isEmpty()) {
            set_text(sub.append_copy(passage_cell_), {}, false);
            return;
        }
        for (const QString& line : lines) set_text(sub.append_copy(passage_cell_), line, false);
    }

    // One entry per tc of the prototype row: its cellSz width, or 0 when cellSz or width is
    // missing. The size of the result is the row's cell count.
    std::vector<int> column_widths(pugi::xml_node row) const {
        std::vector<int> w;
        for (pugi::xml_node tc : hwpx::children(row, q("tc"))) {
            pugi::xml_node sz = hwpx::first_child(tc, q("cellSz"));
            w.push_back(sz ? sz.attribute("width").as_int(0) : 0);
        }
        return w;
    }

    // Rewrites a cloned cell's address to (col, row) and forces a 1×1 span. Width is set only when
    // positive, so 0 keeps the clone's own width. The cell keeps one paragraph holding value. When
    // its subList has no paragraph, one is cloned from cell_proto, or made bare when cell_proto is
    // null. A missing subList is created as the cell's first child.
    void set_cell(pugi::xml_node tc, const QString& value, int col, int row, int width, pugi::xml_node cell_proto) {
        pugi::xml_node addr = hwpx::ensure_child(tc, q("cellAddr"));
        set_attr(addr, "colAddr", std::to_string(col));
        set_attr(addr, "rowAddr", std::to_string(row));
        pugi::xml_node span = hwpx::ensure_child(tc, q("cellSpan"));
        set_attr(span, "colSpan", "1");
        set_attr(span, "rowSpan", "1");
        pugi::xml_node sz = hwpx::ensure_child(tc, q("cellSz"));
        if (width > 0) set_attr(sz, "width", std::to_string(width));
        pugi::xml_node sub = hwpx::first_child(tc, q("subList"));
        if (!sub) sub = tc.prepend_child(q("subList").c_str());
        std::vector<pugi::xml_node> ps = hwpx::children(sub, q("p"));
        for (size_t i = 1; i < ps.size(); ++i) sub.remove_child(ps[i]);
        pugi::xml_node p = ps.empty() ? (cell_proto ? sub.append_copy(cell_proto) : sub.append_child(q("p").c_str()))
                                      : ps[0];
        set_text(p, value, false);
    }

    // Appends a copy of tpl and fills its cells left to right. Cells past the end of values get
    // empty text, and cells past the end of widths keep their width. Extra values are dropped.
    // Example: three values in a ten-cell row fill cells 0–2 and blank cells 3–9.
    void prepare_row(pugi::xml_node tbl, pugi::xml_node tpl, const QStringList& values, const std::vector<int>& widths,
                     int row_index, pugi::xml_node cell_proto) {
        pugi::xml_node r = tbl.append_copy(tpl);
        std::vector<pugi::xml_node> cells = hwpx::children(r, q("tc"));
        for (size_t i = 0; i < cells.size(); ++i)
            set_cell(cells[i], i < size_t(values.size()) ? values[int(i)] : QString(), int(i), row_index,
                     i < widths.size() ? widths[i] : 0, cell_proto);
    }

    // Clears the text and line-segment data of the paragraph around a table, so the prototype's
    // own text does not show next to the filled table.
    void cleanup_table_paragraph(pugi::xml_node p) {
        if (pugi::xml_node run = hwpx::first_child(p, q("run")))
            for (auto t : hwpx::children(run, q("t"))) run.remove_child(t);
        for (auto n : hwpx::children(p, q("linesegarray"))) p.remove_child(n);
    }

    // Used for the two closing parts; like later section headings, it drops secPr/ctrl and starts
    // a new page.
    void closing_heading(const QString& text) {
        pugi::xml_node h = root_.append_copy(proto_[0]);
        set_text(h, text, true);
        set_attr(h, "pageBreak", "1");
    }

    // Emits one id paragraph and one table per section; a section with no entries emits nothing.
    // The first prototype row is copied once as a header with fixed texts, and the second is
    // copied once per entry. Afterwards every original row is removed, so only the new rows
    // remain. rowCnt counts the header plus the entries, so 4 entries give 5. colCnt is the cell
    // count of the header prototype.
    void append_answers(const AnswersMap& answers) {
        closing_heading(QStringLiteral("정답 및 해설"));
        for (const auto& [title, entries] : answers) {
            if (entries.empty()) continue;
            set_text(root_.append_copy(proto_[1]), title, false);
            pugi::xml_node p = root_.append_copy(proto_[4]);
            pugi::xml_node tbl = hwpx::first_descendant(p, q("tbl"));
            if (!tbl) throw HwpxExportError(QStringLiteral("Answer table prototype missing hp:tbl element."));
            std::vector<pugi::xml_node> rows = hwpx::children(tbl, q("tr"));
            if (rows.size() < 2)
                throw HwpxExportError(QStringLiteral("Answer table prototype must contain a header and data row."));
            const std::vector<int> widths = column_widths(rows[0]);
            const size_t columns = hwpx::children(rows[0], q("tc")).size();
            prepare_row(tbl, rows[0], {QStringLiteral("문항"), QStringLiteral("정답"), QStringLiteral("해설")}, widths,
                        0, answer_cell_);
            int r = 1;
            for (const AnswerEntry& e : entries) {
                // Blank explanation lines are dropped and the rest joined with newlines. set_text
                // keeps the newlines inside a single text node instead of making separate
                // paragraphs.
                QStringList kept;
                for (const QString& line : e.explanation_lines)
                    if (!line.isEmpty()) kept << line;
                prepare_row(tbl, rows[1], {e.question_title, e.answer, kept.join(QLatin1Char('\n'))}, widths, r++,
                            answer_cell_);
            }
            for (auto row : rows) tbl.remove_child(row);
            set_table_id(tbl);
            set_attr(tbl, "rowCnt", std::to_string(r));
            set_attr(tbl, "colCnt", std::to_string(columns));
            cleanup_table_paragraph(p);
        }
    }

    // The heading is written even when there are no entries, but no table follows then. Entries of
    // all sections are laid out in bands of `columns` cells: the header row's cell count, or 10
    // when that row has no tc. Each band is a title row cloned from the first prototype row and an
    // answer row cloned from the second. Example: 23 entries and 10 columns give bands of 10, 10
    // and 3, rowCnt 6, and 7 blank cells in each of the last two rows.
    void append_quick_answers(const AnswersMap& answers) {
        closing_heading(QStringLiteral("빠른 정답 찾기"));
        std::vector<const AnswerEntry*> all;
        for (const auto& section : answers)
            for (const AnswerEntry& e : section.second) all.push_back(&e);
        if (all.empty()) return;
        pugi::xml_node p = root_.append_copy(proto_[5]);
        pugi::xml_node tbl = hwpx::first_descendant(p, q("tbl"));
        if (!tbl) throw HwpxExportError(QStringLiteral("Quick answer table prototype missing hp:tbl element."));
        std::vector<pugi::xml_node> rows = hwpx::children(tbl, q("tr"));
        if (rows.size() < 2) throw HwpxExportError(QStringLiteral("Quick answer table prototype must contain two rows."));
        const std::vector<int> widths = column_widths(rows[0]);
        const size_t columns = widths.empty() ? 10 : widths.size();
        int row = 0;
        for (size_t start = 0; start < all.size(); start += columns) {
            QStringList titles, values;
            for (size_t i = start; i < std::min(all.size(), start + columns); ++i) {
                titles << all[i]->question_title;
                values << all[i]->answer;
            }
            prepare_row(tbl, rows[0], titles, widths, row++, quick_cell_);
            prepare_row(tbl, rows[1], values, widths, row++, quick_cell_);
        }
        for (auto r : rows) tbl.remove_child(r);
        set_table_id(tbl);
        set_attr(tbl, "rowCnt", std::to_string(row));
        set_attr(tbl, "colCnt", std::to_string(columns));
        cleanup_table_paragraph(p);
    }

    pugi::xml_document doc_;
    pugi::xml_document protos_;
    pugi::xml_node root_;
    // Indexes follow the template's order: 0 section heading, 1 passage id, 2 passage table, 3
    // question line, 4 answer table, 5 quick-answer table.
    pugi::xml_node proto_[6];
    pugi::xml_node passage_cell_, answer_cell_, quick_cell_;
    std::string hp_;
    int table_counter_ = 1;
};

// The five keys that _process_question_editing handles itself instead of through
// word_export::FUNCTION_MAP. The list is allocated once and never deleted, so the reference stays
// valid through program exit.
const QStringList& hwpx_handler_keys() {
    static const auto& keys = *new QStringList{QStringLiteral("빈칸암기_편집"), QStringLiteral("빈칸암기_정답_편집"),
                                               QStringLiteral("연결어_편집"), QStringLiteral("동반의어문제1_편집"),
                                               QStringLiteral("동반의어문제2_편집")};
    return keys;
}

}  // namespace

// An empty template_path resolves against state::base_path(). The file's existence is checked only
// here. A null logger falls back to the "hwpx_exporter" logger.
ExcelToHwpxExporter::ExcelToHwpxExporter(const QString& template_path, logging::Logger* logger)
    : template_path_(template_path.isEmpty()
                         ? QDir(state::base_path()).filePath(QStringLiteral("assets/hwp/questions.hwpx"))
                         : template_path),
      log_(logger ? logger : &logging::get(QStringLiteral("hwpx_exporter"))) {
    if (!QFileInfo(template_path_).isFile())
        throw HwpxExportError(QStringLiteral("HWPX template not found at ") + template_path_ +
                              QStringLiteral(". Place questions.hwpx at assets/hwp/ or pass template_path."));
}

// The replacements apply anywhere in the name, not only at its end, and "_편집" is appended only
// when still missing. Example: "연결어_Normal" becomes "연결어_편집"; "내용일치(한)_Hard" becomes "내용일치한_편집"; a
// bare "X" becomes "X_편집".
QString ExcelToHwpxExporter::_determine_function_name(const QString& sheet_name) {
    QString key = sheet_name;
    key.replace(QStringLiteral("_Normal"), QStringLiteral("_편집"));
    key.replace(QStringLiteral("_Hard"), QStringLiteral("_편집"));
    key.replace(QStringLiteral("내용일치(한)"), QStringLiteral("내용일치한"));
    key.replace(QStringLiteral("무관한 문장"), QStringLiteral("무관한문장"));
    if (!key.endsWith(QStringLiteral("_편집"))) key += QStringLiteral("_편집");
    return key;
}

// Converts \r\n to \n, splits on \n, and trims trailing whitespace only. Blank lines are kept, so
// they survive as empty paragraphs, but empty text gives no lines at all. Example: "a  \r\n\r\nb"
// gives "a", "", "b".
QStringList ExcelToHwpxExporter::_split_keep_blanks(const QString& text) {
    if (text.isEmpty()) return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1).isSpace()) --end;
        line.truncate(end);
    }
    return lines;
}

HwpxEditedRow ExcelToHwpxExporter::_process_question_editing(const QString& sheet_name, const QString& title,
                                                             const QString& passage, const QString& question,
                                                             const QString& answer, const QString& explanation) {
    const QString key = _determine_function_name(sheet_name);
    // For 빈칸암기_편집, the question text goes to both question_part and answer. For 빈칸암기_정답_편집, only
    // title and question_part are kept. The two 동반의어 keys pass the row through unchanged.
    if (hwpx_handler_keys().contains(key)) {
        log_->info(QStringLiteral("Using HWPX-specific handler for ") + key);
        if (key == QStringLiteral("빈칸암기_편집")) {
            // A blank explanation becomes one space, which _split_keep_blanks turns into one empty
            // line instead of none.
            QString expl = explanation.trimmed().isEmpty() ? QStringLiteral(" ") : explanation;
            return {title, passage, {}, question, question, expl};
        }
        if (key == QStringLiteral("빈칸암기_정답_편집")) return {title, {}, {}, question, {}, {}};
        if (key == QStringLiteral("연결어_편집")) {
            // The question is split at the first "(1) ": the text before it becomes the passage,
            // and the rest becomes question_part. Example: "Text (1) A (2) B" gives passage "Text"
            // and question_part "(1) A (2) B". Without the marker, the whole trimmed question
            // becomes the passage.
            const qsizetype at = question.indexOf(QStringLiteral("(1) "));
            if (at < 0) return {title, question.trimmed(), {}, {}, answer, explanation};
            return {title, question.left(at).trimmed(), {}, question.mid(at).trimmed(), answer, explanation};
        }
        return {title, passage, {}, question, answer, explanation};
    }
    // When no editing applies, the row keeps its own question text so nothing of it is lost.
    const HwpxEditedRow fallback{title, passage, {}, question, answer, explanation};
    // An unknown key or a throwing function logs an error and keeps the row as read.
    const auto& map = word_export::FUNCTION_MAP();
    auto it = map.find(key);
    if (it == map.end()) {
        log_->error(QStringLiteral("Function ") + key + QStringLiteral(" not found in FUNCTION_MAP."));
        return fallback;
    }
    word_export::EditingResult result;
    try {
        result = it->second.fn({title, passage, question, answer, explanation}, nullptr, *log_, false);
    } catch (const std::exception& e) {
        log_->error(QStringLiteral("Error executing ") + key + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return fallback;
    }
    // Six or more results map in order, and any beyond six are ignored. Five results lack
    // question_line, so {r0, r1, r2, r3, r4} becomes {r0, r1, "", r2, r3, r4}. One to four results
    // are logged with their count and fall back.
    if (result.size() >= 6) return {result[0], result[1], result[2], result[3], result[4], result[5]};
    if (result.size() == 5) return {result[0], result[1], {}, result[2], result[3], result[4]};
    if (result.isEmpty()) {
        log_->error(QStringLiteral("Unexpected return type from ") + key + QStringLiteral(": empty"));
        return fallback;
    }
    log_->error(QStringLiteral("Unexpected return format from ") + key + QStringLiteral(": ") +
                QString::number(result.size()) + QStringLiteral(" elements"));
    return fallback;
}

QString ExcelToHwpxExporter::export_to(const QString& excel_path, const QString& output_path,
                                       const QStringList& passage_ids, const QStringList& rows_order,
                                       const ExportCheckboxState& selection_state, const SheetLists& lists) {
    if (!QFileInfo(excel_path).isFile())
        throw HwpxExportError(QStringLiteral("Excel file not found: ") + excel_path);
    // The output folder is created before anything is read, so it exists even when a later step
    // throws.
    QDir().mkpath(QFileInfo(output_path).absolutePath());

    // Ids are trimmed and blanks are dropped. This list sets both which rows of a level sheet are
    // exported and their order.
    QStringList order;
    for (const QString& id : passage_ids)
        if (!id.trimmed().isEmpty()) order << id.trimmed();

    std::vector<HwpxQuestion> blocks;
    AnswersMap answers;
    {
        auto workbook = xlsx::Workbook::open(excel_path, {.read_only = true});
        // Rows whose first cell is empty are skipped, so a row without an id never becomes a
        // question.
        auto read_rows = [&](const QString& sheet_name) {
            std::vector<Rows5> rows;
            xlsx::Sheet& sheet = workbook->sheet(sheet_name);
            for (int r : sheet.used_rows()) {
                std::vector<xlsx::CellValue> v = sheet.row(r, 5);
                if (v[0].is_empty()) continue;
                rows.push_back({v[0].to_text(), v[1].to_text(), v[2].to_text(), v[3].to_text(), v[4].to_text()});
            }
            return rows;
        };
        // The question text is question_line and question_part joined by a newline when both are
        // present, or whichever is present. The title is heading_prefix plus the edited title, or
        // fallback_title when editing returned none. Each block also records an AnswerEntry with
        // the same title, answer and explanation lines.
        auto make_block = [&](const QString& section, const QString& sheet_name, const QString& title,
                              const QString& fallback_title, const Rows5& row, std::vector<HwpxQuestion>& out,
                              std::vector<AnswerEntry>& entries, const QString& heading_prefix) {
            HwpxEditedRow e = _process_question_editing(sheet_name, title, row.b, row.c, row.d, row.e);
            QString question = !e.question_line.isEmpty() && !e.question_part.isEmpty()
                                   ? e.question_line + QLatin1Char('\n') + e.question_part
                                   : (e.question_line.isEmpty() ? e.question_part : e.question_line);
            HwpxQuestion b;
            b.section_title = section;
            b.question_title = heading_prefix + (e.title.isEmpty() ? fallback_title : e.title);
            b.passage_lines = _split_keep_blanks(e.passage);
            b.question_lines = _split_keep_blanks(question);
            b.answer = e.answer;
            b.explanation_lines = _split_keep_blanks(e.explanation);
            entries.push_back({b.question_title, b.answer, b.explanation_lines});
            out.push_back(std::move(b));
        };
        // The section number advances only when a section produced blocks. Example: if the first
        // checked sheet has no matching rows, the next section is still "1. ".
        int n = 1;
        auto add_section = [&](const QString& title, std::vector<HwpxQuestion>& sb, std::vector<AnswerEntry>& se) {
            if (sb.empty()) return;
            for (auto& b : sb) blocks.push_back(std::move(b));
            answers.emplace_back(title, std::move(se));
            ++n;
        };
        // Exports every row of a sheet in sheet order, whatever passage_ids holds. The row id is
        // both title and fallback title. numbered adds "1. ", "2. ", … restarting for each sheet.
        auto full_sheet = [&](const QString& name, bool numbered) {
            if (!workbook->has_sheet(name)) return;
            const QString section = QString::number(n) + QStringLiteral(". ") + name;
            std::vector<HwpxQuestion> sb;
            std::vector<AnswerEntry> se;
            int k = 1;
            for (const Rows5& row : read_rows(name)) {
                const QString id = row.a.trimmed();
                make_block(section, name, id, id, row, sb, se,
                           numbered ? QString::number(k++) + QStringLiteral(". ") : QString());
            }
            add_section(section, sb, se);
        };
        // A key missing from selection_state counts as unchecked.
        auto flag = [&](const QString& key) {
            auto it = selection_state.find(key);
            return it != selection_state.end() && it->second;
        };
        // rows_order sets the section order. A name in one of the three lists is a whole sheet
        // checked under its own name. Any other name expands to "<name>_Normal" and then
        // "<name>_Hard", each becoming its own section when checked and present in the workbook.
        for (const QString& row_name : rows_order) {
            if (lists.copyquestion_rows.contains(row_name)) {
                if (flag(row_name)) full_sheet(row_name, false);
                continue;
            }
            if (lists.mock_test_rows.contains(row_name) || lists.past_test_rows.contains(row_name)) {
                if (flag(row_name)) full_sheet(row_name, true);
                continue;
            }
            for (const char* level : {"Normal", "Hard"}) {
                const QString sheet_name = row_name + QLatin1Char('_') + QLatin1String(level);
                if (!flag(sheet_name) || !workbook->has_sheet(sheet_name)) continue;
                const QString section = QString::number(n) + QStringLiteral(". ") + sheet_name;
                QHash<QString, Rows5> by_id;
                // QHash::insert replaces, so for an id that appears twice in the sheet the last
                // row wins. A duplicate id in order exports that row twice.
                for (const Rows5& row : read_rows(sheet_name)) by_id.insert(row.a.trimmed(), row);
                std::vector<HwpxQuestion> sb;
                std::vector<AnswerEntry> se;
                for (const QString& id : order) {
                    auto it = by_id.constFind(id);
                    if (it == by_id.constEnd()) continue;
                    make_block(section, sheet_name, it->a, id, *it, sb, se, {});
                }
                add_section(section, sb, se);
            }
        }
    }
    // Nothing has been written yet, so no output file is created when nothing matched.
    if (blocks.empty()) throw HwpxExportError(QStringLiteral("No questions matched the current selection for HWPX export."));

    // Every template entry is held in memory. Only the section entry's data is replaced; the rest
    // is written back as read.
    std::vector<hwpx::Entry> entries = hwpx::read_entries(template_path_);
    auto find = [&](std::string_view name) {
        return std::find_if(entries.begin(), entries.end(), [&](const hwpx::Entry& e) { return e.name == name; });
    };
    auto section = find(kSectionEntry);
    if (section == entries.end()) throw HwpxExportError(QStringLiteral("Template missing Contents/section0.xml"));
    if (find(hwpx::kMimetypeEntry) == entries.end()) throw HwpxExportError(QStringLiteral("Template missing mimetype entry"));
    // section->data changes only after build returns, so a prototype error thrown by the builder
    // writes no package.
    SectionBuilder builder(section->data);
    section->data = builder.build(blocks, answers);
    hwpx::write_package(output_path, entries);
    return output_path;
}

}  // namespace export_window
