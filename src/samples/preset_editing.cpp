/*
 * Checks and stores the texts of a same-form question preset, and keeps the editor's text size in
 * a file. check_preset_texts applies numbering rules built from has_numbered_questions,
 * question_count and answer_template, and yields either a warning or the explanation to keep.
 * store_preset then writes the four pane texts into one category of a CopyQuestionPresets library
 * and keeps the category's order list in step with new and renamed names. The text size lives in
 * its own one-line JSON file, and the help text and built-in sample are fixed strings for the
 * editor.
 */
#include "samples/preset_editing.h"

#include "core/app_state.h"
#include "platform/json_store.h"
#include "platform/numbers.h"
#include "samples/copyquestion_sample.h"

namespace samples {

// Both markers are needed, so a lone "문제1)" does not count as several questions, and
// question_count and the checks then treat the text as unnumbered.
bool has_numbered_questions(const QString& q) {
    return q.contains(QStringLiteral("문제1)")) && q.contains(QStringLiteral("문제2)"));
}

int question_count(const QString& q) {
    if (!has_numbered_questions(q)) return 0;
    int n = 0;
    // The loop stops at the first missing number, so a gap cuts the count: with "문제1)", "문제2)" and
    // "문제4)" it ends at i=3 and returns 2. Since the numbering check passed, n is at least 2 here.
    // The bound caps the result at 19.
    for (int i = 1; i <= 19 && q.contains(QStringLiteral("문제%1)").arg(i)); ++i) n = i;
    return n;
}

// A count of 3 gives three lines "정답1)", "정답2)", "정답3)" joined by '\n'. A count of 0 or less gives
// an empty string.
QString answer_template(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << QStringLiteral("정답%1)").arg(i);
    return lines.join(u'\n');
}

// The rules run in order: missing required text, then a several-question 문제 without numbered
// answers, then a non-empty 해설 without numbered explanations. E.g. a 문제 holding "문제1)" and "문제2)"
// with 정답 "②" fails the second rule, and answer_box gets the two-line template.
PresetCheck check_preset_texts(const PaneTexts& raw) {
    PresetCheck out;
    // Every check and the stored explanation use the trimmed texts, so a pane holding only
    // whitespace counts as empty.
    const QString p = raw.지문.trimmed(), q = raw.문제.trimmed(), a = raw.정답.trimmed(), e = raw.해설.trimmed();
    const bool several = has_numbered_questions(q);
    // The template is built before any rule runs because the first two rules can both hand it back
    // for the 정답 box.
    const QString tmpl = answer_template(question_count(q));
    // 해설 is the only optional pane. If 문제 already has numbered questions, the template is offered
    // even on this early failure, so the user gets the numbered answer lines at once.
    if (p.isEmpty() || q.isEmpty() || a.isEmpty()) {
        if (several) out.answer_box = tmpl;
        out.warning = QStringLiteral("'지문', '문제', '정답'란을 모두 채워주세요.");
        return out;
    }
    // As with the questions, both "정답1)" and "정답2)" must be present for the answer to count as
    // numbered.
    const bool numbered_answer = a.contains(QStringLiteral("정답1)")) && a.contains(QStringLiteral("정답2)"));
    if (several && !numbered_answer) {
        out.answer_box = tmpl;
        out.warning = QStringLiteral(
            "복수 개의 문제가 발견되었습니다. 정답도 '정답'란에 '정답1)' '정답2)' 형식으로 구분해서 입력해주세요.");
        return out;
    }
    // This rule applies only to a non-empty 해설; an empty one passes and is defaulted below. Unlike
    // the earlier rules, it leaves answer_box unset.
    if (several && !e.isEmpty() && !(e.contains(QStringLiteral("해설1)")) && e.contains(QStringLiteral("해설2)")))) {
        out.warning = QStringLiteral(
            "복수 개의 문제가 발견되었습니다. 해설도 '해설'란에 '해설1)' '해설2)' 형식으로 구분해서 입력해주세요.");
        return out;
    }
    // This line is reached only when every rule passed, so warning stays empty. The stored
    // explanation is the user's own text, or a default built from the trimmed question.
    out.explanation = e.isEmpty() ? default_copy_question_explanation(q) : e;
    return out;
}

// The preset object is kept across renames and saves, so only the four text keys are ever
// rewritten. A refusal returns before anything changes.
QString store_preset(CopyQuestionPresets& lib, const QString& category, const QString& old_name,
                     const QString& new_name, const PaneTexts& texts) {
    ojson& cat = lib.add_category(category);
    if (!cat.is_object()) cat = ojson::object();
    const std::string key = to_u8(new_name);
    // The text is built up front because both the rename path and the new-preset path refuse with
    // it when new_name is already taken.
    const QString taken = QStringLiteral("'%1' 프리셋이 이미 존재합니다.").arg(new_name);
    // A non-empty old_name means an existing preset is being edited. An empty one means a new
    // preset.
    if (!old_name.isEmpty()) {
        if (old_name != new_name) {
            // The taken-name check runs before anything is erased, so a refused rename leaves the
            // library unchanged.
            if (lib.has_preset(category, new_name)) return taken;
            ojson moved = ojson::object();
            // The old object is copied whole, so keys other than the four texts survive the move.
            // A missing or non-object old entry starts from an empty object.
            if (const ojson* old = lib.preset(category, old_name); old && old->is_object()) moved = *old;
            cat.erase(to_u8(old_name));
            cat[key] = std::move(moved);
            QStringList order = lib.order(category);
            // Only an old name already in the order list is swapped, and it keeps its position.
            // Otherwise the order list is left as it is.
            if (order.contains(old_name)) {
                order[order.indexOf(old_name)] = new_name;
                lib.set_order(category, order);
            }
        } else if (!cat.contains(key) || !cat[key].is_object()) {
            cat[key] = ojson::object();
        }
    } else {
        if (lib.has_preset(category, new_name)) return taken;
        cat[key] = ojson::object();
        QStringList order = lib.order(category);
        // The guard stops the name from appearing twice when the order list already held it
        // without a preset.
        if (!order.contains(new_name)) order << new_name;
        lib.set_order(category, order);
    }
    // Every path reaches here with an object under key, so the four writes below overwrite only
    // these text keys.
    ojson& preset = cat[key];
    preset["지문"] = to_u8(texts.지문);
    preset["문제"] = to_u8(texts.문제);
    preset["정답"] = to_u8(texts.정답);
    preset["해설"] = to_u8(texts.해설);
    // An empty string means success. The library has changed only in memory at this point.
    return {};
}

namespace {
// Read and write share this path, which state::app_file builds from the fixed file name.
QString font_size_path() { return state::app_file(QStringLiteral("copyquestion_font_size.json")); }
}  // namespace

int read_copyquestion_font_size() {
    // An empty object is passed as read's fallback. Any result that is not an object, or has no
    // integer font_size, ends at the default of 12.
    const ojson v = JsonStore(font_size_path()).read(ojson::object());
    if (v.is_object()) {
        auto it = v.find("font_size");
        if (it != v.end() && it->is_number_integer()) {
            // narrowed gives nothing when the stored number does not fit an int, and values below
            // 1 are rejected too. So 0 or -3 fall back to 12.
            const std::optional<int> n = numbers::narrowed<int>(it->get<long long>());
            if (n && *n >= 1) return *n;
        }
    }
    return 12;
}

bool write_copyquestion_font_size(int size, QString* error) {
    ojson v = ojson::object();
    // Any int is written as given; read_copyquestion_font_size ignores values below 1 when it
    // reads them back.
    v["font_size"] = size;
    JsonWriteOptions one_line;
    one_line.indent = -1;  // one object, no indentation
    // The error pointer goes straight to JsonStore::write, and its result is returned unchanged.
    return JsonStore(font_size_path()).write(v, one_line, error);
}

QString preset_help_text() {
    const QStringList lines = {
        QStringLiteral("이곳에 문제의 샘플을 입력해두면 이와 동일한 유형으로 문제를 제작합니다."),
        QStringLiteral("'지문', '문제', '정답', '해설'을 각각 적어주세요. ('해설'은 비워두어도 됩니다)"),
        QStringLiteral("좀 더 정교한 지시가 필요하다면 \"문제\"칸 가장 하단에 다음과 같은 방식으로 지시사항을 추가하셔도 됩니다."),
        QStringLiteral("(Instruction: Use Korean for the options. But use English for proper nouns. Do not include this "
                       "instruction in your result.)"),
        QString(),
        QStringLiteral("주의사항 #1"),
        QStringLiteral("'지문' 창에 밑줄이 필요한 경우 밑줄 대신 대괄호 [ ]를 사용하여 표시한 뒤, '문제' 창에서도 '밑줄' "
                       "대신 '괄호'란 말을 사용하세요."),
        QStringLiteral("ex) 윗글의 밑줄 친 부분을… → 윗글의 괄호 한 부분을…"),
        QString(),
        QStringLiteral("주의사항 #2"),
        QStringLiteral("하나의 지문에 여러 문제를 출제할 경우, 문제 번호는 반드시 \"문제1)\", \"문제2)\", ... 를 붙여야 "
                       "합니다."),
        QStringLiteral("ex)"),
        QStringLiteral("문제1) 윗글의 제목으로 가장 적절한 것은?"),
        QStringLiteral("문제2) 윗글의 내용과 일치하지 않는 것은?"),
        QString(),
        QStringLiteral("'정답'과 '해설'란에도 다음과 같이 각각 구분해서 입력해주세요."),
        QStringLiteral("ex)"),
        QStringLiteral("정답1) ①"),
        QStringLiteral("정답2) ③"),
        QString(),
        QStringLiteral("ex)"),
        QStringLiteral("해설1) ~~~"),
        QStringLiteral("해설2) ~~~"),
    };
    // The empty QString() entries become blank lines between the sections after the join.
    return lines.join(u'\n');
}

// The sample has a single unnumbered question, a one-symbol answer and a non-empty 해설. It
// therefore passes every rule of check_preset_texts as it is and keeps its own explanation.
PaneTexts builtin_sample() {
    PaneTexts s;
    s.지문 = QStringLiteral(
        "(A)\n"
        "How children come to speak their first language has long divided researchers into three camps. "
        "Behaviorists argue that language is learned like any other habit: children imitate the sentences "
        "they hear, and adults reward correct forms and correct mistakes, so that speech is gradually shaped "
        "by experience. Nativists reply that this cannot explain how quickly children master complex grammar "
        "from limited and often messy input; they propose that humans are born with an innate language "
        "faculty that already contains the basic principles shared by all languages. Interactionists take a "
        "middle position, holding that inborn abilities matter but that language grows out of social "
        "exchanges, in which caregivers adjust their speech and children test their meanings in "
        "conversation.");
    s.문제 = QStringLiteral(
        "(A)를 읽고 작성한 개요 (B)에서 (A)의 내용과 일치하지 않는 것은?\n"
        "\n"
        "(B)\n"
        "Three Views on First Language Acquisition\n"
        "1. Behaviorism\n"
        "- Children learn language by ①[imitating what they hear].\n"
        "- Adult feedback ②[shapes speech through reward and correction].\n"
        "2. Nativism\n"
        "- Children acquire grammar ③[faster than limited input would allow].\n"
        "- Humans are ④[born without any language-specific ability].\n"
        "3. Interactionism\n"
        "- Language develops through ⑤[social exchanges with caregivers].");
    s.정답 = QStringLiteral("④");
    s.해설 = QStringLiteral("(A)에서 생득론자들은 인간이 타고난 언어 능력을 가지고 태어난다고 주장하므로, ④의 '언어 고유의 능력 없이 "
                          "태어난다'는 내용은 (A)와 일치하지 않는다.");
    return s;
}

}  // namespace samples
