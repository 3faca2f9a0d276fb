// "동형문제 프리셋 관리": categories on the left, the presets of the current category on the
// right; adding, renaming, deleting and sorting categories; adding, editing, deleting,
// ticking and sorting presets; drag and drop; import and export. The window always works
// on its provider's library object.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "samples/copyquestion_presets.h"
#include "samples/preset_manager_logic.h"

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class FrameHost;

namespace samples {

class PresetManagerDialog : public QDialog {
public:
    // presets_data: a library to start from when no provider is given (nothing: read the
    // file); default_font: a family (empty: "Arial"); provider: the sample editor, or
    // nothing for the built-in file-backed provider.
    PresetManagerDialog(QWidget* parent, const CopyQuestionPresets* presets_data, const QString& default_font,
                        std::function<void()> on_close_callback, PresetProvider* provider,
                        QWidget* transient_parent = nullptr);
    ~PresetManagerDialog() override;

    // Opens the window modal without waiting for it.
    void open_modeless_wait();

    CopyQuestionPresets& library() const { return provider_->presets(); }
    PresetProvider& provider() const { return *provider_; }
    const std::optional<QString>& current_category() const { return current_; }
    const TickState& ticks() const { return ticks_; }

    void refresh_category_list();
    void select_category(const QString& name);
    void refresh_preset_list();
    void on_preset_edited();
    void close_dialog();

    // buttons
    void add_category();
    void rename_category();
    void delete_category();
    void sort_categories_by_name(bool descending);
    void sort_presets_by_name(bool descending);
    void add_preset();
    void edit_preset(const QString& name);
    void delete_preset(const QString& name);
    void toggle_all();
    void press_tick(const QString& name, bool shift);
    void export_presets();
    void import_presets();

    // drag and drop, in global (screen) positions
    void preset_press(const QString& name, QPoint global);
    void preset_motion(QPoint global);
    void preset_release(QPoint global);
    void category_press(const QString& name, QPoint global);
    void category_motion(QPoint global);
    void category_release(QPoint global);

    // widgets for the tests and the screenshots
    QWidget* category_row(const QString& name) const { return category_rows_.value(name); }
    QWidget* preset_row(const QString& name) const { return preset_rows_.value(name); }
    QLabel* preset_label(const QString& name) const { return preset_labels_.value(name); }
    QCheckBox* tick_box(const QString& name) const { return tick_boxes_.value(name); }
    QLabel* preset_title() const { return preset_title_; }
    QLabel* count_label() const { return count_label_; }
    QPushButton* toggle_button() const { return toggle_; }
    QPushButton* rename_button() const { return rename_; }
    QPushButton* delete_button() const { return delete_; }
    QLabel* ghost() const { return ghost_.data(); }
    QFrame* preset_indicator() const { return preset_indicator_; }
    QLabel* empty_label() const { return empty_label_; }
    QStringList shown_categories() const { return category_order_; }

    // The path of the library file (prepared when the window opens).
    const QString& library_path() const { return path_; }

protected:
    void reject() override { close_dialog(); }
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The count at the preset bar's right end, or, in a window narrower than the two cards' bars
    // need side by side, below it, so that no button stands over another.
    void place_count_label();
    QFrame* build_category_card();
    QFrame* build_preset_card();
    QHBoxLayout* build_bottom_bar();
    void update_ticks_view();
    void paint_category_rows(const std::optional<QString>& highlight_drag_target = std::nullopt);
    QWidget* make_preset_row(const QString& name);
    void show_indicator(QFrame*& bar, QWidget* list_content, QWidget* row, bool after);
    void remove_indicator(QFrame*& bar);
    void make_ghost(const QString& text, QPoint global);
    void move_ghost(QPoint global);
    void drop_ghost();
    void end_category_drag();
    std::vector<RowSpan> preset_spans() const;
    std::vector<RowSpan> category_spans() const;
    bool box(const QString& kind, const QString& title, const QString& text);
    QString backup_dir() const;

    std::unique_ptr<FilePresetProvider> own_provider_;
    PresetProvider* provider_ = nullptr;
    std::function<void()> on_close_;
    QString family_;
    QString path_;
    bool closed_ = false;

    std::optional<QString> current_;
    TickState ticks_;
    QStringList category_order_;

    // widgets
    QScrollArea* category_scroll_ = nullptr;
    QWidget* category_content_ = nullptr;
    QVBoxLayout* category_layout_ = nullptr;
    QScrollArea* preset_scroll_ = nullptr;
    QWidget* preset_content_ = nullptr;
    QVBoxLayout* preset_layout_ = nullptr;
    QLabel* preset_title_ = nullptr;
    QLabel* count_label_ = nullptr;
    QHBoxLayout* preset_bar_ = nullptr;  // holds the count where the window is wide enough
    QHBoxLayout* count_row_ = nullptr;   // holds it otherwise
    int wide_least_width_ = 0;           // the width the count needs in the bar
    QLabel* empty_label_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* delete_ = nullptr;
    QHash<QString, QWidget*> category_rows_;
    QHash<QString, QWidget*> preset_rows_;
    QHash<QString, QLabel*> preset_labels_;
    QHash<QString, QCheckBox*> tick_boxes_;

    // drag state
    QStringList dragged_;
    std::optional<QString> drag_source_;
    QPointer<QLabel> ghost_;
    QFrame* preset_indicator_ = nullptr;
    QFrame* category_indicator_ = nullptr;
    std::optional<QString> category_candidate_;
    QPoint category_press_at_;
    std::optional<QString> category_dragging_;
    std::optional<DropSpot> category_drop_;
};

// Opens the manager stand-alone (the menu entry): modal, not waited for.
PresetManagerDialog* open_preset_manager(QWidget* parent, const QString& font_family = QString());
// Gives the main frame its opener of the stand-alone manager.
void install_frame_openers(FrameHost& frame);

}  // namespace samples
