#include "review/server_actions.h"

#include <QPointer>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/app_state.h"
#include "generation/generation_client.h"
#include "generation/option_payload.h"
#include "generation/process_result_from_flask.h"
#include "generation/result_rows.h"
#include "generation/run_state.h"
#include "make_questions/custom_prompt.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "review/review_state.h"
#include "review/server_action_rules.h"
#include "core/copyquestion.h"
#include "workbook/project_workbook.h"

namespace review {

namespace {

const QString kQueue = QStringLiteral("대기열");
const QString k한글해석 = QStringLiteral("한글해석");
constexpr int kTries = 3;

// A text that was needed and is missing (a 동형문제 row without a sample): the error exit's
// "wrong kind of value" line.
class MissingValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a worker takes from the UI thread when its action starts.
struct Job {
    QPointer<QObject> window;  // the review window that started the action
    PostTarget window_posts;   // its receiver: what is posted to it goes with it
    PostTarget app_posts;      // the end of the action, which runs even when the window has gone
    std::shared_ptr<ServerActionHost> host;
    // held weakly: the review state owns the action's worker (through its actions), which
    // must never be the one to end it
    std::weak_ptr<ReviewState> review;
    std::shared_ptr<RunState> run;  // keeps the client's owner alive while the worker runs
    std::shared_ptr<generation::GenerationClient> client;
    QString excel_file;
    QString type_field;
    RowRequest request;
    QString ai;
    ojson transformation_settings;  // the run selection's, sent with a re-made question
    // the boxes as sent: the passage, question, answer and explanation trimmed (the boxes as
    // they were, which an action without a result puts back, are the review state's
    // action_start)
    QString passage, question, answer, explanation;
};

logging::Logger& log() { return state::app_logger(); }

// Runs fn on the UI thread on the window that started the action, if it is still open.
void post_view(const Job& job, std::function<void(ReviewView&)> fn) {
    QPointer<QObject> window = job.window;
    ui_poster().post(job.window_posts, [window, fn = std::move(fn)] {
        if (auto* v = dynamic_cast<ReviewView*>(window.data())) fn(*v);
    });
}

// The action's last step on the UI thread: processing_flag cleared, on_window on the
// window if it is still open, the main window's busy state ended, the action done.
void post_finish(const Job& job, std::function<void(ReviewView&)> on_window) {
    QPointer<QObject> window = job.window;
    auto host = job.host;
    auto review = job.review;
    ui_poster().post(job.app_posts, [window, host, review, on_window = std::move(on_window)] {
        state::processing_flag = false;
        if (auto* v = dynamic_cast<ReviewView*>(window.data()); v && on_window) on_window(*v);
        host->end_busy();
        if (auto r = review.lock()) r->action_ended();
    });
}

// The boxes as the running action found them, for the steps that put them back; null when
// the review state has gone.
const ReviewState::ActionStart* found(const std::shared_ptr<ReviewState>& review) {
    return review && review->action_start ? &*review->action_start : nullptr;
}

// The error exit's line for a failure inside a worker.
QString error_exit_line(const std::exception& e) {
    const QString what = QString::fromUtf8(e.what());
    if (dynamic_cast<const ojson::parse_error*>(&e))
        return QStringLiteral("JSON decoding error: ") + what + QStringLiteral(" - 관리자에게 에러 내용과 엑셀파일을 보내주세요)");
    if (dynamic_cast<const ojson::type_error*>(&e) || dynamic_cast<const std::bad_optional_access*>(&e) ||
        dynamic_cast<const MissingValue*>(&e))
        return QStringLiteral("Error code 403 - TypeError (관리자에게 문의시 에러코드와 엑셀파일을 보내주세요)");
    return QStringLiteral("Error: ") + what + QStringLiteral(" - 관리자에게 에러 내용과 엑셀파일을 보내주세요)");
}

generation::GenerationClient& client_of(const Job& job) {
    if (!job.client) throw std::runtime_error("문제 생성 서버와 연결할 준비가 되지 않았습니다");
    return *job.client;
}

Job make_job(ReviewView& view, const std::shared_ptr<ServerActionHost>& host, const std::shared_ptr<ReviewState>& review,
             const QString& sheet) {
    Job job;
    job.window = dynamic_cast<QObject*>(&view);
    job.window_posts = PostTarget::of(job.window);  // made here, on the UI thread
    job.app_posts = PostTarget::application();
    job.host = host;
    job.review = review;
    job.run = host->run();
    job.client = job.run ? job.run->shared_client() : nullptr;
    job.transformation_settings = job.run ? transformation_settings_of(job.run->collected_data()) : ojson::object();
    job.excel_file = host->workbook_path();
    job.type_field = view.type_field();
    job.request = row_request(job.type_field, view.mock_type(), view.mock_level(), sheet, view.text(Box::Id));
    job.ai = host->selected_ai();
    job.passage = view.text(Box::Passage).trimmed();
    job.question = view.text(Box::Question).trimmed();
    job.answer = view.text(Box::Answer).trimmed();
    // a failure text left by an earlier "해설 재시도" is not the row's explanation
    job.explanation = review->explanation_to_save(view.text(Box::Explanation)).trimmed();
    return job;
}

// Sets the flags on the UI thread, keeps the boxes as the action finds them (the row as she
// has it) and starts the worker, one of `workers`; a thread that cannot start ends the
// action at once.
void start(OwnedThreads& workers, const ReviewView& view, Job job, void (*worker)(Job)) {
    const auto review = job.review.lock();
    if (!review) return;
    state::processing_flag = true;
    review->action_started({job.window, box_texts(view)});
    try {
        workers.start(QStringLiteral("a review window's server action"),
                      [job = std::move(job), worker](std::stop_token) mutable { worker(std::move(job)); });
    } catch (const std::exception& e) {
        log().error(error_exit_line(e));
        state::processing_flag = false;
        review->action_ended();
    }
}

// ---- "문제 재출제" -----------------------------------------------------------------------

// The first row of the sheet whose column A is empty, else the row after the last one.
int first_row_without_id(const xlsx::Sheet& sheet) {
    // among the rows that exist: a far cell costs nothing
    int expected = 1;
    for (const int r : project_workbook::used_rows(sheet)) {
        if (r > expected || sheet.text(r, 1).isEmpty()) return std::min(r, expected);
        if (r >= project_workbook::kMaxSheetRows) return project_workbook::kMaxSheetRows + 1;
        expected = r + 1;
    }
    return expected;
}

bool is_failure_text(const QString& result) {
    return result.isEmpty() || result_texts::ERROR_RESULTS().contains(result) ||
           result.startsWith(result_texts::kError);
}

// 한줄해석연습 / 한줄영작연습: the passage's translation from 한글해석, made first (and
// written into the workbook) when the passage has none. None when there is none to send.
std::optional<QString> translation_step(const Job& job, const QString& prompt) {
    const QString& id = job.request.passage_id;
    try {
        if (job.excel_file.isEmpty()) throw std::runtime_error("열린 엑셀 파일이 없습니다");
        auto host = job.host;
        result_rows::ResultRowWriter writer([host, ui = job.app_posts] {
            ui_poster().post(ui, [host] { host->refresh_sheet_selector(); });
        });
        // the open workbook is told of every save of the file
        const SavedInto saved([host, ui = job.app_posts, path = job.excel_file](const file_version::Written& w) {
            ui_poster().post(ui, [host, path, w] { host->workbook_saved(path, w); });
        });
        auto wb = project_workbook::load_workbook_with_retry(job.excel_file);
        if (!wb->has_sheet(k한글해석)) {
            writer.get_or_create_sheet(*wb, k한글해석, job.excel_file, saved);
            log().info(QStringLiteral("'한줄해석연습/한줄영작연습' 재출제를 위해 '한글해석' 시트를 먼저 생성했습니다."));
            wb = project_workbook::load_workbook_with_retry(job.excel_file);
        }
        std::optional<QString> translation = project_workbook::find_passage_in_sheet(wb->sheet(k한글해석), id, 2);
        if (translation) return translation;

        log().info(QStringLiteral("'한글해석' - %1 먼저 출제중...").arg(id));
        wb.reset();
        const generation::FetchOutcome made = client_of(job).fetch_result(
            {k한글해석, id, job.passage, prompt, job.ai, job.transformation_settings, std::nullopt});
        if (!made.result || is_failure_text(*made.result)) {
            log().error(QStringLiteral("'한글해석' - %1 출제 실패").arg(id));
            return std::nullopt;
        }
        wb = project_workbook::load_workbook_with_retry(job.excel_file);
        xlsx::Sheet& sheet = wb->sheet(k한글해석);
        const int row = first_row_without_id(sheet);
        const bool written =
            made.premadedata_flag
                ? writer.insert_premade_result_into_sheet(sheet, row, id, job.passage, *made.result)
                : writer.insert_result_into_sheet(sheet, row, id, job.passage, *made.result, k한글해석,
                                                  made.paraphrased_flag, made.paraphrased_passage);
        if (!written) {
            log().error(result_rows::too_long_line(k한글해석, id));
            return std::nullopt;
        }
        saved(wb->save());
        wb.reset();
        wb = project_workbook::load_workbook_with_retry(job.excel_file);
        translation = project_workbook::find_passage_in_sheet(wb->sheet(k한글해석), id, 2);
        log().info(QStringLiteral("'한글해석' - %1 출제 완료").arg(id));
        return translation;
    } catch (const std::exception& e) {
        log().error(QStringLiteral("한글해석 전처리 중 오류 발생: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// The boxes get back what they held before the re-make and become editable, with the
// buttons; unsaved_changes_edit is not touched.
void restore_regenerate_boxes(const Job& job, ReviewView& v) {
    const auto review = job.review.lock();
    if (const ReviewState::ActionStart* before = found(review)) {
        if (strips_summary_line(job.request.sheet_type)) v.set_text(Box::Passage, before->text(Box::Passage));
        for (const Box b : {Box::Question, Box::Answer, Box::Explanation}) v.set_text(b, before->text(b));
    }
    v.set_boxes_busy(false);
    v.set_review_buttons_enabled(true);
    v.재해설버튼_refresh();
    v.apply_bracket_highlighting();
}

// No result (a give-up or an empty passage): the end steps, with the row as it was.
void regenerate_without_result(const Job& job) {
    log().info(QStringLiteral("재출제 작업 완료."));
    post_finish(job, [job](ReviewView& v) {
        restore_regenerate_boxes(job, v);
        v.focus_box(Box::Question);
    });
}

void regenerate_error_exit(const Job& job, const std::exception& e) {
    log().error(error_exit_line(e));
    post_finish(job, [job](ReviewView& v) { restore_regenerate_boxes(job, v); });
}

// The end steps after a new question has filled the boxes.
void regenerate_with_result(const Job& job) {
    log().info(QStringLiteral("재출제 작업 완료."));
    auto review = job.review;
    post_finish(job, [review](ReviewView& v) {
        state::unsaved_changes_edit = true;
        if (auto r = review.lock()) r->forget_kept_explanation();
        v.focus_box(Box::Question);
        v.재해설버튼_refresh();
        v.apply_bracket_highlighting();
    });
    ui_poster().post(job.app_posts, [review] {
        if (auto r = review.lock()) r->실모유형변경flag = false;
    });
}

void fill_parts(ReviewView& v, const QStringList& parts) {
    const Box boxes[] = {Box::Question, Box::Answer, Box::Explanation};
    for (int i = 0; i < 3 && i < parts.size(); ++i) v.set_text(boxes[i], parts[i]);
}

void regenerate_worker(Job job) {
    state::작업중단flag = false;
    state::processing_flag = true;
    const QString prompt = make_questions::load_custom_prompt();
    {
        auto host = job.host;
        ui_poster().post(job.app_posts, [host, prompt] { host->set_existing_prompt(prompt); });
    }
    const QString& row_type = job.request.sheet_type;
    const QString& id = job.request.passage_id;
    if (strips_summary_line(row_type))
        post_view(job, [](ReviewView& v) { v.set_text(Box::Passage, without_summary_lines(v.text(Box::Passage))); });
    post_view(job, [](ReviewView& v) {
        v.set_text(Box::Answer, QString());
        v.set_text(Box::Explanation, QString());
        v.set_text(Box::Question, kRegeneratingText);
        v.set_boxes_busy(true);
        v.set_review_buttons_enabled(false);
    });

    try {
        if (job.passage.isEmpty()) return regenerate_without_result(job);
        log().info(QStringLiteral("●%1 - %2 출제중").arg(row_type, id));

        if (const LocalQuiz quiz = local_quiz_for(row_type); quiz != LocalQuiz::None) {
            const QStringList parts = make_local_quiz(quiz, job.passage);
            post_view(job, [parts](ReviewView& v) {
                v.set_boxes_busy(false);
                v.set_review_buttons_enabled(true);
                fill_parts(v, parts);
            });
            return regenerate_with_result(job);
        }

        QString passage_sent = job.passage;
        if (row_type.contains(QStringLiteral("동형문제"))) {
            auto host = job.host;
            // the loader's box is shown on the UI thread while this worker waits
            const bool loaded = copy_question_samples().load_last_copy_question(
                [host, ui = job.app_posts](const QString& kind, const QString& title, const QString& text) {
                    ui_poster().post_and_wait(ui, [&] { host->show_box(kind, title, text); });
                });
            if (!loaded) throw MissingValue("no same-form sample could be loaded");
            passage_sent = copy_question_samples().로딩된동형문제샘플() + kSamplePrefix + job.passage;
        } else if (needs_translation_step(row_type)) {
            if (const std::optional<QString> translation = translation_step(job, prompt))
                passage_sent = with_translation(job.passage, *translation);
        }

        generation::GenerationClient& client = client_of(job);
        std::optional<QString> result;
        bool premade = false;
        generation::FetchOutcome last;
        for (int attempt = 0; attempt < kTries; ++attempt) {
            last = client.fetch_result({row_type, id, passage_sent, prompt, job.ai, job.transformation_settings, std::nullopt},
                                       /*end_busy_on_give_up=*/true);
            premade = premade || last.premadedata_flag;
            result = last.result;
            if (!result || *result != result_texts::kError) break;  // a policy refusal stops too
        }
        if (!result) {
            log().error(no_regenerated_result_line(id));
            return regenerate_without_result(job);
        }
        if (*result == result_texts::kError)
            log().error(QStringLiteral("%1: AI가 올바른 형식의 문제를 생성하지 못했습니다 (3회 시도). 해당 유형의 '문제' 칸에 "
                                       "'Error'가 표시되어 있으며, 문제를 더블클릭 후 '문제 재출제'를 클릭하여 다시 출제하세요.")
                            .arg(id));

        if (premade) {
            const QStringList parts = premade_parts(*result);
            if (const std::optional<QString> refusal = unusable_regenerated_parts(parts, *result, row_type, id)) {
                log().error(*refusal);
                return regenerate_without_result(job);
            }
            post_view(job, [parts](ReviewView& v) {
                v.set_boxes_busy(false);
                v.set_review_buttons_enabled(true);
                fill_parts(v, parts);
            });
        } else {
            const RegeneratedParts parsed = parse_regenerated(*result, row_type, job.type_field, passage_sent);
            if (parsed.error_log) log().error(*parsed.error_log);
            if (const std::optional<QString> refusal = unusable_regenerated_parts(parsed.parts, *result, row_type, id)) {
                log().error(*refusal);
                return regenerate_without_result(job);
            }
            const bool paraphrase = last.paraphrased_flag && !last.paraphrased_passage.isEmpty() &&
                                    result_rows::should_replace_passage_with_paraphrase(row_type);
            const QString paraphrased = last.paraphrased_passage;
            post_view(job, [parsed, paraphrase, paraphrased, passage_sent, row_type](ReviewView& v) {
                v.set_boxes_busy(false);
                v.set_review_buttons_enabled(true);
                if (paraphrase) v.set_text(Box::Passage, paraphrased);
                const QString passage = passage_after_result(v.text(Box::Passage), passage_sent, row_type);
                if (passage != v.text(Box::Passage)) v.set_text(Box::Passage, passage);
                fill_parts(v, parsed.parts);
            });
        }
        regenerate_with_result(job);
    } catch (const std::exception& e) {
        regenerate_error_exit(job, e);
    }
}

// ---- "해설 재시도" -----------------------------------------------------------------------

// The first step of "해설 재시도" and "추가선지 제작": the flags, the placeholder in the box
// the action fills and the six boxes busy (the buttons stay). Returns the step that puts
// that box back and makes the boxes editable, for an action without a result.
std::function<void(ReviewView&)> begin_box_action(const Job& job, Box box, const QString& placeholder) {
    state::작업중단flag = false;
    state::processing_flag = true;
    post_view(job, [box, placeholder](ReviewView& v) {
        v.set_text(box, placeholder);
        v.set_boxes_busy(true);
    });
    return [box, review = job.review](ReviewView& v) {
        const auto r = review.lock();
        if (const ReviewState::ActionStart* before = found(r)) v.set_text(box, before->text(box));
        v.set_boxes_busy(false);
    };
}

void reexplain_worker(Job job) {
    const QString& row_type = job.request.sheet_type;
    const QString& id = job.request.passage_id;
    const auto restore = begin_box_action(job, Box::Explanation, kReexplainingText);
    try {
        if (job.passage.isEmpty()) {
            log().info(QStringLiteral("해설 재시도 작업 완료."));
            return post_finish(job, restore);
        }
        log().info(QStringLiteral("●%1 - %2 해설 재시도 중...").arg(row_type, id));
        const std::optional<QString> result =
            client_of(job).fetch_result_재해설(row_type, id, job.passage, job.question, job.answer, job.explanation);
        if (result) {
            const std::optional<QString> explanation = reexplained_explanation(row_type, normalize_reexplain(*result));
            const bool red = result->contains(kWrongAnswerMark);
            auto review = job.review;
            post_view(job, [explanation, red, review](ReviewView& v) {
                v.set_boxes_busy(false);
                const auto r = review.lock();
                if (explanation) {
                    v.set_text(Box::Explanation, *explanation);
                    if (r) r->forget_kept_explanation();
                } else if (const ReviewState::ActionStart* before = found(r)) {
                    v.set_text(Box::Explanation, before->text(Box::Explanation));
                }
                v.set_text_alert(Box::Explanation, red);
                state::unsaved_changes_edit = true;
            });
        } else {
            log().info(QStringLiteral("Failed to process %1").arg(id));
            auto review = job.review;
            post_view(job, [review](ReviewView& v) {
                v.set_boxes_busy(false);
                // the box shows the failure; a save still writes the row's explanation
                const auto r = review.lock();
                const ReviewState::ActionStart* before = found(r);
                const QString real = before ? r->explanation_to_save(before->text(Box::Explanation)) : QString();
                v.set_text(Box::Explanation, kReexplainFailedText);
                if (before) r->kept_explanation = ReviewState::KeptExplanation{real, kReexplainFailedText};
            });
        }
        log().info(QStringLiteral("해설 재시도 작업 완료."));
        post_finish(job, {});
    } catch (const std::exception& e) {
        log().error(error_exit_line(e));
        post_finish(job, restore);
    }
}

// ---- "추가선지 제작" -----------------------------------------------------------------------

void extra_choices_worker(Job job) {
    const QString& row_type = job.request.sheet_type;
    const QString& id = job.request.passage_id;
    // without a result the memo box gets back what it held and the boxes are editable
    const auto restore = begin_box_action(job, Box::Memo, kExtraChoicesText);
    try {
        if (job.passage.isEmpty()) {
            log().info(QStringLiteral("추가선지 제작 완료."));
            return post_finish(job, restore);
        }
        log().info(QStringLiteral("●%1 - %2 추가선지 제작중").arg(row_type, id));
        generation::GenerationClient& client = client_of(job);
        std::optional<QString> result;
        for (int attempt = 0; attempt < kTries; ++attempt) {
            result = client.fetch_result_추가선지(row_type, id, job.passage, job.question, job.answer, job.explanation);
            if (!result || *result != result_texts::kError) break;
        }
        if (result && *result == result_texts::kError)
            log().error(QStringLiteral("%1: GPT가 문제를 제대로 출제하지 못하여 에러가 발생했습니다. 해당 유형/해당 지문번호의 "
                                       "'문제' 부분에 Error라고 써 있는 부분을 문제를 더블클릭 후 '문제 재출제'를 클릭하여 "
                                       "다시 출제하세요.")
                            .arg(id));
        if (result) {
            const QString memo = normalize_extra_choices(*result);
            post_view(job, [memo](ReviewView& v) {
                v.set_boxes_busy(false);
                v.set_text(Box::Memo, memo);
                state::unsaved_changes_edit = true;
            });
        } else {
            log().info(QStringLiteral("Failed to process %1").arg(id));
            post_view(job, restore);
        }
        log().info(QStringLiteral("추가선지 제작 완료."));
        post_finish(job, {});
    } catch (const std::exception& e) {
        log().error(error_exit_line(e));
        post_finish(job, restore);
    }
}

}  // namespace

// ---- launch (UI thread) ----------------------------------------------------------------------

ServerActions::ServerActions(std::shared_ptr<ServerActionHost> host, std::shared_ptr<ReviewState> review)
    : host_(std::move(host)), review_(std::move(review)) {}

bool ServerActions::refuse_while_busy() {
    const auto review = review_.lock();
    if (review && !review->server_action_busy()) return false;
    host_->show_box(QStringLiteral("info"), kBusyTitle, kBusyText);
    return true;
}

void ServerActions::reprocess(ReviewView& view) {
    const QString type_field = view.type_field();
    if (type_field.isEmpty() || type_field == kQueue) return;
    if (refuse_while_busy()) return;
    const QString passage = view.text(Box::Passage).trimmed();
    if (const auto failure = regenerate_check(type_field, passage, host_->word_limit_exempt())) {
        host_->show_box(QStringLiteral("warning"), failure->title, failure->text);
        if (failure->focus_passage) {
            view.focus_box(Box::Passage);
            view.set_cursor(Box::Passage, {0, int(view.text(Box::Passage).size())});
        }
        return;
    }
    // the re-made question takes the type's paraphrase settings from the options file now
    if (auto run = host_->run()) run->set_collected_data(ojson{{"transformation_settings", options::load_transformation_settings()}});
    start(workers_, view, make_job(view, host_, review_.lock(), type_field), regenerate_worker);
}

void ServerActions::reprocess_explanation(ReviewView& view) {
    if (refuse_while_busy()) return;
    start(workers_, view, make_job(view, host_, review_.lock(), view.type_field()), reexplain_worker);
}

void ServerActions::provide_additional_options(ReviewView& view) {
    if (refuse_while_busy()) return;
    start(workers_, view, make_job(view, host_, review_.lock(), host_->sheet_selector()), extra_choices_worker);
}

void install_server_actions(std::shared_ptr<ServerActionHost> host, std::shared_ptr<ReviewState> review) {
    auto actions = std::make_shared<ServerActions>(std::move(host), review);
    review->actions.regenerate = [actions](ReviewView& v) { actions->reprocess(v); };
    review->actions.reexplain = [actions](ReviewView& v) { actions->reprocess_explanation(v); };
    review->actions.extra_choices = [actions](ReviewView& v) { actions->provide_additional_options(v); };
    review->actions.ai_extra_choices = [actions](ReviewView& v) { actions->provide_additional_options(v); };
}

}  // namespace review
