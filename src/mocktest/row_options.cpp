/*
 * Moves one composer row's option values into and out of a shared options file, and decides
 * whether those values differ from the built-in defaults of the row's type. prepare_option_dialog
 * takes a snapshot of the file into a RowOptionContext, lays the row's override over a copy of it
 * and writes that copy. take_row_override must then run with the same path and context: it
 * compares the file with the snapshot over keys_of_interest, writes the snapshot back and returns
 * only the keys that changed, as {storage_key, raw}. effective_row_values merges file values,
 * transformation defaults, registry renames and the override under short names, and
 * row_options_differ compares the result with row_option_defaults.
 */
#include "mocktest/row_options.h"

#include <cstdio>

#include "core/type_tables.h"
#include "generation/option_payload.h"

namespace mocktest {

namespace {

std::string s8(const QString& s) { return s.toStdString(); }

// A missing key yields JSON null, so an absent key and an explicit null compare equal when
// take_row_override looks for changes.
ojson value_or_null(const ojson& o, const std::string& key) {
    const auto it = o.find(key);
    return it == o.end() ? ojson(nullptr) : *it;
}

// Numbers count as true when non-zero and strings when non-empty; null, arrays and objects count
// as false. For example, 0.0 is false and "0" is true.
bool as_bool(const ojson& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return false;
}

}  // namespace

// The registry's file keys come first, in registry order, then storage key plus each suffix. A
// suffix key already in the list is not added again, and a storage key without registry pairs
// yields only the suffix keys.
std::vector<std::string> keys_of_interest(const QString& storage_key) {
    std::vector<std::string> keys;
    const std::string sk = s8(storage_key);
    if (const options::KeyPairs* pairs = options::registry_pairs(sk))
        for (const auto& [file_key, request] : *pairs) keys.push_back(file_key);
    for (const std::string& suffix : options::TRANSFORMATION_SUFFIXES()) {
        const std::string k = sk + suffix;
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    }
    return keys;
}

// A file that parses to something other than an object, such as an array or a number, is treated
// like a missing file.
ojson read_options_baseline(const QString& path) {
    const ojson v = JsonStore(path).read(ojson::object());
    return v.is_object() ? v : ojson::object();
}

bool write_options_file(const QString& path, const ojson& object) {
    JsonWriteOptions opts;
    opts.indent = 4;
    QString error;
    if (JsonStore(path).write(object, opts, &error)) return true;
    // The failure is printed and stdout flushed at once, so the line appears even if the program
    // stops soon after.
    std::printf("Failed to write %s: %s\n", path.toUtf8().constData(), error.toUtf8().constData());
    std::fflush(stdout);
    return false;
}

std::optional<RowOptionContext> prepare_option_dialog(const QString& path, int row_idx, const QString& storage_key,
                                                      const std::optional<ojson>& row_override) {
    // Nothing is read or written for an empty key, and without a context the caller has nothing to
    // pass to take_row_override.
    if (storage_key.isEmpty()) return std::nullopt;
    RowOptionContext ctx;
    ctx.row_idx = row_idx;
    ctx.storage_key = storage_key;
    // The baseline stays untouched in the context and only the copy receives the row's values, so
    // the later write-back restores the shared file without them.
    ctx.baseline = read_options_baseline(path);
    ojson copy = ctx.baseline;
    // An override recorded under another storage key is ignored, and the file is then rewritten
    // with the baseline unchanged.
    if (row_override && row_override->is_object() &&
        QString::fromStdString(row_override->value("storage_key", std::string())) == storage_key) {
        const ojson raw = row_override->value("raw", ojson::object());
        if (raw.is_object())
            for (auto it = raw.begin(); it != raw.end(); ++it) copy[it.key()] = it.value();
    }
    // A failed write is only printed; the context is still returned.
    write_options_file(path, copy);
    return ctx;
}

std::optional<ojson> take_row_override(const QString& path, const RowOptionContext& ctx) {
    const ojson now = read_options_baseline(path);
    const std::string sk = s8(ctx.storage_key);
    ojson raw = ojson::object();
    for (const std::string& k : keys_of_interest(ctx.storage_key)) {
        // Keys already starting with the storage key are used as they are; any other key gets the
        // storage key put in front.
        const std::string key = k.rfind(sk, 0) == 0 ? k : sk + k;
        const ojson current = value_or_null(now, key);
        // A key present in the snapshot but now missing from the file is recorded as null. A key
        // missing from both is skipped.
        if (current != value_or_null(ctx.baseline, key)) raw[key] = current;
    }
    // The snapshot is written back whether or not anything changed, so the next row's dialog
    // starts from the shared baseline.
    write_options_file(path, ctx.baseline);
    if (raw.empty()) return std::nullopt;
    ojson o = ojson::object();
    o["storage_key"] = sk;
    o["raw"] = raw;
    return o;
}

ojson effective_row_values(const QString& path, const QString& storage_key, const std::optional<ojson>& row_override) {
    const std::string sk = s8(storage_key);
    const ojson file = read_options_baseline(path);
    ojson v = ojson::object();
    // paraphrase_enabled is always a boolean here, false when the file lacks it.
    v["paraphrase_enabled"] = as_bool(value_or_null(file, sk + "paraphrase_enabled"));
    const ojson defaults = options::TRANSFORMATION_DEFAULTS();
    // Each level is taken from the file under storage key plus name, else from
    // TRANSFORMATION_DEFAULTS, else null.
    for (const char* k : {"difficulty_level", "length_level", "content_change_mode"}) {
        const auto it = file.find(sk + k);
        v[k] = it != file.end() ? *it : defaults.value(k, ojson(nullptr));
    }
    // short_name strips a leading storage key: with "영작1", the name "영작1_blank_mode" becomes
    // "_blank_mode", while a name without that prefix stays whole.
    auto short_name = [&sk](const std::string& name) { return name.rfind(sk, 0) == 0 ? name.substr(sk.size()) : name; };
    const options::KeyPairs* pairs = options::registry_pairs(sk);
    // Only registry file keys that exist in the file are copied, each under the short name of its
    // request key.
    if (pairs)
        for (const auto& [file_key, request] : *pairs)
            if (file.contains(file_key)) v[short_name(request)] = file[file_key];
    // Override values are applied last, so they win over file values of the same name.
    if (row_override && row_override->is_object() &&
        QString::fromStdString(row_override->value("storage_key", std::string())) == storage_key) {
        const ojson raw = row_override->value("raw", ojson::object());
        if (raw.is_object())
            for (auto it = raw.begin(); it != raw.end(); ++it) {
                std::string name;
                // When several pairs share the override's file key, the last one decides the name.
                if (pairs)
                    for (const auto& [file_key, request] : *pairs)
                        if (file_key == it.key()) name = short_name(request);
                if (name.empty()) name = short_name(it.key());
                if (name.rfind('_', 0) == 0 && name.size() > 1 && sk.size() > 0 && it.key().rfind(sk + "_", 0) == 0)
                    name = name.substr(1);  // 영작1_blank_mode is blank_mode
                v[name] = it.value();
            }
    }
    return v;
}

// Every type gets the four paraphrase keys; the listed types also get bounds, mode or
// type-specific keys, and any other type gets the four alone.
ojson row_option_defaults(const QString& type) {
    ojson d = ojson::object();
    d["paraphrase_enabled"] = false;
    d["difficulty_level"] = 2;
    d["length_level"] = 2;
    d["content_change_mode"] = 0;
    // The arguments fill normal min, normal max, hard min, hard max, then mode, in that order.
    auto bounds = [&d](int a, int b, int c, int e, int mode) {
        d["normal_min_val"] = a;
        d["normal_max_val"] = b;
        d["hard_min_val"] = c;
        d["hard_max_val"] = e;
        d["mode"] = mode;
    };
    if (type == QStringLiteral("빈칸추론"))
        bounds(1, 4, 5, 10, 1);
    else if (type == QStringLiteral("내용일치") || type == QStringLiteral("내용일치(한)"))
        bounds(10, 20, 15, 25, 0);
    else if (type == QStringLiteral("추론") || type == QStringLiteral("추론불가"))
        bounds(10, 15, 17, 22, 1);
    else if (type == QStringLiteral("요지") || type == QStringLiteral("어법2단계"))
        d["mode"] = 1;
    else if (type == QStringLiteral("주제영작")) {
        d["mode"] = 1;
        d["number_of_words"] = 10;
    } else if (type == QStringLiteral("영작1") || type == QStringLiteral("영작2")) {
        d["blank_mode"] = 0;
        d["questions_per_passage"] = 1;
    } else if (type == QStringLiteral("단어정리"))
        d["vocab_level"] = 1;
    return d;
}

bool row_options_differ(const QString& type, const QString& path, const std::optional<ojson>& row_override) {
    const QString sk = tables::_normalize_storage_key(type);
    // A type without a storage key never shows as differing, and no file is read for it.
    if (sk.isEmpty()) return false;
    const ojson eff = effective_row_values(path, sk, row_override);
    const ojson defaults = row_option_defaults(type);
    // With paraphrase off, the three level keys are skipped below, so a changed level alone does
    // not colour the button.
    const bool paraphrase = as_bool(eff.value("paraphrase_enabled", ojson(false)));
    // Only keys present in the defaults are compared, so extra effective values never count as a
    // difference.
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        const std::string& k = it.key();
        if (!paraphrase && (k == "difficulty_level" || k == "length_level" || k == "content_change_mode")) continue;
        const ojson value = value_or_null(eff, k);
        if (it.value().is_boolean()) {
            // Boolean defaults are compared by truthiness, so an effective 0 equals a default of
            // false.
            if (as_bool(value) != it.value().get<bool>()) return true;
            continue;
        }
        const auto n = options::to_int(value);
        if (!n) continue;  // missing, null or not a number: the default
        // Numeric defaults are all integers; for example, a default difficulty_level of 2 against
        // an effective 3 with paraphrase on returns true.
        if (*n != it.value().get<long long>()) return true;
    }
    return false;
}

}  // namespace mocktest
