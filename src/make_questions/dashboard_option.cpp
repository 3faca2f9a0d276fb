/*
 * Computes the options dashboard's per-type values from the shared options file and writes them
 * back in one canonical form. Each type's baseline is built from the four paraphrase defaults plus
 * its registry defaults. The current values then overlay whatever the parsed file holds under the
 * type's storage key or its raw name. OptionsDashboardModel keeps baselines_ and currents_ as
 * vectors parallel to DASHBOARD_TYPES(), together with the last parsed file object and the
 * selection; index_of maps a type to its slot. Edits change currents_ only in memory until
 * save_all_options rewrites the whole file through OptionsStore, keeping old keys that begin with
 * "_".
 */
#include "make_questions/dashboard_option.h"

#include "generation/options_store.h"

#include <QDir>
#include <QFileInfo>

#include "core/app_state.h"
#include "core/type_tables.h"
#include "generation/option_payload.h"
#include "platform/numbers.h"
#include "platform/log.h"

namespace make_questions {

namespace {

std::string s(const QString& q) { return q.toStdString(); }

// The prefix of this type's keys in the file; current_values also tries the raw type name as a
// second prefix.
std::string storage_key(const QString& type) { return s(tables::_normalize_storage_key(type)); }

// Suffixes belonging to the paraphrase block; baseline_for skips them because
// TRANSFORMATION_DEFAULTS already supplies them.
bool is_transformation_suffix(const std::string& suffix) {
    for (const std::string& t : options::TRANSFORMATION_SUFFIXES())
        if (t == suffix) return true;
    return false;
}

}  // namespace

// Arrays and objects count as on when non-empty. For text only emptiness is checked, so "" is off
// but "0" is on; numbers are off only at exactly zero.
bool stored_truth(const ojson& v) {
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return v.get<long long>() != 0;
    if (v.is_number_float()) return v.get<double>() != 0.0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return !v.empty();
}

namespace {

// Falls back when the key is missing, when the value is not an integer (floats and text included),
// or when it lies outside int's range, which narrowed reports as empty.
int int_of(const TypeValues& v, const char* suffix, int fallback) {
    auto it = v.find(suffix);
    if (it == v.end() || !it->is_number_integer()) return fallback;
    return numbers::narrowed<int>(it->get<long long>()).value_or(fallback);
}

// A linear lookup of a code in a small label table. An unlisted code gets `other`, so a stray
// difficulty of 7 still prints the default label.
QString pick(int value, std::initializer_list<std::pair<int, const char*>> names, const char* other) {
    for (const auto& [k, name] : names)
        if (k == value) return QString::fromUtf8(name);
    return QString::fromUtf8(other);
}

}  // namespace

// ---- tables ----------------------------------------------------------------------------------

const QStringList& DASHBOARD_TYPES() {
    // Allocated with new and never destroyed, so a use during shutdown still finds it. This order
    // is the display order, the save order and the slot order of the model's vectors.
    static const auto& v =
        *new QStringList{"어휘1단계",  "어휘2단계", "어휘3단계", "내용일치", "내용일치(한)", "밑줄의미",  "함축의미",
                         "무관한문장", "빈칸추론",  "추론",      "추론불가", "순서",         "삽입",      "주제",
                         "제목",       "요지",      "연결어",    "요약",     "어법1단계",    "어법2단계", "영작1",
                         "영작2",      "어휘종합",  "내용종합",  "주제영작", "동형문제",     "단어정리"};
    return v;
}

const std::vector<std::pair<QString, QString>>& QUESTION_TYPE_CLASS_MAP() {
    // Built once from DASHBOARD_TYPES, skipping 동형문제. Each class name is "QuestionOptions"
    // followed by the normalized storage key, so the class looked up follows the storage key, not
    // the display name.
    static const auto& m = *new std::vector<std::pair<QString, QString>>([] {
        std::vector<std::pair<QString, QString>> out;
        for (const QString& t : DASHBOARD_TYPES()) {
            if (t == QStringLiteral("동형문제")) continue;
            out.emplace_back(t, QStringLiteral("QuestionOptions") + tables::_normalize_storage_key(t));
        }
        return out;
    }());
    return m;
}

// A linear search; 동형문제 and unknown names both give an empty QString.
QString option_dialog_class(const QString& type) {
    for (const auto& [t, cls] : QUESTION_TYPE_CLASS_MAP())
        if (t == type) return cls;
    return {};
}

const QStringList& TYPES_WITH_COUNTS() {
    static const auto& v = *new QStringList{"추론", "내용일치", "빈칸추론", "추론불가", "내용일치(한)"};
    return v;
}

const QStringList& TYPES_WITH_BLANK_MODE() {
    static const auto& v = *new QStringList{"영작1", "영작2"};
    return v;
}

// Each bound is read from OPTION_DEFAULTS under storage key + suffix. A missing key, or one that
// to_int cannot convert, gives 0, so a count type with absent defaults gets ranges of 0 to 0.
std::optional<CountDefaults> COUNT_DEFAULTS(const QString& type) {
    if (!TYPES_WITH_COUNTS().contains(type)) return std::nullopt;
    const std::string S = storage_key(type);
    const ojson& d = options::OPTION_DEFAULTS();
    auto get = [&](const char* suffix) {
        auto it = d.find(S + suffix);
        return it == d.end() ? 0 : static_cast<int>(options::to_int(*it).value_or(0));
    };
    return CountDefaults{get("normal_min_val"), get("normal_max_val"), get("hard_min_val"), get("hard_max_val")};
}

// ---- values ------------------------------------------------------------------------------------

TypeValues baseline_for(const QString& type) {
    // Starts from the paraphrase defaults so every type has them, then adds the type's registry
    // keys in registry order. The suffix is the file key with the storage-key prefix cut off, so
    // file key S+"mode" gives "mode". A type without a registry entry keeps only the paraphrase
    // defaults.
    TypeValues b = options::TRANSFORMATION_DEFAULTS();
    const std::string S = storage_key(type);
    if (const options::KeyPairs* pairs = options::registry_pairs(S)) {
        const ojson& d = options::OPTION_DEFAULTS();
        for (const auto& [file_key, name] : *pairs) {
            const std::string suffix = file_key.substr(S.size());
            if (is_transformation_suffix(suffix)) continue;
            auto it = d.find(file_key);
            if (it == d.end()) continue;
            // A default that to_int cannot convert is stored as 0 rather than left out, so the key
            // still appears in the baseline.
            b[suffix] = options::to_int(*it).value_or(0);
        }
    }
    return b;
}

TypeValues current_values(const QString& type, const TypeValues& baseline, const ojson& data) {
    const std::string S = storage_key(type);
    const std::string T = s(type);
    // A file whose top level is not an object counts as empty, so every value stays at its
    // baseline.
    const ojson& d = data.is_object() ? data : ojson::object();
    // The storage-key form wins over the raw type name when both are present.
    auto stored = [&](const std::string& suffix) -> const ojson* {
        if (auto it = d.find(S + suffix); it != d.end()) return &*it;
        if (auto it = d.find(T + suffix); it != d.end()) return &*it;
        return nullptr;
    };
    TypeValues out = baseline;
    // Only keys already in the baseline are looked up, so extra keys in the file never enter the
    // values. The switch is read with stored_truth; any other value that to_int rejects leaves the
    // baseline in place.
    for (auto it = out.begin(); it != out.end(); ++it) {
        const ojson* v = stored(it.key());
        if (!v) continue;
        if (it.key() == "paraphrase_enabled") {
            *it = stored_truth(*v);
        } else if (auto n = options::to_int(*v)) {
            *it = *n;
        }
    }
    // With the switch off, the three levels go back to their baselines even when the file stores
    // other levels.
    if (!out["paraphrase_enabled"].get<bool>())
        for (const char* level : {"difficulty_level", "length_level", "content_change_mode"}) out[level] = baseline[level];
    return out;
}

bool differs_from_baseline(const TypeValues& current, const TypeValues& baseline) {
    // while the switch is off the three levels are not sent, whatever they hold
    const bool on = transform_of(current).paraphrase_enabled;
    // Walks the baseline's keys, so a key present only in current is ignored, while a key missing
    // from current counts as a change.
    for (auto it = baseline.begin(); it != baseline.end(); ++it) {
        if (!on && (it.key() == "difficulty_level" || it.key() == "length_level" || it.key() == "content_change_mode"))
            continue;
        auto c = current.find(it.key());
        if (c == current.end() || *c != *it) return true;
    }
    return false;
}

paraphrase::TransformValues transform_of(const TypeValues& v) {
    paraphrase::TransformValues t;
    auto sw = v.find("paraphrase_enabled");
    // Only a real boolean true turns the switch on; a stored 1 reads as off here, unlike
    // stored_truth. Missing levels default to 2, 2 and 0.
    t.paraphrase_enabled = sw != v.end() && sw->is_boolean() && sw->get<bool>();
    t.difficulty_level = int_of(v, "difficulty_level", 2);
    t.length_level = int_of(v, "length_level", 2);
    t.content_change_mode = int_of(v, "content_change_mode", 0);
    return t;
}

// Sets all four keys, adding any that are missing; the type's other keys are left alone.
void set_transform(TypeValues& v, const paraphrase::TransformValues& t) {
    v["paraphrase_enabled"] = t.paraphrase_enabled;
    v["difficulty_level"] = t.difficulty_level;
    v["length_level"] = t.length_level;
    v["content_change_mode"] = t.content_change_mode;
}

// Lines come in a fixed order: the switch, then the three levels only while it is on, then the
// type's own lines. `mode` is read once and read differently per type; for 추론, a mode of 2 shows
// two answers and any other value shows one.
QString summary_text(const QString& type, const TypeValues& v) {
    QStringList items;
    const paraphrase::TransformValues t = transform_of(v);
    items << QStringLiteral("지문 변형: ") + (t.paraphrase_enabled ? QStringLiteral("사용") : QStringLiteral("미사용"));
    if (t.paraphrase_enabled) {
        items << QStringLiteral("난이도: ") + pick(t.difficulty_level, {{1, "쉽게"}, {2, "같은 난이도"}, {3, "어렵게"}}, "같은 난이도");
        items << QStringLiteral("길이: ") + pick(t.length_level, {{1, "짧게"}, {2, "비슷하게"}, {3, "길게"}}, "비슷하게");
        items << QStringLiteral("내용 변경: ") +
                     pick(t.content_change_mode, {{0, "내용 변화 없음"}, {1, "세부 사항 변경"}, {2, "요지 변경"}, {3, "간접연계"}},
                          "내용 변화 없음");
    }
    const int mode = int_of(v, "mode", 0);
    if (TYPES_WITH_COUNTS().contains(type)) {
        items << QStringLiteral("Normal 선지 길이: %1 ~ %2 단어").arg(int_of(v, "normal_min_val", 0)).arg(int_of(v, "normal_max_val", 0));
        items << QStringLiteral("Hard 선지 길이: %1 ~ %2 단어").arg(int_of(v, "hard_min_val", 0)).arg(int_of(v, "hard_max_val", 0));
    }
    if (type == QStringLiteral("추론") || type == QStringLiteral("추론불가"))
        items << QStringLiteral("정답 개수: ") + (mode == 2 ? QStringLiteral("2개") : QStringLiteral("1개"));
    if (type == QStringLiteral("빈칸추론"))
        items << QStringLiteral("정답 재진술: ") + (mode == 2 ? QStringLiteral("원문 그대로") : QStringLiteral("재진술"));
    if (type == QStringLiteral("요지"))
        items << QStringLiteral("선지 언어: ") + (mode == 2 ? QStringLiteral("영어") : QStringLiteral("한글"));
    if (type == QStringLiteral("내용일치") || type == QStringLiteral("내용일치(한)"))
        items << QStringLiteral("정답(일치) 개수: ") +
                     pick(mode, {{0, "랜덤(1~4개)"}, {1, "1개"}, {2, "2개"}, {3, "3개"}, {4, "4개"}}, "랜덤(1~4개)");
    if (type == QStringLiteral("주제영작")) {
        items << QStringLiteral("주제 유형: ") + (mode == 2 ? QStringLiteral("문장") : QStringLiteral("명사구"));
        items << QStringLiteral("주제(문) 길이: %1 단어").arg(int_of(v, "number_of_words", 10));
    }
    if (type == QStringLiteral("어법2단계"))
        items << QStringLiteral("정답(틀린 것) 개수: ") +
                     pick(mode, {{1, "1개"}, {2, "2개"}, {3, "3개"}, {4, "4개(맞는 것 고르기)"}, {0, "랜덤(2~4개)"}}, "1개");
    // _blank_mode shows yes only when it is exactly 1; any other number shows no.
    if (TYPES_WITH_BLANK_MODE().contains(type)) {
        items << QStringLiteral("한글 뜻 없이 빈칸 출제: ") +
                     (int_of(v, "_blank_mode", 0) == 1 ? QStringLiteral("예") : QStringLiteral("아니오"));
        items << QStringLiteral("한 지문당 영작 문제 수: %1개").arg(int_of(v, "_questions_per_passage", 1));
    }
    if (type == QStringLiteral("단어정리"))
        items << QStringLiteral("어휘 수준: ") +
                     pick(int_of(v, "vocab_level", 1), {{0, "중3"}, {1, "고1"}, {2, "고2"}, {3, "고3"}}, "고1");
    // Bullets are added last so every line, the conditional ones included, gets one.
    for (QString& item : items) item.prepend(QStringLiteral("• "));
    return items.join(u'\n');
}

// content_change_mode is written as null while the switch is off, but the difficulty and length
// levels are still written as integers. For a type with storage key S and the switch off, the file
// gets S+"content_change_mode": null.
ojson canonical_options_object(const std::vector<std::pair<QString, TypeValues>>& values, const ojson& old) {
    ojson out = ojson::object();
    for (const auto& [type, v] : values) {
        const std::string S = storage_key(type);
        const bool on = transform_of(v).paraphrase_enabled;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "content_change_mode" && !on)
                out[S + it.key()] = nullptr;
            else
                out[S + it.key()] = *it;
        }
    }
    // Old keys that begin with "_" are carried over unless a type has already written that key.
    // Every other old key is dropped, including any raw-name keys that current_values fell back
    // to.
    if (old.is_object())
        for (auto it = old.begin(); it != old.end(); ++it)
            if (!it.key().empty() && it.key()[0] == '_' && !out.contains(it.key())) out[it.key()] = *it;
    return out;
}

// ---- the dashboard's state ---------------------------------------------------------------------------

OptionsDashboardModel::OptionsDashboardModel(QString path)
    : path_(path.isEmpty() ? options::options_file_path() : std::move(path)) {
    // Reads once with {} as the fallback, and also replaces a non-object top level with {}. The
    // vectors are filled in DASHBOARD_TYPES order, which index_of relies on.
    const ojson d = JsonStore(path_).read(ojson::object());
    data_ = d.is_object() ? d : ojson::object();
    for (const QString& type : DASHBOARD_TYPES()) {
        baselines_.push_back(baseline_for(type));
        currents_.push_back(current_values(type, baselines_.back(), data_));
    }
}

// A type outside the list trips the assertion in debug builds; otherwise it maps to slot 0, the
// first type.
int OptionsDashboardModel::index_of(const QString& type) const {
    const int i = static_cast<int>(DASHBOARD_TYPES().indexOf(type));
    Q_ASSERT(i >= 0);
    return i < 0 ? 0 : i;
}

const TypeValues& OptionsDashboardModel::baseline(const QString& type) const { return baselines_[index_of(type)]; }
const TypeValues& OptionsDashboardModel::current(const QString& type) const { return currents_[index_of(type)]; }
TypeValues& OptionsDashboardModel::current(const QString& type) { return currents_[index_of(type)]; }

bool OptionsDashboardModel::is_modified(const QString& type) const {
    return differs_from_baseline(current(type), baseline(type));
}

QString OptionsDashboardModel::summary(const QString& type) const { return summary_text(type, current(type)); }

// Unknown types are ignored. Types are kept in click order, and selected() sorts them back into
// display order.
void OptionsDashboardModel::set_selected(const QString& type, bool on) {
    if (!DASHBOARD_TYPES().contains(type)) return;
    if (on && !selected_.contains(type)) selected_ << type;
    if (!on) selected_.removeAll(type);
}

void OptionsDashboardModel::select_all(bool on) { selected_ = on ? DASHBOARD_TYPES() : QStringList(); }

QStringList OptionsDashboardModel::selected() const {
    QStringList out;
    for (const QString& t : DASHBOARD_TYPES())
        if (selected_.contains(t)) out << t;
    return out;
}

// The whole file is re-read and data_ replaced, but only this type's values are recomputed; other
// types keep their unsaved edits.
void OptionsDashboardModel::reload_state_for(const QString& type) {
    if (!DASHBOARD_TYPES().contains(type)) return;
    const ojson d = JsonStore(path_).read(ojson::object());
    data_ = d.is_object() ? d : ojson::object();
    current(type) = current_values(type, baseline(type), data_);
}

// The rewrite callback receives the file's content at write time as `old`, so the "_" keys it
// holds then are kept. `fresh` records what was written; data_ takes it only on success, and
// currents_ are untouched either way.
bool OptionsDashboardModel::save_all_options(QString* error) {
    std::vector<std::pair<QString, TypeValues>> values;
    for (const QString& type : DASHBOARD_TYPES()) values.emplace_back(type, current(type));
    ojson fresh;
    QString why;
    const bool ok = options::OptionsStore(path_).rewrite(
        [&](const ojson& old) {
            fresh = canonical_options_object(values, old);
            return fresh;
        },
        &why);
    if (!ok) {
        state::app_logger().error(QStringLiteral("옵션 파일을 저장하지 못했습니다: %1 (%2)").arg(path_, why));
        if (error) *error = why;
        return false;
    }
    data_ = std::move(fresh);
    return true;
}

// Also removes each reset type from the selection, so its row is no longer checked.
void OptionsDashboardModel::reset_types(const QStringList& types) {
    for (const QString& type : types) {
        if (!DASHBOARD_TYPES().contains(type)) continue;
        current(type) = baseline(type);
        selected_.removeAll(type);
    }
}

void OptionsDashboardModel::reset_all() {
    reset_types(DASHBOARD_TYPES());
    selected_.clear();
}

// Unknown types are skipped and only the four paraphrase keys change. Nothing reaches the file
// until save_all_options.
void OptionsDashboardModel::apply_transform(const QStringList& types, const paraphrase::TransformValues& t) {
    for (const QString& type : types)
        if (DASHBOARD_TYPES().contains(type)) set_transform(current(type), t);
}

}  // namespace make_questions
