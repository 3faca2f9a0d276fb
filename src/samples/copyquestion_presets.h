// The same-form preset library: named samples (passage, question, answer, explanation and
// the paraphrase settings) in named categories, kept whole in copyquestion_presets.json.
//
// The library is one JSON object held by exactly one owner (the sample editor, or the
// manager's file-backed provider); windows reach it by reference through PresetProvider
// and never copy it. Keys keep their insertion order, as the file does.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/json_store.h"

namespace samples {

// The category every library the program makes holds; never renamed, deleted or dragged,
// and first in every category order.
QString unclassified();  // "미분류"
// The reserved key of a category: the display order of its presets.
inline constexpr const char* kOrderKey = "_order";

QString copyquestion_presets_path();  // ~/.my_application_data/copyquestion_presets.json

std::string to_u8(const QString& s);
QString from_u8(const std::string& s);
// Names compared character by character by code point (no locale rules).
bool codepoint_less(const QString& a, const QString& b);
void sort_by_codepoint(QStringList& names, bool descending = false);

// One preset as the readers see it: missing texts are empty, a missing switch is off and
// missing levels are 2.
struct CopyQuestionPreset {
    QString 지문, 문제, 정답, 해설;
    bool transform_enabled = false;
    int difficulty_level = 2;
    int length_level = 2;

    static CopyQuestionPreset from_json(const ojson& value);
};

class CopyQuestionPresets {
public:
    // `categories` holding one empty "미분류", last_selected_category "미분류".
    static CopyQuestionPresets defaults();

    ojson root = ojson::object();

    bool has_categories_key() const;
    // The categories object (created when missing or not an object).
    ojson& categories();
    QStringList category_names() const;  // in the library's key order
    bool has_category(const QString& name) const;
    ojson* category(const QString& name);
    const ojson* category(const QString& name) const;
    // Adds an empty category after the others (no-op when it exists).
    ojson& add_category(const QString& name);

    // Every key of a category except _order (the manager's count and list).
    QStringList preset_keys(const QString& category) const;
    int preset_count(const QString& category) const;
    bool has_preset(const QString& category, const QString& name) const;
    const ojson* preset(const QString& category, const QString& name) const;

    // A category's _order, as strings (non-strings dropped); empty when absent.
    QStringList order(const QString& category) const;
    bool has_order(const QString& category) const;
    void set_order(const QString& category, const QStringList& names);
    // Removes a name from the category's _order; true when it stood there.
    bool remove_from_order(const QString& category, const QString& name);

    // _category_order, or nothing when absent.
    std::optional<QStringList> category_order() const;
    void set_category_order(const QStringList& names);

    QString last_selected_category() const;
    void set_last_selected_category(const QString& name);
};

// ---- the file ------------------------------------------------------------------------

// The bytes of the file: indent 4, Hangul as it is, keys in insertion order, no newline at
// the end.
QByteArray dump_presets(const ojson& root);

// Writes the whole library. A file in the way that is not a library we can read (not JSON,
// not an object) is first copied to "<path>.bak" and a WARNING names the copy, so a teacher's
// file is never lost to the default library. Creates the folder when missing.
bool write_presets_file(const QString& path, const ojson& root, QString* error = nullptr);

struct PresetFileRead {
    enum class Status { Ok, Missing, Unreadable };
    Status status = Status::Missing;
    ojson value;    // the object read when Ok
    QString error;  // the reason when Unreadable
};
// Reads the file: a missing file, an unreadable one, one that is not JSON and one whose top
// level (or `categories`) is not an object are told apart from a good read.
PresetFileRead read_presets_file(const QString& path);

// A flat library (preset name -> preset) as the one category "미분류".
CopyQuestionPresets migrate_flat(const ojson& flat);

// Diagnostic lines on the console (standard output).
void console_line(const QString& text);

// The message boxes of the library's operations: kind is "warning", "error", "info" or
// "question"; the result is true for OK / Yes.
using PresetBoxFn = std::function<bool(const QString& kind, const QString& title, const QString& text)>;

// ---- orders ----------------------------------------------------------------------------

// The manager's category order. Stores the shown order as _category_order when it differs
// from the stored one; `stored` tells whether the library changed (the caller writes).
QStringList manager_category_order(CopyQuestionPresets& lib, bool* stored = nullptr);
// The manager's preset order of a category: _order's presets, then the others by name;
// stored back as _order when _order is non-empty and differs.
QStringList manager_preset_order(CopyQuestionPresets& lib, const QString& category, bool* stored = nullptr);
// The sample editor's orders: computed, never stored.
QStringList editor_category_order(const CopyQuestionPresets& lib);
QStringList editor_preset_order(const CopyQuestionPresets& lib, const QString& category);

// ---- matching a sample ------------------------------------------------------------------

struct PresetRef {
    QString category;
    QString name;
};
// Every preset (categories and presets in stored order, keys beginning with "_" and
// non-objects skipped) whose passage, question and answer, stripped, equal the given texts
// stripped.
std::vector<PresetRef> matching_presets(const ojson& root, const QString& passage, const QString& question,
                                        const QString& answer);
// The names of the presets of copyquestion_presets.json that match (missing or unreadable
// file: none), in file order.
QStringList matching_preset_names_in_file(const QString& passage, const QString& question, const QString& answer);

// ---- the provider ------------------------------------------------------------------------

// How the manager and the preset editor reach a library. The library object is the
// provider's own; every change made through it is written before true is returned.
class PresetProvider {
public:
    virtual ~PresetProvider() = default;
    virtual CopyQuestionPresets& presets() = 0;
    // Writes the whole library; false (after the provider's own report) when it failed.
    virtual bool save_presets_to_file() = 0;
    // Reads the file again into the same library object.
    virtual void load_presets() = 0;
    virtual bool create_category(const QString& name) = 0;
    virtual bool rename_category(const QString& old_name, const QString& new_name) = 0;
    virtual bool delete_category(const QString& name) = 0;
    virtual bool move_preset_to_category(const QString& preset, const QString& from, const QString& to) = 0;
};

// The manager's built-in provider over the file.
class FilePresetProvider : public PresetProvider {
public:
    FilePresetProvider(QString path, PresetBoxFn box);

    CopyQuestionPresets& presets() override { return lib_; }
    bool save_presets_to_file() override;
    void load_presets() override;
    bool create_category(const QString& name) override;
    bool rename_category(const QString& old_name, const QString& new_name) override;
    bool delete_category(const QString& name) override;
    bool move_preset_to_category(const QString& preset, const QString& from, const QString& to) override;

    const QString& path() const { return path_; }
    // Replaces the library's content (the object stays the same).
    void set_library(const ojson& root) { lib_.root = root; }

private:
    bool box(const QString& kind, const QString& title, const QString& text) const;

    QString path_;
    PresetBoxFn box_;
    CopyQuestionPresets lib_ = CopyQuestionPresets::defaults();
};

// The built-in loader: missing file → default library (nothing written); unreadable → the
// console line "Error loading presets: {e}" and the default library; a flat library is
// migrated and written at once (`write_error` gets a failed write's reason).
CopyQuestionPresets load_presets_builtin(const QString& path, QString* write_error = nullptr);

// Steps shared by the two providers (the caller writes the library afterwards).
// Strips and checks the name ("Warning" boxes), adds the empty category and places it in
// _category_order right after "미분류"; false when refused.
bool add_category_checked(CopyQuestionPresets& lib, const QString& raw, const PresetBoxFn& box);
// Moves the category object under the new name and renames it in _category_order.
void rename_category_unchecked(CopyQuestionPresets& lib, const QString& old_name, const QString& name);
// Moves the category's presets into "미분류" (created when missing; a taken name gets a
// free one), removes the category and stores _category_order with "미분류" first.
void remove_category_into_unclassified(CopyQuestionPresets& lib, const QString& name);
QString delete_category_question(const QString& name, int count);
// Takes the preset out of `from` (and its _order) and puts it last into `to`, replacing a
// preset of the same name.
void move_preset_unchecked(CopyQuestionPresets& lib, const QString& preset, const QString& from, const QString& to);

// A preset name the library reserves ("_order", and every name beginning with "_", which the
// matchers skip): the warning text for it, or empty for a usable name.
QString reserved_preset_name_warning(const QString& name);

// The first free name for a preset moved into a category: the name itself, else
// "{name} (2)", "{name} (3)", ...
QString free_preset_name(const CopyQuestionPresets& lib, const QString& category, const QString& name);

}  // namespace samples
