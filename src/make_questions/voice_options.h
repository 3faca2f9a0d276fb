// The voices of the 음성파일 type and their settings in app_options.json (last_voice,
// tts_speed, tts_instructions, tts_model): the voice table, the sample addresses, the
// built-in and reset instructions, and the read and store the voice window uses.
#pragma once

#include <QString>
#include <vector>

namespace make_questions {

struct Voice {
    QString id;
    QString description;
    QString display_name() const;  // "Alloy (여성, 중저음, 허스키한)"
};
// The twelve voices in the order shown; the last is the alternating man-and-woman reading.
const std::vector<Voice>& voices();
inline const QString kAlternatingVoice = QStringLiteral("alternating");
QString voice_id_for_display(const QString& display_name);  // "" for an unknown name
// The account site + "/tolvexdata/tts_voice_samples/" + id + ".mp3".
QString voice_sample_url(const QString& id);

extern const QString kBuiltinTtsInstructions;
extern const QString kResetTtsInstructions;
inline constexpr double kMinTtsSpeed = 0.25;
inline constexpr double kMaxTtsSpeed = 4.0;
inline constexpr double kTtsSpeedStep = 0.05;

struct VoiceSettings {
    QString voice_display;  // the display name chosen
    double speed = 1.0;
    QString instructions;
};
// What the window opens with: the stored settings, the first-use defaults where the file
// or a key is missing. A file that does not parse gives the defaults, and *unreadable true.
VoiceSettings load_voice_settings(bool* unreadable = nullptr);
// Stores last_voice, tts_speed (two decimals), tts_instructions and tts_model
// "gpt-4o-mini-tts", keeping every other key.
bool save_voice_settings(const QString& voice_id, double speed, const QString& instructions, QString* error = nullptr);

}  // namespace make_questions
