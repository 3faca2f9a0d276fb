// The 커스텀 type's prompt and model: the prompt file custom_prompt.txt, the named prompt
// presets customprompt_presets.json, the models offered (ai_mapping) and the per-user
// options file app_options.json (AppOptions) that keeps the model choice beside the voice
// settings. No widgets here; the two editor windows and the submission use these.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/json_store.h"

namespace make_questions {

QString custom_prompt_file();          // custom_prompt.txt in the per-user folder
QString custom_prompt_presets_file();  // customprompt_presets.json in the per-user folder

// The prompt bytes as text: UTF-8, then cp949, then euc-kr, the first that decodes the
// whole file; latin1 takes any bytes at last. Returns the encoding used in *encoding.
QString decode_prompt_bytes(const QByteArray& bytes, QString* encoding = nullptr);

// load_custom_prompt: the prompt as stored (not trimmed); "" when the file is missing or
// cannot be read.
QString load_custom_prompt();
// Writes the prompt, trimmed, as UTF-8 (atomically). False with the reason on failure.
bool save_custom_prompt(const QString& text, QString* error = nullptr);

// ---- presets: name -> prompt, in file order ------------------------------------------------
// The preset map; an empty map when the file is missing, does not parse or is no object
// (entries whose value is not text are dropped).
ojson load_custom_prompt_presets();
bool save_custom_prompt_presets(const ojson& presets, QString* error = nullptr);
// Names in order and removal: preset_names and remove_preset of selection_presets.h.
QString preset_prompt(const ojson& presets, const QString& name);
// Stores the prompt (trimmed) under the name (trimmed); a name of blanks only does nothing
// and gives false. An existing name keeps its place; a new one comes last.
bool put_custom_prompt_preset(ojson& presets, const QString& name, const QString& prompt);

// ---- models -----------------------------------------------------------------------------
struct AiModel {
    QString display_name;
    QString id;
};
// "OpenAI GPT-4o" -> "gpt-4o", "OpenAI GPT-5" -> "gpt-5", "Claude Sonnet 4.5" ->
// "claude-sonnet-4-5-20250929", "Google Gemini 2.5 flash" -> "gemini-2.5-flash".
const std::vector<AiModel>& ai_mapping();
inline const QString kDefaultAiId = QStringLiteral("gpt-4o");
inline const QString kDefaultAiDisplay = QStringLiteral("OpenAI GPT-4o");
QString ai_id_for_display(const QString& display_name);  // "" for an unknown name
// The model preselected in the model-choice window: when app_options.json exists, the
// display name of its last_ai ("gpt-4o" when the key is missing); "OpenAI GPT-4o" when the
// file is missing or the id is none of the four.
QString preselected_ai_display();

// ---- AppOptions (app_options.json) ------------------------------------------------------------
// The whole object ({} when missing or unreadable; *status tells which).
ojson load_app_options(JsonStore::ReadStatus* status = nullptr);
// load_last_option: the key's value, or `default_value` when the file or the key is missing.
ojson load_last_option(const QString& option_key, const ojson& default_value);
// Read-modify-write: sets the given keys, keeps every other key as it is.
bool save_app_options(const ojson& changes, QString* error = nullptr);

}  // namespace make_questions
