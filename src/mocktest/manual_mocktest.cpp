/*
 * Turns the composer's hand-off into the selection record of a hand-composed run and starts that
 * run. Both wrappers first refuse while state::processing_flag is set, showing the busy box
 * through the optional hook. Otherwise they build the selection over run.collected_data(), with
 * the loaded transformation settings, and pass it to start. start replaces the live selection's
 * prompt with a fresh load and calls start_run. manual_mocktest_selection also derives a map of
 * the non-empty row overrides, and manual_mocktest_titles numbers rows that repeat.
 */
#include "mocktest/manual_mocktest.h"

#include <QMap>

#include "core/app_state.h"
#include "generation/option_payload.h"
#include "generation/run_state.h"
#include "make_questions/custom_prompt.h"

namespace mocktest {

namespace {

// The array keeps list order with one string per entry; an empty list gives an empty array, not
// null.
ojson to_json(const QStringList& list) {
    ojson out = ojson::array();
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

// Returns true when the caller must stop. With an empty hook the refusal is silent but is still
// reported through the return value.
bool refuse_while_busy(const BoxHook& box) {
    if (!state::processing_flag) return false;
    if (box)
        box(QStringLiteral("error"), QStringLiteral("Error"),
            QStringLiteral("진행중인 작업이 있습니다. 문제를 출제하려면 'STOP' 버튼을 눌러 기존 작업을 중단하세요."));
    return true;
}

// existing_prompt is overwritten with a fresh load of the custom prompt, so prompt edits made
// after the run state was read are the ones used.
bool start(RunState& run, RunSelection selection) {
    LiveSelection live = run.live();
    live.existing_prompt = make_questions::load_custom_prompt();
    return run.start_run(std::move(selection), std::move(live), true);
}

}  // namespace

RunSelection manual_mocktest_selection(RunSelection base, const HandOffRows& rows, const ojson& transformation_settings) {
    // A non-object base, such as null from a run that collected nothing, is replaced so the key
    // writes below have an object to write into.
    if (!base.is_object()) base = ojson::object();
    base["transformation_settings"] = transformation_settings;
    base["entered_titles"] = to_json(rows.selected_waiting);
    base["entered_types"] = to_json(rows.selected_types);
    // Without original ids, the row titles themselves are written as the original titles.
    base["original_titles"] = to_json(rows.original_waiting.value_or(rows.selected_waiting));
    const ojson samples = rows.copy_question_contents.value_or(ojson::object());
    // A value of the wrong JSON kind is reduced to an empty object, so readers of this key find an
    // object in every case.
    base["copy_question_contents"] = samples.is_object() ? samples : ojson::object();
    const ojson edited = rows.edited_passages.value_or(ojson::object());
    base["edited_passages"] = edited.is_object() ? edited : ojson::object();
    const ojson overrides = rows.row_option_overrides.value_or(ojson::array());
    base["row_option_overrides"] = overrides.is_array() ? overrides : ojson::array();
    ojson map = ojson::object();
    if (overrides.is_array())
        for (size_t i = 0; i < overrides.size(); ++i) {
            const ojson& e = overrides[i];
            if (!e.is_object()) continue;
            const auto raw = e.find("raw");
            // Entries whose raw is missing, null, an empty object or an empty array are left out.
            // For example, [null, {raw:{}}, {storage_key:"k", raw:{"a":1}}] gives a map holding
            // only the key "3".
            if (raw == e.end() || raw->is_null() || (raw->is_object() && raw->empty()) ||
                (raw->is_array() && raw->empty()))
                continue;
            // Keys are 1-based row numbers as strings, and the whole entry is copied, storage_key
            // included.
            map[std::to_string(i + 1)] = e;
        }
    base["row_option_overrides_map"] = map;
    return base;
}

QStringList manual_mocktest_titles(const QStringList& ids, const QStringList& type_levels) {
    QMap<QString, int> total;
    // type_levels.value(i) is an empty string when the list is shorter than ids, so such rows are
    // grouped by id with an empty type part.
    for (int i = 0; i < ids.size(); ++i) ++total[ids[i] + QStringLiteral(" // ") + type_levels.value(i)];
    QMap<QString, int> seen;
    QStringList out;
    for (int i = 0; i < ids.size(); ++i) {
        const QString k = ids[i] + QStringLiteral(" // ") + type_levels.value(i);
        // Example: ids [A, A, B] with type_levels [t, t, t] count A // t twice and B // t once, so
        // the titles are "A (1)", "A (2)" and "B".
        if (total[k] > 1)
            out << QStringLiteral("%1 (%2)").arg(ids[i]).arg(++seen[k]);
        else
            out << ids[i];
    }
    return out;
}

bool process_excel_실모_wrapper(RunState& run, const HandOffRows& rows, const QString& options_file,
                                const BoxHook& box) {
    if (refuse_while_busy(box)) return false;
    const ojson settings = options::load_transformation_settings(options_file);
    // The base is the run's collected data, so keys written by an earlier run stay unless the
    // hand-off overwrites them.
    return start(run, manual_mocktest_selection(run.collected_data(), rows, settings));
}

bool process_excel_수동일반_wrapper(RunState& run, const QStringList& ids, const QStringList& types,
                                    const BoxHook& box) {
    if (refuse_while_busy(box)) return false;
    RunSelection sel = run.collected_data();
    if (!sel.is_object()) sel = ojson::object();
    // This road loads the settings with no file argument and writes only the settings and the two
    // lists; the other hand-off keys keep whatever the collected data held.
    sel["transformation_settings"] = options::load_transformation_settings();
    sel["entered_titles"] = to_json(ids);
    sel["entered_types"] = to_json(types);
    return start(run, std::move(sel));
}

}  // namespace mocktest
