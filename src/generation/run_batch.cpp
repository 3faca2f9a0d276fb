// The batch road of a run: queues of (passage, type) jobs sent in slices to /process_batch.
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "generation/process_result_from_flask.h"
#include "core/platform_names.h"
#include "generation/result_rows.h"
#include "generation/run_driver.h"
#include "generation/option_payload.h"
#include "platform/sleeper.h"
#include "platform/xlsx/workbook.h"
#include "core/copyquestion.h"
#include "core/app_state.h"
#include "workbook/project_workbook.h"
#include "core/type_tables.h"

namespace {

const QString kQueue = QStringLiteral("대기열");

// Returns everything before the first underscore, or the whole text when there is none:
// "동반의어문제1_Normal" gives "동반의어문제1".
QString before_underscore(const QString& s) {
    const qsizetype i = s.indexOf(u'_');
    return i < 0 ? s : s.left(i);
}

// Gets the bare name of a sheet type by cutting at the first underscore, removing every
// whitespace-number-회 suffix and trimming, so "동형문제 2회_Normal" gives "동형문제". The regex is built
// once and never freed, so it outlives static destruction.
QString base_name_of(const QString& sheet_type) {
    static const auto& numbered = *new QRegularExpression(QStringLiteral("\\s\\d+회"));
    QString b = before_underscore(sheet_type);
    b.remove(numbered);
    return b.trimmed();
}

}  // namespace

// Both difficulty suffixes are removed first, so a key "X_Hard" is looked up as "X". A type
// missing from the 문제 table gets an empty object, and so do 빈칸암기 and 동형문제.
ojson RunDriver::transformation_for_sheet_type(const QString& sheet_type) const {
    QString type = sheet_type;
    type.remove(QStringLiteral("_Normal"));
    type.remove(QStringLiteral("_Hard"));
    if (!tables::문제rows.contains(type) || type == QStringLiteral("빈칸암기") || type == QStringLiteral("동형문제"))
        return ojson::object();
    // The stripped type is normalized to its storage key before it is looked up in the collected
    // data.
    return transformation_for(collected_data_, tables::_normalize_storage_key(type));
}

// Returns none when the job must not be queued: the row rule on the target sheet says the result
// is not to be made, or no passage is found, or the passage found is empty. A manual edit stored
// under the id and manual_type takes the place of the passage sheet's text. An empty manual_type
// never consults the manual edits.
std::optional<QString> RunDriver::batch_passage(const RunWorkbook& book, const QString& sheet_name, const QString& id,
                                                const QString& passage_sheet, const QString& manual_type) const {
    const xlsx::Workbook& wb = book.book();
    // The row rule is asked first, so an id whose row already holds a question costs no passage
    // lookup and is never sent.
    if (!result_rows::should_insert_result(id, wb.sheet(sheet_name)).insert) return std::nullopt;
    const QString manual_key = ManualEditedTexts::key(id, manual_type);
    std::optional<QString> passage;
    if (!manual_type.isEmpty() && manual_edited_texts().contains(manual_key))
        passage = manual_edited_texts().value(manual_key);
    else
        passage = project_workbook::find_passage_in_sheet(wb.sheet(passage_sheet), id);
    if (!passage || passage->isEmpty()) return std::nullopt;
    return passage;
}

// Queues 한글해석 for every textbook id. collect_cross_sheet_batch_queue joins that translation onto
// the 한줄해석연습 and 한줄영작연습 passages. The target sheet is fetched or made before the queue sheet is
// checked, so it exists even when nothing is queued.
std::vector<RunDriver::BatchQueueItem> RunDriver::collect_한글해석_batch_queue(RunWorkbook& book) {
    std::vector<BatchQueueItem> queue;
    info(QStringLiteral("'한줄해석연습/한줄영작연습'을 배속 처리하기 위해 '한글해석'을 먼저 제작합니다. (이미 있는 경우 스킵)"));
    const QString type = QStringLiteral("한글해석");
    const QString name = sheet_for(book, type);
    if (!book.book().has_sheet(kQueue)) return queue;
    const ojson option = options::get_current_options_for_type(type);
    const ojson transformation = transformation_for(collected_data_, type);
    for (const QString& id : ids_교재_) {
        if (stop_requested()) break;
        // The empty manual type keeps manual edits out of 한글해석 passages.
        if (const auto passage = batch_passage(book, name, id, kQueue, QString()))
            queue.push_back({id, *passage, type, name, option, transformation, kQueue, std::nullopt});
    }
    return queue;
}

// Queues each checked key not named in `never`, over the ids of its category, with options and
// transformation read once per type. Bare names in `own_sheet` read passages from the sheet of
// that name, and all others read from 대기열. A type whose passage sheet is missing is skipped whole,
// though its target sheet was already made.
std::vector<RunDriver::BatchQueueItem> RunDriver::collect_cross_sheet_batch_queue(const CheckboxStates& combined,
                                                                                   RunWorkbook& book) {
    std::vector<BatchQueueItem> queue;
    static const auto& never =
        *new QStringList{QStringLiteral("동형문제"), QStringLiteral("음성파일"), QStringLiteral("영영정의문제"),
                         QStringLiteral("동반의어문제1"), QStringLiteral("동반의어문제2")};
    static const auto& own_sheet = *new QStringList{QStringLiteral("동반의어"), QStringLiteral("영영정의"),
                                                    QStringLiteral("커스텀"), QStringLiteral("요약문")};
    for (const auto& [key, checked] : combined) {
        if (stop_requested()) break;
        if (!checked) continue;
        // Only the part before the underscore is compared, so "동반의어문제1_Normal" is left out just as
        // "동반의어문제1" is.
        if (never.contains(before_underscore(key))) continue;
        const QStringList& ids = ids_for(category_of(key));
        if (ids.isEmpty()) continue;
        const QString sheet_type = tables::sheet_name_for_key(key);
        const QString name = sheet_for(book, sheet_type);
        const QString base = base_name_of(sheet_type);
        const QString passage_sheet = own_sheet.contains(base) ? base : kQueue;
        const xlsx::Workbook& wb = book.book();
        if (!wb.has_sheet(passage_sheet)) continue;
        const ojson option = options::get_current_options_for_type(sheet_type);
        const ojson transformation = transformation_for_sheet_type(sheet_type);
        for (const QString& id : ids) {
            if (stop_requested()) break;
            // The bare name also serves as the manual-edit type, so edits recorded for "커스텀" reach
            // every numbered 커스텀 sheet.
            std::optional<QString> passage = batch_passage(book, name, id, passage_sheet, base);
            if (!passage) continue;
            // For the two 한줄 types, the same id's 한글해석 text is appended after a "[해석]" marker.
            // batch_result_row keeps that block because both names are in its needs_translation
            // list. Without a translation the passage goes alone.
            if ((base == QStringLiteral("한줄해석연습") || base == QStringLiteral("한줄영작연습")) &&
                wb.has_sheet(QStringLiteral("한글해석"))) {
                auto translation = project_workbook::find_passage_in_sheet(wb.sheet(QStringLiteral("한글해석")), id, 2);
                if (translation && !translation->isEmpty()) *passage += QStringLiteral("\n\n[해석]\n") + *translation;
            }
            // No original passage is kept here, so column B is later built from the sent text,
            // joined translation included.
            queue.push_back({id, *passage, sheet_type, name, option, transformation, passage_sheet, std::nullopt});
        }
    }
    return queue;
}

// Queues 동형문제 only when the exact key "동형문제" is checked and a sample loads into the sample box.
// Each job sends the sample, then "#Your Passage", then the passage. The bare passage is kept as
// original_passage, so column B shows it without the sample.
std::vector<RunDriver::BatchQueueItem> RunDriver::collect_동형문제_batch_queue(const CheckboxStates& combined,
                                                                               RunWorkbook& book) {
    std::vector<BatchQueueItem> queue;
    bool checked = false;
    for (const auto& [key, on] : combined)
        if (key == QStringLiteral("동형문제") && on) checked = true;
    if (!checked) return queue;
    if (!copy_question_samples().load_last_copy_question(ui_.sample_box())) {
        warning(QStringLiteral("동형문제 샘플이 없어 배속 모드를 건너뜁니다."));
        return queue;
    }
    const QString type = QStringLiteral("동형문제");
    const QString name = sheet_for(book, type);
    if (!book.book().has_sheet(kQueue)) return queue;
    const ojson option = options::get_current_options_for_type(type);
    ojson transformation = transformation_for(collected_data_, type);
    // When the collected data has no transformation for 동형문제, the saved settings' "동형문제" object is
    // used if it is an object; otherwise the empty one stays.
    if (transformation.empty()) {
        const ojson all = options::load_transformation_settings();
        if (all.is_object() && all.contains("동형문제") && all["동형문제"].is_object()) transformation = all["동형문제"];
    }
    const QString sample = copy_question_samples().로딩된동형문제샘플();
    for (const QString& id : ids_문제_) {
        // This loop ends only on the abort flag or a hard stop, not on the other stop checks the
        // collectors use.
        if (state::abort_flag || hard_stopped()) break;
        if (const auto passage = batch_passage(book, name, id, kQueue, type))
            queue.push_back({id, sample + QStringLiteral("\n\n#Your Passage\n") + *passage, type, name, option,
                             transformation, kQueue, *passage});
    }
    return queue;
}

// Column B starts as the passage. It is replaced by the server's paraphrase when the reply is
// flagged paraphrased, carries a non-empty paraphrase, and the type allows it. It is then cut
// before "[해석]" unless the sheet type contains a needs_translation name. Every return sets
// *refusal, so callers must pass a pointer.
std::optional<RunRow> RunDriver::batch_result_row(const QString& passage_id, const BatchResult& result,
                                                  const QString& sheet_type, const QString& passage_text,
                                                  result_rows::RowRefusal* refusal) {
    static const auto& needs_translation =
        *new QStringList{QStringLiteral("지문분석"), QStringLiteral("직독직해"),     QStringLiteral("한글해석"),
                         QStringLiteral("단어정리"), QStringLiteral("한줄영작연습"), QStringLiteral("한줄해석연습")};
    QString b = passage_text;
    if (result.paraphrased_flag && !result.paraphrased_passage.isEmpty() &&
        result_rows::should_replace_passage_with_paraphrase(sheet_type))
        b = result.paraphrased_passage;
    bool keeps = false;
    // This is a substring match, so suffixed or numbered sheet types such as "한글해석_Normal" also
    // keep their translation block.
    for (const QString& n : needs_translation) keeps = keeps || sheet_type.contains(n);
    // Everything from the marker on is dropped and the rest trimmed, so "text\n\n[해석]\nX" leaves
    // "text".
    if (b.contains(QStringLiteral("[해석]")) && !keeps) b = b.left(b.indexOf(QStringLiteral("[해석]"))).trimmed();

    QStringList parts = process_result_based_on_sheet_type(result.result, sheet_type, b);
    // The question check runs before the raw-text fallback below, so a reply whose question part
    // is missing fails instead of being stored raw.
    if (result_rows::question_part_missing(sheet_type, parts)) {
        *refusal = result_rows::RowRefusal::NoQuestion;
        return std::nullopt;
    }
    bool all_blank = true;
    for (const QString& p : parts) all_blank = all_blank && p.trimmed().isEmpty();
    // When the parser gives no part with text, the raw reply is stored in column C with D and E
    // empty.
    if (parts.isEmpty() || all_blank) {
        warning(sheet_type + QStringLiteral(" - 배치 처리 결과가 비어 있어 원본 텍스트를 그대로 저장합니다. passage_id=") +
                passage_id);
        parts = QStringList{result.result, QString(), QString()};
    }
    // the batch road leaves its cells unwrapped
    std::optional<RunRow> row = result_rows::result_cells(passage_id, b, parts, false);
    *refusal = row ? result_rows::RowRefusal::None : result_rows::RowRefusal::TooLong;
    return row;
}

// Sends the queue in slices of the processor's batch size and returns the number of rows written.
// The cursor `at` carries the position, slice number, per-slice network retries and re-sign-in
// count, and after_post picks the next step. The size is read again every pass, so a
// server-adjusted size applies from the resend on, while slices_total keeps the first count. For
// example, 23 jobs at size 10 announce 3 slices.
int RunDriver::process_cross_sheet_batches(const std::vector<BatchQueueItem>& queue, RunWorkbook& book) {
    if (queue.empty()) {
        info(QStringLiteral("처리할 지문이 없습니다."));
        return 0;
    }
    BatchCursor at;
    at.bp = s_.batch_processor();
    if (!at.bp) return 0;
    at.n = static_cast<int>(queue.size());
    // The whole queue is added to the progress total up front. Slices that end with a reply, or
    // fail into the second pass, advance it by their full length.
    run_.add_total(at.n);
    const long long first_size = std::max(1, at.bp->batch_size());
    at.slices_total = static_cast<int>((at.n + first_size - 1) / first_size);
    info(QString());
    info(QStringLiteral("⚡⚡⚡ 크로스 시트 배속 모드 시작: 총 %1 문제를 %2개 배치로 처리합니다 ⚡⚡⚡").arg(at.n).arg(at.slices_total));

    int written = 0;
    while (at.index < at.n) {
        if (stop_requested()) break;
        // A slice holds at least one job and never runs past the end of the queue.
        at.len = std::min(std::max(1, at.bp->batch_size()), at.n - at.index);
        const BatchPostOutcome out = post_slice(queue, at);
        const SliceStep step = after_post(out, queue, at);
        if (step == SliceStep::Resend) continue;
        if (step == SliceStep::EndRoad) break;
        if (step == SliceStep::Reply) {
            written += write_slice_results(out.reply, queue, at, book);
            // Each replied slice is saved, and its sheets reloaded, before the next slice is sent,
            // unless the run was abandoned.
            if (!abandoned()) save_and_reload_slice(queue, at, book);
        }
        // Retries are counted per slice, so the counter is dropped once the slice is finished or
        // failed.
        at.network_retries.erase(at.slice_no);
        at.index += at.len;
        ++at.slice_no;
    }
    info(QString());
    info(QStringLiteral("⚡ 크로스 시트 배속 모드 완료: %1/%2개 처리됨").arg(written).arg(at.n));
    return written;
}

// clear_batch runs first, so a resent slice carries only its own passages. The log line names each
// distinct sheet type of the slice once. The post carries the session's user, role, platform
// identifier and app version, and is sent with the user's token.
BatchPostOutcome RunDriver::post_slice(const std::vector<BatchQueueItem>& queue, const BatchCursor& at) {
    QStringList types;
    for (int i = at.index; i < at.index + at.len; ++i)
        if (!types.contains(queue[i].sheet_type)) types << queue[i].sheet_type;
    info(QString());
    info(QStringLiteral("배치 %1/%2 처리 중... (%3 문제, 유형: %4)")
             .arg(at.slice_no + 1)
             .arg(at.slices_total)
             .arg(at.len)
             .arg(types.join(QStringLiteral(", "))));

    at.bp->clear_batch();
    for (int i = at.index; i < at.index + at.len; ++i) {
        const auto [유형, 난이도] = split_type_level(queue[i].sheet_type);
        // Each passage is titled by batch_title of its id and type. write_slice_results finds the
        // reply items by the same title, so the two must stay in step.
        at.bp->add_passage(create_passage_data_from_excel(std::nullopt, batch_title(queue[i].passage_id, queue[i].sheet_type),
                                                          queue[i].passage_text, 유형, 난이도, queue[i].option,
                                                          queue[i].transformation_data));
    }
    const generation::SessionSnapshot session = s_.session();
    const ojson body = at.bp->create_batch_request(session.username, session.user_role,
                                                   platform_names::platform_identifier(), state::currentappver);
    return s_.post_batch(body, session.user_token);
}

// Ok goes on to read the reply. A size adjustment applies the new size (at least 1) and resends
// the same slice. A lost connection waits and resends, at most 5 times per slice. Unauthorized
// turns to re-sign-in. Other errors, and a connection still lost after 5 retries, fail the slice
// into the second pass and advance progress by its length.
RunDriver::SliceStep RunDriver::after_post(const BatchPostOutcome& out, const std::vector<BatchQueueItem>& queue,
                                           BatchCursor& at) {
    using K = BatchPostOutcome::Kind;
    switch (out.kind) {
    case K::Ok:
        return SliceStep::Reply;
    case K::SizeAdjustment: {
        const int new_size = std::max(1, out.new_size);
        info(QStringLiteral("조정된 배치 크기(%1)로 현재 배치를 다시 시도합니다.").arg(new_size));
        s_.apply_dynamic_batch_size(new_size);
        return SliceStep::Resend;
    }
    case K::Network: {
        int& k = at.network_retries[at.slice_no];
        if (k < 5) {
            // The waits before retries 1 to 5 are 5, 8, 11, 14 and 17 seconds.
            const int delay = 5 + 3 * k;
            ++k;
            warning(QStringLiteral("⚠️ 서버 연결 끊김 - 재시도 %1/%2 (%3초 대기)").arg(k).arg(5).arg(delay));
            default_sleeper()->sleep_seconds(delay);
            return SliceStep::Resend;
        }
        error(QStringLiteral("배치 %1/%2 처리 실패: 서버 연결 %3회 재시도 후에도 실패").arg(at.slice_no + 1).arg(at.slices_total).arg(5));
        slice_failed(queue, at);
        run_.advance(at.len);
        return SliceStep::NextSlice;
    }
    case K::Stopped:
        // the run's thread is asked to stop (the program ends): the slice is not sent again
        return SliceStep::EndRoad;
    case K::Unauthorized:
    case K::Other:
        break;
    }
    // Both error kinds log the outcome's text, then the trace when one was given, otherwise the
    // text a second time.
    error(QStringLiteral("배치 %1/%2 처리 중 오류: ").arg(at.slice_no + 1).arg(at.slices_total) + out.error_text);
    error(out.trace.isEmpty() ? out.error_text : out.trace);
    if (out.kind == K::Unauthorized) return after_unauthorized(queue, at);
    slice_failed(queue, at);
    run_.advance(at.len);
    return SliceStep::NextSlice;
}

// An expired sign-in: up to two silent re-sign-ins resend the slice; otherwise the slice is
// kept for the second pass and the batch road ends.
RunDriver::SliceStep RunDriver::after_unauthorized(const std::vector<BatchQueueItem>& queue, BatchCursor& at) {
    const QString lost = QStringLiteral("처리 중단된 %1개 지문은 재처리 대기열에 저장되었습니다.").arg(at.len);
    // at.relogins is counted over the whole road, not per slice, so a third expiry ends the road
    // even when the earlier re-sign-ins succeeded.
    if (at.relogins >= 2) {
        warning(QStringLiteral("⚠️ 재로그인 최대 시도 횟수(%1회) 초과").arg(2));
        ui_.show_box_and_wait(QStringLiteral("warning"), QStringLiteral("인증 오류"),
                              QStringLiteral("여러 번의 재로그인 시도에도 불구하고 인증에 실패했습니다.\n\n") + lost +
                                  QStringLiteral("\n프로그램을 종료하고 다시 시작해주세요."));
        record_failed_items(queue, at);
        batch_road_ended_ = true;
        return SliceStep::EndRoad;
    }
    ++at.relogins;
    warning(QStringLiteral("⚠️ 토큰 만료 감지 - 자동 재로그인 시도 중... (시도 %1/%2)").arg(at.relogins).arg(2));
    if (s_.silent_relogin()) {
        info(QStringLiteral("✅ 자동 재로그인 성공! 배치를 다시 시도합니다."));
        // The processor is fetched again after signing in. When none comes back, the road ends at
        // once.
        at.bp = s_.batch_processor();
        if (!at.bp) {
            batch_road_ended_ = true;
            return SliceStep::EndRoad;
        }
        return SliceStep::Resend;
    }
    ui_.show_box_and_wait(QStringLiteral("warning"), QStringLiteral("인증 만료"),
                          QStringLiteral("로그인 세션이 만료되었습니다.\n자동 재로그인에 실패했습니다.\n\n") + lost +
                              QStringLiteral("\n다시 로그인한 후 '재처리' 버튼을 눌러주세요."));
    record_failed_items(queue, at);
    warning(QStringLiteral("⚠️ 토큰 만료로 배치 처리를 중단합니다. 재로그인 후 재처리를 실행하세요."));
    batch_road_ended_ = true;
    return SliceStep::EndRoad;
}

// Marks each job of the current slice as a failed passage for the second pass. After a hard stop
// nothing is recorded.
void RunDriver::record_failed_items(const std::vector<BatchQueueItem>& queue, const BatchCursor& at) {
    if (hard_stopped()) return;
    for (int i = at.index; i < at.index + at.len; ++i) _track_error_passage(queue[i].sheet_type, queue[i].passage_id);
}

void RunDriver::slice_failed(const std::vector<BatchQueueItem>& queue, const BatchCursor& at) {
    record_failed_items(queue, at);
    if (hard_stopped())
        info(QStringLiteral("강제 종료 감지 - 재처리 대기열에 추가하지 않습니다."));
    else
        warning(QStringLiteral("⚠️ 배치 %1/%2의 %3개 지문이 재처리 대기열에 추가되었습니다.")
                    .arg(at.slice_no + 1)
                    .arg(at.slices_total)
                    .arg(at.len));
}

// Writes the reply items by matching titles. A job whose title is missing, or whose status is not
// "success", becomes a failed passage. Progress advances once per job, and on an exception by the
// jobs not yet handled, so the slice always adds its full length.
int RunDriver::write_slice_results(const ojson& reply, const std::vector<BatchQueueItem>& queue, const BatchCursor& at,
                                   RunWorkbook& book) {
    if (hard_stopped()) info(QStringLiteral("강제 종료 감지 - 이 배치의 결과는 저장하지 않습니다."));
    std::map<QString, BatchResult> by_title;
    // When a title comes twice in the reply, the later item wins.
    for (BatchResult& r : at.bp->parse_batch_response(reply)) by_title[r.title] = r;
    int written = 0;
    int handled = 0;
    try {
        for (int i = at.index; i < at.index + at.len; ++i, ++handled) {
            const BatchQueueItem& item = queue[i];
            auto it = by_title.find(batch_title(item.passage_id, item.sheet_type));
            if (it == by_title.end()) {
                error(QStringLiteral("✗ %1 (%2): 결과를 찾을 수 없습니다").arg(item.passage_id, item.sheet_type));
                if (!hard_stopped()) _track_error_passage(item.sheet_type, item.passage_id);
            } else if (it->second.status != QStringLiteral("success")) {
                const QString text = it->second.result.isEmpty() ? QStringLiteral("Unknown error") : it->second.result;
                error(QStringLiteral("✗ %1 (%2): 실패 - ").arg(item.passage_id, item.sheet_type) + text);
                if (!hard_stopped()) _track_error_passage(item.sheet_type, item.passage_id);
            } else if (hard_stopped()) {
                info(QStringLiteral("✗ %1 (%2): 강제 중단 - 결과 저장하지 않음").arg(item.passage_id, item.sheet_type));
                info(QStringLiteral("✓ %1 (%2): 완료").arg(item.passage_id, item.sheet_type));
            } else if (store_batch_item(item, it->second, book)) {
                ++written;
            }
            run_.advance(1);
        }
    } catch (const std::exception& e) {
        error(QStringLiteral("배치 %1/%2 처리 중 오류: ").arg(at.slice_no + 1).arg(at.slices_total) + QString::fromUtf8(e.what()));
        error(QString::fromUtf8(e.what()));
        slice_failed(queue, at);
        run_.advance(at.len - handled);  // every item of the slice counts, whatever became of it
    }
    return written;
}

// A successful item's row: the premade result as it stands, or the parsed reply. A row that
// is not written makes the item a failed passage.
bool RunDriver::store_batch_item(const BatchQueueItem& item, const BatchResult& result, RunWorkbook& book) {
    // Column B uses the kept bare passage when there is one (동형문제), otherwise the text that was
    // sent.
    const QString passage = item.original_passage.value_or(item.passage_text);
    std::optional<RunRow> row;
    // The refusal starts as TooLong, so a premade row that cannot be made reports a cell too long.
    // batch_result_row overwrites it on the parsed road.
    result_rows::RowRefusal refusal = result_rows::RowRefusal::TooLong;
    if (result.premadedata_flag) {
        // A premade result without a C section is refused before any row is made.
        if (!result_rows::parse_column_data_result(result.result).count('C')) {
            error(QStringLiteral("✗ %1 (%2): 실패 - 미리 만든 결과에 문제(ColumnCdata)가 없습니다")
                      .arg(item.passage_id, item.sheet_type));
            _track_error_passage(item.sheet_type, item.passage_id);
            return false;
        }
        row = writer_.premade_row(item.passage_id, passage, result.result);
        // Column widths are set here only for premade rows.
        if (row) book.set_column_widths(item.target_sheet, result_rows::result_column_widths());
    } else {
        row = batch_result_row(item.passage_id, result, item.sheet_type, passage, &refusal);
    }
    if (row && !book.write_row(item.target_sheet, *row)) {
        // the id came twice: its row holds the first one's question
        info(QStringLiteral("✗ %1 (%2): ").arg(item.passage_id, item.sheet_type) + result_rows::row_holds_question());
        return false;
    }
    if (row) {
        info(QStringLiteral("✓ %1 (%2): 완료").arg(item.passage_id, item.sheet_type));
        return true;
    }
    // a reply without a question fails as a failed item does
    if (refusal == result_rows::RowRefusal::NoQuestion)
        error(QStringLiteral("✗ %1 (%2): 실패 - ").arg(item.passage_id, item.sheet_type) + result.result);
    else
        error(result_rows::too_long_line(item.sheet_type, item.passage_id));
    // Both refusals make the item a failed passage, so the second pass asks again.
    _track_error_passage(item.sheet_type, item.passage_id);
    return false;
}

// Saves after the slice; the table is reloaded when it shows one of the slice's sheets.
void RunDriver::save_and_reload_slice(const std::vector<BatchQueueItem>& queue, const BatchCursor& at,
                                      RunWorkbook& book) {
    // Saves the whole workbook, then reloads each distinct name among the slice's sheet types and
    // target sheets once.
    save_workbook(book);
    QStringList sheets;
    for (int i = at.index; i < at.index + at.len; ++i)
        for (const QString& s : {queue[i].sheet_type, queue[i].target_sheet})
            if (!sheets.contains(s)) sheets << s;
    for (const QString& s : sheets) ui_.reload_table(s);
}
