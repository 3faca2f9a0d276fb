/*
 * Runs the "출제 시작" submission. run_steps checks the selection step by step and asks confirmations
 * through SubmitServices. It then builds a RunSelection, writes the remembered state through
 * RememberedSelections and starts the run. The helpers before the handler build its pieces: the
 * shortage message, the preview texts, and the run and live selections. Each early stop returns
 * false with the window left open. submit_selections turns any thrown std::exception into a stdout
 * line and an error box.
 */
#include "make_questions/submit_selections.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <stdexcept>

#include "core/app_state.h"
#include "core/decimal_text.h"
#include "generation/option_payload.h"
#include "make_questions/custom_prompt.h"
#include "make_questions/remembered_selections.h"
#include "core/copyquestion.h"
#include "core/type_tables.h"

namespace make_questions {

namespace {

std::string s(const QString& q) { return q.toStdString(); }

// A null list reads as empty text.
QString list_text(const PassageListModel* list) { return list ? list->get() : QString(); }

ojson id_list(const PassageListModel* list) {
    ojson out = ojson::array();
    // Only the ends of the whole text are trimmed and blank lines are kept, so an empty list gives
    // [""] and "a\n\nb" gives ["a", "", "b"].
    for (const QString& id : list_text(list).trimmed().split(u'\n')) out.push_back(s(id));
    return out;
}

// Counts lines with any non-blank content: "a\n\n b\n" gives 2.
int non_blank_lines(const QString& text) {
    int n = 0;
    for (const QString& line : text.split(u'\n'))
        if (!line.trimmed().isEmpty()) ++n;
    return n;
}

// A count text read as a whole number (Python's int(): blanks around allowed).
long long whole_number(const QString& text) {
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    // Text such as "12abc" throws. The message comes from decimal_text, and the outer catch in
    // submit_selections shows it.
    if (!ok) throw std::runtime_error(s(decimal_text::not_a_whole_number(text)));
    return n;
}

void check_write(bool ok, const QString& error) {
    // Throws so that the outer catch reports the failed write. An empty error text falls back to
    // the generic save message.
    if (!ok) throw std::runtime_error(s(error.isEmpty() ? QStringLiteral("선택 상태 파일을 저장하지 못했습니다") : error));
}

QString preview_after(const QString& text, const QString& marker) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0) return QString();
    // Up to 50 characters after the first occurrence of the marker, trimmed. A missing marker
    // gives an empty preview.
    return text.mid(at + marker.size(), 50).trimmed();
}

bool any_on(const KeyFlags& flags) { return flags.count_on() > 0; }

}  // namespace

// ---- default file readers ------------------------------------------------------------------

bool SubmitServices::copy_question_sample_exists() { return QFileInfo::exists(저장된동형문제샘플_path()); }

std::optional<QString> SubmitServices::load_last_copy_question() {
    auto box = [this](const QString& kind, const QString& title, const QString& text) {
        if (kind == QStringLiteral("error"))
            error(title, text);
        else
            info(title, text);
    };
    if (!copy_question_samples().load_last_copy_question(box)) return std::nullopt;
    return copy_question_samples().로딩된동형문제샘플();
}

QString SubmitServices::load_custom_prompt() { return make_questions::load_custom_prompt(); }

ojson SubmitServices::load_transformation_settings() { return options::load_transformation_settings(); }

// ---- pieces ---------------------------------------------------------------------------------------

std::optional<QString> mocktest_shortage_message(const MocktestPlan& plan, int n) {
    QStringList lines;
    for (const QString& type : tables::실모rows) {
        const QString count = plan.count(type);
        // Only an exact empty or "0" text is skipped here. " 0" reaches whole_number and gives 0,
        // which never exceeds n when n is zero or more.
        if (count.isEmpty() || count == QStringLiteral("0")) continue;
        const QString hard_key = type + QStringLiteral("_Hard");
        // The Hard label is used only for a type in the hard-level list whose _Hard box is ticked.
        // Otherwise the label is <type>_Normal.
        const bool hard = tables::실모rows_with_hard_level.contains(type) && plan.checkbox_vars.get(hard_key);
        const QString key = hard ? hard_key : type + QStringLiteral("_Normal");
        // A count that is not a whole number throws, which aborts the whole submission.
        const long long requested = whole_number(count);
        // With 5 requested and n = 3, the line reads "<key>: 5개 요청 (사용 가능한 지문: 3개)".
        if (requested > n)
            lines << QStringLiteral("  • %1: %2개 요청 (사용 가능한 지문: %3개)").arg(key).arg(requested).arg(n);
    }
    if (lines.isEmpty()) return std::nullopt;
    return QStringLiteral("선택한 %1개의 지문으로 요청된 문제를 만들 수 없습니다.\n\n"
                          "각 지문은 동일한 유형에 두 번 사용될 수 없습니다.\n\n"
                          "문제가 있는 유형:\n")
               .arg(n) +
           lines.join(u'\n') + QStringLiteral("\n\n더 많은 지문을 선택하거나 문제 유형 구성을 조정하세요.");
}

QString first_words(const QString& text, int n) {
    // Runs of white space split the text and empty parts are dropped. mid(0, n) returns every word
    // when there are fewer than n.
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return words.mid(0, n).join(u' ');
}

QString copy_question_preview_text(const QString& sample) {
    return QStringLiteral("현재 입력된 동형문제 샘플:\n\n[Passage]\n") + preview_after(sample, QStringLiteral("[Passage]")) +
           QStringLiteral("...\n\n[Question]\n") + preview_after(sample, QStringLiteral("[Question]")) +
           QStringLiteral("...\n\n위 샘플을 바탕으로 동형문제를 출제하시겠습니까?");
}

RunSelection build_run_selection(const MakeQuestionsSelection& sel, const ojson& transformation_settings) {
    // Counts go in as text and the hard flags as booleans. any_type_chosen later reads
    // 실모entry_vars with get<std::string>, so these entries must stay strings.
    RunSelection r = ojson::object();
    r["지문번호모음_문제출제"] = id_list(sel.지문번호입력창in문제제작.get());
    r["지문번호모음_자료제작"] = id_list(sel.지문번호입력창in자료제작.get());
    r["지문번호모음_교재제작"] = id_list(sel.지문번호입력창in교재제작.get());
    r["entered_titles"] = id_list(sel.지문번호입력창.get());
    r["총문항수"] = sel.mocktest.총문항수;
    ojson entries = ojson::object();
    for (const auto& [type, count] : sel.mocktest.entry_vars) entries[s(type)] = s(count);
    r["실모entry_vars"] = entries;
    ojson hard = ojson::object();
    for (const QString& key : sel.mocktest.checkbox_vars.keys()) hard[s(key)] = sel.mocktest.checkbox_vars.get(key);
    r["실모checkbox_vars"] = hard;
    r["transformation_settings"] = transformation_settings;
    return r;
}

LiveSelection build_live_selection(const MakeQuestionsSelection& sel, const MakeQuestionsState& mq) {
    LiveSelection live;
    live.문제checked_var = sel.문제checked_var;
    live.자료checked_var = sel.자료checked_var;
    live.교재checked_var = sel.교재checked_var;
    live.실모checked_var = sel.실모checked_var;
    // Keeps each set's keys() order as (key, flag) pairs.
    auto states = [](const KeyFlags& flags) {
        CheckboxStates out;
        for (const QString& key : flags.keys()) out.emplace_back(key, flags.get(key));
        return out;
    };
    live.문제checkbox_vars = states(sel.문제checkbox_vars);
    live.자료checkbox_vars = states(sel.자료checkbox_vars);
    live.교재checkbox_vars = states(sel.교재checkbox_vars);
    live.existing_prompt = mq.existing_prompt;
    live.selected_ai = mq.selected_ai;
    live.selected_voice = mq.selected_voice;
    // No audio folder gives an empty path.
    live.tts_file_path = mq.tts_file_path.value_or(QString());
    return live;
}

// ---- the handler ------------------------------------------------------------------------------------

namespace {

// Whether the selection asks for anything: a ticked type on a ticked tab, or a mock-exam count above 0.
bool any_type_chosen(const MakeQuestionsSelection& sel, const RunSelection& collected_data) {
    // Type tabs count only when the tab itself is ticked. The mock-exam counts are parsed
    // leniently: text that fails to parse is skipped instead of throwing as whole_number does.
    if (sel.문제checked_var && any_on(sel.문제checkbox_vars)) return true;
    if (sel.자료checked_var && any_on(sel.자료checkbox_vars)) return true;
    if (sel.교재checked_var && any_on(sel.교재checkbox_vars)) return true;
    if (!sel.실모checked_var) return false;
    const auto counts = collected_data.find("실모entry_vars");
    if (counts == collected_data.end()) return false;
    for (const auto& [type, count] : counts->items()) {
        (void)type;
        bool ok = false;
        const long long n = QString::fromStdString(count.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok && n > 0) return true;
    }
    return false;
}

bool run_steps(MakeQuestionsSelection& sel, MakeQuestionsState& mq, RunState& run, SubmitServices& ui) {
    // Wraps sel, so the saves below write from the selection as it stands at each step.
    RememberedSelections store(sel);
    const QString current_tab = sel.current_tab;

    // 1. Sync: the current tab's list into the others (실전모의 into all three).
    if (sel.지문번호동기화_var) store.sync_지문번호입력창(sel.list_for(current_tab));

    // 2. Tabs that take part without passages.
    QStringList empty_tabs;
    // Every ticked tab with a blank list goes into one warning, in tab_names() order.
    for (const QString& tab : tab_names())
        if (sel.category_flag(tab) && list_text(sel.list_for(tab)).trimmed().isEmpty()) empty_tabs << tab;
    if (!empty_tabs.isEmpty()) {
        ui.warning(QStringLiteral("Warning"), QStringLiteral("다음 탭에서 출제할 지문을 선택해야 합니다: ") +
                                                  empty_tabs.join(QStringLiteral(", ")) +
                                                  QStringLiteral("\n\n'출제할 지문번호 선택:' 창에서 출제할 지문에 체크하세요."));
        return false;
    }

    // 3. The flags the confirmations need, and the prompt read afresh.
    const bool custom = sel.자료checkbox_vars.get(QStringLiteral("커스텀_Normal"));
    const bool audio = sel.자료checkbox_vars.get(QStringLiteral("음성파일_Normal"));
    const bool copy_question = sel.문제checkbox_vars.get(QStringLiteral("동형문제"));
    mq.existing_prompt = ui.load_custom_prompt();
    const bool grammar = sel.문제checkbox_vars.get(QStringLiteral("어법1단계_Normal")) ||
                         sel.문제checkbox_vars.get(QStringLiteral("어법2단계_Normal")) ||
                         sel.문제checkbox_vars.get(QStringLiteral("어법2단계_Hard"));

    // 4. 문제출제.
    if (sel.문제checked_var) {
        if (grammar) ui.info(QStringLiteral("Info"), QStringLiteral("어법문제는 반드시 결과물을 검토하세요."));
        // With no sample, Yes opens the option dialog and stops, No carries on without a sample,
        // and Cancel stops.
        if (copy_question && !ui.copy_question_sample_exists()) {
            const Answer a = ui.ask_yes_no_cancel(QStringLiteral("오류"),
                                                  QStringLiteral("제작할 동형문제의 샘플이 없습니다. 지금 작성하시겠습니까?"));
            if (a == Answer::Yes) {
                ui.open_copy_question_options();
                return false;
            }
            if (a == Answer::Cancel) return false;
        } else if (copy_question) {
            // When the loader fails it has already shown its own message, so this step stops
            // silently.
            const std::optional<QString> sample = ui.load_last_copy_question();
            if (!sample) return false;
            const Answer a = ui.ask_yes_no_cancel(QStringLiteral("확인"), copy_question_preview_text(*sample));
            // Here No means "edit the sample": it opens the options and stops, while Yes carries
            // on.
            if (a == Answer::No) {
                ui.open_copy_question_options();
                return false;
            }
            if (a == Answer::Cancel) return false;
        }
    }

    // 5. 실전모의.
    if (sel.실모checked_var) {
        // The available passages are the non-blank lines of the general 지문번호입력창 list.
        const int available = non_blank_lines(list_text(sel.지문번호입력창.get()));
        // A zero total stops before the shortage check, so whole_number never sees the counts in
        // that case.
        if (sel.mocktest.총문항수 == 0) {
            ui.error(QStringLiteral("오류"),
                     QStringLiteral("<실전모의>에서 문제 유형과 문제 수를 입력하세요.\n'선택한 문제 수 합계'가 0입니다."));
            return false;
        }
        if (const auto message = mocktest_shortage_message(sel.mocktest, available)) {
            ui.error(QStringLiteral("오류"), *message);
            return false;
        }
    }

    // 6. 자료제작.
    if (sel.자료checked_var) {
        // Follows the same Yes/No/Cancel pattern as the 동형문제 step, with the prompt editor in place
        // of the option dialog.
        if (custom && mq.existing_prompt.isEmpty()) {
            const Answer a = ui.ask_yes_no_cancel(QStringLiteral("오류"),
                                                  QStringLiteral("커스텀 프롬프트가 없습니다. 지금 작성하시겠습니까?"));
            if (a == Answer::Yes) {
                ui.open_prompt_editor();
                return false;
            }
            if (a == Answer::Cancel) return false;
        } else if (custom) {
            const Answer a = ui.ask_yes_no_cancel(
                QStringLiteral("확인"), QStringLiteral("현재 프롬프트 내용: ") + first_words(mq.existing_prompt, 10) +
                                           QStringLiteral("...\n이 프롬프트로 출제하시겠습니까?"));
            if (a == Answer::No) {
                ui.open_prompt_editor();
                return false;
            }
            if (a == Answer::Cancel) return false;
        }
        // Cleared on each submission that has 자료제작 ticked, so a folder from an earlier run does
        // not carry over when audio is off.
        mq.tts_file_path.reset();
        if (audio) {
            ui.info(QStringLiteral("폴더 선택"), QStringLiteral("음성파일을 저장할 폴더를 선택하세요."));
            QString start = store.get_last_tts_folder();
            // A remembered folder that is no longer a directory is dropped, and the dialog then
            // uses its own start.
            if (!start.isEmpty() && !QFileInfo(start).isDir()) start.clear();
            const std::optional<QString> folder = ui.choose_folder(start);
            if (!folder || folder->isEmpty()) {
                ui.error(QStringLiteral("오류"), QStringLiteral("음성파일을 저장할 폴더가 선택되지 않았습니다."));
                return false;
            }
            QString err;
            // The folder is remembered and set as the audio path before it is created. If mkpath
            // fails, the throw comes after both.
            check_write(store.set_last_tts_folder(*folder, &err), err);
            mq.tts_file_path = *folder;
            if (!QFileInfo(*folder).isDir() && !QDir().mkpath(*folder))
                throw std::runtime_error("폴더를 만들 수 없습니다: " + s(*folder));
        }
    }

    // 7-8. The transformation settings and the new RunSelection.
    const ojson transformation = ui.load_transformation_settings();
    RunSelection collected_data = build_run_selection(sel, transformation);
    // collected_data is set before the saves and the type check, so it stays in place even when a
    // later step stops.
    run.set_collected_data(collected_data);

    // 9. The remembered passages, the tab and the tab flags.
    QString err;
    // Every tab's passage ids are saved. The first failed write throws and stops the rest.
    for (const QString& tab : tab_names()) check_write(store.save_passage_ids(tab, &err), err);
    check_write(store.save_last_tab(current_tab, &err), err);
    check_write(store.save_checkbox_states(&err), err);

    // 10. At least one type.
    const bool chosen = any_type_chosen(sel, collected_data);
    if (!chosen) {
        ui.warning(QStringLiteral("경고"), QStringLiteral("출제할 문제 유형과 난이도를 선택하세요."));
        return false;
    }

    // 11. 저장후run_processing_thread: every type box, the 실전모의 plan, the tab flags,
    //     then the run.
    ojson states = ojson::object();
    for (const KeyFlags* flags : {&sel.문제checkbox_vars, &sel.자료checkbox_vars, &sel.교재checkbox_vars})
        for (const QString& key : flags->keys()) states[s(key)] = flags->get(key);
    check_write(store.save_last_state(states, &err), err);
    ojson mock = ojson::object();  // the plan as the RunSelection holds it
    // Copied from collected_data, so the saved plan matches the plan the run receives.
    mock["checkbox_vars"] = collected_data["실모checkbox_vars"];
    mock["entry_vars"] = collected_data["실모entry_vars"];
    mock["총문항수"] = collected_data["총문항수"];
    mock["지문번호입력창"] = s(list_text(sel.지문번호입력창.get()).trimmed());
    check_write(store.save_last_state실모(mock, &err), err);
    check_write(store.save_checkbox_states(&err), err);
    // A run that does not start (the shown sheet's edit not written: "아니오" to the changed-file
    // question; the log says why) leaves the window open with its choices. Outside the assembled
    // program no run control is installed: the selection is kept and the window closes.
    if (!run.start_run(collected_data, build_live_selection(sel, mq))) {
        // Without run machinery, a failed start is only logged and the code falls through to close
        // the window as if the run had started.
        if (run.has_machinery()) return false;
        state::log_not_available(QStringLiteral("출제 시작"));
    }

    // 12. The window closes.
    sel.popup = nullptr;
    return true;
}

}  // namespace

bool submit_selections(MakeQuestionsSelection& sel, MakeQuestionsState& mq, RunState& run, SubmitServices& services) {
    try {
        return run_steps(sel, mq, run, services);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        // The line is flushed so it reaches stdout before the modal box blocks.
        std::fputs(("Error: " + text + u'\n').toUtf8().constData(), stdout);
        std::fflush(stdout);
        services.error(QStringLiteral("Error"), QStringLiteral("An error occurred: ") + text);
        return false;
    }
}

}  // namespace make_questions
