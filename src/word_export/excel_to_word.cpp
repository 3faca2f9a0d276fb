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
    static const QStringList rows = {"지문분석", "한글해석", "직독직해", "단어정리", "한줄해석연습", "한줄영작연습"};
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

}  // namespace

std::optional<std::vector<ExportWarning>> excel_to_word(ExcelToWordConverter& c, const QString& excel_file,
                                                        const QString& /*sheet_name*/, const QString& output_doc,
                                                        const ExportCheckboxState& last_state,
                                                        const QStringList& rows_order) {
    logging::Logger& log = *c.app_logger;
    // 2. the workbook, read-only
    std::unique_ptr<xlsx::Workbook> wb;
    try {
        wb = xlsx::Workbook::open(excel_file, {.read_only = true});
    } catch (const std::exception& e) {
        log.error(QStringLiteral("Failed to load workbook '%1': %2").arg(excel_file, QString::fromUtf8(e.what())));
        return std::nullopt;
    }
    if (!wb->has_sheet(QStringLiteral("대기열"))) {
        log.error(QStringLiteral("Sheet '대기열' does not exist in the workbook."));
        return std::nullopt;
    }

    // 3. the base document
    const bool options_apply = c.applyoption;
    const bool no_cover = QFileInfo(c.book_cover_path).fileName().toLower().contains(QStringLiteral("no cover"));
    std::unique_ptr<docx::Document> doc;
    const bool from_cover = options_apply && !no_cover;
    if (from_cover) {
        doc = docx::Document::open(c.book_cover_path);
        end_cover_with_page_break(*doc);
    } else {
        doc = docx::Document::create();
        ExcelToWordConverter::set_a4(doc->sections().front());
        if (docx::Paragraph first = doc->body().last_paragraph(); first.valid() && doc->body().paragraphs().size() == 1)
            first.remove();
        if (options_apply) ExcelToWordConverter::_add_page_number_footer(doc->sections().front());
    }
    c.define_styles(*doc);
    doc->sections().front().set_margins(ExcelToWordConverter::cm_to_twips(c.margin_top),
                                        ExcelToWordConverter::cm_to_twips(c.margin_bottom),
                                        ExcelToWordConverter::cm_to_twips(c.margin_left),
                                        ExcelToWordConverter::cm_to_twips(c.margin_right));
    c._apply_mirror_margins(*doc);

    // 4. the walk
    auto checked = [&](const QString& key) { return is_checked(last_state, key); };
    auto takes_part = [&](const QString& r) {
        return checked(r + QStringLiteral("_Normal")) || checked(r + QStringLiteral("_Hard")) || checked(r);
    };
    bool any_textbook = false;
    for (const QString& t : textbook_rows()) any_textbook = any_textbook || checked(t);

    c.current_column_mode = false;
    int n = 1;
    SectionsDict sections_dict;
    bool taken = false;

    auto record = [&](const QString& sheet, const QString& id, const QString& reason) {
        c.export_warnings.push_back({sheet, id, reason});
    };
    auto page_break_rule = [&](int& m, int p, int valid) {
        if (c.page_break_after_passages() <= 0) return;
        if (++m >= c.page_break_after_passages() && p < valid) {
            ExcelToWordConverter::add_page_break(*doc);
            m = 0;
        }
    };
    auto abandon = [&](const QString& k, const QString& id) {
        c.show_error_and_log(QStringLiteral("오류: '%1' 유형의 '%2' 지문에서 문제 오류가 발견되었습니다.\n(정답이 비어 있음)").arg(k, id));
        throw Abandoned{};
    };

    // The row of a passage when it holds a question to print; otherwise the reason is logged
    // and recorded.
    auto printable_row = [&](const QString& k, const QString& id, const RowMap& rows) -> const SheetRow5* {
        auto it = rows.find(id);
        if (it == rows.end()) {
            log.error(QStringLiteral("[에러★] '%1' 유형에 '%2' 지문이 없음. (추출할 유형과 지문번호를 다시 확인해보세요)").arg(k, id));
            record(k, id, export_reasons::missing_in_sheet());
            return nullptr;
        }
        const QString& text = it->second.c;
        if (is_unmade_question(text)) {
            log.info(QStringLiteral("%1 - %2: 문제가 없거나 조건에 맞지 않아 추출하지 않습니다.").arg(k, id));
            record(k, id, export_reasons::not_made(text));
            return nullptr;
        }
        if (is_failed_question(text)) {
            log.info(QStringLiteral("%1 - %2: 문제 에러로 추출하지 않습니다. 재출제하세요.").arg(k, id));
            record(k, id, export_reasons::made_with_error(text));
            return nullptr;
        }
        return &it->second;
    };

    // 5. a level sheet
    auto level_pass = [&](const QString& k) {
        const QStringList ids = c.export_list();
        const RowMap rows = read_row_map(wb->sheet(k));
        auto valid_c = [](const QString& q) { return !is_unmade_question(q) && !is_failed_question(q); };
        int valid = 0;
        for (const QString& id : ids)
            if (auto it = rows.find(id); it != rows.end() && valid_c(it->second.c)) ++valid;
        if (valid == 0) {
            log.info(QStringLiteral("[스킵] '%1' 섹션에 유효한 지문이 없어 섹션을 건너뜁니다.").arg(k));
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
        const QString title = QString::number(n) + QStringLiteral(". ") +
                              (c.tagremoval_flag ? k.left(k.indexOf(u'_')).trimmed() : k);
        ExcelToWordConverter::add_titled_paragraph(*doc, QStringLiteral("Heading 1"), title, c.selected_font_for_title);
        int q = 1, p = 0, m = 0;
        for (const QString& id : ids) {
            const SheetRow5* usable = printable_row(k, id, rows);
            if (!usable) continue;
            const SheetRow5& row = *usable;
            const bool numeric = c.passage_number_numeric;
            const QString question_title = numeric ? QString::number(q) + u'.' : id;
            const QString answer_title = numeric ? QString::number(q) + QStringLiteral(". ") + id : id;
            QString question = row.c;
            if (k.contains(QStringLiteral("동반의어문제")) && c.row_needs_two_column)
                question.replace(QStringLiteral("③"), QStringLiteral("\n③"));
            QString name = k;
            name.replace(QStringLiteral("_Normal"), QStringLiteral("_편집"))
                .replace(QStringLiteral("_Hard"), QStringLiteral("_편집"))
                .replace(QStringLiteral("내용일치(한)"), QStringLiteral("내용일치한"))
                .replace(QStringLiteral("무관한 문장"), QStringLiteral("무관한문장"));
            if (!FUNCTION_MAP().count(name)) {
                log.error(QStringLiteral("Function %1 not found in FUNCTION_MAP.").arg(name));
                continue;
            }
            ExcelToWordConverter::add_titled_paragraph(*doc, QStringLiteral("Heading_num"), question_title,
                                                       c.selected_font_for_num);
            EditedRow e = process_question_part(doc.get(), name, {question_title, row.b, question, row.d, row.e}, log,
                                                c.row_needs_two_column);
            c.write_question_layout(*doc, name, k, e);
            doc->body().add_paragraph({}, QStringLiteral("Normal_modified"));
            if (e.answer_part.isEmpty() && !k.contains(QStringLiteral("영작"))) abandon(k, id);
            if (c.naeyongilchi_question_type == NaeyongilchiForm::FiveChoices && k.contains(QStringLiteral("내용일치")))
                ExcelToWordConverter::convert_naeyongilchi_answer(e.answer_part, e.explanation_part);
            sections_dict[title].push_back({answer_title, e.answer_part, e.explanation_part});
            ++p;
            if (numeric) ++q;
            page_break_rule(m, p, valid);
            doc->flush_finished_body();  // the passage is finished: out of memory
        }
        ++n;
        return true;
    };

    // 6. a 동형문제 sheet
    auto same_form_pass = [&](const QString& r) {
        if (!wb->has_sheet(r)) return;
        const QStringList ids = c.export_list();
        const QString title = QString::number(n) + QStringLiteral(". ") + r;
        ExcelToWordConverter::add_titled_paragraph(*doc, QStringLiteral("Heading 1"), title, c.selected_font_for_title);
        const RowMap rows = read_row_map(wb->sheet(r));
        int valid = 0;
        for (const QString& id : ids)
            if (auto it = rows.find(id);
                it != rows.end() && !is_unmade_question(it->second.c) && !is_failed_question(it->second.c))
                ++valid;
        int q = 1, p = 0, m = 0;
        for (const QString& id : ids) {
            const SheetRow5* usable = printable_row(r, id, rows);
            if (!usable) continue;
            const SheetRow5& row = *usable;  // "재출제 중..." is left out as in the level sheets
            const bool numeric = c.passage_number_numeric;
            const QString question_title = numeric ? QString::number(q) + u'.' : id;
            const QString answer_title = numeric ? QString::number(q) + QStringLiteral(". ") + id : id;
            ExcelToWordConverter::add_titled_paragraph(*doc, QStringLiteral("Heading_num"), question_title,
                                                       c.selected_font_for_num);
            const EditedRow e = process_question_part(doc.get(), QStringLiteral("동형문제_편집"),
                                                      {question_title, row.b, row.c, row.d, row.e}, log,
                                                      c.row_needs_two_column);
            if (!e.passage.isEmpty())
                c.apply_bold_underline_to_paragraph(c.create_bordered_paragraph(*doc), e.passage.split(u'\n'));
            const QStringList lines = e.question_part.split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i)
                c.add_paragraph_with_formatting동형문제(*doc, lines[i], QStringLiteral("Normal_modified"), false, i == 0);
            doc->body().add_paragraph({}, QStringLiteral("Normal_modified"));
            if (e.answer_part.isEmpty()) abandon(r, id);
            sections_dict[title].push_back({answer_title, e.answer_part, e.explanation_part});
            ++p;
            if (numeric) ++q;
            page_break_rule(m, p, valid);
            doc->flush_finished_body();
        }
        ++n;
    };

    try {
        for (qsizetype i = 0; i < rows_order.size(); ++i) {
            const QString& r = rows_order[i];
            doc->flush_finished_body();  // what the rows before wrote is finished
            if (!takes_part(r)) continue;
            c.row_needs_two_column = c.should_apply_two_column(r);
            if (c.row_needs_two_column != c.current_column_mode) {
                // After a cover the questions get a section of their own, starting where the
                // cover's page break left off, so the cover page keeps its single column.
                docx::Section s = taken        ? doc->add_section(docx::SectionStart::NewPage)
                                  : from_cover ? doc->add_section(docx::SectionStart::Continuous)
                                               : doc->sections().back();
                c.setup_section(*doc, s, c.row_needs_two_column);
                c.current_column_mode = c.row_needs_two_column;
            }
            taken = true;
            const bool next_changes = i + 1 < rows_order.size() && takes_part(rows_order[i + 1]) &&
                                      c.should_apply_two_column(rows_order[i + 1]) != c.current_column_mode;

            bool level_checked = false;
            for (const QString& level : {QStringLiteral("Normal"), QStringLiteral("Hard")}) {
                if (!checked(r + u'_' + level)) continue;
                level_checked = true;
                const QString k = whole_sheet_row(r) ? r : r + u'_' + level;
                if (!wb->has_sheet(k)) continue;
                if (!level_pass(k)) continue;
                const bool closing = (level == u"Normal" && checked(r + QStringLiteral("_Hard"))) ||
                                     (whole_sheet_row(r) && checked(r));
                if (c.new_page_per_section && closing) ExcelToWordConverter::add_section_break(*doc);
            }
            bool wrote = false;
            if (r.contains(QStringLiteral("동형문제")) && checked(r)) {
                same_form_pass(r);
                wrote = true;
            }
            if (textbook_rows().contains(r) && any_textbook) {
                bool before = false;
                for (qsizetype j = 0; j < i; ++j) before = before || (textbook_rows().contains(rows_order[j]) && checked(rows_order[j]));
                if (!before) {
                    c.write_textbook_block(*doc, *wb, last_state, rows_order, n, sections_dict);
                    ++n;
                    wrote = true;
                }
            } else if (r.contains(QStringLiteral("실전모의고사")) && checked(r)) {
                c.handle_mock_test_문제지(*wb, r, *doc, n, sections_dict);
                ++n;
                wrote = true;
            } else if (r.contains(QStringLiteral("기출문제세트")) && checked(r)) {
                c.handle_past_test_문제지(*wb, r, *doc, n, sections_dict);
                ++n;
                wrote = true;
            }
            if (!level_checked && !wrote) continue;
            bool last = true;
            for (qsizetype j = i + 1; j < rows_order.size(); ++j) last = last && !takes_part(rows_order[j]);
            if (last && c.current_column_mode) continue;
            if (next_changes) continue;
            if (c.new_page_per_section) ExcelToWordConverter::add_section_break(*doc);
        }
    } catch (const Abandoned&) {
        return std::nullopt;
    }

    // 7. the answer part
    const QStringList titles = sections_dict.titles();
    const bool answers_needed = ExcelToWordConverter::should_create_answer_sections(titles);
    if (!answers_needed) {
        remove_trailing_blank_paragraphs(*doc);
        if (doc->sections().size() > 1 && doc->remove_last_section_break()) remove_trailing_blank_paragraphs(*doc);
    } else if (c.separate_answer_key) {
        try {
            doc->save(output_doc);
        } catch (const std::exception& e) {
            log.error(QStringLiteral("Failed to save main document '%1': %2").arg(output_doc, QString::fromUtf8(e.what())));
            return std::nullopt;
        }
        c.process_text_replacement(output_doc);
        const std::optional<QString> key = c._create_answer_document(output_doc, sections_dict, true);
        log.info(QStringLiteral("-------------------\n편집본 추출 완료 (정답지 분리)\n-------------------\n문제 파일: ") +
                 nfc(output_doc) + QStringLiteral("\n정답지: ") + nfc(key.value_or(QString())));
        c.close_export_popup = true;
        return c.export_warnings;
    } else {
        QString last_title = titles.isEmpty() ? QString() : titles.back();
        for (qsizetype i = titles.size(); i-- > 0;)
            if (!ExcelToWordConverter::should_skip_section_in_answers(titles[i])) {
                last_title = titles[i];
                break;
            }
        auto centred_title = [&](const QString& text) {
            docx::Paragraph h = doc->body().add_paragraph({}, QStringLiteral("Heading 1"));
            h.set_alignment(docx::Alignment::Center);
            h.add_run(text).set_size(20);
        };
        c.open_section(*doc, false, docx::SectionStart::OddPage);
        doc->body().add_paragraph(QStringLiteral("\n\n\n\n\n"));
        centred_title(QStringLiteral("정답 및 해설"));
        doc->body().add_page_break();
        c.process_sections_dict_해설지(*doc, sections_dict, last_title);
        c.open_section(*doc, false, docx::SectionStart::OddPage);
        centred_title(QStringLiteral("빠른 정답 찾기"));
        c.빠른정답찾기용(*doc, sections_dict, last_title);
    }

    // 8. saving
    try {
        doc->save(output_doc);
    } catch (const std::exception& e) {
        log.error(QStringLiteral("Failed to save Word document '%1': %2").arg(output_doc, QString::fromUtf8(e.what())));
        return std::nullopt;
    }
    c.process_text_replacement(output_doc);
    log.info(QStringLiteral("-------------------\n편집본 추출 완료\n-------------------\n편집본 경로: ") + nfc(output_doc));
    c.close_export_popup = true;
    return c.export_warnings;
}

}  // namespace word_export
