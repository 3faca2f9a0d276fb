/*
 * Carries one run on its worker thread, from loading the workbook to the run's end.
 * `process_excel_기본` loads the file with retry and wraps it in a RunWorkbook, through which every
 * write and save goes. A manual run only makes the mock exam. Otherwise the run goes through a
 * batch pre-pass, then one pass per checked sheet type, then the mock exam, then on the first
 * completion a second pass over the passages that failed, and finally a durable save and
 * `finalize_run`. Every call into the RunControl goes through `run_`, so once the run is abandoned
 * it is skipped. `error_passages_` gathers the failures per sheet type for that second pass.
 */
#include "generation/run_driver.h"

#include <QRegularExpression>
#include <QSet>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "generation/process_result_from_flask.h"
#include "generation/result_rows.h"
#include "generation/tts_audio.h"
#include "platform/xlsx/workbook.h"
#include "core/copyquestion.h"
#include "core/app_state.h"
#include "workbook/project_workbook.h"
#include "workbook/workbook_backups.h"

namespace {

// The sheet passages are read from by default (column B), and the only one prerequisite sheets
// read from.
const QString kQueue = QStringLiteral("대기열");
// Substrings that mark a sheet type as 자료제作 in `category_of`. They are checked before `k교재names`,
// so "동반의어문제1_Normal" and "영영정의문제_Normal" contain "동반의어" and "영영정의" and land in 자료제작 too.
const QStringList k자료names = {QStringLiteral("커스텀"), QStringLiteral("동반의어"), QStringLiteral("영영정의"),
                                QStringLiteral("요약문")};
const QStringList k교재names = {QStringLiteral("지문분석"), QStringLiteral("한글해석"), QStringLiteral("직독직해"),
                                QStringLiteral("단어정리"), QStringLiteral("한줄해석연습"), QStringLiteral("한줄영작연습")};

// Plain substring test, not equality. An empty `names` gives false.
bool contains_any(const QString& s, const QStringList& names) {
    for (const QString& n : names)
        if (s.contains(n)) return true;
    return false;
}

// "동반의어문제1_Normal" gives "동반의어문제1"; a string without '_' comes back whole.
QString before_underscore(const QString& s) {
    const qsizetype i = s.indexOf(u'_');
    return i < 0 ? s : s.left(i);
}

// Allocated once and never freed, so the suffix stays valid for any call made while statics are
// being destroyed. "지문분석_선택" gives "지문분석"; a key without the suffix comes back unchanged.
QString cut_selection_suffix(const QString& key) {
    static const auto& suffix = *new QString(QStringLiteral("_선택"));
    return key.endsWith(suffix) ? key.left(key.size() - suffix.size()) : key;
}

// A failure is no result at all, a blank one after trimming, or one of the listed error texts.
bool is_error_result(const std::optional<QString>& r) {
    if (!r) return true;
    const QString t = r->trimmed();
    return t.isEmpty() || result_texts::ERROR_RESULTS().contains(t);
}

}  // namespace

// `ui_` is built with `run_`, and `writer_` refreshes the window's sheet selector through `ui_`.
RunDriver::RunDriver(RunControl& control, std::shared_ptr<RunToken> token, RunServices& services, RunEffects& window,
                     RunSelection collected_data, LiveSelection live)
    : run_(control, std::move(token)),
      s_(services),
      ui_(window, run_),
      collected_data_(std::move(collected_data)),
      live_(std::move(live)),
      writer_([this] { ui_.refresh_sheet_selector(); }) {}

QString RunDriver::sheet_for(RunWorkbook& book, const QString& sheet_type) {
    return writer_.sheet_for_run(book, sheet_type);
}

// The first list that matches wins, and anything matching neither list is 문제출제.
RunDriver::Category RunDriver::category_of(const QString& sheet_type) {
    if (contains_any(sheet_type, k자료names)) return Category::자료제작;
    if (contains_any(sheet_type, k교재names)) return Category::교재제작;
    return Category::문제출제;
}

// ---- helpers -------------------------------------------------------------------------

bool RunDriver::hard_stopped() const { return abandoned() || state::작업중단flag; }
void RunDriver::info(const QString& m) const { state::app_logger().info(m); }
void RunDriver::error(const QString& m) const { state::app_logger().error(m); }
void RunDriver::warning(const QString& m) const { state::app_logger().warning(m); }

// `finalize_processing` runs inside the token's gate. The session renewal is only taken there and
// is run after the gate is left, because a forced stop waiting in `abandon()` must not wait on a
// renewal blocked by a request in flight. For an abandoned run neither happens.
void RunDriver::finalize_run() {
    std::function<void()> renew;
    run_.on_control([&](RunControl& c) {
        c.finalize_processing(run_.token());
        renew = c.session_renewal();
    });
    if (renew) renew();
}

// nullopt means no save was tried (the run is abandoned), which callers tell apart from a save
// that landed nowhere.
std::optional<RunWorkbook::Saved> RunDriver::save_workbook(RunWorkbook& book, const xlsx::SaveOptions& options) {
    if (abandoned()) return std::nullopt;
    return book.save(options);
}

QString RunDriver::user_token() const { return s_.session().user_token; }

// Returns a reference, so the second pass can swap a category's list in place. Every type not 자료제작
// or 교재제작 maps to the 문제출제 list.
QStringList& RunDriver::ids_for(Category c) {
    switch (c) {
    case Category::자료제작: return ids_자료_;
    case Category::교재제작: return ids_교재_;
    default: return ids_문제_;
    }
}

// Keeps the types in the order they first failed and each id once per type.
void RunDriver::_track_error_passage(const QString& sheet_type, const QString& passage_id) {
    for (auto& [type, ids] : error_passages_) {
        if (type == sheet_type) {
            if (!ids.contains(passage_id)) ids << passage_id;
            return;
        }
    }
    error_passages_.push_back({sheet_type, QStringList{passage_id}});
}

// Reported through the gate, so an abandoned run logs nothing and leaves the button state alone.
void RunDriver::run_exception(const QString& what) {
    run_.on_control([&](RunControl& c) {
        c.handle_exception(run_.token(),
                           QStringLiteral("Error: ") + what + QStringLiteral(" - 관리자에게 에러 내용과 엑셀파일을 보내주세요)"));
    });
}

// nlohmann's parse_error and type_error get their own wording. A type_error also logs its text and
// `where`, but only while the run is live. Any other exception takes the generic path.
void RunDriver::run_failure(const std::exception& e, const char* where) {
    const QString what = QString::fromUtf8(e.what());
    if (dynamic_cast<const nlohmann::json::parse_error*>(&e)) {
        run_.on_control([&](RunControl& c) {
            c.handle_exception(run_.token(), QStringLiteral("JSON decoding error: ") + what +
                                                 QStringLiteral(" - 관리자에게 에러 내용과 엑셀파일을 보내주세요)"));
        });
        return;
    }
    if (dynamic_cast<const nlohmann::json::type_error*>(&e)) {
        run_.on_control([&](RunControl& c) {
            c.handle_exception(run_.token(), QStringLiteral("Error code 403 - TypeError: ") + what +
                                                 QStringLiteral(" (관리자에게 문의시 에러코드와 엑셀파일을 보내주세요)"));
        });
        if (!abandoned()) {
            error(QStringLiteral("TypeError details - TypeError: ") + what);
            error(QStringLiteral("Error location: ") + QString::fromUtf8(where));
        }
        return;
    }
    run_exception(what);
}

// ---- the steps of the modules beside the run --------------------------------------------

void RunDriver::run_mocktest(RunWorkbook& book, bool 수동flag) {
    // The mock exam's view of the run: the same services, window effects, handle, selection and
    // live settings as the rest of the run.
    MocktestRun m{.services = s_,
                  .effects = ui_,
                  .run = run_,
                  .selection = collected_data_,
                  .completion_count = completion_count_,
                  .existing_prompt = live_.existing_prompt,
                  .selected_ai = live_.selected_ai,
                  .session = s_.session(),
                  .batch_processor = s_.batch_processor(),
                  .batch_min_size = s_.batch_min_size()};
    s_.process_excel_실모(book, 수동flag, m);
}

// An empty voice choice falls back to "alloy". Audio is made for the 자료제작 passage ids. The
// returned text is a failure message; nullopt means success.
std::optional<QString> RunDriver::run_audio(RunWorkbook& book, const QString& key) {
    tts::AudioRunContext ctx;
    ctx.sheet_type = key;
    ctx.folder = live_.tts_file_path;
    ctx.voice = live_.selected_voice.isEmpty() ? QStringLiteral("alloy") : live_.selected_voice;
    ctx.user_token = user_token();
    ctx.completion_count = completion_count_;
    tts::AudioRoad road(s_.speech(), ui_, run_, ctx);
    return road.process_tts_sheet(book, ids_자료_);
}

// ---- the run ---------------------------------------------------------------------------

void RunDriver::process_excel_기본(const QString& excel_file, bool 수동flag) {
    // Only a live run clears the forced-stop flag; an abandoned worker must not clear the flag a
    // forced stop set.
    if (!abandoned()) state::작업중단flag = false;
    run_.on_control([](RunControl& c) { c.progress().begin(); });

    std::unique_ptr<xlsx::Workbook> wb;
    // When the load fails, the run still finishes through `finalize_run`, so the control leaves
    // its busy state. The completion line is logged only for an automatic run not hard-stopped.
    try {
        wb = project_workbook::load_workbook_with_retry(excel_file);
    } catch (const std::exception& e) {
        run_failure(e, "process_excel_기본: 엑셀 파일 열기");
        if (abandoned()) return;
        if (!수동flag && !hard_stopped()) info(QStringLiteral("★★★작업 완료!★★★"));
        finalize_run();
        return;
    }
    // every write and save of the run goes through it: a workbook another program changed
    // meanwhile is read again rather than written over, and nothing the run wrote is lost;
    // the open workbook is told of each save into the file
    RunWorkbook book(std::move(wb), [this, excel_file](const file_version::Written& w) { ui_.workbook_saved(excel_file, w); });

    // Manual run: mock exam only. Its exception is reported and the run still saves, clears the
    // manual edits and finalizes, unless it was abandoned meanwhile.
    if (수동flag) {
        try {
            run_mocktest(book, true);
        } catch (const std::exception& e) {
            run_exception(QString::fromUtf8(e.what()));
        }
        if (abandoned()) return;
        ui_.close_make_questions_window();
        // saved before the busy state ends, so no table edit can land before this save
        save_workbook(book, {.durable = true});
        info(QString());
        book.report_unsaved();
        info(QStringLiteral("★★★작업 완료★★★"));
        manual_edited_texts().clear();
        finalize_run();
        return;
    }

    // Any std::exception of the automatic run ends here in `run_failure`, and the run still saves
    // and finalizes below.
    try {
        ids_문제_ = get_passage_ids(collected_data_, "지문번호모음_문제출제");
        ids_자료_ = get_passage_ids(collected_data_, "지문번호모음_자료제작");
        ids_교재_ = get_passage_ids(collected_data_, "지문번호모음_교재제작");
        const CheckboxStates combined = get_combined_state(live_);
        error_passages_.clear();
        // The start banner appears only before the first completion.
        if (completion_count_ == 0)
            info(QStringLiteral("\n★★★작업 시작 (출제 중엔 절대로 엑셀 파일을 열지 마세요)★★★\n"
                                "※인공지능은 실수를 할 수 있습니다. 중요한 자료는 꼭 검토하세요.\n"));

        // batch pre-pass
        std::set<QString> batch_done;
        bool non_audio_work = false;
        // The pre-pass needs a batch processor; without one every checked type goes through the
        // per-type loop.
        if (s_.batch_processor()) {
            bool wants_한글해석 = false;
            for (const auto& [key, checked] : combined)
                if (checked && (key.contains(QStringLiteral("한줄해석연습")) || key.contains(QStringLiteral("한줄영작연습"))))
                    wants_한글해석 = true;
            // `process_cross_sheet_batches` may set this flag, and each later queue is then left
            // empty.
            batch_road_ended_ = false;
            // 한줄해석연습 and 한줄영작연습 both read 한글해석, so that sheet is batched first whenever either is
            // checked.
            if (wants_한글해석) {
                auto queue = collect_한글해석_batch_queue(book);
                if (!queue.empty()) {
                    const int n = process_cross_sheet_batches(queue, book);
                    info(QStringLiteral("⚡ '한글해석' 배속 처리 완료: %1개 처리됨").arg(n));
                }
            }
            // the re-sign-in limit or a failed re-sign-in ends the whole batch road
            auto cross = batch_road_ended_ ? std::vector<BatchQueueItem>{}
                                           : collect_cross_sheet_batch_queue(combined, book);
            if (!cross.empty()) {
                const int n = process_cross_sheet_batches(cross, book);
                // Every queued type is marked done even when `n` is 0, so the loop below never
                // repeats it.
                for (const auto& item : cross) batch_done.insert(item.sheet_type);
                if (n > 0) non_audio_work = true;
            }
            auto same_form = batch_road_ended_ ? std::vector<BatchQueueItem>{}
                                               : collect_동형문제_batch_queue(combined, book);
            // 동형문제 is marked done only when the batch made something; otherwise the loop processes
            // it one passage at a time.
            if (!same_form.empty()) {
                const int n = process_cross_sheet_batches(same_form, book);
                if (n > 0) {
                    batch_done.insert(QStringLiteral("동형문제"));
                    non_audio_work = true;
                }
            }
        }

        // per-type loop
        bool audio_failed = false;
        // `combined` is walked in its own order. A stop zeroes the progress and leaves the loop
        // before the next type.
        for (const auto& [key, checked] : combined) {
            if (stop_requested()) {
                run_.stop_progress();
                break;
            }
            if (!checked) continue;
            const QString sheet_type = cut_selection_suffix(key);
            if (batch_done.count(sheet_type)) continue;
            // Compared with the raw key, before the suffix is cut. An audio failure ends the loop
            // and, through `audio_failed`, skips the mock exam and the completion count.
            if (key == QStringLiteral("음성파일_Normal")) {
                const std::optional<QString> failure = run_audio(book, key);
                if (abandoned()) break;
                if (failure) {
                    run_exception(*failure);  // the run's failure exit
                    audio_failed = true;
                    break;
                }
                continue;
            }
            non_audio_work = true;
            process_other_sheet(sheet_type, book);
            if (abandoned()) break;
        }

        // mock exam
        if (!abandoned() && !audio_failed && live_.실모checked_var) {
            if (stop_requested()) {
                run_.stop_progress();
            } else {
                run_mocktest(book, false);
            }
        }

        // A run counts as completed unless it was hard-stopped, audio failed, or STOP came while
        // the mock exam was checked. The second pass runs only when the count has just become 1
        // and STOP was not pressed, with non-audio work done or a failure outside the 음성파일 and
        // 동형문제 types. `second_pass_somehow` itself returns at once when nothing failed.
        if (!hard_stopped() && !audio_failed && !(live_.실모checked_var && state::abort_flag)) {
            ++completion_count_;
            bool second = false;
            if (completion_count_ == 1 && !state::abort_flag) {
                if (non_audio_work) second = true;
                for (const auto& [type, ids] : error_passages_)
                    if (!ids.isEmpty() && !type.contains(QStringLiteral("음성파일")) &&
                        !type.contains(QStringLiteral("동형문제")))
                        second = true;
            }
            if (second) second_pass_somehow(book);
        }
    } catch (const std::exception& e) {
        run_failure(e, "process_excel_기본");
    }

    // The final save is durable, the backups are finished with it, and anything held only in
    // memory is reported.
    if (abandoned()) return;  // an abandoned run neither saves nor finalises
    save_workbook(book, {.durable = true});
    backups_.finish();  // the backups of its results made and flushed with it
    book.report_unsaved();
    if (!hard_stopped()) info(QStringLiteral("★★★작업 완료!★★★"));
    finalize_run();
}

// ---- a type's pass -----------------------------------------------------------------------

void RunDriver::make_prerequisite_sheet(const QString& prereq_type, RunWorkbook& book) {
    // Builds the prerequisite sheet from column B of the queue sheet, under a sheet name equal to
    // its type, for every id of the prerequisite's category.
    QStringList& ids = ids_for(category_of(prereq_type));
    run_.add_total(static_cast<int>(ids.size()));
    sheet_for(book, prereq_type);
    for (const QString& id : ids) {
        if (stop_requested()) break;
        std::optional<QString> passage;
        // Checked for each passage, since the sheet may be removed by another program during the
        // run.
        if (book.book().has_sheet(kQueue)) passage = project_workbook::find_passage_in_sheet(book.book().sheet(kQueue), id);
        if (!passage)
            passage_not_found(id, kQueue, book);
        else
            process_passage_for_sheet(id, *passage, prereq_type, prereq_type, book);
        run_.advance(1);
    }
}

// A missing sheet is logged for every id. A passage missing from an existing sheet is logged only
// when `completion_count_` is 1, which within a run is its second pass.
void RunDriver::passage_not_found(const QString& passage_id, const QString& source_sheet, const RunWorkbook& book) const {
    if (!book.book().has_sheet(source_sheet))
        error(result_rows::source_sheet_missing_line(passage_id, source_sheet, book));
    else if (completion_count_ == 1)
        error(QStringLiteral("●지문번호 '") + passage_id + QStringLiteral("'가 '") + source_sheet +
              QStringLiteral("'에 없습니다."));
}

// One type's pass: find the target sheet and the source sheet and column, build any prerequisite,
// then make each passage, and save and renew the session at the end.
void RunDriver::process_other_sheet(const QString& sheet_type_in, RunWorkbook& book) {
    const QString sheet_type = cut_selection_suffix(sheet_type_in);
    QString sheet_name = sheet_for(book, sheet_type);

    // A copy: in the second pass it holds the ids swapped in before the call, and it is kept even
    // though the prerequisite pass changes the lists.
    const QStringList ids = ids_for(category_of(sheet_type));

    QString source_sheet = kQueue;
    int source_column = 1;  // B
    const bool 동반1 = sheet_type == QStringLiteral("동반의어문제1_Normal");
    const bool 동반2 = sheet_type == QStringLiteral("동반의어문제2_Normal");
    const bool 영영 = sheet_type == QStringLiteral("영영정의문제_Normal");
    // The question types built from 동반의어 or 영영정의 read column index 2 of that sheet instead of
    // column B of the queue.
    if (동반1 || 동반2) {
        source_sheet = QStringLiteral("동반의어_Normal");
        source_column = 2;
    } else if (영영) {
        source_sheet = QStringLiteral("영영정의_Normal");
        source_column = 2;
    }

    try {
        if (동반1 || 동반2 || 영영) {
            if (completion_count_ == 0)
                info(영영 ? QStringLiteral("'영영정의문제'를 출제하기 위해 '영영정의'를 먼저 제작합니다. (이미 있는 경우 자동 스킵)")
                          : QStringLiteral("'동반의어문제'를 출제하기 위해 '동반의어'를 먼저 제작합니다. (이미 있는 경우 자동 스킵)"));
            // The target sheet is asked for again after the prerequisite pass has written to the
            // workbook.
            make_prerequisite_sheet(source_sheet, book);
            sheet_name = sheet_for(book, sheet_type);
        } else if (sheet_type.contains(QStringLiteral("한줄해석연습")) || sheet_type.contains(QStringLiteral("한줄영작연습"))) {
            if (completion_count_ == 0)
                info(QStringLiteral("'한줄해석연습/한줄영작연습'을 출제하기 위해 '한글해석'을 먼저 제작합니다. (이미 있는 경우 스킵)"));
            // A nested pass for 한글해석 with the same id list. It saves and renews the session itself
            // before this type's passages are read.
            process_other_sheet(QStringLiteral("한글해석"), book);
            ui_.show_sheet(QStringLiteral("한글해석"));
            sheet_name = sheet_for(book, sheet_type);
        } else if (!book.book().has_sheet(source_sheet)) {
            // not in the file (another program deleted it, before the run or during it): each
            // passage is named as skipped
            error(QStringLiteral("Sheet '") + source_sheet + QStringLiteral("' does not exist in the workbook."));
            // The return is inside the try, so this exit skips both the catch and the trailing
            // save and renewal.
            for (const QString& id : ids) error(result_rows::source_sheet_missing_line(id, source_sheet, book));
            return;
        }

        run_.add_total(static_cast<int>(ids.size()));
        // Manual edits are keyed by the part of the type before '_'.
        const QString manual_type = before_underscore(sheet_type);
        for (const QString& id : ids) {
            if (stop_requested()) break;
            // Cleared before each passage, so a passage that is not found keeps no text from the
            // passage before it.
            writer_.original_passage.set(QString());
            std::optional<QString> passage;
            const QString manual_key = ManualEditedTexts::key(id, manual_type);
            // A manual edit of this passage and type wins over the sheet's text.
            if (manual_edited_texts().contains(manual_key)) {
                passage = manual_edited_texts().value(manual_key);
            } else if (book.book().has_sheet(source_sheet)) {
                passage = project_workbook::find_passage_in_sheet(book.book().sheet(source_sheet), id, source_column);
            }
            if (!passage) {
                passage_not_found(id, source_sheet, book);
                run_.advance(1);
                continue;
            }
            QString text = *passage;
            // 동형문제 sends the loaded sample questions before the passage and keeps the bare passage
            // as the original.
            if (sheet_type.contains(QStringLiteral("동형문제"))) {
                copy_question_samples().load_last_copy_question(ui_.sample_box());
                writer_.original_passage.set(text);
                text = copy_question_samples().로딩된동형문제샘플() + QStringLiteral("\n\n#Your Passage\n") + text;
            } else if (sheet_type.contains(QStringLiteral("한줄해석연습")) ||
                       sheet_type.contains(QStringLiteral("한줄영작연습"))) {
                // The translation from column index 2 of 한글해석 is appended only when it exists and
                // is not empty.
                writer_.original_passage.set(text);
                if (book.book().has_sheet(QStringLiteral("한글해석"))) {
                    auto translation =
                        project_workbook::find_passage_in_sheet(book.book().sheet(QStringLiteral("한글해석")), id, 2);
                    if (translation && !translation->isEmpty())
                        text = text + QStringLiteral("\n\n[해석]\n") + *translation;
                }
            }
            process_passage_for_sheet(id, text, sheet_type, sheet_name, book);
            writer_.original_passage.set(QString());
            run_.advance(1);
        }
    } catch (...) {
        if (!abandoned()) {
            save_workbook(book);
            s_.reset_session();
        }
        throw;
    }
    if (!abandoned()) {
        save_workbook(book);
        s_.reset_session();
    }
}

// ---- one passage ---------------------------------------------------------------------------

FetchOutcome RunDriver::fetch_and_retry_result(const QString& sheet_type, const QString& passage_id,
                                               const QString& passage) {
    FetchOutcome total;
    // Tries up to `kPassageTries` times. A stop before an attempt gives "Error" at once. The
    // premade flag is an OR over all attempts, and the paraphrase comes from the latest attempt
    // that reported one. When every attempt returns a listed error text, the last result is
    // replaced by "Error".
    for (int attempt = 1; attempt <= kPassageTries; ++attempt) {
        if (state::abort_flag || hard_stopped()) {
            info(passage_id + QStringLiteral(": 작업 중단으로 재시도 취소됨"));
            return FetchOutcome{QStringLiteral("Error"), false, false, QString()};
        }
        generation::PassageRequest request{sheet_type, passage_id, passage, live_.existing_prompt, live_.selected_ai,
                                           transformation_settings_of(collected_data_), std::nullopt};
        FetchOutcome r = s_.fetch_result(request);
        total.result = r.result;
        total.premadedata_flag = total.premadedata_flag || r.premadedata_flag;
        if (r.paraphrased_flag) {
            total.paraphrased_flag = true;
            total.paraphrased_passage = r.paraphrased_passage;
        }
        // The client gave up, and retrying would not help.
        if (!r.result) return total;  // the client gave up
        if (!result_texts::ERROR_RESULTS().contains(*r.result)) return total;
    }
    info(QStringLiteral("지문번호 ") + passage_id +
         QStringLiteral(": 생성된 문제에 오류가 있어 'Error'로 표시합니다."));
    total.result = QStringLiteral("Error");
    return total;
}

void RunDriver::process_passage_for_sheet(const QString& passage_id, const QString& passage,
                                          const QString& sheet_type, const QString& sheet_name, RunWorkbook& book) {
    // Above 1000 MiB of resident memory the session is renewed and, on glibc, freed heap is
    // trimmed before the passage is made.
    if (!abandoned() && resident_memory_mib() > 1000.0) {
        s_.reset_session();
#if defined(__GLIBC__)
        malloc_trim(0);  // give freed heap back to the system
#endif
    }

    {
        const xlsx::Sheet& sheet = book.book().sheet(sheet_name);
        // The row rule refuses the passage: it returns with no log line and no error record, so
        // the second pass does not retry it.
        if (!result_rows::should_insert_result(passage_id, sheet).insert) return;
    }

    info(QStringLiteral("●") + sheet_type + QStringLiteral(" - 출제중(") + passage_id + u')');

    FetchOutcome outcome;
    // These three types are built locally from the passage text, without a request.
    if (sheet_type == QStringLiteral("동반의어문제1_Normal")) {
        outcome.result = result_rows::동반의어문제출제(passage, QStringLiteral("type1"));
    } else if (sheet_type == QStringLiteral("동반의어문제2_Normal")) {
        outcome.result = result_rows::동반의어문제출제(passage, QStringLiteral("type2"));
    } else if (sheet_type == QStringLiteral("영영정의문제_Normal")) {
        outcome.result = result_rows::영영정의문제출제(passage);
    } else {
        outcome = fetch_and_retry_result(sheet_type, passage_id, passage);
    }

    // Error results are recorded for the second pass and nothing is written.
    if (is_error_result(outcome.result)) {
        info(QStringLiteral("Failed to process passage_id ") + passage_id + QStringLiteral(" - Result: ") +
             outcome.result.value_or(QStringLiteral("None")));
        _track_error_passage(sheet_type, passage_id);
        return;
    }
    // A forced stop that came during the request discards the result unwritten.
    if (hard_stopped()) {
        info(QStringLiteral("●") + sheet_type + QStringLiteral(" - 강제 중단됨(") + passage_id +
             QStringLiteral(") - 결과 저장하지 않음"));
        return;
    }
    // `premade_row` does not report a reason, so a refused premade row keeps this default and is
    // logged as too long.
    result_rows::RowRefusal refusal = result_rows::RowRefusal::TooLong;
    const std::optional<RunRow> made =
        outcome.premadedata_flag
            ? writer_.premade_row(passage_id, passage, *outcome.result)
            : writer_.result_row(passage_id, passage, *outcome.result, sheet_type, outcome.paraphrased_flag,
                                 outcome.paraphrased_passage, &refusal);
    // A row the workbook refuses is logged but not recorded as failed.
    if (made && !book.write_row(sheet_name, *made)) {
        // the row rule, asked again as the row is written, found a question in the id's row
        info(result_rows::row_holds_question_line(sheet_type, passage_id));
        return;
    }
    if (made) book.set_column_widths(sheet_name, result_rows::result_column_widths());
    if (!made) {
        // a reply without a question, or longer than any real question: a failed passage,
        // tried again in the second pass
        if (refusal == result_rows::RowRefusal::NoQuestion)
            info(QStringLiteral("Failed to process passage_id ") + passage_id + QStringLiteral(" - Result: ") +
                 *outcome.result);
        else
            error(result_rows::too_long_line(sheet_type, passage_id));
        _track_error_passage(sheet_type, passage_id);
        return;
    }
    // A save after every passage. nullopt (abandoned) or Nowhere ends the passage here, before any
    // backup or reload, and the next save tries again.
    const std::optional<RunWorkbook::Saved> saved = save_workbook(book);
    // a result the run keeps in memory alone is not done yet: the next save tries again
    if (!saved || *saved == RunWorkbook::Saved::Nowhere) return;
    // Backups are pushed only when the save reached the workbook file.
    if (*saved == RunWorkbook::Saved::Workbook) backups_.push(book.book());
    // 동형문제 results are shown under `writer_.versioned_name`; every other type under its sheet's
    // name.
    ui_.reload_table(sheet_type.contains(QStringLiteral("동형문제")) ? writer_.versioned_name.get() : sheet_name);
    info(QStringLiteral("완료!"));
}

// ---- the second pass --------------------------------------------------------------------------

void RunDriver::second_pass_somehow(RunWorkbook& book) {
    // The category lists are read again from the selection, so the filter below compares against
    // the full selections.
    ids_문제_ = get_passage_ids(collected_data_, "지문번호모음_문제출제");
    ids_자료_ = get_passage_ids(collected_data_, "지문번호모음_자료제작");
    ids_교재_ = get_passage_ids(collected_data_, "지문번호모음_교재제작");
    if (error_passages_.empty()) return;
    // A copy, because `process_other_sheet` records new failures into `error_passages_` while this
    // loop runs.
    const auto recorded = error_passages_;
    int total = 0;
    for (const auto& [type, ids] : recorded) total += static_cast<int>(ids.size());
    info(QStringLiteral("⚠️ %1개의 오류 지문을 재처리합니다.").arg(total));
    info(QString());
    info(QStringLiteral("오류 지문 상세:"));
    for (const auto& [type, ids] : recorded) info(QStringLiteral("  - %1: %2개").arg(type).arg(ids.size()));
    try {
        for (const auto& [type, ids] : recorded) {
            if (stop_requested()) {
                run_.stop_progress();
                break;
            }
            const Category c = category_of(type);
            const QStringList category_ids = ids_for(c);
            QStringList kept;
            // Only ids still selected in the type's category are retried; for example, a failed id
            // removed from the selection is dropped.
            for (const QString& id : ids)
                if (category_ids.contains(id)) kept << id;
            if (kept.isEmpty()) {
                info(QStringLiteral("⊘ ") + type + QStringLiteral(": 재처리할 오류 지문 없음 (건너뜀)"));
                continue;
            }
            info(QString());
            info(QStringLiteral("🔄 %1: %2개 오류 지문 재처리 중...").arg(type).arg(kept.size()));
            // The category's list is swapped for the failed ids during the pass and then restored.
            const QStringList saved = ids_for(c);
            ids_for(c) = kept;
            process_other_sheet(type, book);
            ids_for(c) = saved;
            if (abandoned()) break;
        }
    } catch (const std::exception& e) {
        run_failure(e, "second_pass_somehow");
    }
    // Cleared afterwards, so failures of the second pass are not kept for later.
    error_passages_.clear();
}
