/*
 * Runs a mock-exam generation. process_excel_실모 calls run_step, which assembles the questions,
 * writes and saves the new sheet, then reads its rows back as MockExamItems, prefixing 동형문제
 * passages with their sample. MocktestGeneration then fetches results, either in batches through
 * the batch processor (retrying rule-breaking results one by one afterwards) or individually with
 * up to kItemTries attempts. Each result is written into the row that still holds its key and
 * occurrence. The workbook is saved after every batch and after every individual write. 작업중단flag,
 * the run's stop request and abandonment are checked between steps; an abandoned run ends
 * silently.
 */
#include "mocktest/mocktest_generation.h"

#include <QRegularExpression>
#include <random>

#include "core/app_state.h"
#include "core/decimal_text.h"
#include "core/platform_names.h"
#include "core/type_tables.h"
#include "generation/api_utils.h"
#include "generation/option_payload.h"
#include "generation/result_rows.h"
#include "platform/numbers.h"
#include "platform/random.h"
#include "platform/xlsx/workbook.h"
#include "core/copyquestion.h"
#include "workbook/run_workbook.h"

namespace mocktest {

namespace {

// Thin wrappers so every message goes to the application logger at its level.
void info(const QString& m) { state::app_logger().info(m); }
void error(const QString& m) { state::app_logger().error(m); }
void warning(const QString& m) { state::app_logger().warning(m); }

// Options, overrides and transformations are stored under this normalized key, not the raw type.
QString storage_key_of(const QString& type) { return tables::_normalize_storage_key(type); }

}  // namespace

// ---- the roads ------------------------------------------------------------------------------

bool MocktestGeneration::stopped() const { return state::작업중단flag || m_.run.stop_requested(); }

// nullopt means the run was abandoned; both processing loops stop on it. Otherwise the Saved value
// says whether the workbook, a recovery copy or nothing got the data.
std::optional<RunWorkbook::Saved> MocktestGeneration::save() {
    if (abandoned()) return std::nullopt;
    // a workbook that cannot be written any more: the exam goes on into the recovery copy
    return book_.save();
}

void MocktestGeneration::reload_if_shown(const QString& sheet_name) { m_.effects.reload_table(sheet_name); }

// Overrides are looked up by the item's exam row and storage key, so moving a row in the composer
// moves its override with it.
std::optional<ojson> MocktestGeneration::override_for(const MockExamItem& item) const {
    return options::_get_manual_override_for_row(m_.selection, item.row, storage_key_of(item.type()));
}

// The "_실모" suffix marks the request as a mock-exam one; the passage sent is request_passage,
// which for 동형문제 carries the sample in front.
generation::PassageRequest MocktestGeneration::request_for(const MockExamItem& item,
                                                           const std::optional<ojson>& row_override) const {
    generation::PassageRequest r;
    r.sheet_type = item.type_level + QStringLiteral("_실모");
    r.passage_id = item.title;
    r.passage = item.request_passage;
    r.custom_prompt = m_.existing_prompt;
    r.ai = m_.selected_ai;
    r.transformation_settings = transformation_settings_of(m_.selection);
    r.override_raw = row_override;
    return r;
}

// Returns false without writing when the run is abandoned or stopped, or when the target row now
// holds a question; true once the row is written.
bool MocktestGeneration::write_row(const QString& sheet_name, const MockExamItem& item, const QString& result,
                                   bool premade, bool paraphrased, const QString& paraphrased_passage) {
    if (abandoned() || state::작업중단flag) return false;
    RunRow row;
    row.cells[1] = sanitize_for_excel(item.key);
    // The paraphrase replaces column B only when the server paraphrased, the text is non-empty and
    // the type allows it; otherwise the sheet passage goes back.
    const bool use_paraphrase = paraphrased && !paraphrased_passage.isEmpty() &&
                                result_rows::should_replace_passage_with_paraphrase(item.type_level);
    row.cells[2] = sanitize_for_excel(use_paraphrase ? paraphrased_passage : item.sheet_passage);
    if (premade) {
        const std::map<char, QString> sections = result_rows::parse_column_data_result(result);
        // Premade data arrives as a column-letter map: 'C' lands in cell 3, 'D' in 4 and so on;
        // empty sections leave their cells out.
        for (const auto& [col, text] : sections)
            if (!text.isEmpty()) row.cells[3 + (col - 'C')] = sanitize_for_excel(text);
    } else {
        const ResultParts parts = parse_mock_result(result, item.type_level);
        // Parsed parts fill columns 3, 4, … in the parser's order.
        for (int i = 0; i < parts.size(); ++i) row.cells[3 + i] = sanitize_for_excel(parts[i]);
    }
    // the row that holds the item's key as the sheet holds it: another program may have
    // moved the exam's rows
    if (!book_.write_row(sheet_name, row, item.occurrence, RunWorkbook::RowIs::Result, item.sheet_key)) {
        // another program put a question into it
        info(result_rows::row_holds_question_line(QStringLiteral("%1 - %2행").arg(sheet_name).arg(item.row), item.title));
        return false;
    }
    book_.set_column_widths(sheet_name, result_rows::result_column_widths());  // A 10, B 80, C 80, D 20, E 50
    return true;
}

// Example: 7 items with batch size 3 give slices [0,3), [3,6) and [6,7). A batch size below 1 is
// treated as 1.
void MocktestGeneration::_process_실모_in_batches(const std::vector<MockExamItem>& items, const QString& sheet_name) {
    BatchProcessor* bp = m_.batch_processor;
    std::vector<MockExamItem> retry;
    std::set<int> retry_rows;
    const int size = std::max(1, bp->batch_size());
    for (size_t start = 0; start < items.size(); start += size) {
        // Stopping before a slice also drops the retry list, so items queued for retry are not
        // fetched again.
        if (stopped()) return;  // the retry list is dropped with the rest
        const size_t end = std::min(items.size(), start + size);
        const int slice_size = static_cast<int>(end - start);
        info(QStringLiteral("\n⚡ 실모 배속 처리 시작: %1개").arg(slice_size));
        bp->clear_batch();
        // preparing the items: a failure here ends the whole generation (thrown on)
        for (size_t i = start; i < end; ++i) {
            const MockExamItem& item = items[i];
            const QString type = item.type();
            const QString sk = storage_key_of(type);
            ojson option = options::get_current_options_for_type(type);
            ojson transformation = ojson::object();
            // A 동형문제 row takes the "[Transform]" settings of its own sample
            // (copy_question_contents keyed by exam row); when that yields nothing, the
            // selection's 동형문제 settings apply.
            if (item.type_level.contains(QStringLiteral("동형문제"))) {
                const ojson samples = m_.selection.value("copy_question_contents", ojson::object());
                const std::string row_key = std::to_string(item.row);
                if (samples.is_object() && samples.contains(row_key) && samples[row_key].is_string())
                    transformation =
                        transformation_from_sample(QString::fromStdString(samples[row_key].get<std::string>()));
                if (transformation.empty()) transformation = transformation_for(m_.selection, QStringLiteral("동형문제"));
            } else {
                transformation = transformation_for(m_.selection, sk);
            }
            if (!transformation.is_object()) transformation = ojson::object();
            // The row's override changes the option payload and its transformation keys overwrite
            // those chosen above.
            if (const auto o = override_for(item)) {
                const ojson raw = o->value("raw", ojson::object());
                option = options::_apply_option_override_to_payload(option, sk, raw);
                const ojson over = options::_extract_transformation_override(sk, raw);
                for (const auto& [k, v] : over.items()) transformation[k] = v;
            }
            bp->add_passage(create_passage_data_from_excel(item.row, item.title, item.request_passage, type,
                                                           item.level() + QStringLiteral("_실모"), option,
                                                           transformation));
            info(QStringLiteral("●%1 - %2행 출제중(%3)").arg(sheet_name).arg(item.row).arg(item.title));
        }
        int written_ok = 0;
        try {
            const ojson body = bp->create_batch_request(m_.session.username, m_.session.user_role, platform_names::platform_identifier(),
                                                        state::currentappver);
            BatchPostOutcome out = m_.services.post_batch(body, m_.session.user_token);
            // A size adjustment is thrown as BatchSizeAdjustmentRequired; any other non-Ok outcome
            // becomes a runtime_error with the server text.
            if (out.kind == BatchPostOutcome::Kind::SizeAdjustment)
                throw api_utils::BatchSizeAdjustmentRequired(out.new_size);
            if (out.kind != BatchPostOutcome::Kind::Ok) throw std::runtime_error(out.error_text.toStdString());
            const std::vector<BatchResult> results = bp->parse_batch_response(out.reply);
            for (size_t i = start; i < end; ++i) {
                const MockExamItem& item = items[i];
                const size_t pos = i - start;
                BatchResult r;
                // Results are matched by position; an item beyond the reply gets "Error", which
                // for 동형문제 fails the section check and is queued for retry, and for other types is
                // written as "Error".
                if (pos < results.size()) {
                    r = results[pos];
                } else {
                    error(QStringLiteral("결과를 찾을 수 없습니다: %1").arg(item.key));
                    r.result = QStringLiteral("Error");
                }
                // An empty result writes nothing but still counts toward progress.
                if (r.result.isEmpty()) {
                    m_.run.advance(1);
                    continue;
                }
                const RetryCheck check = _needs_mock_exam_retry(item.type_level, r.result);
                if (check.retry) {
                    // The row set keeps an item from being queued twice; retried items are not
                    // counted in progress here, as the individual pass counts them.
                    if (retry_rows.insert(item.row).second) retry.push_back(item);
                    warning(QStringLiteral("실모 배속: %1 (%2) 결과가 워크시트 규칙을 충족하지 않아 재처리 대기열에 추가됩니다. "
                                           "사유: %3")
                                .arg(item.title, item.type_level, check.reason));
                    continue;
                }
                if (abandoned() || state::작업중단flag) return;
                if (write_row(sheet_name, item, r.result, r.premadedata_flag, r.paraphrased_flag,
                              r.paraphrased_passage)) {
                    info(QStringLiteral("완료!"));
                    // Written "Error" rows do not count as successes in the slice summary.
                    if (r.result != QStringLiteral("Error")) ++written_ok;
                }
                m_.run.advance(1);
            }
            const std::optional<RunWorkbook::Saved> saved = save();
            if (!saved) return;
            // A failed save is reported with where this batch's results ended up; the run still
            // goes on.
            if (*saved != RunWorkbook::Saved::Workbook)
                error(QStringLiteral("배속 모드 처리 오류: 엑셀 파일을 저장하지 못했습니다: ") + book_.failure() +
                      (*saved == RunWorkbook::Saved::RecoveryCopy
                           ? QStringLiteral(" (이 배치의 결과는 복구 파일에 저장했습니다: %1)").arg(book_.recovery_path())
                           : QStringLiteral(" (이 배치의 결과는 아직 어느 파일에도 저장하지 못했습니다)")));
            // results in no file are not a success
            if (*saved != RunWorkbook::Saved::Nowhere)
                info(QStringLiteral("⚡ 배속 처리 완료: %1/%2개 성공").arg(written_ok).arg(slice_size));
            reload_if_shown(sheet_name);
        } catch (const std::exception& e) {
            error(QStringLiteral("배속 모드 처리 오류: ") + QString::fromUtf8(e.what()));
        }
    }
    // Retries run only after every slice and only when the run was not stopped.
    if (!retry.empty() && !stopped()) {
        warning(QStringLiteral("실모 배속: 재시도 대상 %1개를 개별 모드로 재처리합니다.").arg(retry.size()));
        _process_실모_individually(retry, sheet_name);
    }
}

void MocktestGeneration::_process_실모_individually(const std::vector<MockExamItem>& items, const QString& sheet_name) {
    for (const MockExamItem& item : items) {
        if (stopped()) return;
        info(QStringLiteral("●%1 - %2행 출제중(%3)").arg(sheet_name).arg(item.row).arg(item.title));
        // the row's override goes with each of its requests
        const generation::PassageRequest request = request_for(item, override_for(item));
        std::optional<QString> result;
        bool premade = false;
        bool paraphrased = false;
        QString paraphrased_passage;
        QString reason;
        int errors = 0;
        // A rule-breaking result is turned into "Error" and remembered as the reason, so it counts
        // as a failed attempt. Once a paraphrase is seen it is kept for later attempts.
        for (int attempt = 0; attempt < kItemTries; ++attempt) {
            FetchOutcome f = m_.services.fetch_result(request);
            result = f.result;
            premade = f.premadedata_flag;
            if (f.paraphrased_flag) {
                paraphrased = true;
                paraphrased_passage = f.paraphrased_passage;
            }
            const RetryCheck check = _needs_mock_exam_retry(item.type_level, result);
            if (check.retry) {
                warning(QStringLiteral("실모 개별: %1 (%2) 결과가 워크시트 규칙을 만족하지 않아 재시도합니다. 사유: %3")
                            .arg(item.title, item.type_level, check.reason));
                reason = check.reason;
                result = QStringLiteral("Error");
                premade = false;
            }
            // A missing result also ends the attempts, since nullopt differs from "Error"; nothing
            // is written for it below.
            if (result != std::optional<QString>(QStringLiteral("Error"))) break;
            ++errors;
            if (abandoned()) break;
        }
        // Only when every attempt failed; an abandoned run breaks out earlier and skips this
        // message.
        if (errors == kItemTries)
            info(QStringLiteral("%1행-%2: GPT가 문제를 제대로 출제하지 못하여 에러가 발생했습니다.%3")
                     .arg(item.row)
                     .arg(item.title)
                     .arg(reason.isEmpty() ? QString() : QStringLiteral(" (마지막 오류: ") + reason + QStringLiteral(")")));
        // A result of "Error" after all attempts is still written into the row.
        if (result && !abandoned() && !state::작업중단flag) {
            const bool use_paraphrase = paraphrased && !paraphrased_passage.isEmpty() &&
                                        result_rows::should_replace_passage_with_paraphrase(item.type_level);
            const QString to_write = use_paraphrase ? paraphrased_passage : item.sheet_passage;
            info(QStringLiteral("\n>>> [Individual Mode] Writing to Excel: row=%1").arg(item.row));
            info(QStringLiteral(">>> passage_id=%1, 유형=%2").arg(item.key, item.type_level));
            info(QStringLiteral(">>> passage_to_write preview: %1...").arg(to_write.left(80)));
            info(QStringLiteral(">>> result preview: %1...").arg(result->left(80)));
            if (write_row(sheet_name, item, *result, premade, paraphrased, paraphrased_passage)) {
                info(QStringLiteral("완료!"));
                // Each written row is saved at once; a run abandoned at this point ends the loop.
                if (!save()) return;
                reload_if_shown(sheet_name);
            }
        }
        m_.run.advance(1);
    }
}

// ---- the step ---------------------------------------------------------------------------------

namespace {

// Setting 작업중단flag makes the run count as stopped, so the caller writes no sheet.
void refuse(MocktestRun& m, const Assembly& a) {
    m.effects.show_box(QStringLiteral("error"), a.box_title, a.box_text);
    for (const QString& line : a.error_lines) error(line);
    state::작업중단flag = true;
}

// A run that already completed something does nothing. An invalid 총문항수 throws, which
// process_excel_실모 turns into an error box.
void run_step(RunWorkbook& book, bool 수동flag, MocktestRun& m) {
    auto abandoned = [&m] { return m.run.abandoned(); };
    if (m.completion_count != 0) return;
    const xlsx::Workbook& wb = book.book();
    const Queue queue = read_queue(wb);

    Assembly a;
    if (!수동flag) {
        const ojson& sel = m.selection;
        const ojson total = sel.value("총문항수", ojson());
        int n = 0;
        if (total.is_number_integer()) {
            // Example: a 총문항수 beyond the int range is clamped instead of wrapping.
            n = numbers::clamped<int>(total.get<long long>());  // past int: more than any queue holds
        } else {
            bool ok = false;
            // Anything other than an integer or a string holding one, null included, throws here.
            const QString t = total.is_string() ? QString::fromStdString(total.get<std::string>()).trimmed() : QString();
            n = t.toInt(&ok);
            if (!ok) throw std::invalid_argument(decimal_text::not_a_whole_number(t).toStdString());
        }
        const QStringList ids = get_passage_ids(sel, "entered_titles");
        const QStringList tls =
            automatic_type_levels(sel.value("실모entry_vars", ojson::object()), sel.value("실모checkbox_vars", ojson::object()));
        const PairSet earlier = earlier_pairs(wb);
        // One draw of the shared engine seeds the local generator used for both the shuffle and
        // the picks.
        a = rng::with_engine([&](rng::Engine& e) {
            std::mt19937_64 random(e());
            return assemble_automatic(n, ids, tls, queue, earlier, random);
        });
    } else {
        a = assemble_manual(m.selection, queue);
    }
    if (!a.ok) {
        refuse(m, a);
        return;
    }
    if (a.passages_repeat) info(QStringLiteral("지문이 필요 시 반복 사용될 수 있습니다."));

    // the sheet, written and saved before any request
    if (abandoned()) return;
    // Named before make_sheet, so earlier_pairs above never saw this sheet.
    const QString sheet_name = next_mocktest_sheet_name(wb.sheet_names());
    book.make_sheet(sheet_name);
    {
        // each key's rows in order: a passage may come back in the same type
        std::map<QString, int> seen;
        for (const AssembledQuestion& q : a.questions) {
            RunRow row;
            row.cells = {{1, MocktestItemKey::make(q.title, q.type_level)}, {2, q.text}};
            // Repeated keys are numbered 1, 2, … so later writes can find the right one of several
            // identical rows.
            book.write_row(sheet_name, row, ++seen[row.key()], RunWorkbook::RowIs::Layout);
        }
        book.set_column_widths(sheet_name, {{1, 10}, {2, 80}, {3, 80}, {4, 20}, {5, 60}});
    }
    book.save();
    m.effects.refresh_sheet_selector();
    // looked up after the save: one that read the file again replaced the sheets
    const xlsx::Sheet& sheet = wb.sheet(sheet_name);

    // the items
    const QStringList plain = [&] {
        QStringList p;
        const char* key = m.selection.contains("original_titles") ? "original_titles" : "entered_titles";
        if (m.selection.contains(key) && m.selection[key].is_array())
            for (const auto& v : m.selection[key]) p << (v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString());
        return p;
    }();
    const ojson samples = m.selection.value("copy_question_contents", ojson::object());
    std::vector<MockExamItem> items;
    std::map<QString, int> occurrences;
    const int last = sheet.max_row();
    // Row i is taken as question i, which holds because the layout was written from row 1 in
    // order.
    for (int i = 1; i <= last; ++i) {
        if (state::abort_flag || abandoned()) break;
        const QString a_text = sheet.text(i, 1);
        // Blank column-A rows are neither items nor counted among occurrences.
        if (a_text.trimmed().isEmpty()) continue;
        // every row of the key counts, as the sheet was laid out: a row without text is no
        // item but keeps its place among its key's rows
        const int occurrence = ++occurrences[a_text];
        const QString key = a_text.trimmed();
        const MocktestItemKey k = MocktestItemKey::parse(key);
        // For a manual exam the marking key uses the row's original title, so a text edited before
        // renaming is still found.
        const QString marking_key = 수동flag ? MocktestItemKey::make(plain.value(i - 1), k.type_level) : key;
        auto& marked = manual_edited_texts();
        const QString text = marked.contains(marking_key) ? marked.value(marking_key) : sheet.text(i, 2);
        // The occurrence was already counted, keeping later rows of the same key in their places.
        if (text.isEmpty()) continue;
        MockExamItem item;
        item.row = i;
        item.occurrence = occurrence;
        item.sheet_key = a_text;
        item.key = key;
        item.title = k.title;
        item.type_level = k.type_level;
        item.sheet_passage = text;
        item.request_passage = text;
        if (k.type_level.contains(QStringLiteral("동형문제"))) {
            const std::string row_key = std::to_string(i);
            QString sample;
            if (samples.is_object() && samples.contains(row_key) && samples[row_key].is_string()) {
                // The stored sample loses its "[Transform]" block before being sent; its settings
                // travel as the transformation instead.
                sample = strip_transform_block(QString::fromStdString(samples[row_key].get<std::string>()));
            } else {
                // Without a row sample the last saved one is loaded; if that fails, run_step ends
                // here and the laid-out sheet stays without results.
                if (!copy_question_samples().load_last_copy_question(m.effects.sample_box())) return;
                sample = copy_question_samples().로딩된동형문제샘플();
            }
            item.request_passage = sample + QStringLiteral("\n\n#Your Passage\n") + text;
        }
        items.push_back(item);
    }

    if (items.empty()) {
        error(QStringLiteral("처리할 지문이 없습니다."));
        state::작업중단flag = true;
        return;
    }
    m.run.add_total(static_cast<int>(items.size()));
    MocktestGeneration gen(book, m);
    // Batches are used only with a batch processor and at least batch_min_size items.
    if (m.batch_processor && static_cast<int>(items.size()) >= m.batch_min_size)
        gen._process_실모_in_batches(items, sheet_name);
    else
        gen._process_실모_individually(items, sheet_name);

    if (abandoned()) return;
    // A stopped run keeps the manually edited texts and leaves the progress stopped; the sheet is
    // not shown.
    if (state::abort_flag || state::작업중단flag) {
        error(QStringLiteral("\n★실전모의고사 출제가 중단되었습니다.★\n\n중단된 실전모의고사는 자동으로 이어서 출제되지 않습니다. "
                             "메인창에서 개별 문항을 더블클릭 후 '문제 재출제' 버튼을 눌러서 개별적으로 재출제하세요."));
        m.run.stop_progress();
        return;
    }
    info(QStringLiteral("실전모의고사 출제 완료."));
    // Edited texts are cleared only after a complete run.
    manual_edited_texts().clear();
    m.effects.show_sheet(sheet_name);
}

}  // namespace

void process_excel_실모(RunWorkbook& book, bool 수동flag, MocktestRun& m) {
    // A fresh run clears a stop left by an earlier one; an abandoned run keeps it.
    if (!m.run.abandoned()) state::작업중단flag = false;
    try {
        run_step(book, 수동flag, m);
    } catch (const std::exception& e) {
        // Errors of an abandoned run are dropped without a box.
        if (m.run.abandoned()) return;
        m.effects.show_box(QStringLiteral("error"), QStringLiteral("Error"),
                           QStringLiteral("An error occurred: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace mocktest
