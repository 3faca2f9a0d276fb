/*
 * Holds the tables of each type's option keys and turns the options file into the option objects
 * sent with a request. OPTION_PAYLOAD_REGISTRY maps each storage key to pairs of file key and
 * payload name; build_option_payload_from_data walks those pairs, and load_values_from_json and
 * get_current_options_for_type then shape the result per type into text or integer fields.
 * Paraphrase settings are kept apart: load_transformation_settings reads them per type, and a
 * row's override is split into its plain part (_apply_option_override_to_payload) and its
 * paraphrase part (_extract_transformation_override). The migration rewrites the 내용일치 modes once,
 * guarded by a flag stored in the file.
 */
#include "generation/option_payload.h"
#include "generation/options_store.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/numbers.h"
#include "core/app_state.h"
#include "core/type_tables.h"

namespace options {

namespace {

// UTF-8 conversion used for every key comparison, since the tables hold std::string while callers
// pass QString.
std::string s(const QString& q) { return q.toStdString(); }

bool contains(const std::vector<std::string>& v, const std::string& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

bool ends_with(const std::string& str, const std::string& suffix) {
    return str.size() >= suffix.size() && str.compare(str.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// True when the key ends in any paraphrase suffix, e.g. "빈칸추론difficulty_level"; used to drop those
// keys when exclude_transformation is set.
bool is_transformation_key(const std::string& file_key) {
    for (const auto& suf : TRANSFORMATION_SUFFIXES())
        if (ends_with(file_key, suf)) return true;
    return false;
}

logging::Logger& diag() { return logging::get(QStringLiteral("options")); }

QString path_or_default(const QString& p) { return p.isEmpty() ? options_file_path() : p; }

// The options file as an object: empty when missing, unparsable or not an object.
ojson read_file(const QString& path, JsonStore::ReadStatus* status = nullptr) {
    JsonStore::ReadStatus st = JsonStore::ReadStatus::Ok;
    ojson data = JsonStore(path).read(ojson::object(), &st);
    // A file that parses but holds, say, an array counts as Unreadable, so callers that warn on
    // Unreadable warn for it too; the data still comes back as an empty object.
    if (st == JsonStore::ReadStatus::Ok && !data.is_object()) st = JsonStore::ReadStatus::Unreadable;
    if (status) *status = st;
    return data.is_object() ? data : ojson::object();
}

// The stored value, or nullptr when absent or null.
const ojson* present(const ojson& data, const std::string& key) {
    auto it = data.find(key);
    // A stored null counts as absent, so callers fall through to their next source instead of
    // sending null.
    if (it == data.end() || it->is_null()) return nullptr;
    return &*it;
}

ojson default_of(const std::string& key) {
    const ojson& d = OPTION_DEFAULTS();
    auto it = d.find(key);
    // An unknown key gives a null json, which callers read as having no default.
    return it == d.end() ? ojson() : *it;
}


// Only an integer 1 matches; text "1" or 1.0 do not, so 주제영작's word-count fallback becomes "20"
// for them.
bool is_integer_one(const ojson& v) { return v.is_number_integer() && v.get<long long>() == 1; }

}  // namespace

// ---- tables ---------------------------------------------------------------------------------

const ojson& OPTION_DEFAULTS() {
    // Heap-allocated and never destroyed, so the reference stays valid even while other statics
    // are torn down at exit. Range limits are stored as text while modes are integers; readers
    // pass both through value_text.
    static const auto& d = *new ojson([] {
        ojson o = ojson::object();
        // Each range type gets five keys, its name followed by a suffix, e.g. "추론normal_min_val"
        // with "10".
        auto range = [&](const std::string& k, const char* a, const char* b, const char* c, const char* e, int mode) {
            o[k + "normal_min_val"] = a;
            o[k + "normal_max_val"] = b;
            o[k + "hard_min_val"] = c;
            o[k + "hard_max_val"] = e;
            o[k + "mode"] = mode;
        };
        range("빈칸추론", "1", "4", "5", "10", 1);
        range("추론불가", "10", "15", "17", "22", 1);
        range("추론", "10", "15", "17", "22", 1);
        range("내용일치", "10", "20", "15", "25", 0);
        range("내용일치한", "10", "20", "15", "25", 0);
        o["요지mode"] = 1;
        o["주제영작mode"] = 1;
        o["주제영작number_of_words"] = "10";
        o["영작1_blank_mode"] = 0;
        o["영작1_questions_per_passage"] = 1;
        o["영작2_blank_mode"] = 0;
        o["영작2_questions_per_passage"] = 1;
        o["단어정리vocab_level"] = 1;
        o["어법2단계mode"] = 1;
        o[MIGRATION_FLAG] = false;
        return o;
    }());
    return d;
}

const std::vector<std::string>& QUESTION_TYPES_FOR_TRANSFORMATION() {
    static const auto& v = *new std::vector<std::string>{
        "어휘1단계", "어휘2단계", "어휘3단계", "내용일치한", "내용일치", "밑줄의미", "함축의미", "무관한문장",
        "빈칸추론",  "추론",      "추론불가",  "순서",       "삽입",     "주제",     "제목",     "요지",
        "연결어",    "요약",      "어법1단계", "어법2단계",  "영작1",    "영작2",    "주제영작", "동형문제"};
    return v;
}

const std::vector<std::string>& TRANSFORMATION_SUFFIXES() {
    static const auto& v =
        *new std::vector<std::string>{"paraphrase_enabled", "difficulty_level", "length_level", "content_change_mode"};
    return v;
}

const ojson& TRANSFORMATION_DEFAULTS() {
    static const auto& d = *new ojson{
        {"paraphrase_enabled", false}, {"difficulty_level", 2}, {"length_level", 2}, {"content_change_mode", 0}};
    return d;
}

const std::vector<std::pair<std::string, KeyPairs>>& OPTION_PAYLOAD_REGISTRY() {
    static const auto& reg = *new std::vector<std::pair<std::string, KeyPairs>>([] {
        std::vector<std::pair<std::string, KeyPairs>> r;
        auto range = [](const std::string& k) {
            return KeyPairs{{k + "normal_min_val", "normal_min_val"},
                            {k + "normal_max_val", "normal_max_val"},
                            {k + "hard_min_val", "hard_min_val"},
                            {k + "hard_max_val", "hard_max_val"},
                            {k + "mode", "mode"}};
        };
        // The five range types map each prefixed file key to the bare payload name, e.g.
        // "내용일치hard_max_val" to "hard_max_val".
        for (const char* k : {"빈칸추론", "내용일치", "내용일치한", "추론", "추론불가"}) r.emplace_back(k, range(k));
        r.emplace_back("요지", KeyPairs{{"요지mode", "mode"}});
        r.emplace_back("주제영작", KeyPairs{{"주제영작mode", "mode"}, {"주제영작number_of_words", "number_of_words"}});
        for (const std::string k : {"영작1", "영작2"})
            r.emplace_back(k, KeyPairs{{k + "_blank_mode", "blank_mode"},
                                       {k + "_questions_per_passage", "questions_per_passage"}});
        r.emplace_back("단어정리", KeyPairs{{"단어정리vocab_level", "vocab_level"}});
        r.emplace_back("어법2단계", KeyPairs{{"어법2단계mode", "mode"}});
        // Types with no plain options still get an entry, so in_registry holds for them and the
        // paraphrase loop below can extend it.
        for (const char* k : {"어휘1단계", "어휘2단계", "어휘3단계", "밑줄의미", "함축의미", "무관한문장", "순서", "삽입",
                              "주제", "제목", "연결어", "요약", "어법1단계", "어휘종합", "내용종합", "동형문제"})
            r.emplace_back(k, KeyPairs{});
        // the paraphrase pairs of the 24 types
        for (const std::string& t : QUESTION_TYPES_FOR_TRANSFORMATION()) {
            // Paraphrase pairs attach to the normalized storage key; a key without an entry gets a
            // new one appended, and a suffix already listed is not added twice. Each maps to the
            // bare suffix, e.g. "요지paraphrase_enabled" to "paraphrase_enabled".
            const std::string key = s(tables::_normalize_storage_key(QString::fromStdString(t)));
            auto it = std::find_if(r.begin(), r.end(), [&](const auto& e) { return e.first == key; });
            if (it == r.end()) {
                r.emplace_back(key, KeyPairs{});
                it = std::prev(r.end());
            }
            for (const std::string& suf : TRANSFORMATION_SUFFIXES()) {
                const std::string fk = key + suf;
                bool listed = std::any_of(it->second.begin(), it->second.end(),
                                          [&](const auto& p) { return p.first == fk; });
                if (!listed) it->second.emplace_back(fk, suf);
            }
        }
        return r;
    }());
    return reg;
}

// A linear search over the registry; the first entry with the key wins.
const KeyPairs* registry_pairs(const std::string& storage_key) {
    for (const auto& [k, pairs] : OPTION_PAYLOAD_REGISTRY())
        if (k == storage_key) return &pairs;
    return nullptr;
}

bool in_registry(const QString& storage_key) { return registry_pairs(s(storage_key)) != nullptr; }

const std::vector<std::string>& RANGE_OPTION_TYPES() {
    static const auto& v = *new std::vector<std::string>{"빈칸추론", "내용일치", "내용일치한", "추론", "추론불가"};
    return v;
}

const std::vector<std::string>& STANDARD_TYPES() {
    static const auto& v = *new std::vector<std::string>{
        "어휘1단계", "어휘2단계", "어휘3단계", "밑줄의미",  "함축의미",  "무관한문장", "순서",     "삽입",    "주제",
        "제목",      "연결어",    "요약",      "어법1단계", "어법2단계", "어휘종합",   "내용종합", "동형문제"};
    return v;
}

QString options_file_path() { return state::app_file(QStringLiteral("make_questions_options.json")); }

std::optional<long long> to_int(const ojson& v) {
    // true and false become 1 and 0. Text is trimmed and read in base 10, so " 3 " gives 3 while
    // "3.5" or "abc" give none.
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        return numbers::truncated<long long>(v.get<double>());  // none when no long long holds it
    }
    if (v.is_string()) {
        QString t = QString::fromStdString(v.get<std::string>()).trimmed();
        bool ok = false;
        long long n = t.toLongLong(&ok, 10);
        if (ok) return n;
    }
    return std::nullopt;
}

std::string value_text(const ojson& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    // Numbers and booleans come back as their JSON text, e.g. 1 gives "1" and true gives "true".
    return v.dump();
}

// ---- builders ----------------------------------------------------------------------------------

ojson build_option_payload_from_data(const QString& storage_key, const ojson& data, bool exclude_transformation) {
    ojson out = ojson::object();
    const KeyPairs* pairs = registry_pairs(s(storage_key));
    if (!pairs) return out;
    const ojson& d = data.is_object() ? data : ojson::object();
    // Each file key takes the first of: its stored non-null value, a value under the bare payload
    // name (null included), its default; with none of these the key is left out. For 요지 with data
    // {"mode": 0} the result holds "요지mode": 0.
    for (const auto& [file_key, name] : *pairs) {
        if (exclude_transformation && is_transformation_key(file_key)) continue;
        if (const ojson* v = present(d, file_key)) {
            out[file_key] = *v;
        } else if (auto it = d.find(name); it != d.end()) {
            out[file_key] = *it;
        } else if (ojson def = default_of(file_key); !def.is_null()) {
            out[file_key] = def;
        }
    }
    return out;
}

ojson load_values_from_json(const QString& type_name, const QString& file_path) {
    const std::string S = s(tables::_normalize_storage_key(type_name));
    const ojson data = read_file(path_or_default(file_path));

    // direct reads
    auto file_or_default = [&](const std::string& key) {
        if (const ojson* v = present(data, key)) return *v;
        return default_of(key);
    };
    // The range and mode branches read the file directly; entries, built without paraphrase keys,
    // is used only for 영작1, 영작2 and 단어정리.
    const bool range = contains(RANGE_OPTION_TYPES(), S);
    ojson entries = build_option_payload_from_data(QString::fromStdString(S), data, true);
    ojson out = ojson::object();

    if (range) {
        for (const char* name : {"normal_min_val", "normal_max_val", "hard_min_val", "hard_max_val"})
            out[name] = value_text(file_or_default(S + name));
        const ojson* mode = present(data, S + "mode");
        // A missing or null mode gives "1" for every range type, while OPTION_DEFAULTS holds 0 for
        // 내용일치 and 내용일치한.
        out["mode"] = mode ? value_text(*mode) : std::string("1");
    } else if (S == "주제영작") {
        const ojson* m = present(data, "주제영작mode");
        const ojson mode = m ? *m : ojson(1);
        const ojson* w = present(data, "주제영작number_of_words");
        out["mode"] = value_text(mode);
        // Without a stored word count, mode 1 gives "10" and any other mode "20"; a missing mode
        // counts as 1.
        out["number_of_words"] = w ? value_text(*w) : std::string(is_integer_one(mode) ? "10" : "20");
    } else if (S == "요지" || S == "어법2단계") {
        const ojson* m = present(data, S + "mode");
        out["mode"] = m ? value_text(*m) : std::string("1");
    } else if (S == "영작1" || S == "영작2") {
        for (const std::string& fk : {S + "_blank_mode", S + "_questions_per_passage"}) {
            // Values become integers; one that cannot be read as an integer falls back to the
            // default, e.g. "2" gives 2 while "x" gives 0 for 영작1_blank_mode. Types with no branch
            // here, such as 주제, return an empty object.
            auto n = entries.contains(fk) ? to_int(entries[fk]) : std::nullopt;
            out[fk] = n ? ojson(*n) : default_of(fk);
        }
    } else if (S == "단어정리") {
        out = entries;
    }
    return out;
}

ojson get_current_options_for_type(const QString& sheet_type, const QString& file_path) {
    const QString key = tables::storage_key_from_sheet(sheet_type, /*cut_mock=*/false);
    const std::string S = s(key);
    // A sheet type whose storage key is not registered gives an empty object without the file
    // being read.
    if (!registry_pairs(S)) return ojson::object();
    const ojson data = read_file(path_or_default(file_path));
    const ojson entries = build_option_payload_from_data(key, data, true);
    // entries already hold defaults, so the fallback text applies only when a key has no default
    // or its value came as null under the bare payload name.
    auto entry_text = [&](const std::string& fk, const char* def) {
        auto it = entries.find(fk);
        return it != entries.end() && !it->is_null() ? value_text(*it) : std::string(def);
    };
    ojson out = ojson::object();
    // Unlike load_values_from_json, every field here is text, and the word-count fallback is "10"
    // whatever the mode.
    if (S == "주제영작") {
        out["mode"] = entry_text("주제영작mode", "1");
        out["number_of_words"] = entry_text("주제영작number_of_words", "10");
    } else if (contains(RANGE_OPTION_TYPES(), S)) {
        for (const char* name : {"normal_min_val", "normal_max_val", "hard_min_val", "hard_max_val", "mode"})
            out[name] = entry_text(S + name, value_text(default_of(S + name)).c_str());
    } else if (S == "요지" || S == "어법2단계") {
        out["mode"] = entry_text(S + "mode", "1");
    } else if (S == "영작1" || S == "영작2" || S == "단어정리") {
        out = entries;
    }
    return out;
}

ojson load_transformation_settings(const QString& options_file_path_arg) {
    const QString path = path_or_default(options_file_path_arg);
    JsonStore::ReadStatus st = JsonStore::ReadStatus::Ok;
    const ojson data = read_file(path, &st);
    // Only the Unreadable status is warned about; read_file also sets it for a file that parses to
    // something other than an object.
    if (st == JsonStore::ReadStatus::Unreadable)
        diag().warning(QStringLiteral("paraphrase settings: %1 could not be read; defaults used").arg(path));
    ojson out = ojson::object();
    // Each of the 24 types gets all four settings; a stored null is kept for the first three, and
    // only content_change_mode turns null into 0.
    for (const std::string& S : QUESTION_TYPES_FOR_TRANSFORMATION()) {
        auto get = [&](const char* suffix, const ojson& def) {
            auto it = data.find(S + suffix);
            return it == data.end() ? def : *it;
        };
        ojson ccm = get("content_change_mode", 0);
        out[S] = {{"paraphrase_enabled", get("paraphrase_enabled", false)},
                  {"difficulty_level", get("difficulty_level", 2)},
                  {"length_level", get("length_level", 2)},
                  {"content_change_mode", ccm.is_null() ? ojson(0) : ccm}};
    }
    return out;
}

// ---- overrides ------------------------------------------------------------------------------------

std::optional<ojson> _get_manual_override_for_row(const ojson& run_selection, int row_num,
                                                  const std::optional<QString>& storage_key) {
    // The whole entry, its storage_key included, comes back only when the map holds the row number
    // as a decimal-string key and, when a storage key is given, the entry's storage_key equals it
    // exactly.
    if (!run_selection.is_object()) return std::nullopt;
    auto map = run_selection.find("row_option_overrides_map");
    if (map == run_selection.end() || !map->is_object()) return std::nullopt;
    auto entry = map->find(std::to_string(row_num));
    if (entry == map->end() || !entry->is_object()) return std::nullopt;
    if (storage_key) {
        auto sk = entry->find("storage_key");
        if (sk == entry->end() || !sk->is_string() || sk->get<std::string>() != s(*storage_key)) return std::nullopt;
    }
    return *entry;
}

ojson _apply_option_override_to_payload(const ojson& payload, const QString& storage_key, const ojson& raw_overrides) {
    // A non-object or empty override returns the payload unchanged.
    if (!raw_overrides.is_object() || raw_overrides.empty()) return payload;
    const std::string S = s(storage_key);
    ojson out = payload.is_object() ? payload : ojson::object();
    const KeyPairs* pairs = registry_pairs(S);
    // This type's paraphrase keys are skipped; a registered file key is renamed to its payload
    // name, e.g. "빈칸추론mode" to "mode"; any other key beginning with the storage key is dropped,
    // and keys with other prefixes, such as "storage_key", are copied as they stand.
    for (auto it = raw_overrides.begin(); it != raw_overrides.end(); ++it) {
        const std::string& key = it.key();
        bool paraphrase = false;
        for (const auto& suf : TRANSFORMATION_SUFFIXES())
            if (key == S + suf) paraphrase = true;
        if (paraphrase) continue;
        const std::string* name = nullptr;
        if (pairs)
            for (const auto& [fk, rn] : *pairs)
                if (fk == key) name = &rn;
        if (name)
            out[*name] = it.value();
        else if (key.rfind(S, 0) != 0)
            out[key] = it.value();
    }
    return out;
}

ojson _extract_transformation_override(const QString& storage_key, const ojson& raw_overrides) {
    ojson out = ojson::object();
    if (!raw_overrides.is_object()) return out;
    const std::string S = s(storage_key);
    auto empty_or_null = [](const ojson& v) { return v.is_null() || (v.is_string() && v.get<std::string>().empty()); };
    // A boolean is kept; any other value is true only when its text, lower-cased, is "true" or
    // "1", so "yes" or 2 give false.
    if (auto it = raw_overrides.find(S + "paraphrase_enabled"); it != raw_overrides.end()) {
        if (it->is_boolean()) {
            out["paraphrase_enabled"] = *it;
        } else {
            const QString t = QString::fromStdString(value_text(*it)).toLower();
            out["paraphrase_enabled"] = (t == "true" || t == "1");
        }
    }
    for (const char* suf : {"difficulty_level", "length_level", "content_change_mode"}) {
        auto it = raw_overrides.find(S + suf);
        if (it == raw_overrides.end()) continue;
        const bool ccm = std::string(suf) == "content_change_mode";
        // Empty text or null resets to the default, 0 for content_change_mode and 2 for the
        // levels; text that is no integer, such as "high", is passed on unchanged.
        if (empty_or_null(*it)) {
            out[suf] = ccm ? 0 : 2;
        } else if (auto n = to_int(*it)) {
            out[suf] = *n;
        } else {
            out[suf] = *it;  // passes unchanged
        }
    }
    return out;
}

// ---- migration ----------------------------------------------------------------------------------------

bool migrate_naeyongilchi_mode_defaults(const QString& file_path) {
    const QString path = path_or_default(file_path);
    const OptionsStore store(path);
    const OptionsRead r = store.read();
    // A missing file is left alone rather than created.
    if (r.status == OptionsRead::Status::Missing) return false;
    if (!r.ok()) {
        diag().warning(QStringLiteral("내용일치 mode migration skipped: %1 could not be read").arg(path));
        return false;
    }
    ojson data = r.data;
    // Once the flag is true in the file nothing is changed, so a mode of 1 chosen afterwards is
    // not reset to 0.
    if (auto f = data.find(MIGRATION_FLAG); f != data.end() && f->is_boolean() && f->get<bool>()) return false;
    for (const char* key : {"내용일치mode", "내용일치한mode"}) {
        auto it = data.find(key);
        // Only a numeric 1, integer or float, becomes 0; text "1" and every other value stay as
        // they are.
        if (it != data.end() && it->is_number() && !it->is_boolean() && it->get<double>() == 1.0) *it = 0;
    }
    // The flag is written even when neither key changed, so later runs stop at the check above;
    // true comes back only after a successful write.
    data[MIGRATION_FLAG] = true;
    QString error;
    if (!store.write_object(data, &error)) {
        diag().warning(QStringLiteral("내용일치 mode migration: %1 could not be written: %2").arg(path, error));
        return false;
    }
    return true;
}

}  // namespace options
