/*
 * Stores the custom prompt, its named presets and the app options in files under the app folder,
 * and lists the selectable language models. The prompt file is read through a strict decoding
 * chain and is always written trimmed, as UTF-8. Presets and options go through JsonStore; the
 * options use a merging update, so keys other than the changed ones survive. The model list maps
 * display names to ids in both directions for the option window's radios.
 */
#include "make_questions/custom_prompt.h"

#include "platform/text_codec.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <iconv.h>
#include <optional>

#include "platform/atomic_file.h"
#include "make_questions/selection_presets.h"
#include "platform/log.h"
#include "core/app_state.h"

namespace make_questions {

namespace {

const JsonWriteOptions kCompact{.indent = -1, .ensure_ascii = false};

std::optional<QString> decode_strict(const QByteArray& bytes, const char* encoding) {
    return text_codec::decode_strict(bytes, encoding);
}

}  // namespace

QString custom_prompt_file() { return state::app_file(QStringLiteral("custom_prompt.txt")); }
QString custom_prompt_presets_file() { return state::app_file(QStringLiteral("customprompt_presets.json")); }

QString decode_prompt_bytes(const QByteArray& bytes, QString* encoding) {
    // The encodings are tried in this order, and each must decode the whole input strictly. Plain
    // ASCII bytes already pass as UTF-8, so they report utf-8.
    static const char* const kEncodings[] = {"UTF-8", "CP949", "EUC-KR"};
    static const char* const kNames[] = {"utf-8", "cp949", "euc-kr"};
    for (int i = 0; i < 3; ++i) {
        if (auto text = decode_strict(bytes, kEncodings[i])) {
            if (encoding) *encoding = QString::fromLatin1(kNames[i]);
            return *text;
        }
    }
    // Latin-1 maps every byte to a character, so this last step cannot fail and some text is
    // always returned.
    if (encoding) *encoding = QStringLiteral("latin1");
    return QString::fromLatin1(bytes);
}

QString load_custom_prompt() {
    const QString path = custom_prompt_file();
    // A missing file is an empty prompt, not an error. A read failure is logged and also gives an
    // empty prompt.
    if (!QFileInfo::exists(path)) return QString();
    bool ok = false;
    const QByteArray bytes = atomic_file::read(path, &ok);
    if (!ok) {
        logging::get("make_questions").warning(QStringLiteral("custom_prompt.txt could not be read"));
        return QString();
    }
    return decode_prompt_bytes(bytes);
}

bool save_custom_prompt(const QString& text, QString* error) {
    return atomic_file::write(custom_prompt_file(), text.trimmed().toUtf8(), atomic_file::Readers::AsBefore, error);
}

// ---- presets -------------------------------------------------------------------------------------

ojson load_custom_prompt_presets() {
    const ojson raw = JsonStore(custom_prompt_presets_file()).read(ojson::object());
    ojson out = ojson::object();
    // A file that is not a JSON object gives no presets. Entries whose value is not a string are
    // dropped, so preset_prompt sees only strings.
    if (!raw.is_object()) return out;
    for (auto it = raw.begin(); it != raw.end(); ++it)
        if (it.value().is_string()) out[it.key()] = it.value();
    return out;
}

bool save_custom_prompt_presets(const ojson& presets, QString* error) {
    return JsonStore(custom_prompt_presets_file()).write(presets, kCompact, error);
}

QString preset_prompt(const ojson& presets, const QString& name) {
    if (!presets.is_object()) return QString();
    auto it = presets.find(name.toStdString());
    if (it == presets.end() || !it->is_string()) return QString();
    return QString::fromStdString(it->get<std::string>());
}

bool put_custom_prompt_preset(ojson& presets, const QString& name, const QString& prompt) {
    const QString key = name.trimmed();
    // A name that is empty after trimming is refused without touching presets. Otherwise both name
    // and prompt are trimmed before put_preset.
    if (key.isEmpty()) return false;
    return put_preset(presets, key, prompt.trimmed().toStdString());
}

// ---- models ----------------------------------------------------------------------------------------

const std::vector<AiModel>& ai_mapping() {
    static const auto& models = *new std::vector<AiModel>{
        {QStringLiteral("OpenAI GPT-4o"), QStringLiteral("gpt-4o")},
        {QStringLiteral("OpenAI GPT-5"), QStringLiteral("gpt-5")},
        {QStringLiteral("Claude Sonnet 4.5"), QStringLiteral("claude-sonnet-4-5-20250929")},
        {QStringLiteral("Google Gemini 2.5 flash"), QStringLiteral("gemini-2.5-flash")},
    };
    return models;
}

QString ai_id_for_display(const QString& display_name) {
    for (const AiModel& m : ai_mapping())
        if (m.display_name == display_name) return m.id;
    return QString();
}

QString preselected_ai_display() {
    if (!QFileInfo::exists(state::OPTIONS_FILE())) return kDefaultAiDisplay;
    // load_last_option returns whatever is stored under the key, so a non-string value counts as
    // no id and leads to the default below.
    const ojson v = load_last_option(QStringLiteral("last_ai"), kDefaultAiId.toStdString());
    const QString id = v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
    for (const AiModel& m : ai_mapping())
        if (m.id == id) return m.display_name;
    return kDefaultAiDisplay;
}

// ---- AppOptions ------------------------------------------------------------------------------------

ojson load_app_options(JsonStore::ReadStatus* status) {
    const ojson v = JsonStore(state::OPTIONS_FILE()).read(ojson::object(), status);
    // Any content that is not an object reads as an empty object, so callers can look up keys
    // without type checks.
    return v.is_object() ? v : ojson::object();
}

ojson load_last_option(const QString& option_key, const ojson& default_value) {
    const ojson all = load_app_options();
    auto it = all.find(option_key.toStdString());
    return it == all.end() ? default_value : *it;
}

bool save_app_options(const ojson& changes, QString* error) {
    return JsonStore(state::OPTIONS_FILE())
        .update(
            [&](ojson& all) {
                // Each changed key replaces its stored value, while all other keys stay as they
                // were read.
                for (auto it = changes.begin(); it != changes.end(); ++it) all[it.key()] = it.value();
            },
            kCompact, error);
}

}  // namespace make_questions
