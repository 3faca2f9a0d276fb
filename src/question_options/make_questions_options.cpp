/*
 * Builds the paths of the options files and describes a dialog's options as tables of key, kind
 * and default value. Each key is a section prefix plus a fixed suffix. load_dialog_values reads a
 * store and coerces each table key's stored JSON to its kind, falling back to the default when the
 * key is absent. save_dialog_values writes every table key, coercing the given values the same way
 * and using the default for missing values or integers that do not convert.
 */
#include "question_options/make_questions_options.h"

#include <QDir>
#include <cmath>

#include "core/app_state.h"
#include "generation/option_payload.h"
#include "platform/numbers.h"

namespace question_options {

QString app_data_dir() { return state::app_data_dir(); }

QString get_default_options_file_path(const QString& dir) {
    return QDir(dir).filePath(QString::fromUtf8(GLOBAL_OPTIONS_FILE));
}

QString get_mocktest_options_file_path(const QString& dir) {
    return QDir(dir).filePath(QString::fromUtf8(MOCKTEST_OPTIONS_FILE));
}

// An empty path selects the default options file in the application data directory.
QString choose_options_file(const QString& options_file_path) {
    return options_file_path.isEmpty() ? get_default_options_file_path(app_data_dir()) : options_file_path;
}

// Four keys with defaults false, 2, 2 and 0.
DialogKeyTable transformation_keys(const std::string& sk) {
    return {
        {sk + "paraphrase_enabled", OptionKind::Boolean, false},
        {sk + "difficulty_level", OptionKind::Integer, 2},
        {sk + "length_level", OptionKind::Integer, 2},
        {sk + "content_change_mode", OptionKind::Integer, 0},
    };
}

// The nine entries are the four range texts, then mode, then the four transformation keys. The
// range texts and mode take their defaults from OPTION_DEFAULTS when it holds the key, and
// otherwise "" and 1.
DialogKeyTable range_dialog_keys(const std::string& sk) {
    DialogKeyTable t;
    const ojson& defaults = options::OPTION_DEFAULTS();
    for (const char* suffix : {"normal_min_val", "normal_max_val", "hard_min_val", "hard_max_val"}) {
        const std::string key = sk + suffix;
        t.push_back({key, OptionKind::Text, defaults.contains(key) ? defaults[key] : ojson("")});
    }
    const std::string mode = sk + "mode";
    t.push_back({mode, OptionKind::Integer, defaults.contains(mode) ? defaults[mode] : ojson(1)});
    for (DialogKey& k : transformation_keys(sk)) t.push_back(std::move(k));
    return t;
}

namespace {

bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Integers print in decimal. Whole floats below 1e15 in magnitude print without a decimal point
// (3.0 gives "3"); other floats print with 15 significant digits. Booleans, null and containers
// give `absent`.
ojson as_text(const ojson& v, const ojson& absent) {
    if (v.is_string()) return v;
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<long long>(d));
        return QString::number(d, 'g', 15).toStdString();
    }
    return absent;
}

// Null gives the default, except that content_change_mode keys give 0. Booleans become 1 or 0,
// whole floats convert when numbers::truncated accepts them, and strings are trimmed and read as
// decimal ("  7 " gives 7). Anything else gives null, which load keeps and save replaces with the
// default.
ojson as_integer(const DialogKey& k, const ojson& v) {
    if (v.is_null()) return ends_with(k.key, "content_change_mode") ? ojson(0) : k.absent;
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v;
    if (v.is_number_float()) {
        const double d = v.get<double>();
        const std::optional<long long> n = d == std::floor(d) ? numbers::truncated<long long>(d) : std::nullopt;
        return n ? ojson(*n) : ojson(nullptr);
    }
    if (v.is_string()) {
        bool ok = false;
        const long long n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? ojson(n) : ojson(nullptr);
    }
    return nullptr;
}

// Any nonzero number is true, and null is false rather than the default. Strings and containers
// give `absent`.
ojson as_boolean(const ojson& v, const ojson& absent) {
    if (v.is_boolean()) return v;
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_null()) return false;
    return absent;
}

}  // namespace

// The read status is reported whatever it is, and values are taken from whatever data came back.
// Stored keys that are not in the table are ignored.
ojson load_dialog_values(const QString& options_file, const DialogKeyTable& table, options::OptionsRead::Status* status) {
    const options::OptionsRead r = options::OptionsStore(options_file).read();
    if (status) *status = r.status;
    ojson out = ojson::object();
    for (const DialogKey& k : table) {
        auto it = r.data.find(k.key);
        if (it == r.data.end()) {
            out[k.key] = k.absent;
            continue;
        }
        switch (k.kind) {
        case OptionKind::Text: out[k.key] = as_text(*it, k.absent); break;
        case OptionKind::Integer: out[k.key] = as_integer(k, *it); break;
        case OptionKind::Boolean: out[k.key] = as_boolean(*it, k.absent); break;
        }
    }
    return out;
}

// Only the table's keys are passed to save_keys. The return value and *error are the store's own.
bool save_dialog_values(const options::OptionsStore& store, const DialogKeyTable& table, const ojson& values,
                        QString* error) {
    ojson keys = ojson::object();
    for (const DialogKey& k : table) {
        const ojson v = values.contains(k.key) ? values[k.key] : k.absent;
        switch (k.kind) {
        case OptionKind::Text:
            keys[k.key] = v.is_string() ? ojson(QString::fromStdString(v.get<std::string>()).trimmed().toStdString())
                                        : as_text(v, k.absent);
            break;
        case OptionKind::Integer: {
            // a row without a selection writes its default
            const ojson n = as_integer(k, v);
            keys[k.key] = n.is_null() ? k.absent : n;
            break;
        }
        case OptionKind::Boolean: keys[k.key] = as_boolean(v, k.absent); break;
        }
    }
    return store.save_keys(keys, error);
}

}  // namespace question_options
