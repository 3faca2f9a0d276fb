/*
 * Builds the table of per-type option-dialog records once and answers every question about it that
 * needs no window. make_specs assembles each record through a few builder helpers or by hand, and
 * all_specs keeps that list for the rest of the run. spec_for_class and spec_for_type search that
 * list, and refused_keywords checks a caller's keyword record against the record's accepted set.
 * load_spec_values reads the options file either key by key or stopping at the first unusable
 * value. The range and word-count checks parse text with parse_whole_number and report through the
 * WarningSink they are given.
 */
#include "question_options/option_dialog_specs.h"

#include <QRegularExpression>
#include <cmath>

#include "generation/options_store.h"
#include "platform/numbers.h"

namespace question_options {

namespace {

// The four keywords that every record built below accepts; each of the other sets is built on top
// of this one.
constexpr KeywordSet kBase = unsigned(Keyword::parent) | unsigned(Keyword::default_font) |
                             unsigned(Keyword::main_frame) | unsigned(Keyword::options_file_path);
// All thirteen keywords. The manual-placement dialogs (빈칸추론, 영작, manual_spec) take it, and 주제영작
// takes it without from_review.
constexpr KeywordSet kFull = kBase | Keyword::excel_file | Keyword::mock_flag | Keyword::mock_passage_id |
                             Keyword::row_idx | Keyword::type_name | Keyword::level | Keyword::passage_ids |
                             Keyword::manual_mocktest_popup | Keyword::from_review;
constexpr KeywordSet kWithComposer = kBase | Keyword::manual_mocktest_popup;
constexpr KeywordSet kWithWorkbook = kBase | Keyword::excel_file;

// The dialog's own keys come first and the shared transformation keys for the same prefix follow.
// That fixes the table order that loading and default_values walk.
DialogKeyTable with_transform(DialogKeyTable own, const std::string& sk) {
    for (DialogKey& k : transformation_keys(sk)) own.push_back(std::move(k));
    return own;
}

QString intro_for(const QString& type) {
    return type + QStringLiteral(" 세부 옵션을 설정합니다. (모든 문항에 적용됩니다)");
}

// The class name comes from the storage key, not the type. For example, type "내용일치(한)" with key
// "내용일치한" gives "QuestionOptions내용일치한", which is the name spec_for_class looks up.
DialogSpec range_spec(const QString& type, const std::string& sk, RangeDefaults range, RadioSection radios,
                      TransformTexts texts, TransformPlace place) {
    DialogSpec s;
    s.class_name = QStringLiteral("QuestionOptions") + QString::fromStdString(sk);
    s.type = type;
    s.storage_key = sk;
    s.intro = intro_for(type);
    s.radios = std::move(radios);
    s.range = std::move(range);
    s.transform_place = place;
    s.transform_texts = texts;
    s.bold_switch = true;
    s.keywords = kWithComposer;
    s.keys = range_dialog_keys(sk);
    return s;
}

// Both the class name and the storage key are the type itself, so the type must also work as a key
// prefix. The key table holds only the transformation keys.
DialogSpec transform_only(const QString& type, TransformTexts texts, KeywordSet keywords, LoadRule rule) {
    DialogSpec s;
    s.class_name = QStringLiteral("QuestionOptions") + type;
    s.type = type;
    s.storage_key = type.toStdString();
    s.width = 650;
    s.height = 250;
    s.transform_texts = texts;
    s.keywords = keywords;
    s.load_rule = rule;
    s.keys = transformation_keys(s.storage_key);
    return s;
}

// A transform_only record that takes every keyword and loads per key. It adds the manual button
// with the close-first flow, and narrows the reset and confirm buttons to 100 pixels.
DialogSpec manual_spec(const QString& type, const QString& label, TransformTexts texts, bool bold) {
    DialogSpec s = transform_only(type, texts, kFull, LoadRule::PerKey);
    s.manual_label = label;
    s.manual_flow = ManualFlow::CloseFirst;
    s.reset_width = 100;
    s.confirm_width = 100;
    s.type_from_keyword = true;
    s.bold_switch = bold;
    return s;
}

// The shared record for 영작1 and 영작2. For 영작1 the keys are "영작1_questions_per_passage" (default 1)
// and "영작1_blank_mode" (default 0), then the transformation keys. radio_values offers {0, 1} for
// the blank key by its suffix.
DialogSpec writing_spec(const QString& type) {
    DialogSpec s;
    const std::string sk = type.toStdString();
    s.class_name = QStringLiteral("QuestionOptions") + type;
    s.type = type;
    s.storage_key = sk;
    s.width = 650;
    s.height = 350;
    s.radios = RadioSection{sk + "_questions_per_passage",
                            QStringLiteral("한 지문당 영작 문제 수:"),
                            {{1, QStringLiteral("1개")}, {2, QStringLiteral("2개")}, {3, QStringLiteral("3개")}},
                            true};
    s.blank_switch = true;
    s.transform_texts = TransformTexts::C;
    s.bold_switch = true;
    s.manual_label = type + QStringLiteral(" 수동출제");
    s.manual_flow = ManualFlow::CloseFirst;
    s.reset_width = 100;
    s.type_from_keyword = true;
    s.keywords = kFull;
    s.keys = with_transform({{sk + "_questions_per_passage", OptionKind::Integer, 1},
                             {sk + "_blank_mode", OptionKind::Integer, 0}},
                            sk);
    return s;
}

std::vector<DialogSpec> make_specs() {
    std::vector<DialogSpec> v;

    // 빈칸추론: the frame's own member
    {
        // The four range texts fill normal_min, normal_max, hard_min and hard_max in that order.
        // The lines after this override what range_spec set: the wider keyword set, no bold
        // switch, and the confirm-first manual flow.
        DialogSpec s = range_spec(QStringLiteral("빈칸추론"), "빈칸추론", {"1", "4", "5", "10"},
                                  RadioSection{"빈칸추론mode",
                                               QStringLiteral("정답 재진술:"),
                                               {{1, QStringLiteral("원문을 재진술하여 선지 제작")},
                                                {2, QStringLiteral("원문을 그대로 선지 제작")}}},
                                  TransformTexts::A, TransformPlace::Last);
        s.bold_switch = false;
        s.keywords = kFull;
        s.type_from_keyword = true;
        s.manual_label = QStringLiteral("빈칸 위치 수동출제");
        s.manual_flow = ManualFlow::ConfirmFirst;
        v.push_back(std::move(s));
    }
    // the range and answer-count dialogs
    const RadioSection match_count{
        "", QStringLiteral("정답(일치하는 선지) 개수:"),
        {{0, QStringLiteral("랜덤(1~4개)")},
         {1, QStringLiteral("1개")},
         {2, QStringLiteral("2개")},
         {3, QStringLiteral("3개")},
         {4, QStringLiteral("4개(내용 불일치 문제)")}},
        false, false, false, QString(),
        QStringLiteral("*문제는 T/F 형식으로 출제되나, 편집본 추출시 'Export Question' -> '편집 옵션' -> '문제 옵션'에서 "
                       "5지선다 형식으로 변경할 수 있습니다.")};
    // Has no key, like match_count; each range dialog gets its own copy through with_key.
    const RadioSection infer_count{
        "", QStringLiteral("정답 개수:"), {{1, QStringLiteral("정답 1개")}, {2, QStringLiteral("정답 2개")}}};
    // Takes the section by value, so each dialog receives its own copy with its key. For example,
    // "내용일치mode" and "내용일치한mode" share the choices but store separately.
    auto with_key = [](RadioSection r, const std::string& key) {
        r.key = key;
        return r;
    };
    // 내용일치 and 내용일치(한) share the count choices and the range defaults. They differ only in storage
    // key and in where the paraphrase block stands, which is AfterRadios for the (한) variant.
    v.push_back(range_spec(QStringLiteral("내용일치"), "내용일치", {"10", "20", "15", "25"},
                           with_key(match_count, "내용일치mode"), TransformTexts::B, TransformPlace::Last));
    v.push_back(range_spec(QStringLiteral("내용일치(한)"), "내용일치한", {"10", "20", "15", "25"},
                           with_key(match_count, "내용일치한mode"), TransformTexts::B, TransformPlace::AfterRadios));
    v.push_back(range_spec(QStringLiteral("추론"), "추론", {"10", "15", "17", "22"}, with_key(infer_count, "추론mode"),
                           TransformTexts::B, TransformPlace::Last));
    v.push_back(range_spec(QStringLiteral("추론불가"), "추론불가", {"10", "15", "17", "22"},
                           with_key(infer_count, "추론불가mode"), TransformTexts::B, TransformPlace::Last));

    // the mode and count dialogs
    {
        DialogSpec s;
        s.class_name = QStringLiteral("QuestionOptions요지");
        s.type = QStringLiteral("요지");
        s.storage_key = "요지";
        // Taller than transform_only's 250 pixels to fit the radio section above the paraphrase
        // block.
        s.height = 400;
        s.intro = intro_for(s.type);
        s.radios = RadioSection{"요지mode", QStringLiteral("선지 언어:"),
                                {{1, QStringLiteral("한글 선지")}, {2, QStringLiteral("영어 선지")}}};
        s.transform_texts = TransformTexts::C;
        s.bold_switch = true;
        s.keywords = kWithComposer;
        s.keys = with_transform({{"요지mode", OptionKind::Integer, 1}}, "요지");
        v.push_back(std::move(s));
    }
    v.push_back(writing_spec(QStringLiteral("영작1")));
    v.push_back(writing_spec(QStringLiteral("영작2")));
    {
        DialogSpec s;
        s.class_name = QStringLiteral("QuestionOptions주제영작");
        s.type = QStringLiteral("주제영작");
        s.storage_key = "주제영작";
        s.height = 400;
        s.intro = intro_for(s.type);
        s.radios = RadioSection{"주제영작mode", QStringLiteral("주제 유형:"),
                                {{1, QStringLiteral("명사구로 주제 영작")}, {2, QStringLiteral("문장으로 주제문 영작")}}};
        s.topic_count = true;
        s.transform_texts = TransformTexts::D;
        s.bold_switch = true;
        s.reset_width = 100;
        s.type_from_keyword = true;
        // Every keyword except from_review. topic_count makes load_spec_values fill the word count
        // from the stored mode when the file has no count.
        s.keywords = kFull & ~unsigned(Keyword::from_review);
        s.keys = with_transform({{"주제영작mode", OptionKind::Integer, 1},
                                 {"주제영작number_of_words", OptionKind::Text, "10"}},
                                "주제영작");
        v.push_back(std::move(s));
    }
    {
        DialogSpec s;
        s.class_name = QStringLiteral("QuestionOptions어법2단계");
        s.type = QStringLiteral("어법2단계");
        s.storage_key = "어법2단계";
        s.width = 780;
        s.height = 360;
        // The arguments after the choices fill label_inline (true), vertical, centred and note in
        // that order. The random choice 0 comes last, so radio_values returns {1, 2, 3, 4, 0}.
        s.radios = RadioSection{"어법2단계mode",
                                QStringLiteral("정답(틀린 것) 개수:"),
                                {{1, QStringLiteral("1개")},
                                 {2, QStringLiteral("2개")},
                                 {3, QStringLiteral("3개")},
                                 {4, QStringLiteral("4개(맞는 것 고르기)")},
                                 {0, QStringLiteral("랜덤(2~4개)")}},
                                true, false, false, QStringLiteral("(Normal 전용)")};
        // The only record that puts the paraphrase block above the type section.
        s.transform_place = TransformPlace::First;
        s.transform_texts = TransformTexts::D;
        s.keywords = kWithComposer | Keyword::excel_file;
        s.keys = with_transform({{"어법2단계mode", OptionKind::Integer, 1}}, "어법2단계");
        v.push_back(std::move(s));
    }
    {
        DialogSpec s;
        s.class_name = QStringLiteral("QuestionOptions단어정리");
        s.type = QStringLiteral("단어정리");
        s.storage_key = "단어정리";
        s.width = 300;
        s.height = 320;
        s.radios = RadioSection{"단어정리vocab_level",
                                QStringLiteral("어휘 수준:"),
                                {{0, QStringLiteral("중3")},
                                 {1, QStringLiteral("고1")},
                                 {2, QStringLiteral("고2")},
                                 {3, QStringLiteral("고3")}},
                                false, true, true};
        // No paraphrase block, so the key table is just the level key. Its stored default 1 is the
        // "고1" choice.
        s.transform = false;
        // two 160-pixel buttons do not fit a 300-pixel window: the row shares its width
        s.reset_width = 120;
        s.confirm_width = 120;
        s.keywords = kWithWorkbook;
        s.keys = {{"단어정리vocab_level", OptionKind::Integer, 1}};
        v.push_back(std::move(s));
    }

    // the dialogs with a manual-placement button
    v.push_back(manual_spec(QStringLiteral("어휘3단계"), QStringLiteral("어휘 위치 수동출제"), TransformTexts::A, false));
    // 함축의미 shares 어휘3단계's text set A and has no bold switch; only 요약 below has it.
    v.push_back(manual_spec(QStringLiteral("함축의미"), QStringLiteral("밑줄 위치 수동출제"), TransformTexts::A, false));
    v.push_back(manual_spec(QStringLiteral("순서"), QStringLiteral("순서 수동출제"), TransformTexts::C, false));
    v.push_back(manual_spec(QStringLiteral("삽입"), QStringLiteral("삽입 수동출제"), TransformTexts::C, false));
    v.push_back(manual_spec(QStringLiteral("요약"), QStringLiteral("요약문 수동출제"), TransformTexts::C, true));

    // the transformation-only dialogs
    v.push_back(transform_only(QStringLiteral("어휘1단계"), TransformTexts::A, kWithWorkbook, LoadRule::StopAtFirst));
    v.push_back(transform_only(QStringLiteral("어휘2단계"), TransformTexts::D, kWithWorkbook, LoadRule::StopAtFirst));
    for (const char* t : {"밑줄의미", "무관한문장", "주제", "제목"})
        v.push_back(transform_only(QString::fromUtf8(t), TransformTexts::D, kWithWorkbook | Keyword::manual_mocktest_popup,
                                   LoadRule::StopAtFirst));
    // Uses the same settings as the transformation-only records above, without the composer
    // keyword.
    v.push_back(transform_only(QStringLiteral("연결어"), TransformTexts::D, kWithWorkbook, LoadRule::StopAtFirst));
    v.push_back(transform_only(QStringLiteral("어법1단계"), TransformTexts::D, kWithWorkbook, LoadRule::StopAtFirst));

    // the combined-type dialogs
    v.push_back(transform_only(QStringLiteral("어휘종합"), TransformTexts::D, kWithWorkbook, LoadRule::StopAtFirst));
    v.push_back(transform_only(QStringLiteral("내용종합"), TransformTexts::D, kWithWorkbook, LoadRule::StopAtFirst));
    return v;
}

// True when the key ends with the suffix, for example "영작1_blank_mode" with "_blank_mode". A key
// shorter than the suffix is always false.
bool is_suffix(const std::string& key, const char* suffix) {
    const std::string s(suffix);
    return key.size() >= s.size() && key.compare(key.size() - s.size(), s.size(), s) == 0;
}

// A whole number from a stored value (a number, or a text of one); none otherwise.
std::optional<long long> stored_integer(const ojson& v) {
    // A truth value becomes 1 or 0. A float counts only when it is finite, whole and below 1e15 in
    // magnitude, so 3.0 gives 3 while 2.5 gives none. Text goes through parse_whole_number, so " 2
    // " gives 2.
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<long long>(d);
        return std::nullopt;
    }
    if (v.is_string()) return parse_whole_number(QString::fromStdString(v.get<std::string>()));
    return std::nullopt;
}

}  // namespace

// Maps each bit to the constructor keyword's real name. Five of them are Korean, which the enum
// cannot spell.
QString keyword_name(Keyword k) {
    switch (k) {
        case Keyword::parent: return QStringLiteral("parent");
        case Keyword::default_font: return QStringLiteral("default_font");
        case Keyword::excel_file: return QStringLiteral("excel_file");
        case Keyword::main_frame: return QStringLiteral("main_frame");
        case Keyword::mock_flag: return QStringLiteral("실모flag");
        case Keyword::mock_passage_id: return QStringLiteral("수동출제할지문번호");
        case Keyword::row_idx: return QStringLiteral("row_idx");
        case Keyword::type_name: return QStringLiteral("유형");
        case Keyword::level: return QStringLiteral("난이도");
        case Keyword::passage_ids: return QStringLiteral("passage_ids");
        case Keyword::manual_mocktest_popup: return QStringLiteral("manual_mocktest_popup");
        case Keyword::from_review: return QStringLiteral("검토창에서넘어옴");
        case Keyword::options_file_path: return QStringLiteral("options_file_path");
    }
    return {};
}

// A field counts as passed by presence alone. An optional holding false or an empty text is still
// passed; only a null pointer or an empty optional is not.
KeywordSet OptionDialogKeywords::passed() const {
    KeywordSet s = 0;
    auto mark = [&s](bool set, Keyword k) {
        if (set) s |= unsigned(k);
    };
    mark(parent != nullptr, Keyword::parent);
    mark(default_font.has_value(), Keyword::default_font);
    mark(excel_file.has_value(), Keyword::excel_file);
    mark(main_frame != nullptr, Keyword::main_frame);
    mark(실모flag.has_value(), Keyword::mock_flag);
    mark(수동출제할지문번호.has_value(), Keyword::mock_passage_id);
    mark(row_idx.has_value(), Keyword::row_idx);
    mark(유형.has_value(), Keyword::type_name);
    mark(난이도.has_value(), Keyword::level);
    mark(passage_ids.has_value(), Keyword::passage_ids);
    mark(manual_mocktest_popup != nullptr, Keyword::manual_mocktest_popup);
    mark(검토창에서넘어옴.has_value(), Keyword::from_review);
    mark(options_file_path.has_value(), Keyword::options_file_path);
    return s;
}

const std::vector<DialogSpec>& all_specs() {
    // Built on the first call only. The vector lives on the heap and is never deleted, so the
    // pointers spec_for_class and spec_for_type return stay valid until the program exits.
    static const auto& specs = *new std::vector<DialogSpec>(make_specs());
    return specs;
}

// Searches in table order and returns the first match, or null when no record has that name.
const DialogSpec* spec_for_class(const QString& class_name) {
    for (const DialogSpec& s : all_specs())
        if (s.class_name == class_name) return &s;
    return nullptr;
}

const DialogSpec* spec_for_type(const QString& type) {
    for (const DialogSpec& s : all_specs())
        if (s.type == type) return &s;
    return nullptr;
}

// Walks the thirteen bits from parent (1) up to options_file_path (1 << 12) and names each passed
// keyword the record does not accept, in bit order. For example, 단어정리 given row_idx yields
// ["row_idx"].
QStringList refused_keywords(const DialogSpec& spec, const OptionDialogKeywords& kw) {
    QStringList out;
    const KeywordSet passed = kw.passed();
    for (unsigned bit = 1; bit <= unsigned(Keyword::options_file_path); bit <<= 1)
        if ((passed & bit) && !(spec.keywords & bit)) out << keyword_name(Keyword(bit));
    return out;
}

// 실모flag marks a composer row; the second line shows that only the current item is affected.
QString manual_button_text(const DialogSpec& spec, bool 실모flag) {
    return 실모flag ? spec.manual_label + QStringLiteral("\n(현재 문항)") : spec.manual_label;
}

// The record's own radio section wins. Any other key falls back to suffix rules: levels {1,2,3},
// content change {0,1,2,3}, blank mode {0,1}. Choices come back in display order, not sorted.
std::vector<int> radio_values(const DialogSpec& spec, const std::string& key) {
    if (spec.radios && spec.radios->key == key) {
        std::vector<int> out;
        for (const Choice& c : spec.radios->choices) out.push_back(c.value);
        return out;
    }
    if (is_suffix(key, "difficulty_level") || is_suffix(key, "length_level")) return {1, 2, 3};
    if (is_suffix(key, "content_change_mode")) return {0, 1, 2, 3};
    if (is_suffix(key, "_blank_mode")) return {0, 1};
    return {};
}

// One entry per table key with its absent value. A key listed twice keeps the later value.
ojson default_values(const DialogSpec& spec) {
    ojson out = ojson::object();
    for (const DialogKey& k : spec.keys) out[k.key] = k.absent;
    return out;
}

ojson load_spec_values(const DialogSpec& spec, const QString& options_file) {
    // Loading key by key is left to load_dialog_values. For 주제영작 the file is read again only to
    // learn whether the count key exists. If it does not, a stored mode of 1 gives "10", and any
    // other mode gives "20"; so does a mode that is not an integer or does not fit an int.
    if (spec.load_rule == LoadRule::PerKey) {
        ojson v = load_dialog_values(options_file, spec.keys);
        if (spec.topic_count && spec.radios) {
            const std::string count_key = spec.storage_key + "number_of_words";
            const options::OptionsRead r = options::OptionsStore(options_file).read();
            if (!r.data.contains(count_key)) {
                const ojson& mode = v[spec.radios->key];
                v[count_key] = topic_count_default(mode.is_number_integer() ? numbers::narrowed<int>(mode.get<long long>()).value_or(2) : 2).toStdString();
            }
        }
        return v;
    }
    // Starts from the table values; a file that cannot be read leaves all of them. An absent key
    // is skipped, not a stop. The first unusable value ends the walk, so keys [a bool, b int, c
    // int] stored as true, "x", 3 give a = true, while b and c keep their table values.
    ojson out = default_values(spec);
    const options::OptionsRead r = options::OptionsStore(options_file).read();
    if (!r.ok()) return out;
    for (const DialogKey& k : spec.keys) {
        auto it = r.data.find(k.key);
        if (it == r.data.end()) continue;
        const ojson& raw = *it;
        if (k.kind == OptionKind::Boolean) {
            if (raw.is_boolean()) {
                out[k.key] = raw;
            } else if (raw.is_number_integer()) {
                // A stored integer counts as a truth value: 0 is false and anything else is true.
                out[k.key] = raw.get<long long>() != 0;
            } else {
                break;
            }
        } else if (k.kind == OptionKind::Integer) {
            // A null content-change value reads as 0 instead of stopping the load.
            if (raw.is_null() && is_suffix(k.key, "content_change_mode")) {
                out[k.key] = 0;
                continue;
            }
            const std::optional<long long> n = stored_integer(raw);
            // Booleans are refused here even though stored_integer would turn them into 1 or 0.
            if (!n || raw.is_boolean()) break;
            out[k.key] = *n;
        } else {
            // Text keys keep stored strings as they are; any other value is stored as its JSON
            // text, so 10 becomes "10".
            out[k.key] = raw.is_string() ? raw : ojson(raw.dump());
        }
    }
    return out;
}

std::optional<long long> parse_whole_number(const QString& text) {
    // Built once and kept for the whole run. Surrounding blanks are trimmed before matching, so
    // "+5 " gives 5, while "1.0", "" and "5a" give none.
    static const auto& whole = *new QRegularExpression(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    // The pattern allows any number of digits; a value beyond the long long range fails here and
    // gives none.
    if (!ok) return std::nullopt;
    return n;
}

// When both bounds are whole numbers and right ≥ left, ok is true. With right below left, ok stays
// false and corrected_right is the left value as a plain number. For example, left "+15" and right
// "10" warn with "15" and set corrected_right to "15". An empty sink suppresses the messages.
RangeCheck check_and_fix_range(const QString& left, const QString& right, const WarningSink& warn) {
    RangeCheck out;
    const std::optional<long long> l = parse_whole_number(left);
    const std::optional<long long> r = parse_whole_number(right);
    if (!l || !r) {
        if (warn) warn(QStringLiteral("경고"), QStringLiteral("숫자를 입력해주세요."));
        return out;
    }
    if (*r < *l) {
        const QString left_num = QString::number(*l);
        if (warn)
            warn(QStringLiteral("경고"),
                 QStringLiteral("우측 값이 좌측 값보다 작습니다. 우측 값을 %1으로 설정합니다.").arg(left_num));
        out.corrected_right = left_num;
        return out;
    }
    out.ok = true;
    return out;
}

// "abc" fails with the first message, while "0" and "-3" fail with the second. The warning sink
// may be empty.
bool validate_topic_count(const QString& text, const WarningSink& warn) {
    const std::optional<long long> n = parse_whole_number(text);
    if (!n) {
        if (warn) warn(QStringLiteral("경고"), QStringLiteral("숫자를 입력해주세요."));
        return false;
    }
    if (*n <= 0) {
        if (warn) warn(QStringLiteral("경고"), QStringLiteral("양수를 입력해주세요."));
        return false;
    }
    return true;
}

// Any mode other than 1, including 0 and unknown values, starts at "20".
QString topic_count_default(int mode) { return mode == 1 ? QStringLiteral("10") : QStringLiteral("20"); }

}  // namespace question_options
