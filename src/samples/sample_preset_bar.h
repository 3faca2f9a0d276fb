// The preset bar of the sample editor as logic: the editor's own library, its category
// and preset boxes (as state), recalling, stepping, saving and deleting presets, and the
// editor's side of PresetProvider (its category and move operations, whose messages and
// move rule differ from the manager's built-in ones). The editor window owns one, gives
// it a PresetBarHost and mirrors the boxes whenever bar_changed() is called.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/paraphrase_settings.h"
#include "samples/copyquestion_presets.h"

namespace samples {

// The preset box's text while the category holds presets and none is chosen.
QString preset_box_placeholder();  // "불러올 프리셋을 선택하세요"

struct PaneTexts {
    QString 지문, 문제, 정답, 해설;
};

// What the sample editor window gives its bar.
class PresetBarHost {
public:
    virtual ~PresetBarHost() = default;
    virtual PaneTexts pane_texts() const = 0;
    virtual void set_pane_texts(const PaneTexts& texts) = 0;
    // A preset carries the switch and both levels; the content-change mode is not stored.
    virtual paraphrase::TransformValues paraphrase() const = 0;
    // Sets the switch and both levels, keeps the content-change mode and repaints "옵션".
    virtual void set_paraphrase(const paraphrase::TransformValues& values) = 0;
    virtual QString preset_name_entry() const = 0;
    virtual void clear_preset_name_entry() = 0;
    // CategorySelectionDialog over the editor; none when cancelled.
    virtual std::optional<QString> choose_category(const CopyQuestionPresets& lib, const QString& initial) = 0;
    // Message boxes as PresetBoxFn.
    virtual bool box(const QString& kind, const QString& title, const QString& text) = 0;
    // The boxes are redrawn from category_items(), category_text(), preset_items(), preset_text().
    virtual void bar_changed() = 0;
};

class SamplePresetBar : public PresetProvider {
public:
    explicit SamplePresetBar(PresetBarHost& host, QString path = copyquestion_presets_path());

    // ---- PresetProvider (the manager opened from the editor works on this library) ----
    CopyQuestionPresets& presets() override { return lib_; }
    bool save_presets_to_file() override;
    void load_presets() override;
    bool create_category(const QString& name) override;
    bool rename_category(const QString& old_name, const QString& new_name) override;
    bool delete_category(const QString& name) override;
    bool move_preset_to_category(const QString& preset, const QString& from, const QString& to) override;

    // ---- the boxes -----------------------------------------------------------------------
    const QStringList& category_items() const { return category_items_; }
    const QString& category_text() const { return category_text_; }
    const QStringList& preset_items() const { return preset_items_; }
    const QString& preset_text() const { return preset_text_; }
    const std::optional<QString>& selected_category() const { return selected_; }

    // ---- operations ----------------------------------------------------------------------
    void apply_category_selection(const std::optional<QString>& category, bool keep_preset);
    void on_category_selected(const QString& category);
    std::optional<PresetRef> find_matching_preset() const;
    void select_matching_preset();
    void on_preset_selected(const QString& shown);
    void select_previous_preset() { navigate_preset(-1); }
    void select_next_preset() { navigate_preset(+1); }
    void navigate_preset(int step);
    void save_preset();
    void delete_preset();

    const QString& path() const { return path_; }

private:
    bool warn(const QString& text);
    // A category chosen and in the library; else the warning box and false.
    bool category_found(const QString& category);
    QString current_category() const;  // the selected one, else the category box's text

    PresetBarHost& host_;
    QString path_;
    CopyQuestionPresets lib_;
    std::optional<QString> selected_ = unclassified();
    QStringList category_items_;
    QString category_text_;
    QStringList preset_items_;
    QString preset_text_;
};

}  // namespace samples
