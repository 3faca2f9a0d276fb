// The answers-and-explanations pages: per section a heading and a table of numbers, answers
// and explanations laid out by question type, the 빈칸암기 answer passages, and the mock-exam
// and past-exam tables.
#include <QRegularExpression>
#include <cmath>

#include "platform/log.h"
#include "word_export/editing_functions.h"
#include "word_export/textbook_blocks.h"
#include "word_export/converter.h"

namespace word_export {

namespace {

// Word measures lengths in twips, so inches(1.5) gives 2160 and inches(0.3) gives 432.
constexpr double kTwipsPerInch = 1440;

int inches(double in) { return static_cast<int>(std::lround(in * kTwipsPerInch)); }

QStringList lines_of(const QString& text) {
    // "\r\n" is tried before the single characters, so a CRLF counts as one break: "a\r\nb" gives
    // ["a","b"], not ["a","","b"]. The regex is allocated once and never freed, so it outlives
    // static destruction.
    static const auto& breaks = *new QRegularExpression(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

bool has_text(const QString& s) { return !s.trimmed().isEmpty(); }

const docx::Border& table_edge() {
    static const auto& edge = *new docx::Border{QStringLiteral("single"), 8, 0, QStringLiteral("auto")};
    return edge;
}

void format_header_cell(docx::Cell cell, const QString& font, double size) {
    set_cell_font_hdr(cell, font, size);
    set_cell_border(cell, all_four_edges(table_edge()));
    set_cell_margins(cell, 1, 1, 1, 1);
}

void format_body_cell(docx::Cell cell) {
    set_cell_paragraph_style(cell, QStringLiteral("Normal_exp"));
    set_cell_border(cell, all_four_edges(table_edge()));
    set_cell_margins(cell, 5, 5, 5, 5);
}

// Plain text in a fresh cell; line breaks kept.
void put_plain(docx::Cell cell, const QString& text) {
    // Empty text adds no run, which leaves the cell's paragraph bare.
    if (!text.isEmpty()) cell.first_paragraph().add_run(text);
}

// Which table a section gets.
enum class Layout { Passages, CompactGrid, Translation, Writing, Configured, HeadingOnly };

// key names the ColumnConfiguration in cfg. per_line is the number of words per line that
// reflow_vocabulary puts after [지문어휘]. tabs are tab stops in inches for
// add_formatted_text_to_cell.
struct Choice {
    Layout layout = Layout::HeadingOnly;
    QString key;
    int per_line = 3;
    std::vector<double> tabs;
};

bool contains_any(const QString& s, std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words)
        if (s.contains(QString::fromUtf16(w))) return true;
    return false;
}

// The order of the checks decides the layout. A name containing 빈칸암기 always gets passages. Next,
// any entry whose explanation holds [전문해석] switches from the compact grid to the translation
// tables. Otherwise the type must be an exact key of cfg. For example, 동반의어문제1 with a full
// translation matches no branch and is not a key, so only its heading is written.
Choice choose_layout(const QString& section_type, const QString& section_name, const AnswerEntries& entries,
                     const ColumnConfigurations& cfg) {
    if (section_name.contains(u"빈칸암기")) return {Layout::Passages, {}, 3, {}};
    bool full_translation = false;
    for (const AnswerEntry& e : entries) full_translation = full_translation || e.explanation.contains(u"[전문해석]");
    const QString& t = section_type;
    if (!full_translation &&
        contains_any(t, {u"어휘1단계", u"어휘2단계", u"어법1단계", u"동반의어문제1", u"동반의어문제2", u"영영정의문제"}))
        return {Layout::CompactGrid, {}, 3, {}};
    if (full_translation) {
        if (contains_any(t, {u"어휘1단계", u"어법1단계"}))
            return {Layout::Translation, QStringLiteral("어휘1전문해석있을때"), 3, {1.5, 3}};
        if (t.contains(u"어휘2단계")) return {Layout::Translation, QStringLiteral("어휘2전문해석있을때"), 2, {2.5}};
        if (contains_any(t, {u"순서", u"삽입"}))
            return {Layout::Translation, QStringLiteral("순서삽입전문해석있을때"), 3, {1.5, 3}};
        if (t.contains(u"연결어")) return {Layout::Translation, QStringLiteral("연결어전문해석있을때"), 2, {1.5, 3}};
    }
    // count matches the whole type, while the checks above match substrings.
    if (cfg.count(t)) {
        if (t.contains(u"영작")) return {Layout::Writing, t, 3, {1.5, 3}};
        return {Layout::Configured, t, 3, {1.5, 3}};
    }
    return {Layout::HeadingOnly, {}, 3, {}};
}

// A newline goes before every occurrence of the marker: "abc[지문어휘]x" gives "abc\n[지문어휘]x".
QString with_break_before(QString text, const QString& marker) {
    return text.replace(marker, QStringLiteral("\n") + marker);
}

// A non-empty rest is appended on its own line in parentheses: "exp" and "A" give "exp\n(A)".
QString add_rest_line(const QString& explanation, const QString& rest) {
    return rest.isEmpty() ? explanation : explanation + QStringLiteral("\n(") + rest + u')';
}

}  // namespace

// ---- pure rules ------------------------------------------------------------------------------

namespace answer_texts {
QString empty_explanation_error(const QString& cleaned_section_title, const QString& title) {
    return QStringLiteral("오류: '%1' 유형의 '%2' 지문에서 문제 오류가 발견되었습니다.\n(오류내용: '해설'칸이 비어 있음)\n"
                          "해당 문제를 삭제하거나 재출제하세요.\n\n(재출제 방법: 해당 유형, 해당 지문번호의 '문제' 칸을 "
                          "더블클릭하여 내용을 지운 후 다시 'Make Questions' → '출제 시작'을 클릭하세요.)")
        .arg(cleaned_section_title, title);
}
QString empty_writing_explanation_error(const QString& base_section_title, const QString& title) {
    return QStringLiteral("%1 - %2: 해설 부분이 비어 있습니다. 해당 문제를 재출제하세요.").arg(base_section_title, title);
}
}  // namespace answer_texts

// Only a leading number, its dot and the spaces after it are removed: "3. 순서_A" gives "순서_A".
QString answer_section_name(const QString& section_title) {
    static const auto& lead = *new QRegularExpression(QStringLiteral("^\\d+\\.\\s*"));
    return QString(section_title).remove(lead);
}

// The type is the name up to its first underscore, less a trailing round count. "12. 실전모의고사 2회"
// gives "실전모의고사", and "3. 어휘1단계_1과" gives "어휘1단계".
QString answer_section_type(const QString& section_title) {
    static const auto& round = *new QRegularExpression(QStringLiteral("\\s*\\d+\\s*회\\s*$"));
    QString t = answer_section_name(section_title);
    const qsizetype cut = t.indexOf(u'_');
    if (cut >= 0) t = t.left(cut);
    return t.remove(round).trimmed();
}

// With numeric set, "12. abc" splits into {"12.", "abc"}; the rest may span lines. Any other title
// is returned whole with an empty rest, so the number column then holds the full title.
std::pair<QString, QString> extract_title_parts(const QString& title, bool numeric) {
    static const auto& numbered =
        *new QRegularExpression(QStringLiteral("^(\\d+\\.)\\s*(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    if (numeric) {
        const QRegularExpressionMatch m = numbered.match(title);
        if (m.hasMatch()) return {m.captured(1), m.captured(2).trimmed()};
    }
    return {title, QString()};
}

// Each non-blank line after the marker is one word. Words are grouped per_line to a line and
// joined by tabs, and the last group is padded with empty strings. With per_line 3, the words a,
// b, c, d give "a\tb\tc\nd\t\t". The text before the marker is trimmed and followed by a blank
// line. Without the marker, or with per_line below 1, the text is returned unchanged.
QString reflow_vocabulary(const QString& explanation, int per_line) {
    const QString marker = QStringLiteral("[지문어휘]");
    const qsizetype at = explanation.indexOf(marker);
    if (at < 0 || per_line < 1) return explanation;
    QStringList words;
    for (const QString& line : lines_of(explanation.mid(at + marker.size()).trimmed()))
        if (!line.trimmed().isEmpty()) words << line.trimmed();
    QStringList grouped;
    for (qsizetype i = 0; i < words.size(); i += per_line) {
        QStringList group = words.mid(i, per_line);
        while (group.size() < per_line) group << QString();
        grouped << group.join(u'\t');
    }
    return explanation.left(at).trimmed() + QStringLiteral("\n\n[지문어휘]\n") + grouped.join(u'\n');
}

// ---- the converter's answer pages ---------------------------------------------------------------------

ColumnConfigurations ExcelToWordConverter::get_column_configurations() {
    const QStringList three = {QStringLiteral("번호"), QStringLiteral("정답"), QStringLiteral("해설")};
    const QStringList two = {QStringLiteral("번호"), QStringLiteral("정답")};
    ColumnConfigurations c;
    // Each value holds a column count, the header texts and column widths in inches. Keys ending
    // in 전문해석있을때 are the ones choose_layout picks for the Translation layout.
    c[QStringLiteral("어휘1전문해석있을때")] = {3, three, {1, 0.5, 5.5}};
    c[QStringLiteral("어휘2전문해석있을때")] = {3, three, {1, 2, 4}};
    c[QStringLiteral("순서삽입전문해석있을때")] = {3, three, {1, 0.5, 5.5}};
    c[QStringLiteral("연결어전문해석있을때")] = {3, three, {1, 2, 4}};
    for (const char* k : {"순서", "삽입"}) c[QString::fromUtf8(k)] = {2, two, {1, 1}};
    c[QStringLiteral("연결어")] = {3, three, {1, 2, 2}};
    for (const char* k : {"어휘3단계", "밑줄의미", "함축의미", "무관한문장", "빈칸추론", "추론", "추론불가", "주제", "제목",
                          "요지", "요약", "어법2단계", "동형문제"})
        c[QString::fromUtf8(k)] = {3, three, {1, 0.3, 5.7}};
    for (const char* k : {"내용일치", "내용일치(한)"}) c[QString::fromUtf8(k)] = {3, three, {1, 0.5, 5.5}};
    for (const char* k : {"어휘종합", "내용종합"}) c[QString::fromUtf8(k)] = {3, three, {1, 0.7, 5.3}};
    // Writing types get two columns, and the explanation is written into the second one in place
    // of the answer.
    for (const char* k : {"영작1", "영작2", "주제영작"}) c[QString::fromUtf8(k)] = {2, two, {1, 6}};
    c[QStringLiteral("실전모의고사")] = {3, three, {1, 0.3, 5.7}};
    c[QStringLiteral("기출문제세트")] = {3, three, {0.3, 0.3, 6.7}};
    return c;
}

// The message is always logged; a dialog appears only when prompts is set.
void ExcelToWordConverter::show_error_and_log(const QString& message) {
    app_logger->error(message);
    if (prompts) prompts->show_error(QStringLiteral("오류"), message);
}

void ExcelToWordConverter::open_nothing_to_export(const QString& text) {
    app_logger->error(text);
    if (!prompts) return;
    // The dialog's callback may run after this converter is gone. Locking the weak pointer first
    // keeps it from touching close_export_popup on a destroyed object.
    std::weak_ptr<bool> alive = alive_;
    prompts->show_nothing_to_export(text, [this, alive] {
        if (alive.lock()) close_export_popup = true;
    });
}

// Row 0 gets header formatting and every other row body formatting. Widths are set only for
// columns that have an entry, so an empty list leaves every width as it was.
void ExcelToWordConverter::format_answer_table(docx::Table table, const std::vector<double>& widths) const {
    for (int r = 0; r < table.row_count(); ++r)
        for (int c = 0; c < table.column_count(); ++c) {
            docx::Cell cell = table.cell(r, c);
            if (r == 0)
                format_header_cell(cell, selected_font_for_exp, size_exp);
            else
                format_body_cell(cell);
        }
    for (int c = 0; c < table.column_count() && c < static_cast<int>(widths.size()); ++c)
        table.set_column_width(c, inches(widths[static_cast<size_t>(c)]));
}

void ExcelToWordConverter::process_sections_dict_해설지(docx::Document& doc, const SectionsDict& sections_dict,
                                                      const QString&) {
    // With an empty dictionary, the nothing-to-export dialog is shown and no pages are written.
    if (sections_dict.empty()) {
        open_nothing_to_export(answer_texts::kNothingToExportSections);
        return;
    }
    const ColumnConfigurations cfg = get_column_configurations();
    // The first section is assumed to be one column. A section break is added only when the needed
    // mode changes. With two_column set, the titles A, 빈칸암기, B give a break before 빈칸암기 and
    // another before B.
    current_column_mode = false;
    for (const auto& [title, entries] : sections_dict) {
        if (should_skip_section_in_answers(title)) continue;
        const bool needs_two = two_column && answer_section_type(title) == u"빈칸암기";
        if (needs_two != current_column_mode) {
            docx::Section s = add_section_break(doc);
            setup_section(doc, s, needs_two);
            current_column_mode = needs_two;
        }
        // The checks run in this order, so a title containing both names is handled as a mock
        // exam.
        if (title.contains(u"실전모의고사"))
            handle_mock_test_section_해설지(doc, title, entries, cfg);
        else if (title.contains(u"기출문제세트"))
            handle_past_test_section_해설지(doc, title, entries, cfg);
        else
            handle_regular_section_해설지(doc, title, entries, cfg, sections_dict);
        if (new_page_per_section) add_page_break(doc);
        doc.flush_finished_body();  // the section is finished: out of memory
    }
}

void ExcelToWordConverter::handle_regular_section_해설지(docx::Document& doc, const QString& section_title,
                                                       const AnswerEntries& entries, const ColumnConfigurations& cfg,
                                                       const SectionsDict&) {
    // The heading is written before the layout is chosen, so HeadingOnly sections still show it.
    doc.body().add_paragraph(section_title + QStringLiteral("_정답"), QStringLiteral("Heading_ans"));
    const QString type = answer_section_type(section_title);
    const QString name = answer_section_name(section_title);
    const Choice choice = choose_layout(type, name, entries, cfg);
    const bool numeric = passage_number_numeric;

    switch (choice.layout) {
    case Layout::HeadingOnly:
        return;
    case Layout::Passages:
        write_answer_passages(doc, entries);
        return;
    case Layout::CompactGrid: {
        const int n = static_cast<int>(entries.size());
        // The first h = ceil(n/2) entries fill the left pair of columns, and the rest fill the
        // right pair. For n = 5, h = 3 and the table has 4 rows: entries 0–2 go in rows 1–3 at
        // column 0, entries 3–4 in rows 1–2 at column 2, and the lower right pair stays empty. For
        // n = 0 only the header row is written.
        const int h = (n + 1) / 2;
        docx::Table table = doc.body().add_table(h + 1, 4, inches(1));
        const QStringList headers = {QStringLiteral("번호"), QStringLiteral("정답"), QStringLiteral("번호"),
                                     QStringLiteral("정답")};
        for (int c = 0; c < 4; ++c) put_plain(table.cell(0, c), headers[c]);
        for (int i = 0; i < n; ++i) {
            const AnswerEntry& e = entries[static_cast<size_t>(i)];
            const int row = i < h ? i + 1 : i - h + 1;
            const int col = i < h ? 0 : 2;
            put_plain(table.cell(row, col), extract_title_parts(e.title, numeric).first);
            put_plain(table.cell(row, col + 1), e.answer);
        }
        format_answer_table(table, {1, 2.5, 1, 2.5});
        return;
    }
    default:
        break;
    }

    // choose_layout found the keys for Writing and Configured in cfg. The Translation keys must
    // also be in cfg, or at() throws.
    const ColumnConfiguration& conf = cfg.at(choice.key);
    // A three-column table of a type's own layout ends at the first entry without explanation.
    size_t rows = entries.size();
    std::optional<size_t> failing;
    // In a three-column Configured table, the rows stop at the first entry with a blank
    // explanation. That entry's row keeps its number and answer, but its explanation cell stays
    // empty. For 5 entries where index 2 is blank, the table has 4 rows and entries 3 and 4 are
    // left out.
    if (choice.layout == Layout::Configured && conf.columns == 3)
        for (size_t i = 0; i < entries.size(); ++i)
            if (!has_text(entries[i].explanation)) {
                failing = i;
                rows = i + 1;
                break;
            }

    docx::Table table = doc.body().add_table(static_cast<int>(rows) + 1, conf.columns, inches(1));
    for (int c = 0; c < conf.columns; ++c) put_plain(table.cell(0, c), conf.headers.value(c));
    QStringList writing_errors;
    for (size_t i = 0; i < rows; ++i) {
        const AnswerEntry& e = entries[i];
        const int row = static_cast<int>(i) + 1;
        const auto [number, rest] = extract_title_parts(e.title, numeric);
        put_plain(table.cell(row, 0), number);
        if (choice.layout == Layout::Writing) {
            // A blank writing explanation leaves only the number in its row. The error is
            // collected and shown after the table is finished.
            if (!has_text(e.explanation)) {
                writing_errors << answer_texts::empty_writing_explanation_error(type, e.title);
                continue;
            }
            QString exp = with_break_before(e.explanation, QStringLiteral("[지문어휘]"));
            exp = add_rest_line(reflow_vocabulary(exp, choice.per_line), rest);
            add_formatted_text_to_cell(table.cell(row, 1), exp, choice.tabs);
            continue;
        }
        put_plain(table.cell(row, 1), e.answer);
        // Two-column configurations, such as 순서 and 삽입, show only the answer.
        if (conf.columns < 3 || (failing && *failing == i)) continue;
        QString exp = e.explanation;
        // Only the Translation layout breaks the line before [전문해석].
        if (choice.layout == Layout::Translation) exp = with_break_before(exp, QStringLiteral("[전문해석]"));
        exp = with_break_before(exp, QStringLiteral("[지문어휘]"));
        exp = add_rest_line(reflow_vocabulary(exp, choice.per_line), rest);
        add_formatted_text_to_cell(table.cell(row, 2), exp, choice.tabs);
    }
    format_answer_table(table, conf.widths);

    // Each writing error is logged and shown on its own, titled "Error"; the explanation error
    // below uses show_error_and_log.
    for (const QString& m : writing_errors) {
        app_logger->error(m);
        if (prompts) prompts->show_error(QStringLiteral("Error"), m);
    }
    if (failing) show_error_and_log(answer_texts::empty_explanation_error(name, entries[*failing].title));
}

void ExcelToWordConverter::write_answer_passages(docx::Document& doc, const AnswerEntries& entries) const {
    // Group 1 captures the text in [..] and group 2 the text in {..}. "The [cat] sat {on}" gives
    // the runs "The ", "cat" and "    " in black on white with a black underline colour, then "
    // sat ", then an italic "on". Empty brackets still add the four spaces, while empty braces add
    // nothing.
    static const auto& spans = *new QRegularExpression(QStringLiteral("\\[([^\\]]*)\\]|\\{([^}]*)\\}"));
    const bool numeric = passage_number_numeric;
    for (const AnswerEntry& e : entries) {
        docx::Paragraph heading = doc.body().add_paragraph({}, QStringLiteral("Heading_num"));
        heading.add_run(extract_title_parts(e.title, numeric).first).set_font(selected_font_for_num);

        const EditedRow edited = process_question_part(&doc, QStringLiteral("빈칸암기_정답_편집"),
                                                       {e.title, QString(), e.answer, QString(), e.explanation},
                                                       *app_logger);
        // The passage comes from the edited question part, not from the entry's raw text, and each
        // of its lines becomes one paragraph.
        const QStringList lines = lines_of(edited.question_part);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool first = i == 0, last = i == lines.size() - 1;
            docx::Paragraph p;
            // With borders, each line is a bordered paragraph; the first and last lines are
            // flagged so the border closes the box at the top and the foot.
            if (border_flag) {
                p = create_bordered_paragraph(doc);
                add_paragraph_border(p, first, last, true, true);
                p.set_indent_left(100);
                p.set_indent_right(100);
                p.set_space_before(0);
                p.set_space_after(0);
            } else {
                p = doc.body().add_paragraph({}, QStringLiteral("Normal_modified"));
                // Without borders, only the first line gets space before and only the last line
                // gets space after, so the passage reads as one block.
                if (first) p.set_space_before(1);
                if (last) p.set_space_after(6);
            }
            const QString& line = lines[i];
            auto hidden = [&p](const QString& text) {
                docx::Run r = p.add_run(text);
                r.set_color(QStringLiteral("000000"));
                r.set_shading(QStringLiteral("FFFFFF"));
                set_underline_color(r, QStringLiteral("000000"));
            };
            qsizetype pos = 0;
            auto it = spans.globalMatch(line);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedStart() > pos) p.add_run(line.mid(pos, m.capturedStart() - pos));
                if (m.capturedStart(1) >= 0) {
                    if (!m.captured(1).isEmpty()) hidden(m.captured(1));
                    hidden(QStringLiteral("    "));
                } else if (!m.captured(2).isEmpty()) {
                    p.add_run(m.captured(2)).set_italic(true);
                }
                pos = m.capturedEnd();
            }
            if (pos < line.size()) p.add_run(line.mid(pos));
        }
        // Each explanation line becomes its own formatted paragraph. An empty paragraph then
        // separates this entry from the next.
        if (has_text(e.explanation))
            for (const QString& line : lines_of(e.explanation))
                add_paragraph_with_formatting(doc, line, QStringLiteral("Normal_modified"));
        doc.body().add_paragraph({}, QStringLiteral("Normal_modified"));
    }
}

void ExcelToWordConverter::handle_mock_test_section_해설지(docx::Document& doc, const QString& section_title,
                                                         const AnswerEntries& entries,
                                                         const ColumnConfigurations& cfg) {
    doc.body().add_paragraph(section_title + QStringLiteral("_정답"), QStringLiteral("Heading_ans"));
    const ColumnConfiguration& conf = cfg.at(QStringLiteral("실전모의고사"));
    docx::Table table = doc.body().add_table(static_cast<int>(entries.size()) + 1, conf.columns, inches(1));
    for (int c = 0; c < conf.columns; ++c) put_plain(table.cell(0, c), conf.headers.value(c));
    for (size_t i = 0; i < entries.size(); ++i) {
        const AnswerEntry& e = entries[i];
        const int row = static_cast<int>(i) + 1;
        // Titles are always split as numbered here, whatever passage_number_numeric says. "3. 2-5"
        // gives the number "3." and the source line "(지문: 2-5)".
        const auto [number, passage_id] = extract_title_parts(e.title, true);
        put_plain(table.cell(row, 0), number);
        put_plain(table.cell(row, 1), e.answer);
        const QString source = passage_id.isEmpty() ? QString() : QStringLiteral("(지문: ") + passage_id + u')';
        // The source line follows the explanation, or stands alone when the explanation is blank.
        if (has_text(e.explanation))
            add_formatted_text_to_cell(table.cell(row, 2),
                                       source.isEmpty() ? e.explanation : e.explanation + u'\n' + source);
        else
            put_plain(table.cell(row, 2), source);
    }
    format_answer_table(table, conf.widths);
}

void ExcelToWordConverter::handle_past_test_section_해설지(docx::Document& doc, const QString& section_title,
                                                         const AnswerEntries& entries,
                                                         const ColumnConfigurations& cfg) {
    doc.body().add_paragraph(section_title + QStringLiteral("_정답"), QStringLiteral("Heading_ans"));
    const ColumnConfiguration& conf = cfg.at(QStringLiteral("기출문제세트"));
    docx::Table table = doc.body().add_table(static_cast<int>(entries.size()) + 1, conf.columns, inches(1));
    for (int c = 0; c < conf.columns; ++c) put_plain(table.cell(0, c), conf.headers.value(c));
    for (size_t i = 0; i < entries.size(); ++i) {
        const AnswerEntry& e = entries[i];
        const int row = static_cast<int>(i) + 1;
        // The full title goes in the number column, without splitting.
        put_plain(table.cell(row, 0), e.title);
        put_plain(table.cell(row, 1), e.answer);
        add_formatted_text_to_cell(table.cell(row, 2), e.explanation);
    }
    // 7.3 inches would end past the printable paper on A4: the columns' ratio across the text width
    format_answer_table(table, {});
    // conf.widths serve only as ratios here; the empty list above left every column width unset
    // until this call.
    fit_columns_to_text_width(doc, table, conf.widths);
}

}  // namespace word_export
