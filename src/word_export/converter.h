// The Word (.docx) exporter. It is handed its layout whole, as one typed `LayoutOptions`
// (stored values are read into that type by word_export/layout_options.h, never here).
// Here are the book-cover lookup, the paragraph styles of every exported document, the
// page setup (margins, columns, mirror margins, page numbers, page and section breaks),
// the predicates that decide where two columns apply and which sections get answer pages,
// and the rendering of the question markup (bold, underlined and italic spans, bordered
// boxes) into runs.
//
// One converter serves one export on the UI thread. Every write goes through the .docx
// layer (platform/docx). Logic only: no widget.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "platform/docx/document.h"
#include "platform/json_store.h"
#include "word_export/answer_sections.h"
#include "word_export/export_rows.h"
#include "word_export/layout_options.h"

class Sleeper;
namespace http {
class Client;
}
namespace logging {
class Logger;
}
namespace nlp {
class Pipeline;
}
namespace xlsx {
class Workbook;
}

namespace word_export {

struct EditedRow;

// How the answer lines of a writing question end (see `with_answer_lines`).
enum class AnswerLineForm {
    MockExam,      // lines without line breaks; 45 / 48 underscores in two columns
    Writing,       // 영작1, 영작2: in two columns every line ends with a line break
    TopicWriting,  // 주제영작: no line breaks
};

// A layout option the converter cannot use, or a document it cannot style. The export
// does not start (or stops) and the launch reports the text.
class ConverterError : public std::runtime_error {
public:
    explicit ConverterError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The export window's passage list as the converter reads it.
class PassageIdSource {
public:
    virtual ~PassageIdSource() = default;
    // The ticked passage ids, one per line, in list order.
    virtual QString get() const = 0;
};

// A row an export leaves out: its sheet, passage id and the reason.
struct ExportWarning {
    QString sheet;
    QString passage_id;
    QString reason;
    bool operator==(const ExportWarning&) const = default;
};

// What the converter takes of the running program besides the layout.
struct ExportContext {
    QString base_path;                                           // assets live under it
    logging::Logger* app_logger = nullptr;                       // null: the logger "app"
    const PassageIdSource* global_text_input_to_extract = nullptr;
    // "옵션 적용" as the launch read it: the document starts from the cover (or a blank A4
    // page with page numbers for "no cover"); off: from a blank A4 page without footer
    bool applyoption = false;
    std::optional<QString> base_url;  // diagram and item pictures
    const nlp::Pipeline* nlp = nullptr;
    std::optional<QString> user_token;  // authorisation of the diagram request
};

// The cover lookup in a cover folder: the .docx named `target`, or "<digits>_<target>"
// (the gallery's order prefix); the exact name wins. None when the folder is missing.
std::optional<QString> find_book_cover(const QString& bookcovers_dir, const QString& target);
// `base_path`/assets/bookcovers
QString bookcovers_dir_under(const QString& base_path);

// The negative-word lists of the plain-text rule.
const QStringList& box_words();        // 6: boxed lines
const QStringList& question_words();   // 11: question lines
const QStringList& same_form_words();  // 12: the first line of a same-form question

// The layout options are the converter's own fields, as the launch handed them over.
class ExcelToWordConverter : public LayoutOptions {
public:
    // Takes the layout as it stands; an empty `book_cover_path` becomes the default cover
    // ("default_bookcover01.docx" looked up, else that name in the cover folder).
    ExcelToWordConverter(const LayoutOptions& layout, const ExportContext& context);

    // ---- the running program ------------------------------------------------------------
    QString base_path;
    logging::Logger* app_logger;
    const PassageIdSource* global_text_input_to_extract;
    bool applyoption;
    std::optional<QString> base_url;
    const nlp::Pipeline* nlp;
    std::optional<QString> user_token;

    // ---- state of the export --------------------------------------------------------------
    bool close_export_popup = false;                // set once the document is saved
    std::vector<ExportWarning> export_warnings;     // rows the export left out
    std::map<QString, QByteArray> diagram_cache;    // encoded diagram text -> PNG
    // The diagram requests' client and waits: null gives a client of our own (made on first
    // use) and the process's sleeper. Tests put a recording sleeper here.
    std::shared_ptr<http::Client> http_client;
    Sleeper* sleeper = nullptr;
    bool current_column_mode = false;               // the last section has two columns
    bool row_needs_two_column = false;              // the row being written is laid out in two columns
    // How long the picture of a chart or notice item may take (connect and whole reply).
    double image_timeout_seconds = 15;
    // Error boxes and the nothing-to-export window; none: the messages are only logged.
    ExportPromptSink* prompts = nullptr;

    // ---- cover, styles, units -------------------------------------------------------------
    std::optional<QString> _find_book_cover_by_basename(const QString& target_file_name) const;
    // Changes `Heading 1` and `Normal` and adds the eight styles of the export; the
    // document's settings keep justified lines before a manual break unstretched. Throws
    // ConverterError when `Heading 1`, `Normal` or `Heading 2` is missing or one of the
    // added names exists already.
    void define_styles(docx::Document& doc) const;
    // "#RRGGBB" -> (red, green, blue); throws ConverterError for another form.
    static std::tuple<int, int, int> hex_to_rgb(const QString& color);
    // cm × 567 cut toward zero; throws ConverterError for a value a page cannot hold.
    static int cm_to_twips(double cm);

    // ---- page setup -----------------------------------------------------------------------
    // A4, 21 × 29.7 cm: for a document that does not start from a cover.
    static void set_a4(docx::Section section);
    // The export's margins, mirror margins and column setting for a section it opens.
    void setup_section(docx::Document& doc, docx::Section section, bool two_columns) const;
    // One column, or two with a line between and the column gap.
    void set_columns(docx::Section section, bool two_columns) const;
    // Mirror margins for the document when the option is on; nothing otherwise.
    void _apply_mirror_margins(docx::Document& doc) const;
    // The section's own centred footer with a " PAGE " field at 10 pt.
    static void _add_page_number_footer(docx::Section section);
    // Each first drops one trailing blank body paragraph.
    static docx::Paragraph add_page_break(docx::Document& doc);
    static docx::Section add_section_break(docx::Document& doc);

    // ---- where two columns and answer pages apply ---------------------------------------------
    bool should_apply_two_column(const QString& row_name) const;
    static bool should_create_answer_sections(const QStringList& section_titles);
    static bool should_skip_section_in_answers(const QString& section_title);

    // ---- markup rendering ---------------------------------------------------------------------
    docx::Paragraph add_paragraph_with_formatting(docx::Document& doc, const QString& text,
                                                  const QString& style = QStringLiteral("Normal_modified"),
                                                  bool margin = false) const;
    // The empty placeholder the three box renderers replace.
    docx::Paragraph create_bordered_paragraph(docx::Document& doc,
                                              const QString& style = QStringLiteral("Normal_modified_box")) const;
    void apply_bold_underline_to_paragraph(docx::Paragraph placeholder, const QStringList& lines) const;
    void apply_remove_brackets_to_paragraph(docx::Paragraph placeholder, const QStringList& lines) const;
    void apply_italic_to_paragraph(docx::Paragraph placeholder, const QStringList& lines) const;
    static void add_paragraph_border(docx::Paragraph paragraph, bool top = true, bool bottom = true,
                                     bool left = true, bool right = true);
    // The plain-text rule: NFC, invisible spaces as spaces, the words bold and underlined.
    static void add_formatted_text(docx::Paragraph paragraph, const QString& text, const QStringList& words);
    // The inside of a square span: non-empty brace spans bold, italic and underlined.
    static void process_nested_formatting(docx::Paragraph paragraph, const QString& span_text, bool bold,
                                          bool underline);
    docx::Paragraph add_paragraph_with_formatting동형문제(docx::Document& doc, const QString& text,
                                                       const QString& style = QStringLiteral("Normal_modified"),
                                                       bool margin = false, bool is_first_paragraph = false) const;
    docx::Paragraph add_paragraph_without_formatting(docx::Document& doc, const QString& text,
                                                     const QString& style = QStringLiteral("Normal_modified"),
                                                     bool margin = false) const;
    docx::Paragraph add_paragraph_for_교재제작(docx::Document& doc, const QString& text,
                                             const QString& style = QStringLiteral("Normal_modified")) const;
    static void set_underline_color(docx::Run run, const QString& color = QStringLiteral("000000"));
    static void 테이블없는본문_괄호에볼드밑줄더하기(docx::Paragraph paragraph, const QString& text);
    static void 테이블없는본문_영작단어수에볼드밑줄더하기(docx::Paragraph paragraph, const QString& text);

    // ---- answers and explanations ----------------------------------------------------------------
    // Every section's answers at the end of the document; the document is in one column on entry.
    void process_sections_dict_해설지(docx::Document& doc, const SectionsDict& sections_dict,
                                      const QString& last_section_title = {});
    void handle_regular_section_해설지(docx::Document& doc, const QString& section_title,
                                       const AnswerEntries& title_answer_explanations,
                                       const ColumnConfigurations& column_configurations,
                                       const SectionsDict& sections_dict);
    void handle_mock_test_section_해설지(docx::Document& doc, const QString& section_title,
                                         const AnswerEntries& title_answer_explanations,
                                         const ColumnConfigurations& column_configurations);
    void handle_past_test_section_해설지(docx::Document& doc, const QString& section_title,
                                         const AnswerEntries& title_answer_explanations,
                                         const ColumnConfigurations& column_configurations);
    static ColumnConfigurations get_column_configurations();
    // A modal "오류" box with the message, and the message at error level in the log.
    void show_error_and_log(const QString& message);

    // ---- quick-answer grids ---------------------------------------------------------------------
    void 빠른정답찾기용(docx::Document& doc, const SectionsDict& sections_dict, const QString& last_section_title = {});
    void 빠른정답찾기(docx::Document& doc, const QString& section_title, const AnswerEntries& title_answer_explanations);

    // ---- answer-key document and cover texts ----------------------------------------------------------
    // Writes "<stem>_정답지<ext>" beside the question document; none when no answers are asked for.
    std::optional<QString> _create_answer_document(const QString& main_output_path, const SectionsDict& sections_dict,
                                                   bool should_create_answers);
    // The cover placeholders of the saved document replaced by the cover texts, in place.
    void process_text_replacement(const QString& file_path);

    // ---- textbook blocks (textbook_blocks.cpp) --------------------------------------------------
    // The passage as a box in the passage-analysis font, size, colour and line spacing.
    void apply_jimun_analysis_formatting(docx::Paragraph placeholder, const QStringList& lines) const;
    // The plain-text rule and the nested rule with the passage-analysis font and size and
    // the given colour on every run they write.
    void add_jimun_analysis_formatted_text(docx::Paragraph paragraph, const QString& text, const QStringList& words,
                                           const QString& color) const;
    void process_jimun_analysis_nested_formatting(docx::Paragraph paragraph, const QString& span_text, bool bold,
                                                  bool underline, const QString& color) const;
    // A one-row table, left and right cell in that ratio of the usable page width.
    std::pair<docx::Cell, docx::Cell> create_two_column_passage_table(docx::Document& doc, int left_ratio = 7,
                                                                      int right_ratio = 3) const;
    void apply_jimun_analysis_formatting_to_cell(docx::Cell cell, const QStringList& lines) const;
    void apply_hanjul_haesuk_formatting_to_cell(docx::Cell cell, const QStringList& lines) const;
    // The word tokens and base forms behind the writing-practice hints (this converter's pipeline).
    QStringList _tokenize_keep_brackets(const QString& text) const;
    QStringList _lemmatize_tokens(const QString& sentence) const;

    // ---- word tables (word_tables.cpp) ------------------------------------------------------------
    void create_vocabulary_table_4col(docx::Document& doc, const QString& vocabulary) const;
    void create_vocabulary_table_2col(docx::Document& doc, const QString& vocabulary) const;

    // ---- markdown and diagrams (markdown.cpp) -----------------------------------------------------
    void add_markdown_content(docx::Document& doc, const QString& markdown);
    static void _add_text_with_bold_markdown(docx::Paragraph paragraph, const QString& text);
    // The PNG of a PlantUML text from the generation server or the public server (cached);
    // none when neither delivered one.
    std::optional<QByteArray> generate_diagram_from_plantuml(const QString& plantuml_text);

    // ---- sections of the question document -------------------------------------------------------
    // The ticked passage ids of the export window's list, each once (none without a list).
    QStringList export_list() const;
    // A paragraph of the style holding the text as one run in that font (all three slots).
    static docx::Paragraph add_titled_paragraph(docx::Document& doc, const QString& style, const QString& text,
                                                const QString& font);
    // A new section on a new page with the export's margins, in one or two columns.
    docx::Section open_section(docx::Document& doc, bool two_columns,
                               docx::SectionStart start = docx::SectionStart::NewPage) const;

    // ---- per-type question layouts (question_layouts.cpp) ------------------------------------------
    // Passage lines as a framed box (markup rendered), or plain, 1 pt before the first and
    // 6 pt after the last.
    void write_passage_block(docx::Document& doc, const QStringList& lines, bool boxed) const;
    // Every line (blank ones too) as a Normal_modified paragraph, markup rendered.
    void write_question_lines(docx::Document& doc, const QString& text) const;
    // 요약: the passage, "⇩", the summary and the choice rows; without "(A) -" the whole
    // question is the summary and no choice row follows.
    void write_summary_block(docx::Document& doc, const QString& passage, QString question, bool passage_boxed,
                             bool summary_boxed) const;
    // The 보기 part of a writing question with its answer lines appended after an empty line:
    // one "→ (i)" line per line of it that begins with "(digits)", else one "→ " line.
    static QString with_answer_lines(QString bogi, bool two_columns, AnswerLineForm form);
    // A writing question without its instruction: the body before "[보기]" and the 보기 part
    // ("[보기]" and a line break before numbered items, else "[보기] "); no "[보기]": all body.
    static std::pair<QString, QString> split_writing_question(const QString& rest);
    // One question of a level sheet in the layout of its editing function; the word tables,
    // 커스텀 and 요약문 set answer and explanation to " ".
    void write_question_layout(docx::Document& doc, const QString& function_name, const QString& sheet_kind,
                               EditedRow& row);
    // 내용일치 as a five-choice question: the answer key as circled numbers.
    static void convert_naeyongilchi_answer(QString& answer, QString& explanation);

    // ---- the textbook passage block (textbook_section.cpp) -----------------------------------------
    // "<n>. 본문정리": every passage once with the material of every checked textbook type.
    void write_textbook_block(docx::Document& doc, xlsx::Workbook& wb, const ExportCheckboxState& last_state,
                              const QStringList& rows_order, int section_number, SectionsDict& sections_dict);

    // ---- mock-exam and past-exam pages (exam_pages.cpp) --------------------------------------------
    void handle_mock_test_문제지(xlsx::Workbook& wb, const QString& row_key, docx::Document& doc, int section_number,
                                 SectionsDict& sections_dict);
    void handle_past_test_문제지(xlsx::Workbook& wb, const QString& row_key, docx::Document& doc, int section_number,
                                 SectionsDict& sections_dict);
    // The picture of a past-exam chart or notice item from the generation server, in a new
    // left-aligned paragraph (left empty when no picture came).
    void insert_item_picture(docx::Document& doc, const QString& passage_id);

private:
    void write_translation_drill(docx::Document& doc, const QString& q);
    void write_writing_drill(docx::Document& doc, const QString& q);
    QString drill_hint(QStringList tokens, bool keep_case) const;
    void open_nothing_to_export(const QString& text);
    void format_answer_table(docx::Table table, const std::vector<double>& widths) const;
    void write_answer_passages(docx::Document& doc, const AnswerEntries& entries) const;
    // Lives as long as the converter; the nothing-to-export window outlives neither safely without it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace word_export
