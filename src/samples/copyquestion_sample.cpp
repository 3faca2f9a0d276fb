#include "samples/copyquestion_sample.h"

#include <QRegularExpression>

#include "core/app_state.h"
#include "platform/json_store.h"

namespace {

bool numbered(const QString& question) {
    return question.contains(QStringLiteral("문제1)")) && question.contains(QStringLiteral("문제2)"));
}

QString answer_template(const QString& question) {
    QStringList lines;
    for (int i = 1; i <= 19 && question.contains(QStringLiteral("문제%1)").arg(i)); ++i) lines << QStringLiteral("정답%1)").arg(i);
    return lines.join(u'\n');
}

std::optional<int> decimal(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
    const QString t = s.trimmed();
    if (!re.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace

QString default_copy_question_explanation(const QString& question) {
    if (numbered(question))
        return QStringLiteral(
            "(Write your own explanations in Korean. Write an explanation for each answer with this format:\n"
            "해설1) explanation for answer 1 in Korean\n"
            "해설2) explanation for answer 2 in Korean\n"
            "...)");
    return QStringLiteral("(Write your own explanation in Korean.)");
}

CopyQuestionBuild build_copy_question_sample(const CopyQuestionFields& panes, const CopyQuestionTransform& t) {
    CopyQuestionBuild b;
    const QString passage = panes.passage.trimmed(), question = panes.question.trimmed(), answer = panes.answer.trimmed();
    QString explanation = panes.explanation.trimmed();
    const bool multi = numbered(question);
    if (passage.isEmpty() || question.isEmpty() || answer.isEmpty()) {
        if (multi) b.answer_fill = answer_template(question);
        b.warning = QStringLiteral("'지문', '문제', '정답'란을 모두 채워주세요.");
        return b;
    }
    const bool multi_answer = answer.contains(QStringLiteral("정답1)")) && answer.contains(QStringLiteral("정답2)"));
    if (multi && !multi_answer) {
        b.answer_fill = answer_template(question);
        b.warning = QStringLiteral("복수 개의 문제가 발견되었습니다. 정답도 '정답'란에 '정답1)' '정답2)' 형식으로 구분해서 입력해주세요.");
        return b;
    }
    if (multi && !explanation.isEmpty() &&
        !(explanation.contains(QStringLiteral("해설1)")) && explanation.contains(QStringLiteral("해설2)")))) {
        b.warning = QStringLiteral("복수 개의 문제가 발견되었습니다. 해설도 '해설'란에 '해설1)' '해설2)' 형식으로 구분해서 입력해주세요.");
        return b;
    }
    if (explanation.isEmpty()) explanation = default_copy_question_explanation(question);
    QStringList lines = {QStringLiteral("[Passage]"), passage, QStringLiteral("[Question]"), question,
                         QStringLiteral("[Answer]"), answer, QStringLiteral("[Explanation]"), explanation,
                         QStringLiteral("[Transform]"),
                         QStringLiteral("enabled=%1").arg(t.enabled ? QStringLiteral("True") : QStringLiteral("False")),
                         QStringLiteral("difficulty=%1").arg(t.difficulty), QStringLiteral("length=%1").arg(t.length),
                         QStringLiteral("content_change=%1").arg(t.enabled ? t.content_change : 0)};
    b.text = lines.join(u'\n');
    return b;
}

std::optional<CopyQuestionParsed> parse_copy_question_sample(const QString& text, bool default_explanation, QString* error) {
    CopyQuestionParsed out;
    QString* section = nullptr;
    bool settings = false;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const struct {
        const char16_t* header;
        QString CopyQuestionFields::*field;
    } headers[] = {{u"[Passage]", &CopyQuestionFields::passage},
                   {u"[Question]", &CopyQuestionFields::question},
                   {u"[Answer]", &CopyQuestionFields::answer},
                   {u"[Explanation]", &CopyQuestionFields::explanation}};
    for (const QString& line : normalized.split(u'\n')) {
        bool header = false;
        for (const auto& h : headers) {
            const QString hs = QString::fromUtf16(h.header);
            if (line.startsWith(hs)) {
                section = &(out.fields.*(h.field));
                settings = false;
                *section += line.mid(hs.size()).trimmed() + u'\n';
                header = true;
                break;
            }
        }
        if (header) continue;
        if (line.startsWith(QStringLiteral("[Transform]"))) {
            settings = true;
            section = nullptr;
            continue;
        }
        if (settings) {
            auto value = [&](const char* key, int& into) -> bool {
                const QString k = QString::fromLatin1(key);
                if (!line.startsWith(k)) return true;
                const auto v = decimal(line.mid(k.size()));
                if (!v) {
                    if (error) *error = QStringLiteral("invalid literal for int() with base 10: '%1'").arg(line.mid(k.size()).trimmed());
                    return false;
                }
                into = *v;
                return true;
            };
            if (line.startsWith(QStringLiteral("enabled="))) {
                out.transform.enabled = line.mid(8).trimmed().toLower() == QStringLiteral("true");
                continue;
            }
            if (!value("difficulty=", out.transform.difficulty) || !value("length=", out.transform.length) ||
                !value("content_change=", out.transform.content_change))
                return std::nullopt;
            continue;
        }
        if (section) *section += line + u'\n';
    }
    for (QString* f : {&out.fields.passage, &out.fields.question, &out.fields.answer, &out.fields.explanation})
        *f = f->trimmed();
    if (default_explanation && out.fields.explanation.isEmpty())
        out.fields.explanation = default_copy_question_explanation(out.fields.question);
    return out;
}

QString copyquestion_font_size_path() { return state::app_file(QStringLiteral("copyquestion_font_size.json")); }

int load_copyquestion_font_size() {
    const ojson v = JsonStore(copyquestion_font_size_path()).read(ojson::object());
    if (v.is_object()) {
        const auto it = v.find("font_size");
        if (it != v.end() && it->is_number_integer()) return it->get<int>();
    }
    return 12;
}

bool save_copyquestion_font_size(int size, QString* error) {
    JsonWriteOptions opts;
    opts.indent = -1;
    ojson v = ojson::object();
    v["font_size"] = size;
    return JsonStore(copyquestion_font_size_path()).write(v, opts, error);
}

QString copyquestion_presets_path() { return state::app_file(QStringLiteral("copyquestion_presets.json")); }

QString copy_question_question_part(const QString& sample) {
    const qsizetype q = sample.indexOf(QStringLiteral("[Question]"));
    if (q < 0) return sample;
    const qsizetype from = q + 10;
    const qsizetype a = sample.indexOf(QStringLiteral("[Answer]"), from);
    return (a < 0 ? sample.mid(from) : sample.mid(from, a - from)).trimmed();
}

std::optional<CopyQuestionFields> copy_question_match_fields(const QString& sample) {
    const qsizetype p = sample.indexOf(QStringLiteral("[Passage]"));
    const qsizetype q = sample.indexOf(QStringLiteral("[Question]"));
    const qsizetype a = sample.indexOf(QStringLiteral("[Answer]"));
    if (p < 0 || q < 0 || a < 0) return std::nullopt;
    CopyQuestionFields f;
    f.passage = sample.mid(p + 9, q - (p + 9)).trimmed();
    f.question = sample.mid(q + 10, a - (q + 10)).trimmed();
    qsizetype end = sample.indexOf(QStringLiteral("[Explanation]"), a);
    if (end < 0) end = sample.indexOf(QStringLiteral("[Transform]"), a);
    f.answer = (end < 0 ? sample.mid(a + 8) : sample.mid(a + 8, end - (a + 8))).trimmed();
    return f;
}

QStringList matching_copyquestion_presets(const QString& sample, const QString& presets_path) {
    QStringList names;
    const auto fields = copy_question_match_fields(sample);
    if (!fields) return names;
    const JsonStore::Loaded l = JsonStore(presets_path.isEmpty() ? copyquestion_presets_path() : presets_path).load();
    if (l.status != JsonStore::LoadStatus::Ok || !l.value.is_object()) return names;
    const auto cats = l.value.find("categories");
    if (cats == l.value.end() || !cats->is_object()) return names;
    auto text = [](const ojson& o, const char* key) {
        const auto it = o.find(key);
        return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
    };
    for (auto c = cats->begin(); c != cats->end(); ++c) {
        if (!c.value().is_object()) continue;
        for (auto p = c.value().begin(); p != c.value().end(); ++p) {
            const QString name = QString::fromStdString(p.key());
            if (name.startsWith(u'_') || !p.value().is_object()) continue;
            if (text(p.value(), "지문") == fields->passage && text(p.value(), "문제") == fields->question &&
                text(p.value(), "정답") == fields->answer)
                names << name;
        }
    }
    return names;
}

QString copy_question_help_text() {
    return QStringList{
        QStringLiteral("이곳에 문제의 샘플을 입력해두면 이와 동일한 유형으로 문제를 제작합니다."),
        QStringLiteral("'지문', '문제', '정답', '해설'을 각각 적어주세요. ('해설'은 비워두어도 됩니다)"),
        QStringLiteral("좀 더 정교한 지시가 필요하다면 \"문제\"칸 가장 하단에 다음과 같은 방식으로 지시사항을 추가하셔도 됩니다."),
        QStringLiteral("(Instruction: Use Korean for the options. But use English for proper nouns. Do not include this instruction in your result.)"),
        QString(),
        QStringLiteral("주의사항 #1"),
        QStringLiteral("'지문' 창에 밑줄이 필요한 경우 밑줄 대신 대괄호 [ ]를 사용하여 표시한 뒤, '문제' 창에서도 '밑줄' 대신 '괄호'란 말을 사용하세요."),
        QStringLiteral("ex) 윗글의 밑줄 친 부분을… → 윗글의 괄호 한 부분을…"),
        QString(),
        QStringLiteral("주의사항 #2"),
        QStringLiteral("하나의 지문에 여러 문제를 출제할 경우, 문제 번호는 반드시 \"문제1)\", \"문제2)\", ... 를 붙여야 합니다."),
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
        QStringLiteral("해설2) ~~~")}
        .join(u'\n');
}

CopyQuestionFields copy_question_builtin_sample() {
    CopyQuestionFields f;
    f.passage = QStringLiteral(
        "(A)\n"
        "How children come to speak their first language has long divided researchers into three camps. "
        "Behaviorists argue that language is learned like any other habit: children imitate the speech around them, "
        "and adults reward correct forms and correct the wrong ones, so that grammar is built up step by step through "
        "practice. Nativists reply that imitation cannot explain how quickly children master rules they have never "
        "heard stated, or why they produce forms such as \"goed\" that no adult says; for them, humans are born with a "
        "language faculty that already contains the general principles of grammar, and experience only sets its "
        "details. Interactionists take a middle position. They accept that children bring strong learning abilities "
        "to the task, but they stress that language grows out of social exchange: caregivers simplify their speech, "
        "follow the child's attention and keep conversations going, and it is in these shared routines that words and "
        "structures take on meaning.");
    f.question = QStringLiteral(
        "(A)를 바탕으로 작성한 (B)의 개요에서 (A)의 내용과 일치하지 않는 것은?\n"
        "\n"
        "(B)\n"
        "Three Views on First Language Acquisition\n"
        "1. Behaviorism\n"
        "- ①[Language is acquired as a habit through imitation and practice.]\n"
        "- ②[Adults shape grammar by rewarding correct forms and correcting errors.]\n"
        "2. Nativism\n"
        "- ③[Forms like \"goed\" show that children do more than copy adult speech.]\n"
        "- ④[Experience alone supplies the general principles of grammar.]\n"
        "3. Interactionism\n"
        "- ⑤[Meaning develops within routines shared with caregivers.]");
    f.answer = QStringLiteral("④");
    f.explanation = QStringLiteral(
        "(A)에서 생득론자들은 문법의 일반 원리가 타고난 언어 능력에 이미 들어 있고 경험은 세부 사항만 정한다고 보았으므로, "
        "경험만으로 문법의 일반 원리가 주어진다는 ④는 (A)의 내용과 일치하지 않는다.");
    return f;
}
