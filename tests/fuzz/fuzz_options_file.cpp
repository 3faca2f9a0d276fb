// The options files (make_questions_options.json, and the mock-exam composer's copy) on any
// content: the request's option objects and paraphrase settings of every type, the option
// dialogs' reads and a dialog's save, the dashboard's model and its canonical save, the
// "modified" test of the option buttons and the one-time migration. Nothing crashes; a save
// keeps every key it does not own, and what the dashboard writes it reads back the same.
#include <cstdlib>

#include "fuzz_common.h"
#include "generation/option_payload.h"
#include "generation/options_store.h"
#include "make_questions/dashboard_option.h"
#include "make_questions/option_state.h"
#include "question_options/make_questions_options.h"

namespace {

void read_payloads(const QString& path, const ojson& data) {
    for (const auto& [key, pairs] : options::OPTION_PAYLOAD_REGISTRY()) {
        const QString storage_key = QString::fromStdString(key);
        (void)options::build_option_payload_from_data(storage_key, data);
        (void)options::build_option_payload_from_data(storage_key, data, true);
        (void)options::load_values_from_json(storage_key, path);
        (void)options::get_current_options_for_type(storage_key + QStringLiteral("_Normal"), path);
        (void)make_questions::has_modified_options_in(storage_key, data);
    }
    (void)options::load_transformation_settings(path);
    for (const auto& [k, v] : data.items()) {
        (void)options::to_int(v);
        if (v.is_primitive()) (void)options::value_text(v);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::scratch();
    const QString path = fuzz::scratch_file("make_questions_options.json");
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz::write_file(path, bytes);
    QFile::remove(path + QStringLiteral(".bak"));

    const options::OptionsStore store(path);
    const options::OptionsRead read = store.read();
    read_payloads(path, read.data);

    // a range dialog's values: read, then saved back; keys it does not own stay as they were
    const question_options::DialogKeyTable table = question_options::range_dialog_keys("빈칸추론");
    const ojson values = question_options::load_dialog_values(path, table);
    if (!values.is_object()) std::abort();
    QString error;
    if (question_options::save_dialog_values(store, table, values, &error)) {
        const options::OptionsRead after = store.read();
        if (!after.ok()) std::abort();
        if (read.ok())
            for (const auto& [k, v] : read.data.items()) {
                bool owned = false;
                for (const auto& key : table) owned = owned || key.key == k;
                if (!owned && after.data.value(k, ojson()) != v) std::abort();
            }
    }

    // the dashboard over the same file: its canonical save reads back as it wrote it
    fuzz::write_file(path, bytes);
    make_questions::OptionsDashboardModel model(path);
    for (const QString& type : make_questions::DASHBOARD_TYPES()) {
        (void)model.is_modified(type);
        (void)model.summary(type);
    }
    model.select_all(true);
    model.apply_transform(model.selected(), {true, 3, 1, 2});
    if (model.save_all_options(&error)) {
        make_questions::OptionsDashboardModel again(path);
        for (const QString& type : make_questions::DASHBOARD_TYPES())
            if (again.current(type) != model.current(type)) std::abort();
    }

    fuzz::write_file(path, bytes);
    (void)options::migrate_naeyongilchi_mode_defaults(path);
    const options::OptionsRead migrated = store.read();
    read_payloads(path, migrated.data);
    return 0;
}
