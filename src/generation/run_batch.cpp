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
#include "samples/copyquestion.h"
#include "core/app_state.h"
#include "workbook/project_workbook.h"
#include "core/type_tables.h"

namespace {

const QString kQueue = QStringLiteral("대기열");

QString before_underscore(const QString& s) {
    const qsizetype i = s.indexOf(u'_');
    return i < 0 ? s : s.left(i);
}

QString base_name_of(const QString& sheet_type) {
    static const QRegularExpression numbered(QStringLiteral("\\s\\d+회"));
    QString b = before_underscore(sheet_type);
    b.remove(numbered);
    return b.trimmed();
}

}  // namespace

ojson RunDriver::transformation_for_sheet_type(const QString& sheet_type) const {
    QString type = sheet_type;
    type.remove(QStringLiteral("_Normal"));
    type.remove(QStringLiteral("_Hard"));
    if (!tables::문제rows.contains(type) || type == QStringLiteral("빈칸암기") || type == QStringLiteral("동형문제"))
        return ojson::object();
    return transformation_for(collected_data_, tables::_normalize_storage_key(type));
}

std::vector<RunDriver::BatchQueueItem> RunDriver::collect_한글해석_batch_queue(xlsx::Workbook& wb) {
    std::vector<BatchQueueItem> queue;
    info(QStringLiteral("'한줄해석연습/한줄영작연습'을 배속 처리하기 위해 '한글해석'을 먼저 제작합니다. (이미 있는 경우 스킵)"));
    const QString type = QStringLiteral("한글해석");
    QString name;
    xlsx::Sheet& sheet = sheet_for(wb, type, &name);
    const QSet<QString> existing = result_rows::get_existing_passage_ids(sheet);
    if (!wb.has_sheet(kQueue)) return queue;
    const ojson option = options::get_current_options_for_type(type);
    const ojson transformation = transformation_for(collected_data_, type);
    for (const QString& id : ids_교재_) {
        if (stop_requested()) break;
        if (!result_rows::should_insert_result(id, sheet, existing).insert) continue;
        auto passage = project_workbook::find_passage_in_sheet(wb.sheet(kQueue), id);
        if (!passage || passage->isEmpty()) continue;
        queue.push_back({id, *passage, type, name, option, transformation, kQueue, std::nullopt});
    }
    return queue;
}

std::vector<RunDriver::BatchQueueItem> RunDriver::collect_cross_sheet_batch_queue(const CheckboxStates& combined,
                                                                                   xlsx::Workbook& wb) {
    std::vector<BatchQueueItem> queue;
    static const QStringList never = {QStringLiteral("동형문제"), QStringLiteral("음성파일"), QStringLiteral("영영정의문제"),
                                      QStringLiteral("동반의어문제1"), QStringLiteral("동반의어문제2")};
    static const QStringList own_sheet = {QStringLiteral("동반의어"), QStringLiteral("영영정의"), QStringLiteral("커스텀"),
                                          QStringLiteral("요약문")};
    for (const auto& [key, checked] : combined) {
        if (stop_requested()) break;
        if (!checked) continue;
        if (never.contains(before_underscore(key))) continue;
        const QStringList& ids = ids_for(category_of(key));
        if (ids.isEmpty()) continue;
        const QString sheet_type = tables::sheet_name_for_key(key);
        QString name;
        xlsx::Sheet& sheet = sheet_for(wb, sheet_type, &name);
        const QSet<QString> existing = result_rows::get_existing_passage_ids(sheet);
        const QString base = base_name_of(sheet_type);
        const QString passage_sheet = own_sheet.contains(base) ? base : kQueue;
        if (!wb.has_sheet(passage_sheet)) continue;
        const ojson option = options::get_current_options_for_type(sheet_type);
        const ojson transformation = transformation_for_sheet_type(sheet_type);
        for (const QString& id : ids) {
            if (stop_requested()) break;
            if (!result_rows::should_insert_result(id, sheet, existing).insert) continue;
            QString passage;
            const QString manual_key = ManualEditedTexts::key(id, base);
            if (manual_edited_texts().contains(manual_key)) {
                passage = manual_edited_texts().value(manual_key);
            } else {
                passage = project_workbook::find_passage_in_sheet(wb.sheet(passage_sheet), id).value_or(QString());
            }
            if (passage.isEmpty()) continue;
            if ((base == QStringLiteral("한줄해석연습") || base == QStringLiteral("한줄영작연습")) &&
                wb.has_sheet(QStringLiteral("한글해석"))) {
                auto translation = project_workbook::find_passage_in_sheet(wb.sheet(QStringLiteral("한글해석")), id, 2);
                if (translation && !translation->isEmpty()) passage += QStringLiteral("\n\n[해석]\n") + *translation;
            }
            queue.push_back({id, passage, sheet_type, name, option, transformation, passage_sheet, std::nullopt});
        }
    }
    return queue;
}

std::vector<RunDriver::BatchQueueItem> RunDriver::collect_동형문제_batch_queue(const CheckboxStates& combined,
                                                                               xlsx::Workbook& wb) {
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
    QString name;
    xlsx::Sheet& sheet = sheet_for(wb, type, &name);
    
    const QSet<QString> existing = result_rows::get_existing_passage_ids(sheet);
    if (!wb.has_sheet(kQueue)) return queue;
    const ojson option = options::get_current_options_for_type(type);
    ojson transformation = transformation_for(collected_data_, type);
    if (transformation.empty()) {
        const ojson all = options::load_transformation_settings();
        if (all.is_object() && all.contains("동형문제") && all["동형문제"].is_object()) transformation = all["동형문제"];
    }
    const QString sample = copy_question_samples().로딩된동형문제샘플();
    for (const QString& id : ids_문제_) {
        if (state::abort_flag || hard_stopped()) break;
        if (!result_rows::should_insert_result(id, sheet, existing).insert) continue;
        QString passage;
        const QString manual_key = ManualEditedTexts::key(id, type);
        if (manual_edited_texts().contains(manual_key))
            passage = manual_edited_texts().value(manual_key);
        else
            passage = project_workbook::find_passage_in_sheet(wb.sheet(kQueue), id).value_or(QString());
        if (passage.isEmpty()) continue;
        queue.push_back({id, sample + QStringLiteral("\n\n#Your Passage\n") + passage, type, name, option,
                         transformation, kQueue, passage});
    }
    return queue;
}

result_rows::RowRefusal RunDriver::write_batch_result_to_sheet(const QString& passage_id, const BatchResult& result,
                                            const QString& sheet_type, xlsx::Sheet& sheet,
                                            const QString& passage_text) {
    static const QStringList needs_translation = {QStringLiteral("지문분석"), QStringLiteral("직독직해"),
                                                  QStringLiteral("한글해석"), QStringLiteral("단어정리"),
                                                  QStringLiteral("한줄영작연습"), QStringLiteral("한줄해석연습")};
    QString b = passage_text;
    if (result.paraphrased_flag && !result.paraphrased_passage.isEmpty() &&
        result_rows::should_replace_passage_with_paraphrase(sheet_type))
        b = result.paraphrased_passage;
    bool keeps = false;
    for (const QString& n : needs_translation) keeps = keeps || sheet_type.contains(n);
    if (b.contains(QStringLiteral("[해석]")) && !keeps) b = b.left(b.indexOf(QStringLiteral("[해석]"))).trimmed();

    QStringList parts = process_result_based_on_sheet_type(result.result, sheet_type, b);
    if (result_rows::question_part_missing(sheet_type, parts)) return result_rows::RowRefusal::NoQuestion;
    bool all_blank = true;
    for (const QString& p : parts) all_blank = all_blank && p.trimmed().isEmpty();
    if (parts.isEmpty() || all_blank) {
        warning(sheet_type + QStringLiteral(" - 배치 처리 결과가 비어 있어 원본 텍스트를 그대로 저장합니다. passage_id=") +
                passage_id);
        parts = QStringList{result.result, QString(), QString()};
    }
    QStringList cells{passage_id, result_rows::_sanitize_excel_value(b)};
    for (const QString& p : parts) cells << result_rows::_sanitize_excel_value(p);
    if (!std::all_of(cells.begin(), cells.end(), result_rows::fits_in_cell)) return result_rows::RowRefusal::TooLong;
    const int row = find_row_for_id(sheet, passage_id);
    for (int i = 0; i < cells.size(); ++i) sheet.set_text(row, 1 + i, cells[i]);
    return result_rows::RowRefusal::None;
}

int RunDriver::process_cross_sheet_batches(const std::vector<BatchQueueItem>& queue, xlsx::Workbook& wb) {
    if (queue.empty()) {
        info(QStringLiteral("처리할 지문이 없습니다."));
        return 0;
    }
    BatchProcessor* bp = s_.batch_processor();
    if (!bp) return 0;
    const int n = static_cast<int>(queue.size());
    run_.add_total(n);
    const long long first_size = std::max(1, bp->batch_size());
    const int slices_total = static_cast<int>((n + first_size - 1) / first_size);
    info(QString());
    info(QStringLiteral("⚡⚡⚡ 크로스 시트 배속 모드 시작: 총 %1 문제를 %2개 배치로 처리합니다 ⚡⚡⚡").arg(n).arg(slices_total));

    int index = 0;
    int slice_no = 0;
    int written = 0;
    int relogins = 0;
    std::map<int, int> network_retries;

    auto record_failed = [&](int from, int len) {
        if (hard_stopped()) return;
        for (int i = from; i < from + len; ++i) _track_error_passage(queue[i].sheet_type, queue[i].passage_id);
    };
    auto failed_line = [&](int len) {
        if (hard_stopped())
            info(QStringLiteral("강제 종료 감지 - 재처리 대기열에 추가하지 않습니다."));
        else
            warning(QStringLiteral("⚠️ 배치 %1/%2의 %3개 지문이 재처리 대기열에 추가되었습니다.")
                        .arg(slice_no + 1)
                        .arg(slices_total)
                        .arg(len));
    };

    while (index < n) {
        if (stop_requested()) break;
        const int size = std::max(1, bp->batch_size());
        const int len = std::min(size, n - index);
        QStringList types;
        for (int i = index; i < index + len; ++i)
            if (!types.contains(queue[i].sheet_type)) types << queue[i].sheet_type;
        info(QString());
        info(QStringLiteral("배치 %1/%2 처리 중... (%3 문제, 유형: %4)")
                 .arg(slice_no + 1)
                 .arg(slices_total)
                 .arg(len)
                 .arg(types.join(QStringLiteral(", "))));

        bp->clear_batch();
        for (int i = index; i < index + len; ++i) {
            const auto [유형, 난이도] = split_type_level(queue[i].sheet_type);
            bp->add_passage(create_passage_data_from_excel(std::nullopt, batch_title(queue[i].passage_id, queue[i].sheet_type),
                                                           queue[i].passage_text, 유형, 난이도, queue[i].option,
                                                           queue[i].transformation_data));
        }
        const generation::SessionSnapshot session = s_.session();
        const ojson body =
            bp->create_batch_request(session.username, session.user_role, platform_names::platform_identifier(), state::currentappver);
        BatchPostOutcome out = s_.post_batch(body, session.user_token);
        using K = BatchPostOutcome::Kind;
        if (out.kind == K::SizeAdjustment) {
            const int new_size = std::max(1, out.new_size);
            info(QStringLiteral("조정된 배치 크기(%1)로 현재 배치를 다시 시도합니다.").arg(new_size));
            s_.apply_dynamic_batch_size(new_size);
            continue;
        }
        if (out.kind == K::Network) {
            int& k = network_retries[slice_no];
            if (k < 5) {
                const int delay = 5 + 3 * k;
                ++k;
                warning(QStringLiteral("⚠️ 서버 연결 끊김 - 재시도 %1/%2 (%3초 대기)").arg(k).arg(5).arg(delay));
                default_sleeper()->sleep_seconds(delay);
                continue;
            }
            error(QStringLiteral("배치 %1/%2 처리 실패: 서버 연결 %3회 재시도 후에도 실패").arg(slice_no + 1).arg(slices_total).arg(5));
            network_retries.erase(slice_no);
            record_failed(index, len);
            failed_line(len);
            run_.advance(len);
            index += len;
            ++slice_no;
            continue;
        }
        if (out.kind == K::Unauthorized || out.kind == K::Other) {
            error(QStringLiteral("배치 %1/%2 처리 중 오류: ").arg(slice_no + 1).arg(slices_total) + out.error_text);
            error(out.trace.isEmpty() ? out.error_text : out.trace);
            if (out.kind == K::Unauthorized) {
                const QString lost = QStringLiteral("처리 중단된 %1개 지문은 재처리 대기열에 저장되었습니다.").arg(len);
                if (relogins >= 2) {
                    warning(QStringLiteral("⚠️ 재로그인 최대 시도 횟수(%1회) 초과").arg(2));
                    ui_.show_box_and_wait(QStringLiteral("warning"), QStringLiteral("인증 오류"),
                                     QStringLiteral("여러 번의 재로그인 시도에도 불구하고 인증에 실패했습니다.\n\n") + lost +
                                         QStringLiteral("\n프로그램을 종료하고 다시 시작해주세요."));
                    record_failed(index, len);
                    batch_road_ended_ = true;
                    break;
                }
                ++relogins;
                warning(QStringLiteral("⚠️ 토큰 만료 감지 - 자동 재로그인 시도 중... (시도 %1/%2)").arg(relogins).arg(2));
                if (s_.silent_relogin()) {
                    info(QStringLiteral("✅ 자동 재로그인 성공! 배치를 다시 시도합니다."));
                    bp = s_.batch_processor();
                    if (!bp) {
                        batch_road_ended_ = true;
                        break;
                    }
                    continue;
                }
                ui_.show_box_and_wait(QStringLiteral("warning"), QStringLiteral("인증 만료"),
                                 QStringLiteral("로그인 세션이 만료되었습니다.\n자동 재로그인에 실패했습니다.\n\n") + lost +
                                     QStringLiteral("\n다시 로그인한 후 '재처리' 버튼을 눌러주세요."));
                record_failed(index, len);
                warning(QStringLiteral("⚠️ 토큰 만료로 배치 처리를 중단합니다. 재로그인 후 재처리를 실행하세요."));
                batch_road_ended_ = true;
                break;
            }
            record_failed(index, len);
            failed_line(len);
            run_.advance(len);
            index += len;
            ++slice_no;
            continue;
        }

        // a reply
        if (hard_stopped()) info(QStringLiteral("강제 종료 감지 - 이 배치의 결과는 저장하지 않습니다."));
        std::map<QString, BatchResult> by_title;
        for (BatchResult& r : bp->parse_batch_response(out.reply)) by_title[r.title] = r;
        int handled = 0;
        try {
            for (int i = index; i < index + len; ++i, ++handled) {
                const BatchQueueItem& item = queue[i];
                const QString title = batch_title(item.passage_id, item.sheet_type);
                auto it = by_title.find(title);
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
                } else {
                    xlsx::Sheet& sheet = wb.sheet(item.target_sheet);
                    const QString passage = item.original_passage.value_or(item.passage_text);
                    bool stored = false;
                    result_rows::RowRefusal refusal = result_rows::RowRefusal::TooLong;
                    if (it->second.premadedata_flag) {
                        if (!result_rows::parse_column_data_result(it->second.result).count('C')) {
                            error(QStringLiteral("✗ %1 (%2): 실패 - 미리 만든 결과에 문제(ColumnCdata)가 없습니다")
                                      .arg(item.passage_id, item.sheet_type));
                            _track_error_passage(item.sheet_type, item.passage_id);
                            run_.advance(1);
                            continue;
                        }
                        const int row = find_row_for_id(sheet, item.passage_id);
                        stored = writer_.insert_premade_result_into_sheet(sheet, row, item.passage_id, passage,
                                                                          it->second.result);
                    } else {
                        refusal = write_batch_result_to_sheet(item.passage_id, it->second, item.sheet_type, sheet,
                                                              passage);
                        stored = refusal == result_rows::RowRefusal::None;
                    }
                    if (stored) {
                        ++written;
                        info(QStringLiteral("✓ %1 (%2): 완료").arg(item.passage_id, item.sheet_type));
                    } else {
                        // a reply without a question fails as a failed item does
                        if (refusal == result_rows::RowRefusal::NoQuestion)
                            error(QStringLiteral("✗ %1 (%2): 실패 - ").arg(item.passage_id, item.sheet_type) +
                                  it->second.result);
                        else
                            error(result_rows::too_long_line(item.sheet_type, item.passage_id));
                        _track_error_passage(item.sheet_type, item.passage_id);
                    }
                }
                run_.advance(1);
            }
        } catch (const std::exception& e) {
            error(QStringLiteral("배치 %1/%2 처리 중 오류: ").arg(slice_no + 1).arg(slices_total) + QString::fromUtf8(e.what()));
            error(QString::fromUtf8(e.what()));
            record_failed(index, len);
            failed_line(len);
            run_.advance(len - handled);  // every item of the slice counts, whatever became of it
        }
        if (!abandoned()) {
            save_workbook(wb);
            // the table is reloaded when it shows one of the slice's sheets
            QStringList sheets;
            for (int i = index; i < index + len; ++i)
                for (const QString& s : {queue[i].sheet_type, queue[i].target_sheet})
                    if (!sheets.contains(s)) sheets << s;
            for (const QString& s : sheets) ui_.reload_table(s);
        }
        network_retries.erase(slice_no);
        index += len;
        ++slice_no;
    }
    info(QString());
    info(QStringLiteral("⚡ 크로스 시트 배속 모드 완료: %1/%2개 처리됨").arg(written).arg(n));
    return written;
}
