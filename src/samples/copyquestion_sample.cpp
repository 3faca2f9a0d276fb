/*
 * Builds and reads the plain-text form of a same-form sample. build_copy_question_sample checks
 * the four pane texts and fills in a default explanation when the 해설 pane is empty. It then lays
 * the texts out under "[Passage]", "[Question]", "[Answer]" and "[Explanation]", followed by a
 * "[Transform]" settings block. parse_copy_question_sample walks that text line by line to get
 * back the fields and transform values. pane_explanation turns a stored default explanation back
 * into an empty pane, so text saved this way shows as the teacher left it. The remaining look-ups
 * slice a sample by header position and compare it with each preset in the library file.
 */
#include "samples/copyquestion_sample.h"

#include <QRegularExpression>

#include "core/app_state.h"
#include "core/decimal_text.h"
#include "platform/json_store.h"
#include "samples/copyquestion_presets.h"

namespace {

// A question counts as multi-question only when both "문제1)" and "문제2)" appear somewhere in it; a
// lone "문제1)" keeps the single-question rules.
bool numbered(const QString& question) {
    return question.contains(QStringLiteral("문제1)")) && question.contains(QStringLiteral("문제2)"));
}

QString answer_template(const QString& question) {
    QStringList lines;
    // Counts up from 1 while "문제i)" is present, stopping at the first gap or at 19. For example, a
    // question holding 문제1), 문제2) and 문제4) yields only "정답1)\n정답2)".
    for (int i = 1; i <= 19 && question.contains(QStringLiteral("문제%1)").arg(i)); ++i) lines << QStringLiteral("정답%1)").arg(i);
    return lines.join(u'\n');
}

std::optional<int> decimal(const QString& s) {
    // The pattern is built once and never freed, so it survives static destruction. After
    // trimming, only an optional sign followed by digits matches.
    static const auto& re = *new QRegularExpression(QStringLiteral("^[+-]?\\d+$"));
    const QString t = s.trimmed();
    if (!re.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    // The pattern accepts any number of digits, so toInt is what rejects values outside int range:
    // "99999999999" matches but ok comes back false, giving nullopt.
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

QString pane_explanation(const QString& stored) {
    const QString t = stored.trimmed();
    // either default, whatever the question: a preset's question may have changed since
    if (t == default_copy_question_explanation(QString()) ||
        t == default_copy_question_explanation(QStringLiteral("문제1) 문제2)")))
        return QString();
    // A text that is not a default comes back untrimmed, so spacing around the teacher's own
    // explanation is kept.
    return stored;
}

samples::PaneTexts pane_texts_of(samples::PaneTexts stored) {
    stored.해설 = pane_explanation(stored.해설);
    return stored;
}

// The three checks run in order, and the first one that fails returns a warning with no text. The
// checks are: a required pane is empty; the question is multi-question but the answer is not
// numbered; the explanation is non-empty but not numbered.
CopyQuestionBuild build_copy_question_sample(const CopyQuestionFields& panes, const paraphrase::TransformValues& t) {
    CopyQuestionBuild b;
    const QString passage = panes.지문.trimmed(), question = panes.문제.trimmed(), answer = panes.정답.trimmed();
    QString explanation = panes.해설.trimmed();
    const bool multi = numbered(question);
    if (passage.isEmpty() || question.isEmpty() || answer.isEmpty()) {
        // The answer template goes back even with the empty-field warning, so a multi-question
        // sample gets its numbered answer lines at once.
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
    // An empty explanation passes the third check and is only replaced here, by the single or
    // multi default that matches the question.
    if (explanation.isEmpty()) explanation = default_copy_question_explanation(question);
    // content_change is written as 0 whenever paraphrase is off, whatever mode is stored. The
    // parser lowercases the enabled value, so "True" and "False" read back correctly.
    QStringList lines = {QStringLiteral("[Passage]"), passage, QStringLiteral("[Question]"), question,
                         QStringLiteral("[Answer]"), answer, QStringLiteral("[Explanation]"), explanation,
                         QStringLiteral("[Transform]"),
                         QStringLiteral("enabled=%1").arg(t.paraphrase_enabled ? QStringLiteral("True") : QStringLiteral("False")),
                         QStringLiteral("difficulty=%1").arg(t.difficulty_level), QStringLiteral("length=%1").arg(t.length_level),
                         QStringLiteral("content_change=%1").arg(t.paraphrase_enabled ? t.content_change_mode : 0)};
    b.text = lines.join(u'\n');
    return b;
}

// section points at the field now being filled, and any line before the first header is dropped. A
// header that never appears leaves its field empty, and a settings key that never appears keeps
// the TransformValues default.
std::optional<CopyQuestionParsed> parse_copy_question_sample(const QString& text, QString* error) {
    CopyQuestionParsed out;
    QString* section = nullptr;
    bool settings = false;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const struct {
        const char16_t* header;
        QString CopyQuestionFields::*field;
    } headers[] = {{u"[Passage]", &CopyQuestionFields::지문},
                   {u"[Question]", &CopyQuestionFields::문제},
                   {u"[Answer]", &CopyQuestionFields::정답},
                   {u"[Explanation]", &CopyQuestionFields::해설}};
    for (const QString& line : normalized.split(u'\n')) {
        bool header = false;
        for (const auto& h : headers) {
            const QString hs = QString::fromUtf16(h.header);
            // Uses startsWith, so text after a header on the same line, as in "[Passage] text",
            // becomes that field's first line.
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
            // Returns true when the line is not this key, so the chain in the if below tries each
            // key in turn. It returns false only for a matching key whose value is not a decimal
            // integer.
            auto value = [&](const char* key, int& into) -> bool {
                const QString k = QString::fromLatin1(key);
                if (!line.startsWith(k)) return true;
                const auto v = decimal(line.mid(k.size()));
                if (!v) {
                    if (error) *error = decimal_text::not_a_whole_number(line.mid(k.size()).trimmed());
                    return false;
                }
                into = *v;
                return true;
            };
            if (line.startsWith(QStringLiteral("enabled="))) {
                // 8 is the length of "enabled="; any value other than a case-insensitive "true"
                // turns paraphrase off.
                out.transform.paraphrase_enabled = line.mid(8).trimmed().toLower() == QStringLiteral("true");
                continue;
            }
            if (!value("difficulty=", out.transform.difficulty_level) || !value("length=", out.transform.length_level) ||
                !value("content_change=", out.transform.content_change_mode))
                return std::nullopt;
            continue;
        }
        if (section) *section += line + u'\n';
    }
    // Trimming removes the newline appended after each line, including the one after the last line
    // of a field.
    for (QString* f : {&out.fields.지문, &out.fields.문제, &out.fields.정답, &out.fields.해설}) *f = f->trimmed();
    return out;
}

QString copy_question_question_part(const QString& sample) {
    const qsizetype q = sample.indexOf(QStringLiteral("[Question]"));
    if (q < 0) return sample;
    // 10 is the length of "[Question]". A sample without "[Question]" is returned whole and
    // untrimmed.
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
    // 9, 10 and 8 are the lengths of "[Passage]", "[Question]" and "[Answer]". The slices assume
    // the headers appear in that order.
    f.지문 = sample.mid(p + 9, q - (p + 9)).trimmed();
    f.문제 = sample.mid(q + 10, a - (q + 10)).trimmed();
    // The answer ends at "[Explanation]", or failing that at "[Transform]", searched from
    // "[Answer]" onward; with neither, it runs to the end. The explanation itself is never
    // compared.
    qsizetype end = sample.indexOf(QStringLiteral("[Explanation]"), a);
    if (end < 0) end = sample.indexOf(QStringLiteral("[Transform]"), a);
    f.정답 = (end < 0 ? sample.mid(a + 8) : sample.mid(a + 8, end - (a + 8))).trimmed();
    return f;
}

// An empty presets_path means the default presets file. An empty list comes back when a header is
// missing, the file does not read Ok, or it has no categories key.
QStringList matching_copyquestion_presets(const QString& sample, const QString& presets_path) {
    QStringList names;
    const auto fields = copy_question_match_fields(sample);
    if (!fields) return names;
    const samples::PresetFileRead read =
        samples::read_presets_file(presets_path.isEmpty() ? samples::copyquestion_presets_path() : presets_path);
    if (read.status != samples::PresetFileRead::Status::Ok) return names;
    samples::CopyQuestionPresets lib;
    lib.root = read.value;
    if (!lib.has_categories_key()) return names;
    for (const QString& category : lib.category_names())
        for (const QString& name : lib.preset_keys(category)) {
            if (name.startsWith(u'_')) continue;
            const ojson* value = lib.preset(category, name);
            if (!value || !value->is_object()) continue;
            const samples::CopyQuestionPreset p = samples::CopyQuestionPreset::from_json(*value);
            // Only the three trimmed texts are compared; the preset's explanation and any settings
            // play no part in the match.
            if (p.지문.trimmed() == fields->지문 && p.문제.trimmed() == fields->문제 && p.정답.trimmed() == fields->정답)
                names << name;
        }
    return names;
}
