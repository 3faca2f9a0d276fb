// The export layout window "편집 옵션": cover selection, cover texts, the font, size, colour
// and spacing of four kinds of text, the four layout sub-dialogs, named formats and the last
// state. "선택" hands the 48-key record (and `book_cover_path`) to the export window's
// callback, ticks "옵션 적용" and stores the record as the last state.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "export_window/layout_option_dialog.h"
#include "export_window/layout_options_owner.h"
#include "export_window/layout_record.h"

namespace testing_support {
struct ThumbnailPopupWindowParts;
}

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class ScrollableImageFrame;
class SearchableFontComboBox;

class ThumbnailPopupWindow : public QWidget, public LayoutOptionsOwner {
    Q_OBJECT
public:
    struct Args {
        QWidget* master = nullptr;            // the main frame's window (owner, colour-chooser focus)
        ExportLayoutState* margins = nullptr;  // the main frame's layout (its margin variables)
        std::function<void(const ojson&)> on_submit_callback;  // may be empty
        std::function<void(const QString&)> set_applyoption;   // the export window's "옵션 적용"
        QString docx_folder;                  // the covers folder; must exist
        QString data_dir;                     // the per-user folder; empty: ~/.my_application_data
        QString resource_root;                // holds "assets"; empty: the program's base_path
    };

    explicit ThumbnailPopupWindow(Args args);
    ~ThumbnailPopupWindow() override;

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
    ExportLayoutState& margin_vars() override { return *args_.margins; }
    QStringList fonts() const override { return fonts_; }
    QString default_font() const override { return default_font_; }

    // the family list of the pickers (the installed families, filtered and sorted)
    static QStringList list_system_fonts();

    void submit_edit();           // "선택", modifier+Return
    void on_popup_close_edit();   // "취소", Escape
    void default_edit();          // "서식 초기화"
    void on_window_close();       // the last step of "선택"
    void open_color_dialog(int block);  // 0..3: the "Select Color" buttons in block order
    QDialog* open_naeji_seosik_options_dialog() { return ::open_naeji_seosik_options_dialog(slots_, this, *this); }
    QDialog* open_gyojae_options_dialog() { return ::open_gyojae_options_dialog(slots_, this, *this); }
    QDialog* open_munje_options_dialog() { return ::open_munje_options_dialog(slots_, this, *this); }
    QDialog* open_margin_options_dialog() { return ::open_margin_options_dialog(slots_, this, *this); }

    // named formats
    ojson load_presets_from_file();
    bool save_presets_to_file(const ojson& presets);
    ojson load_preset_last_state_from_file();
    void update_presets_combobox();
    void save_current_ui_as_preset();
    void load_ui_from_preset();
    void delete_current_edit_preset();
    void apply_last_state_to_ui();
    QString presets_combobox_text() const;

    // ---- covers ----
    bool _select_first_cover();
    // the cover bar
    void import_book_cover();   // "표지 추가"
    void open_covers_folder();  // "폴더 열기"
    void reset_covers();        // "초기값"
    void toggle_manage_mode();  // "관리 모드" / "관리 완료"
    // rebuilds the gallery from the covers folder (missing thumbnails made first)
    void refresh_book_covers();
    bool manage_mode() const { return manage_mode_; }
    const std::vector<QPushButton*>& delete_buttons() const { return delete_buttons_; }
    // the folders under the resource root
    QString covers_dir() const;
    QString factory_covers_dir() const;
    QString placeholder_font_path() const;

    // Thumbnails: the missing ones of `folder` made (by conversion, else a placeholder) and
    // the list returned; a missing folder throws "Bookcovers folder not found: {folder}".
    static QStringList generate_thumbnails_for_docx(const QString& folder, const QString& font_path);
    // Page 1 of the document as a PNG at `dpi`, through the office suite's PDF; a placeholder
    // when the suite is missing, fails, times out or leaves no PDF, or the PDF does not render.
    static void docx_first_page_to_image(const QString& docx_path, const QString& png_path, int dpi = 200,
                                         const QString& font_path = {});
    // A white image with the document's stem in the middle (font_path: "NanumGothic.ttf").
    static void create_placeholder_image(const QString& docx_path, const QString& png_path,
                                         QSize size = QSize(600, 800), const QString& font_path = {});
    // Test seam: the copy of the factory reset (an empty fn puts the file copy back).
    static void set_reset_copy_for_tests(std::function<bool(const QString&, const QString&, QString*)> fn);

    void button_clicked_callback(const QString& path) { last_clicked_button_ = path; }
    void first_button_callbacked(const QString& path) { first_button_ = path; }

    // the values the window shows, and showing them
    layout_record::LayoutEntries entries() const;
    void show_entries(const layout_record::LayoutEntries& e);

    QString edit_presets_file() const { return presets_file_; }
    QString last_state_file() const { return last_state_file_; }

private:
    friend struct testing_support::ThumbnailPopupWindowParts;  // window tests look at the widgets

    // ---- controls ----
    std::array<SearchableFontComboBox*, 4> font_pickers{};
    std::array<QLineEdit*, 4> size_entries{};
    std::array<QLineEdit*, 2> line_entries{};  // 지문, 해설지
    std::array<QPushButton*, 4> color_buttons{};
    QCheckBox* tagremoval_check = nullptr;
    QLineEdit *school_grade_entry = nullptr, *exam_type_entry = nullptr, *week_entry = nullptr;
    QLineEdit* preset_name_entry = nullptr;
    QComboBox* presets_combobox = nullptr;
    QPushButton *select_button = nullptr, *cancel_button = nullptr, *save_button = nullptr,
                *delete_button = nullptr, *reset_button = nullptr;
    std::array<QPushButton*, 4> cover_bar_buttons{};  // 표지 추가, 폴더 열기, 초기값, 관리 모드
    std::array<QPushButton*, 4> dialog_buttons{};     // 내지 서식 옵션, '교재' 옵션, '문제' 옵션, 여백설정

    void build();
    void build_gallery(const QStringList& thumbs, const QString& folder);
    void place_delete_buttons();
    void clear_delete_buttons();
    QWidget* build_cover_bar();
    QWidget* build_cover_texts();
    QWidget* build_format_row();
    QWidget* build_font_blocks();
    QWidget* build_action_bar();
    void paint_color(int block, const QString& color);
    layout_record::RecordResult make_record_or_tell();
    bool check_number_entries();

    Args args_;
    QString covers_folder_, presets_file_, last_state_file_;
    QString default_font_;
    QStringList fonts_;
    LayoutOptionVars vars_;
    std::array<UiVar<QString>, 4> font_vars_;  // font_for_title_var … font_for_exp_var
    std::array<QString, 4> colors_;
    QString last_clicked_button_;
    QString first_button_;
    ojson last_state_ = ojson::object();
    LayoutDialogSlots slots_;
    QString resource_root_;
    QWidget* gallery_holder_ = nullptr;
    ScrollableImageFrame* gallery_ = nullptr;
    bool manage_mode_ = false;
    std::vector<QPushButton*> delete_buttons_;
};

namespace layout_window {

// What the export window's "편집 옵션" does: checks the covers folder (a missing one gives the
// box "오류" "Bookcovers folder not found: {folder}" and no window), then builds the window
// over `args.master`, shows it and returns it.
ThumbnailPopupWindow* open_layout_window(ThumbnailPopupWindow::Args args);

}  // namespace layout_window
