#include "make_questions/option_state.h"

#include <QFileInfo>
#include <exception>

#include "core/type_tables.h"
#include "generation/option_payload.h"
#include "make_questions/dashboard_option.h"
#include "platform/log.h"

namespace make_questions {

namespace {

logging::Logger& diag() { return logging::get(QStringLiteral("options")); }

// Stored and default values compare as integers where they convert (a boolean as 0/1, as
// Python's True == 1 does); a value that does not convert compares as it is.
bool same_value(const ojson& a, const ojson& b) {
    auto ia = options::to_int(a);
    auto ib = options::to_int(b);
    if (ia && ib) return *ia == *ib;
    return a == b;
}

}  // namespace

bool has_modified_options_in(const QString& type_name, const ojson& data) {
    const QString type = tables::base_type_from_sheet(type_name, /*cut_mock=*/false);
    if (type.isEmpty() || !data.is_object()) return false;
    const std::string S = tables::_normalize_storage_key(type).toStdString();
    const std::string T = type.toStdString();
    // A stored null counts as absent, as the run's readers take it.
    auto stored = [&](const std::string& suffix) -> const ojson* {
        for (const std::string& k : {S + suffix, T + suffix})
            if (auto it = data.find(k); it != data.end() && !it->is_null()) return &*it;
        return nullptr;
    };
    auto default_of = [&](const std::string& suffix) -> ojson {
        const ojson& d = options::OPTION_DEFAULTS();
        for (const std::string& k : {S + suffix, T + suffix})
            if (auto it = d.find(k); it != d.end()) return *it;
        return options::TRANSFORMATION_DEFAULTS().value(suffix, ojson());
    };

    // The switch against false. While it is off the three levels count as their defaults,
    // so they never decide on their own.
    if (const ojson* sw = stored("paraphrase_enabled"); sw && stored_truth(*sw)) return true;

    // own keys of the type (the registry's pairs without the paraphrase ones)
    if (const options::KeyPairs* pairs = options::registry_pairs(S)) {
        for (const auto& [file_key, name] : *pairs) {
            const std::string suffix = file_key.substr(S.size());
            bool paraphrase = false;
            for (const std::string& t : options::TRANSFORMATION_SUFFIXES()) paraphrase = paraphrase || t == suffix;
            if (paraphrase) continue;
            const ojson def = default_of(suffix);
            if (def.is_null()) continue;
            if (const ojson* v = stored(suffix); v && !same_value(*v, def)) return true;
        }
    }
    return false;
}

bool has_modified_options(const QString& type_name, const QString& options_file) {
    try {
        const QString path = options_file.isEmpty() ? options::options_file_path() : options_file;
        if (!QFileInfo::exists(path)) return false;
        JsonStore::ReadStatus st = JsonStore::ReadStatus::Ok;
        const ojson data = JsonStore(path).read(ojson::object(), &st);
        if (st != JsonStore::ReadStatus::Ok) {
            diag().warning(QStringLiteral("has_modified_options: %1 could not be read").arg(path));
            return false;
        }
        return has_modified_options_in(type_name, data);
    } catch (const std::exception& e) {
        diag().warning(QStringLiteral("has_modified_options(%1): %2").arg(type_name, QString::fromUtf8(e.what())));
        return false;
    }
}

}  // namespace make_questions
