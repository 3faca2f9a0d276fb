/*
 * Holds the fixed voice table and the two instruction texts, and reads and writes the voice
 * window's settings in the app options file. load_voice_settings starts from defaults (the first
 * voice, speed 1.0, the built-in instructions) and replaces each one only with a stored value that
 * passes its check. save_voice_settings writes the four keys in one call. Voices are matched by id
 * when loading and by display name when the window reports a choice.
 */
#include "make_questions/voice_options.h"

#include <cmath>

#include "core/app_state.h"
#include "make_questions/custom_prompt.h"

namespace make_questions {

const QString kBuiltinTtsInstructions = QStringLiteral(
    "Voice Affect: Calm, composed, and reassuring; project quiet authority and confidence.\n\n"
    "Tone: Sincere, empathetic, and gently authoritative—express genuine apology while conveying competence.\n\n"
    "Pacing: Steady and moderate; unhurried enough to communicate care, yet efficient enough to demonstrate "
    "professionalism. Slow down slightly during the apology and speed up a little when offering solutions.\n\n"
    "Emotions: Genuine empathy and understanding; speak with warmth, especially during apologies.\n\n"
    "Pronunciation: Clear and precise, emphasizing key reassurances and important words.\n\n"
    "Pauses: Brief pauses before and after the apology, giving space for the message to land.");

const QString kResetTtsInstructions = QStringLiteral(
    "You are a voice actor reading English listening comprehension script. Read the script naturally and friendly.");

QString Voice::display_name() const {
    // Only the first character is upper-cased and the rest of the id is kept as is;
    // voice_id_for_display compares against this exact string, so any change here changes which
    // names it recognises.
    return id.left(1).toUpper() + id.mid(1) + QStringLiteral(" (") + description + QLatin1Char(')');
}

const std::vector<Voice>& voices() {
    // Built once on the first call and never destroyed, so the returned reference stays valid even
    // while static objects are torn down at exit.
    static const auto& v = *new std::vector<Voice>{
        {QStringLiteral("alloy"), QStringLiteral("여성, 중저음, 허스키한")},
        {QStringLiteral("ash"), QStringLiteral("남성, 중저음, 거친 듯 활기찬")},
        {QStringLiteral("ballad"), QStringLiteral("남성, 중고음, 맑은, 영국식 억양")},
        {QStringLiteral("coral"), QStringLiteral("여성, 고음, 맑은, 지시 반응성 매우 좋음")},
        {QStringLiteral("echo"), QStringLiteral("남성, 중고음, 활기차고 따뜻한")},
        {QStringLiteral("fable"), QStringLiteral("여성, 중음, 영국/뉴질랜드 억양")},
        {QStringLiteral("onyx"), QStringLiteral("남성, 저음, 허스키한, 넓은 음역")},
        {QStringLiteral("nova"), QStringLiteral("여성, 중음, 지시 반응성 매우 좋음")},
        {QStringLiteral("sage"), QStringLiteral("여성, 고음, 지시 반응성 매우 좋음")},
        {QStringLiteral("shimmer"), QStringLiteral("여성, 중저음, 차분한, 지시 반응성 좋음")},
        {QStringLiteral("verse"), QStringLiteral("남성, 중고음, 지시 반응성 최고")},
        {QStringLiteral("alternating"), QStringLiteral("남녀 교차 (W: Sage, M: Verse)")},
    };
    return v;
}

QString voice_id_for_display(const QString& display_name) {
    // Compares the exact rebuilt display name of each voice; the first match wins, and no match
    // gives an empty string that callers must handle.
    for (const Voice& v : voices())
        if (v.display_name() == display_name) return v.id;
    return QString();
}

QString voice_sample_url(const QString& id) {
    return state::account_base_url() + QStringLiteral("/tolvexdata/tts_voice_samples/") + id + QStringLiteral(".mp3");
}

VoiceSettings load_voice_settings(bool* unreadable) {
    VoiceSettings s;
    s.voice_display = voices().front().display_name();
    s.instructions = kBuiltinTtsInstructions;
    JsonStore::ReadStatus status = JsonStore::ReadStatus::Ok;
    const ojson all = load_app_options(&status);
    if (unreadable) *unreadable = status == JsonStore::ReadStatus::Unreadable;
    // Any status other than Ok, not only an unparsable file, returns the defaults untouched.
    if (status != JsonStore::ReadStatus::Ok) return s;
    if (auto it = all.find("last_voice"); it != all.end() && it->is_string()) {
        const QString id = QString::fromStdString(it->get<std::string>());
        // An id not in the table leaves the first voice chosen.
        for (const Voice& v : voices())
            if (v.id == id) s.voice_display = v.display_name();
    }
    if (auto it = all.find("tts_speed"); it != all.end()) {
        // A numeric string is accepted as well: "1.5" gives 1.5, while a string that does not
        // parse becomes 0.0, falls below the minimum and is rejected. Values such as 5 or 0.1 are
        // rejected the same way, and speed stays 1.0.
        double v = s.speed;
        if (it->is_number()) v = it->get<double>();
        if (it->is_string()) v = QString::fromStdString(it->get<std::string>()).toDouble();
        if (v >= kMinTtsSpeed && v <= kMaxTtsSpeed) s.speed = v;
    }
    if (auto it = all.find("tts_instructions"); it != all.end() && it->is_string())
        s.instructions = QString::fromStdString(it->get<std::string>());
    return s;
}

bool save_voice_settings(const QString& voice_id, double speed, const QString& instructions, QString* error) {
    // 1.234 is stored as 1.23; the slider's own steps of 0.05 already fit in two decimals.
    const double rounded = std::round(speed * 100.0) / 100.0;
    return save_app_options(ojson{{"last_voice", voice_id.toStdString()},
                                  {"tts_speed", rounded},
                                  {"tts_instructions", instructions.toStdString()},
                                  {"tts_model", "gpt-4o-mini-tts"}},
                            error);
}

}  // namespace make_questions
