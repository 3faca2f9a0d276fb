// A small window that holds the cover gallery and the layout option dialogs over a cover
// folder and a remembered-state file, in the place of the layout window "편집 옵션" until
// that window exists. It implements what the gallery and the dialogs use of their owner.
#pragma once

#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

#include "export_window/layout_option_dialog.h"
#include "export_window/layout_options_owner.h"

class QPushButton;
class ScrollableImageFrame;

class CoverHostWindow : public QWidget, public LayoutOptionsOwner {
    Q_OBJECT
public:
    // `margins` is the main frame's export layout (its margin variables).
    CoverHostWindow(QString cover_folder, QString state_file, ExportLayoutState& margins, QStringList fonts,
                    QString default_font, QWidget* parent = nullptr);

    // LayoutOptionsOwner
    QString last_clicked_button() const override { return last_clicked_button_; }
    void set_last_clicked_button(const QString& path) override { last_clicked_button_ = path; }
    QString first_button() const override { return first_button_; }
    void set_first_button(const QString& path) override { first_button_ = path; }
    ojson& last_state() override { return last_state_; }
    void highlight_last_clicked_button(const QString& path) override;
    bool save_preset_last_state_to_file(const ojson& state) override;
    void delete_book_cover(const QString& docx_path, const QString& png_path) override;
    LayoutOptionVars& option_vars() override { return vars_; }
    ExportLayoutState& margin_vars() override { return margins_; }
    QStringList fonts() const override { return fonts_; }
    QString default_font() const override { return default_font_; }

    // rebuilds the gallery from the folder
    void refresh_book_covers();
    // "관리 모드" / "관리 완료"
    void toggle_manage_mode();
    bool _select_first_cover();

    QDialog* open_gyojae_options_dialog() { return ::open_gyojae_options_dialog(slots_, this, *this); }
    QDialog* open_munje_options_dialog() { return ::open_munje_options_dialog(slots_, this, *this); }
    QDialog* open_naeji_seosik_options_dialog() { return ::open_naeji_seosik_options_dialog(slots_, this, *this); }
    QDialog* open_margin_options_dialog() { return ::open_margin_options_dialog(slots_, this, *this); }

    ScrollableImageFrame* gallery() const { return gallery_; }
    QPushButton* manage_button() const { return manage_button_; }
    bool manage_mode() const { return manage_mode_; }
    // the deletions asked for through the gallery (document, thumbnail)
    const std::vector<std::pair<QString, QString>>& delete_requests() const { return delete_requests_; }

private:
    void build_gallery();
    void restore_selection();

    QString folder_, state_file_;
    ExportLayoutState& margins_;
    QStringList fonts_;
    QString default_font_;
    LayoutOptionVars vars_;
    QString last_clicked_button_ = QStringLiteral("No button clicked");
    QString first_button_;
    ojson last_state_ = ojson::object();
    LayoutDialogSlots slots_;
    ScrollableImageFrame* gallery_ = nullptr;
    QWidget* gallery_holder_ = nullptr;
    QPushButton* manage_button_ = nullptr;
    bool manage_mode_ = false;
    std::vector<QPushButton*> delete_buttons_;
    std::vector<std::pair<QString, QString>> delete_requests_;
};
