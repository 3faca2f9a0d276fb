/*
 * Implements the window's selection data. KeyFlags keeps a key list and a parallel vector of
 * booleans, addressed by the key's position. MocktestPlan pairs each 실모 type with its count text
 * and holds the Hard boxes. MakeQuestionsSelection holds one KeyFlags per type tab, the plan and
 * four passage list models, and reset_for_opening rebuilds all of them. The per-tab helpers map a
 * tab name to its flag, list or boxes, so callers treat every tab through one path. Saving and
 * presets go through to_record/apply_record, which accept loosely typed JSON.
 */
#include "make_questions/make_questions_selection.h"

#include <QHash>
#include <algorithm>
#include <type_traits>

#include "core/type_tables.h"
#include "platform/numbers.h"

namespace make_questions {

QStringList tab_names() { return {kTab문제출제, kTab자료제작, kTab교재제작, kTab실전모의}; }

// ---- KeyFlags --------------------------------------------------------------------

KeyFlags::KeyFlags(const QStringList& keys) : keys_(keys), values_(static_cast<size_t>(keys.size()), false) {}

// indexOf gives -1 for an unknown key, so a key outside the list always reads as false.
bool KeyFlags::get(const QString& key) const {
    const auto i = keys_.indexOf(key);
    return i >= 0 && values_[static_cast<size_t>(i)];
}

// Keys not in the list are ignored, so a stored record naming a type the tables no longer have is
// dropped without effect.
void KeyFlags::set(const QString& key, bool value) {
    const auto i = keys_.indexOf(key);
    if (i >= 0) values_[static_cast<size_t>(i)] = value;
}

int KeyFlags::count_on() const { return static_cast<int>(std::count(values_.begin(), values_.end(), true)); }

void KeyFlags::set_all(bool value) { std::fill(values_.begin(), values_.end(), value); }

// An empty map is never all_on (it needs size > 0), so this calls set_all(true), which has nothing
// to fill.
void KeyFlags::toggle_all() { set_all(!all_on()); }

// The subset is all on only if every key in it reads true; an empty subset counts as not all on.
// Unknown keys read false, and set ignores them. Example: {A_Hard on, B_Hard off} gives all =
// false, so both become on; a second call turns both off.
void KeyFlags::toggle_all(const QStringList& subset) {
    bool all = !subset.isEmpty();
    for (const QString& k : subset) all = all && get(k);
    for (const QString& k : subset) set(k, !all);
}

// ---- MocktestPlan ----------------------------------------------------------------

MocktestPlan MocktestPlan::fresh() {
    // Gives one empty count per 실모 row, in table order. Hard keys are made as type + "_Hard" only
    // for the types in 실모rows_with_hard_level, and all start off.
    MocktestPlan p;
    QStringList hard;
    for (const QString& t : tables::실모rows) {
        p.entry_vars.emplace_back(t, QString());
        if (tables::실모rows_with_hard_level.contains(t)) hard << t + QStringLiteral("_Hard");
    }
    p.checkbox_vars = KeyFlags(hard);
    return p;
}

// Linear search returning the first matching type; an unknown type gives an empty text.
QString MocktestPlan::count(const QString& type) const {
    for (const auto& [t, v] : entry_vars)
        if (t == type) return v;
    return {};
}

// Writes every pair with that type; an unknown type changes nothing, so entry_vars never gains a
// key.
void MocktestPlan::set_count(const QString& type, const QString& text) {
    for (auto& [t, v] : entry_vars)
        if (t == type) v = text;
}

// Each text is trimmed before toInt, and texts that do not parse add nothing. Example: {"3", " 2
// ", "", "x"} sums to 5.
int MocktestPlan::calculate_total_entries() const {
    int sum = 0;
    for (const auto& [t, v] : entry_vars) {
        bool ok = false;
        const int n = v.trimmed().toInt(&ok);
        if (ok) sum = numbers::saturating_add(sum, n);  // restored counts may be anything an int holds
    }
    return sum;
}

// Every count becomes empty text, so the recomputed total is 0.
void MocktestPlan::random_select_clear() {
    for (auto& e : entry_vars) e.second.clear();
    refresh_total_number_of_problems();
}

void MocktestPlan::random_spread(int n, std::mt19937& rng) {
    // One multinomial draw with equal chances: the same spread as n independent picks,
    // in 20 steps whatever n is.
    std::vector<int> counts(entry_vars.size(), 0);
    // Every count is overwritten below, so earlier counts never add to the new spread.
    int remaining = n;
    for (size_t i = 0; i < entry_vars.size() && remaining > 0; ++i) {
        // Type i gets Binomial(remaining, 1/left) picks, which is how n uniform picks divide up.
        // Example: n = 40 over 20 types draws the first count from Binomial(40, 1/20), then the
        // rest from what remains over 19.
        const size_t left = entry_vars.size() - i;
        // The last type takes whatever remains, so the counts always sum to exactly n. When
        // remaining reaches 0 early, the later types keep 0.
        if (left == 1) {
            counts[i] = remaining;
            break;
        }
        std::binomial_distribution<int> draw(remaining, 1.0 / static_cast<double>(left));
        counts[i] = draw(rng);
        remaining -= counts[i];
    }
    // Zero counts are written as empty text, matching a cleared field, not as "0".
    for (size_t i = 0; i < entry_vars.size(); ++i)
        entry_vars[i].second = counts[i] > 0 ? QString::number(counts[i]) : QString();
    refresh_total_number_of_problems();
}

ojson MocktestPlan::to_record() const {
    ojson rec = ojson::object();
    ojson cb = ojson::object();
    for (const QString& k : checkbox_vars.keys()) cb[k.toStdString()] = checkbox_vars.get(k);
    ojson ev = ojson::object();
    for (const auto& [t, v] : entry_vars) ev[t.toStdString()] = v.toStdString();
    rec["checkbox_vars"] = cb;
    rec["entry_vars"] = ev;
    // The total is recomputed from the counts rather than copied from the cached 총문항수.
    rec["총문항수"] = calculate_total_entries();
    return rec;
}

namespace {
// Strings are kept as they are, integers become decimal text and null becomes empty. Anything else
// is written as its JSON dump: for example 2.5 gives "2.5" and true gives "true".
QString json_text(const ojson& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_null()) return {};
    return QString::fromStdString(v.dump());
}
// Booleans as they are, numbers when non-zero, strings when non-empty; null, arrays and objects
// count as false.
bool json_truthy(const ojson& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return false;
}
}  // namespace

void MocktestPlan::apply_record(const ojson& record) {
    // A record that is not an object changes nothing. A missing or non-object section leaves its
    // current values, and keys the plan does not know are dropped by set/set_count.
    if (!record.is_object()) return;
    if (auto it = record.find("checkbox_vars"); it != record.end() && it->is_object())
        for (const auto& [k, v] : it->items()) checkbox_vars.set(QString::fromStdString(k), json_truthy(v));
    if (auto it = record.find("entry_vars"); it != record.end() && it->is_object())
        for (const auto& [k, v] : it->items()) set_count(QString::fromStdString(k), json_text(v));
    refresh_total_number_of_problems();
}

bool is_count_text(const QString& text) {
    // all_of over an empty range is true, so an empty field is accepted. Only ASCII 0-9 pass, so a
    // sign or a space is refused.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Examples: " 12 " gives 12; "0" or "-3" give the "1 이상" message; "", "abc" or a number too large
// for an int fail toInt and give the "유효한 숫자" message. message may be null.
std::optional<int> parse_spread_number(const QString& text, QString* message) {
    bool ok = false;
    const QString t = text.trimmed();
    const int n = t.toInt(&ok);
    if (!ok) {
        if (message) *message = QStringLiteral("유효한 숫자를 입력하세요.");
        return std::nullopt;
    }
    if (n <= 0) {
        if (message) *message = QStringLiteral("1 이상의 숫자를 입력하세요.");
        return std::nullopt;
    }
    return n;
}

// nothing to destroy: kept as it is at exit()
static_assert(std::is_trivially_destructible_v<std::mt19937>);

std::mt19937& shared_rng() {
    // Seeded once from random_device on the first call; every later caller shares this one
    // generator, so successive spreads continue one sequence.
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

// ---- descriptions -----------------------------------------------------------------

QString tooltip_description(const QString& type) {
    // The table is built on the first call, allocated with new and never deleted, so it has no
    // destructor to run at exit.
    static const auto& texts = *new QHash<QString, QStringList>{
        {"어휘1단계",
         {"[Normal] 본문과 동일한 단어를 정답, 반의어를 오답으로 출제합니다.",
          "[Hard] Normal과 동일한 유형이나 단어 문제 수가 더 많고 단어 수준이 약간 더 높습니다."}},
        {"어휘2단계",
         {"[Normal] 본문과 동의어를 정답, 반의어를 오답으로 출제합니다.",
          "[Hard] Normal과 동일한 유형이나 단어 문제 수가 더 많고 단어 수준이 약간 더 높습니다."}},
        {"어휘3단계",
         {"[Normal] 밑줄형 5지선다 유형으로, 문맥상 적절하지 않은 단어 1개를 고르는 문제입니다.",
          "[Hard] 문맥상 적절하지 않은 단어를 '모두' 고르는 유형입니다."}},
        {"내용일치(한)", {"[Normal] 지문 당 5개의 한국어 True/False 문제가 출제됩니다."}},
        {"내용일치",
         {"[Normal] 지문 당 5개의 영어 True/False 문제가 출제됩니다.",
          "[Hard] 'Normal'보다 문장이 길고 어휘 수준이 높습니다."}},
        {"밑줄의미", {"[Normal] 지문의 밑줄 친 5개 어구에 대한 이해로 적절하지 않은 것 1개를 고르는 유형입니다."}},
        {"함축의미", {"[Normal] 수능의 함축의미(함의) 추론과 동일한 유형입니다."}},
        {"빈칸추론",
         {"[Normal] 단어 1~4개 길이의 어구로 출제되는 빈칸추론 문제입니다.",
          "[Hard] 단어 5개 이상 길이의 긴 어구로 출제되는 빈칸추론 문제입니다."}},
        {"추론",
         {"[Normal] 추론 가능한 것 1개를 고르는 유형입니다.", "[Hard] 'Normal'보다 문장이 길고 어휘 수준이 높습니다."}},
        {"추론불가",
         {"[Normal] 추론할 수 '없는' 것 1개를 고르는 유형입니다.",
          "[Hard] 'Normal'보다 문장이 길고 어휘 수준이 높습니다."}},
        {"순서",
         {"[Normal] 수능과 동일한 5지선다 순서 유형입니다. 문장 수가 모자라면 출제되지 않습니다.",
          "[Hard] 주어진 글 외에 (A), (B), (C), (D)로 구성되며, 주관식으로 순서를 쓰는 유형입니다."}},
        {"삽입", {"[Normal] 수능과 동일한 5지선다 문장삽입 유형입니다."}},
        {"주제", {"[Normal] 수능과 동일한 5지선다 주제 유형입니다."}},
        {"제목", {"[Normal] 수능과 동일한 5지선다 제목 유형입니다."}},
        {"요지", {"[Normal] 수능과 동일한 5지선다 요지 유형입니다. 수능과 마찬가지로 선지는 한국어로 출제됩니다."}},
        {"연결어",
         {"[Normal] 본문의 모든 연결어에 대해, 본문과 동일한 연결어를 정답으로하는 4지선다 문제입니다. 연결어가 "
          "없으면 출제되지 않습니다.",
          "[Hard] 본문의 연결어와 동일한 기능을 가진 동의어 연결어를 정답으로 바꿔 출제하는 4지선다 문제입니다."}},
        {"요약", {"[Normal] 수능과 동일한 유형의 5지선다 요약문 완성 문제입니다."}},
        {"어법1단계", {"[Normal] 괄호 안에서 어법에 맞는 형태를 고르는 문제입니다. 문제는 여러 개 출제됩니다."}},
        {"어법2단계",
         {"[Normal] 수능과 동일한 어법 유형(밑줄 5개 중 적절하지 않은 것 1개)입니다.",
          "[Hard] 밑줄을 약 10개 제시하고 어법상 틀린 것을 모두 고르는 유형입니다."}},
        {"빈칸암기",
         {"[Normal] 중요 단어를 위주로 전체의 약 30%를 빈칸으로 만듭니다. 첫 글자를 힌트로 제시합니다.",
          "[Hard] 중요 단어를 위주로 전체의 약 50%를 빈칸으로 만듭니다. 첫 글자를 힌트로 제시합니다."}},
        {"어휘종합",
         {"[Normal] 본문의 중요 어휘나 표현들에 대해 여러 개의 문제를 종합적으로 출제합니다. 4지선다이며. 선지는 "
          "모두 영어입니다."}},
        {"내용종합",
         {"[Normal] 본문의 내용을 바탕으로 여러 개의 문제를 종합적으로 출제합니다. 4지선다이며, 선지는 모두 "
          "영어입니다."}},
        {"영작1",
         {"[Normal] 본문의 중요한 짧은 어구에 대한 단어 배열식 영작입니다. (어형변화, 단어추가 불가)",
          "[Hard] 'Normal'과 동일한 유형이나 더 긴 어구 혹은 문장으로 출제합니다."}},
        {"영작2",
         {"[Normal] 주어진 단어를 활용하여 본문의 중요한 짧은 어구에 대해 영작하는 유형입니다. (어형변화, "
          "단어추가 가능)",
          "[Hard] 'Normal'과 동일한 유형이나 더 긴 어구 혹은 문장으로 출제합니다."}},
        {"주제영작",
         {"본문의 주제를 영작하는 문제입니다. '옵션'을 클릭하면 명사구/문장 형태와 주제의 길이를 설정할 수 "
          "있습니다.",
          "Normal은 어형변화, 단어추가 불가 유형이며, Hard는 어형변화, 단어추가 가능 유형입니다')"}},
        {"동반의어", {"본문에서 중요한 단어의 한글 뜻을 제시하고, 동의어와 반의어를 3개씩 제시합니다."}},
        {"동반의어문제1",
         {"'동반의어' 유형에 제작되어 있는 단어를 바탕으로, 동의어를 고르는 4지선다 유형입니다.",
          "'동반의어'가 이미 제작되어 있지 않는 경우 '동반의어'도 자동으로 같이 제작합니다."}},
        {"동반의어문제2",
         {"'동반의어' 유형에 제작되어 있는 단어를 바탕으로, 동의어가 아닌 것을 고르는 4지선다 유형입니다.",
          "'동반의어'가 이미 제작되어 있지 않는 경우 '동반의어'도 자동으로 같이 제작합니다."}},
        {"영영정의", {"본문에서 중요한 단어의 한글 뜻과 영영정의를 제시합니다."}},
        {"영영정의문제",
         {"'영영정의' 유형에 제작되어 있는 단어를 바탕으로, [보기]에 제시된 단어 중 영영정의를 보고 해당 단어를 "
          "찾아 쓰는 유형입니다.",
          "'영영정의'가 이미 제작되어 있지 않는 경우 '영영정의'도 자동으로 같이 제작합니다."}},
        {"요약문", {"주어진 지문에 대해 영어 주제, 한글 주제, 영어 요약문, 한글 요약문을 제시합니다."}},
        {"커스텀", {"커스텀 프롬프트에 입력된 대로 주어진 지문을 처리합니다."}},
        {"음성파일",
         {"주어진 지문으로 mp3 음성 파일을 제작합니다. 우측의 '옵션'을 클릭하여 원하는 음성을 선택할 수 있습니다."}},
    };
    // A type's lines are joined with newlines, Normal line first when both exist; unknown types
    // get the fallback text.
    auto it = texts.find(type);
    if (it == texts.end()) return QStringLiteral("No description available.");
    return it->join(u'\n');
}

// ---- MakeQuestionsSelection ---------------------------------------------------------

MakeQuestionsSelection::MakeQuestionsSelection() { reset_for_opening(); }

// The three type maps are rebuilt from the tables with every box off, and the four list models are
// new objects. Any widget still showing an old model must be detached first, which close_window
// does. The remember and sync flags and both preset stores are not touched, so they survive from
// one opening to the next.
void MakeQuestionsSelection::reset_for_opening() {
    popup = nullptr;
    current_tab = _previous_tab = kTab문제출제;
    문제checked_var = true;
    자료checked_var = 교재checked_var = 실모checked_var = false;
    문제checkbox_vars = KeyFlags(tables::문제_type_level_keys());
    자료checkbox_vars = KeyFlags(tables::자료_type_level_keys());
    교재checkbox_vars = KeyFlags(tables::교재_type_level_keys());
    mocktest = MocktestPlan::fresh();
    지문번호입력창in문제제작 = std::make_unique<PassageListModel>();
    지문번호입력창in자료제작 = std::make_unique<PassageListModel>();
    지문번호입력창in교재제작 = std::make_unique<PassageListModel>();
    지문번호입력창 = std::make_unique<PassageListModel>();
}

// Returns a reference so callers can assign through it; any name other than the three listed falls
// back to 문제checked_var.
bool& MakeQuestionsSelection::category_flag(const QString& tab) {
    if (tab == kTab자료제작) return 자료checked_var;
    if (tab == kTab교재제작) return 교재checked_var;
    if (tab == kTab실전모의) return 실모checked_var;
    return 문제checked_var;
}

bool& MakeQuestionsSelection::remember_flag(const QString& tab) {
    if (tab == kTab자료제작) return 출제창_자료제작지문번호기억_var;
    if (tab == kTab교재제작) return 출제창_교재제작지문번호기억_var;
    if (tab == kTab실전모의) return 출제창_실모지문번호기억_var;
    return 출제창_문제출제지문번호기억_var;
}

// Unlike the flag helpers, an unknown tab name gives nullptr here, so callers check the result.
PassageListModel* MakeQuestionsSelection::list_for(const QString& tab) {
    if (tab == kTab문제출제) return 지문번호입력창in문제제작.get();
    if (tab == kTab자료제작) return 지문번호입력창in자료제작.get();
    if (tab == kTab교재제작) return 지문번호입력창in교재제작.get();
    if (tab == kTab실전모의) return 지문번호입력창.get();
    return nullptr;
}

// Gives nullptr for 실전모의 and for unknown names; toggle_all_material relies on that check.
KeyFlags* MakeQuestionsSelection::type_boxes(const QString& tab) {
    if (tab == kTab문제출제) return &문제checkbox_vars;
    if (tab == kTab자료제작) return &자료checkbox_vars;
    if (tab == kTab교재제작) return &교재checkbox_vars;
    return nullptr;
}

// Only the three type-tab lists are checked; the 실전모의 list is not part of this test.
bool MakeQuestionsSelection::three_lists_exist() const {
    return 지문번호입력창in문제제작 && 지문번호입력창in자료제작 && 지문번호입력창in교재제작;
}

void MakeQuestionsSelection::set_only_category(const QString& tab) {
    // All four flags are cleared first, so exactly one is on afterwards; an unknown tab name turns
    // on 문제.
    문제checked_var = 자료checked_var = 교재checked_var = 실모checked_var = false;
    category_flag(tab) = true;
}

}  // namespace make_questions
