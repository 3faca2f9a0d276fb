// The question document of one export: base document (cover or blank A4), the walk over the
// export window's type order (column changes, level sheets, the 동형문제 sheets, the textbook
// block once, mock-exam and past-exam pages), the answer part and saving.
#include "word_export/excel_to_word.h"

#include <QFileInfo>

#include "platform/log.h"
#include "platform/xlsx/workbook.h"
#include "word_export/editing_functions.h"

namespace word_export {

namespace {

const QStringList& textbook_rows() {
    static const auto& rows =
        *new QStringList{"지문분석", "한글해석", "직독직해", "단어정리", "한줄해석연습", "한줄영작연습"};
    return rows;
}

bool whole_sheet_row(const QString& r) {
    return r.contains(QStringLiteral("동형문제")) || r.contains(QStringLiteral("실전모의고사")) ||
           r.contains(QStringLiteral("기출문제세트"));
}

QString nfc(const QString& s) { return s.normalized(QString::NormalizationForm_C); }

// A paragraph that ends a section, or holds a picture, a field or an object: content.
bool holds_more_than_text(docx::Paragraph p) {
    pugi::xml_node n = p.node();
    if (n.child("w:pPr").child("w:sectPr")) return true;
    for (const char* content : {"w:drawing", "w:pict", "w:object", "w:fldSimple", "w:fldChar"})
        if (n.find_node([content](pugi::xml_node x) { return std::string_view(x.name()) == content; })) return true;
    return false;
}

// Blank paragraphs at the end of the body go, up to the first item that is not one.
void remove_trailing_blank_paragraphs(docx::Document& doc) {
    for (;;) {
        const std::vector<docx::BlockItem> items = doc.body().items();
        if (items.empty() || !items.back().is_paragraph()) return;
        docx::Paragraph p = items.back().paragraph();
        if (!p.is_blank() || holds_more_than_text(p)) return;
        p.remove();
    }
}

// A cover that ends with a page break keeps it and loses the blank paragraphs after it;
// any other cover gets a page break.
void end_cover_with_page_break(docx::Document& doc) {
    const std::vector<docx::Paragraph> ps = doc.body().paragraphs();
    std::optional<size_t> holder;
    for (size_t i = ps.size() >= 3 ? ps.size() - 3 : 0; i < ps.size(); ++i)
        if (ps[i].has_page_break()) holder = i;
    if (!holder) {
        doc.body().add_page_break();
        return;
    }
    for (size_t i = ps.size(); i-- > *holder + 1;) {
        if (!ps[i].is_blank() || holds_more_than_text(ps[i])) break;
        docx::Paragraph(ps[i]).remove();
    }
}

struct Abandoned {};

// One export's question document, made in the steps excel_to_word takes: the workbook, the
// base document, the walk over the type order, the answer part and saving. The section
// number `n_` and the answer map grow as the walk writes.
class QuestionDocument {
public:
    QuestionDocument(ExcelToWordConverter& c, const ExportCheckboxState& last_state, const QStringList& rows_order)
        : c_(c), log_(*c.app_logger), last_state_(last_state), rows_order_(rows_order) {}

    // The workbook, read-only; false (logged) when it cannot be read or has no "대기열".
    bool open_workbook(const QString& excel_file);
    // The cover (ending in a page break) or a blank A4 page, the styles and the margins.
    void open_base_document();
    // Every row of the type order that takes part; false when a question without answer
    // abandoned the export.
    bool walk_type_order();
    // The answer part (none, appended, or a separate answer key) and saving.
    std::optional<std::vector<ExportWarning>> finish(const QString& output_doc);

private:
    bool checked(const QString& key) const { return is_checked(last_state_, key); }
    bool takes_part(const QString& r) const {
        return checked(r + QStringLiteral("_Normal")) || checked(r + QStringLiteral("_Hard")) || checked(r);
    }
    void record(const QString& sheet, const QString& id, const QString& reason) {
        c_.export_warnings.push_back({sheet, id, reason});
    }
    [[noreturn]] void abandon(const QString& k, const QString& id);
    const SheetRow5* printable_row(const QString& k, const QString& id, const RowMap& rows);
    static int count_valid(const QStringList& ids, const RowMap& rows);
    // After a printed passage: the next number and, every so many passages, a page break.
    void count_printed(int& q, int& p, int& m, int valid);

    // One row of the type order: its column change, its level sheets and whole-sheet parts,
    // and the section break after it.
    void write_row(qsizetype i);
    void switch_columns_for(const QString& r);
    bool write_level_sheets(const QString& r);
    bool write_whole_sheet_parts(qsizetype i, const QString& r);
    bool level_pass(const QString& k);
    void same_form_pass(const QString& r);

    void remove_trailing_blanks();
    std::optional<std::vector<ExportWarning>> save_with_separate_answer_key(const QString& output_doc);
    void append_answer_part(const QStringList& titles);
    bool save(const QString& output_doc, const QString& what);

    ExcelToWordConverter& c_;
    logging::Logger& log_;
    const ExportCheckboxState& last_state_;
    const QStringList& rows_order_;
    std::unique_ptr<xlsx::Workbook> wb_;
    std::unique_ptr<docx::Document> doc_;
    bool from_cover_ = false;
    bool any_textbook_ = false;
    bool taken_ = false;  // a row has been written: a column change opens a new page
    int n_ = 1;
    SectionsDict sections_dict_;
};

bool QuestionDocument::open_workbook(const QString& excel_file) {
    try {
        wb_ = xlsx::Workbook::open(excel_file, {.read_only = true});
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to load workbook '%1': %2").arg(excel_file, QString::fromUtf8(e.what())));
        return false;
    }
    if (!wb_->has_sheet(QStringLiteral("대기열"))) {
        log_.error(QStringLiteral("Sheet '대기열' does not exist in the workbook."));
        return false;
    }
    return true;
}

void QuestionDocument::open_base_document() {
    const bool options_apply = c_.applyoption;
    const bool no_cover = QFileInfo(c_.book_cover_path).fileName().toLower().contains(QStringLiteral("no cover"));
    from_cover_ = options_apply && !no_cover;
    if (from_cover_) {
        doc_ = docx::Document::open(c_.book_cover_path);
        end_cover_with_page_break(*doc_);
    } else {
        doc_ = docx::Document::create();
        ExcelToWordConverter::set_a4(doc_->sections().front());
        if (docx::Paragraph first = doc_->body().last_paragraph(); first.valid() && doc_->body().paragraphs().size() == 1)
            first.remove();
        if (options_apply) ExcelToWordConverter::_add_page_number_footer(doc_->sections().front());
    }
    c_.define_styles(*doc_);
    doc_->sections().front().set_margins(ExcelToWordConverter::cm_to_twips(c_.margin_top),
                                         ExcelToWordConverter::cm_to_twips(c_.margin_bottom),
                                         ExcelToWordConverter::cm_to_twips(c_.margin_left),
                                         ExcelToWordConverter::cm_to_twips(c_.margin_right));
    c_._apply_mirror_margins(*doc_);
}

void QuestionDocument::abandon(const QString& k, const QString& id) {
    c_.show_error_and_log(QStringLiteral("오류: '%1' 유형의 '%2' 지문에서 문제 오류가 발견되었습니다.\n(정답이 비어 있음)").arg(k, id));
    throw Abandoned{};
}

// The row of a passage when it holds a question to print; otherwise the reason is logged
// and recorded.
const SheetRow5* QuestionDocument::printable_row(const QString& k, const QString& id, const RowMap& rows) {
    auto it = rows.find(id);
    if (it == rows.end()) {
        log_.error(QStringLiteral("[에러★] '%1' 유형에 '%2' 지문이 없음. (추출할 유형과 지문번호를 다시 확인해보세요)").arg(k, id));
        record(k, id, export_reasons::missing_in_sheet());
        return nullptr;
    }
    const QString& text = it->second.c;
    if (is_unmade_question(text)) {
        log_.info(QStringLiteral("%1 - %2: 문제가 없거나 조건에 맞지 않아 추출하지 않습니다.").arg(k, id));
        record(k, id, export_reasons::not_made(text));
        return nullptr;
    }
    if (is_failed_question(text)) {
        log_.info(QStringLiteral("%1 - %2: 문제 에러로 추출하지 않습니다. 재출제하세요.").arg(k, id));
        record(k, id, export_reasons::made_with_error(text));
        return nullptr;
    }
    return &it->second;
}

int QuestionDocument::count_valid(const QStringList& ids, const RowMap& rows) {
    int valid = 0;
    for (const QString& id : ids)
        if (auto it = rows.find(id);
            it != rows.end() && !is_unmade_question(it->second.c) && !is_failed_question(it->second.c))
            ++valid;
    return valid;
}

void QuestionDocument::count_printed(int& q, int& p, int& m, int valid) {
    ++p;
    if (c_.passage_number_numeric) ++q;
    if (c_.page_break_after_passages() <= 0) return;
    if (++m >= c_.page_break_after_passages() && p < valid) {
        ExcelToWordConverter::add_page_break(*doc_);
        m = 0;
    }
}

// A level sheet ("<type>_Normal" / "_Hard", or a whole-sheet row's own sheet): false when
// none of its passages can be printed (each recorded, no section written).
bool QuestionDocument::level_pass(const QString& k) {
    const QStringList ids = c_.export_list();
    const RowMap rows = read_row_map(wb_->sheet(k));
    const int valid = count_valid(ids, rows);
    if (valid == 0) {
        log_.info(QStringLiteral("[스킵] '%1' 섹션에 유효한 지문이 없어 섹션을 건너뜁니다.").arg(k));
        for (const QString& id : ids) {
            auto it = rows.find(id);
            if (it == rows.end())
                record(k, id, export_reasons::missing_in_sheet());
            else if (is_unmade_question(it->second.c))
                record(k, id, export_reasons::not_made(it->second.c));
            else
                record(k, id, export_reasons::made_with_error(it->second.c));
        }
        return false;
    }
    const QString title = QString::number(n_) + QStringLiteral(". ") +
                          (c_.tagremoval_flag ? k.left(k.indexOf(u'_')).trimmed() : k);
    ExcelToWordConverter::add_titled_paragraph(*doc_, QStringLiteral("Heading 1"), title, c_.selected_font_for_title);
    int q = 1, p = 0, m = 0;
    for (const QString& id : ids) {
        const SheetRow5* usable = printable_row(k, id, rows);
        if (!usable) continue;
        const SheetRow5& row = *usable;
        const bool numeric = c_.passage_number_numeric;
        const QString question_title = numeric ? QString::number(q) + u'.' : id;
        const QString answer_title = numeric ? QString::number(q) + QStringLiteral(". ") + id : id;
        QString question = row.c;
        if (k.contains(QStringLiteral("동반의어문제")) && c_.row_needs_two_column)
            question.replace(QStringLiteral("③"), QStringLiteral("\n③"));
        QString name = k;
        name.replace(QStringLiteral("_Normal"), QStringLiteral("_편집"))
            .replace(QStringLiteral("_Hard"), QStringLiteral("_편집"))
            .replace(QStringLiteral("내용일치(한)"), QStringLiteral("내용일치한"))
            .replace(QStringLiteral("무관한 문장"), QStringLiteral("무관한문장"));
        if (!FUNCTION_MAP().count(name)) {
            log_.error(QStringLiteral("Function %1 not found in FUNCTION_MAP.").arg(name));
            continue;
        }
        ExcelToWordConverter::add_titled_paragraph(*doc_, QStringLiteral("Heading_num"), question_title,
                                                   c_.selected_font_for_num);
        EditedRow e = process_question_part(doc_.get(), name, {question_title, row.b, question, row.d, row.e}, log_,
                                            c_.row_needs_two_column);
        c_.write_question_layout(*doc_, name, k, e);
        doc_->body().add_paragraph({}, QStringLiteral("Normal_modified"));
        if (e.answer_part.isEmpty() && !k.contains(QStringLiteral("영작"))) abandon(k, id);
        if (c_.naeyongilchi_question_type == NaeyongilchiForm::FiveChoices && k.contains(QStringLiteral("내용일치")))
            ExcelToWordConverter::convert_naeyongilchi_answer(e.answer_part, e.explanation_part);
        sections_dict_[title].push_back({answer_title, e.answer_part, e.explanation_part});
        count_printed(q, p, m, valid);
        doc_->flush_finished_body();  // the passage is finished: out of memory
    }
    ++n_;
    return true;
}

// A 동형문제 sheet: each passage in its bordered box, then the question's lines.
void QuestionDocument::same_form_pass(const QString& r) {
    if (!wb_->has_sheet(r)) return;
    const QStringList ids = c_.export_list();
    const QString title = QString::number(n_) + QStringLiteral(". ") + r;
    ExcelToWordConverter::add_titled_paragraph(*doc_, QStringLiteral("Heading 1"), title, c_.selected_font_for_title);
    const RowMap rows = read_row_map(wb_->sheet(r));
    const int valid = count_valid(ids, rows);
    int q = 1, p = 0, m = 0;
    for (const QString& id : ids) {
        const SheetRow5* usable = printable_row(r, id, rows);
        if (!usable) continue;
        const SheetRow5& row = *usable;  // "재출제 중..." is left out as in the level sheets
        const bool numeric = c_.passage_number_numeric;
        const QString question_title = numeric ? QString::number(q) + u'.' : id;
        const QString answer_title = numeric ? QString::number(q) + QStringLiteral(". ") + id : id;
        ExcelToWordConverter::add_titled_paragraph(*doc_, QStringLiteral("Heading_num"), question_title,
                                                   c_.selected_font_for_num);
        const EditedRow e = process_question_part(doc_.get(), QStringLiteral("동형문제_편집"),
                                                  {question_title, row.b, row.c, row.d, row.e}, log_,
                                                  c_.row_needs_two_column);
        if (!e.passage.isEmpty())
            c_.apply_bold_underline_to_paragraph(c_.create_bordered_paragraph(*doc_), e.passage.split(u'\n'));
        const QStringList lines = e.question_part.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            c_.add_paragraph_with_formatting동형문제(*doc_, lines[i], QStringLiteral("Normal_modified"), false, i == 0);
        doc_->body().add_paragraph({}, QStringLiteral("Normal_modified"));
        if (e.answer_part.isEmpty()) abandon(r, id);
        sections_dict_[title].push_back({answer_title, e.answer_part, e.explanation_part});
        count_printed(q, p, m, valid);
        doc_->flush_finished_body();
    }
    ++n_;
}

bool QuestionDocument::walk_type_order() {
    for (const QString& t : textbook_rows()) any_textbook_ = any_textbook_ || checked(t);
    c_.current_column_mode = false;
    try {
        for (qsizetype i = 0; i < rows_order_.size(); ++i) {
            doc_->flush_finished_body();  // what the rows before wrote is finished
            if (takes_part(rows_order_[i])) write_row(i);
        }
    } catch (const Abandoned&) {
        return false;
    }
    return true;
}

// After a cover the questions get a section of their own, starting where the cover's page
// break left off, so the cover page keeps its single column.
void QuestionDocument::switch_columns_for(const QString& r) {
    c_.row_needs_two_column = c_.should_apply_two_column(r);
    if (c_.row_needs_two_column == c_.current_column_mode) return;
    docx::Section s = taken_        ? doc_->add_section(docx::SectionStart::NewPage)
                      : from_cover_ ? doc_->add_section(docx::SectionStart::Continuous)
                                    : doc_->sections().back();
    c_.setup_section(*doc_, s, c_.row_needs_two_column);
    c_.current_column_mode = c_.row_needs_two_column;
}

void QuestionDocument::write_row(qsizetype i) {
    const QString& r = rows_order_[i];
    switch_columns_for(r);
    taken_ = true;
    const bool next_changes = i + 1 < rows_order_.size() && takes_part(rows_order_[i + 1]) &&
                              c_.should_apply_two_column(rows_order_[i + 1]) != c_.current_column_mode;
    const bool level_checked = write_level_sheets(r);
    const bool wrote = write_whole_sheet_parts(i, r);
    if (!level_checked && !wrote) return;
    bool last = true;
    for (qsizetype j = i + 1; j < rows_order_.size(); ++j) last = last && !takes_part(rows_order_[j]);
    if (last && c_.current_column_mode) return;
    if (next_changes) return;
    if (c_.new_page_per_section) ExcelToWordConverter::add_section_break(*doc_);
}

// The row's checked levels; true when any level is checked.
bool QuestionDocument::write_level_sheets(const QString& r) {
    bool level_checked = false;
    for (const QString& level : {QStringLiteral("Normal"), QStringLiteral("Hard")}) {
        if (!checked(r + u'_' + level)) continue;
        level_checked = true;
        const QString k = whole_sheet_row(r) ? r : r + u'_' + level;
        if (!wb_->has_sheet(k)) continue;
        if (!level_pass(k)) continue;
        const bool closing = (level == u"Normal" && checked(r + QStringLiteral("_Hard"))) ||
                             (whole_sheet_row(r) && checked(r));
        if (c_.new_page_per_section && closing) ExcelToWordConverter::add_section_break(*doc_);
    }
    return level_checked;
}

// The 동형문제 sheet, the textbook block (once, at the first checked textbook row), the
// mock-exam and past-exam pages; true when one of them was written.
bool QuestionDocument::write_whole_sheet_parts(qsizetype i, const QString& r) {
    bool wrote = false;
    if (r.contains(QStringLiteral("동형문제")) && checked(r)) {
        same_form_pass(r);
        wrote = true;
    }
    if (textbook_rows().contains(r) && any_textbook_) {
        bool before = false;
        for (qsizetype j = 0; j < i; ++j)
            before = before || (textbook_rows().contains(rows_order_[j]) && checked(rows_order_[j]));
        if (!before) {
            c_.write_textbook_block(*doc_, *wb_, last_state_, rows_order_, n_, sections_dict_);
            ++n_;
            wrote = true;
        }
    } else if (r.contains(QStringLiteral("실전모의고사")) && checked(r)) {
        c_.handle_mock_test_문제지(*wb_, r, *doc_, n_, sections_dict_);
        ++n_;
        wrote = true;
    } else if (r.contains(QStringLiteral("기출문제세트")) && checked(r)) {
        c_.handle_past_test_문제지(*wb_, r, *doc_, n_, sections_dict_);
        ++n_;
        wrote = true;
    }
    return wrote;
}

void QuestionDocument::remove_trailing_blanks() {
    remove_trailing_blank_paragraphs(*doc_);
    if (doc_->sections().size() > 1 && doc_->remove_last_section_break()) remove_trailing_blank_paragraphs(*doc_);
}

std::optional<std::vector<ExportWarning>> QuestionDocument::save_with_separate_answer_key(const QString& output_doc) {
    if (!save(output_doc, QStringLiteral("main document"))) return std::nullopt;
    const std::optional<QString> key = c_._create_answer_document(output_doc, sections_dict_, true);
    log_.info(QStringLiteral("-------------------\n편집본 추출 완료 (정답지 분리)\n-------------------\n문제 파일: ") +
              nfc(output_doc) + QStringLiteral("\n정답지: ") + nfc(key.value_or(QString())));
    c_.close_export_popup = true;
    return c_.export_warnings;
}

// "정답 및 해설" and "빠른 정답 찾기", each from an odd page.
void QuestionDocument::append_answer_part(const QStringList& titles) {
    QString last_title = titles.isEmpty() ? QString() : titles.back();
    for (qsizetype i = titles.size(); i-- > 0;)
        if (!ExcelToWordConverter::should_skip_section_in_answers(titles[i])) {
            last_title = titles[i];
            break;
        }
    auto centred_title = [&](const QString& text) {
        docx::Paragraph h = doc_->body().add_paragraph({}, QStringLiteral("Heading 1"));
        h.set_alignment(docx::Alignment::Center);
        h.add_run(text).set_size(20);
    };
    c_.open_section(*doc_, false, docx::SectionStart::OddPage);
    doc_->body().add_paragraph(QStringLiteral("\n\n\n\n\n"));
    centred_title(QStringLiteral("정답 및 해설"));
    doc_->body().add_page_break();
    c_.process_sections_dict_해설지(*doc_, sections_dict_, last_title);
    c_.open_section(*doc_, false, docx::SectionStart::OddPage);
    centred_title(QStringLiteral("빠른 정답 찾기"));
    c_.빠른정답찾기용(*doc_, sections_dict_, last_title);
}

// Saves and runs the text replacement over the saved file; false (logged) when the save failed.
bool QuestionDocument::save(const QString& output_doc, const QString& what) {
    try {
        doc_->save(output_doc);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to save %1 '%2': %3").arg(what, output_doc, QString::fromUtf8(e.what())));
        return false;
    }
    c_.process_text_replacement(output_doc);
    return true;
}

std::optional<std::vector<ExportWarning>> QuestionDocument::finish(const QString& output_doc) {
    const QStringList titles = sections_dict_.titles();
    if (!ExcelToWordConverter::should_create_answer_sections(titles))
        remove_trailing_blanks();
    else if (c_.separate_answer_key)
        return save_with_separate_answer_key(output_doc);
    else
        append_answer_part(titles);
    if (!save(output_doc, QStringLiteral("Word document"))) return std::nullopt;
    log_.info(QStringLiteral("-------------------\n편집본 추출 완료\n-------------------\n편집본 경로: ") + nfc(output_doc));
    c_.close_export_popup = true;
    return c_.export_warnings;
}

}  // namespace

std::optional<std::vector<ExportWarning>> excel_to_word(ExcelToWordConverter& c, const QString& excel_file,
                                                        const QString& /*sheet_name*/, const QString& output_doc,
                                                        const ExportCheckboxState& last_state,
                                                        const QStringList& rows_order) {
    QuestionDocument document(c, last_state, rows_order);
    if (!document.open_workbook(excel_file)) return std::nullopt;
    document.open_base_document();
    if (!document.walk_type_order()) return std::nullopt;
    return document.finish(output_doc);
}

}  // namespace word_export
