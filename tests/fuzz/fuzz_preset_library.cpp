// The same-form preset library file (copyquestion_presets.json) on any content: the
// built-in loader, the import check and merge, the manager's orders, sorts, moves and
// deletions, the editor's orders and the sample match. Nothing crashes; what the program
// writes reads back as the library it wrote.
#include <cstdlib>

#include "fuzz_common.h"
#include "samples/copyquestion_presets.h"
#include "samples/preset_manager_logic.h"

namespace {

void exercise(samples::CopyQuestionPresets& lib) {
    using namespace samples;
    const QStringList categories = manager_category_order(lib);
    (void)editor_category_order(lib);
    for (const QString& c : categories) {
        const QStringList presets = manager_preset_order(lib, c);
        (void)editor_preset_order(lib, c);
        for (const QString& p : presets)
            if (const ojson* v = lib.preset(c, p)) (void)CopyQuestionPreset::from_json(*v);
        if (!presets.isEmpty()) {
            reorder_presets(lib, c, {presets.back()}, presets.front(), false);
            sort_presets(lib, c, true);
        }
    }
    sort_categories(lib, false);
    if (categories.size() > 1) {
        reorder_categories(lib, categories.back(), categories.front(), true);
        const QStringList first = lib.preset_keys(categories[1]);
        // as the windows do: a move goes only into a category the library has
        if (!first.isEmpty() && lib.has_category(unclassified()))
            move_preset_unchecked(lib, first.front(), categories[1], unclassified());
        rename_category_unchecked(lib, categories[1], QStringLiteral("옮긴 분류"));
        remove_category_into_unclassified(lib, QStringLiteral("옮긴 분류"));
    }
    (void)matching_presets(lib.root, QStringLiteral("passage"), QStringLiteral("question"), QStringLiteral("①"));
    lib.set_last_selected_category(unclassified());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace samples;
    (void)fuzz::scratch();
    const QString path = fuzz::scratch_file("copyquestion_presets.json");
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz::write_file(path, bytes);

    // the import road: the check, then the merge into a default library
    const ImportRead imported = read_import_file(path);
    if (imported.library.has_value() == !imported.error.isEmpty()) std::abort();
    CopyQuestionPresets merged = CopyQuestionPresets::defaults();
    if (imported.library) {
        merge_presets(merged, *imported.library);
        exercise(merged);
    }

    // the manager's road: the built-in loader (a flat library is migrated and written)
    fuzz::write_file(path, bytes);
    CopyQuestionPresets lib = load_presets_builtin(path);
    exercise(lib);
    const QString out = fuzz::scratch_file("written.json");
    QFile::remove(out);
    if (!write_presets_file(out, lib.root)) std::abort();
    const PresetFileRead back = read_presets_file(out);
    if (back.status != PresetFileRead::Status::Ok || back.value != lib.root) std::abort();
    if (dump_presets(back.value) != dump_presets(lib.root)) std::abort();
    return 0;
}
