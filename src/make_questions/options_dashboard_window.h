// The options dashboard "문제 옵션 관리": all 27 question types with a badge ("수정됨" /
// "기본값") and a summary of their options; from it the teacher opens a type's option dialog,
// resets selected or all types and applies one paraphrase setting to several types
// (BulkParaphrasePopup). The state and every rule live in OptionsDashboardModel
// (dashboard_option.h); this window shows it and asks the questions.
//
// Option dialogs are found by the class name of QUESTION_TYPE_CLASS_MAP in a registry of
// factories that the dialogs register; 동형문제 opens through the main frame's
// 동형문제_option opener with the dashboard as dashboard_ref.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <stdexcept>

#include "make_questions/dashboard_option.h"

class FrameHost;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace make_questions {

// ---- the registry of option dialogs --------------------------------------------------------
struct OptionDialogArgs {
    QWidget* parent = nullptr;  // the dashboard
    QString default_font;
    FrameHost* main_frame = nullptr;  // none when not known (or refused)
};
// Thrown by a factory that cannot take one of the arguments: the dashboard builds the dialog
// once more without the main frame.
struct OptionDialogArgumentError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};
// Builds the dialog (shown by the dashboard); any other exception is reported to the teacher.
using OptionDialogFactory = std::function<QWidget*(const OptionDialogArgs&)>;
// Registers the factory of a dialog class ("QuestionOptions빈칸추론", ...); an empty factory
// removes it.
void register_option_dialog(const QString& class_name, OptionDialogFactory factory);
bool is_option_dialog_registered(const QString& class_name);

class OptionsDashboard : public QWidget {
    Q_OBJECT
public:
    // `default_font` empty: the UI font. `composer` is the hand-composed mock exam's composer
    // when one is open (asked to recolour its buttons after every save).
    OptionsDashboard(QWidget* parent, const QString& default_font, FrameHost* main_frame_ref,
                     QObject* manual_mocktest_popup = nullptr);
    ~OptionsDashboard() override;

    // Option dialogs read this from their parent and leave out their hand-marking button
    // (also set as the dynamic property "is_options_dashboard").
    bool is_options_dashboard() const { return true; }

    OptionsDashboardModel& model() { return model_; }

    // ---- actions ----
    void refresh_row(const QString& type);
    // The canonical save, then the recolouring; false when the write failed (logged).
    bool save_all_options();
    void reset_selected_to_defaults();
    void reset_all_to_defaults();
    void open_bulk_paraphrase_settings();
    // The bulk popup's "확인": the values go to every selected type, rows refreshed, saved.
    bool apply_bulk_paraphrase(const paraphrase::TransformValues& values);
    void open_edit_dialog(const QString& type);
    void on_save_and_close();

    // ---- views for tests ----
    QCheckBox* header_checkbox() const { return header_box_; }
    QCheckBox* row_checkbox(const QString& type) const { return rows_.value(type).select; }
    QLabel* badge(const QString& type) const { return rows_.value(type).badge; }
    QLabel* summary_label(const QString& type) const { return rows_.value(type).summary; }
    QPushButton* edit_button(const QString& type) const { return rows_.value(type).edit; }
    QPushButton* reset_selected_button() const { return reset_selected_; }
    QPushButton* reset_all_button() const { return reset_all_; }
    QPushButton* bulk_button() const { return bulk_; }
    QPushButton* close_button() const { return close_; }

public slots:
    // Re-reads the file and refreshes that type's row (the sample editor calls it after it
    // saved 동형문제's settings).
    void _reload_state_for(const QString& type);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct RowUi {
        QFrame* frame = nullptr;
        QCheckBox* select = nullptr;
        QLabel* name = nullptr;
        QLabel* badge = nullptr;
        QLabel* summary = nullptr;
        QPushButton* edit = nullptr;
    };
    QWidget* build_header();
    QWidget* build_row(const QString& type, QWidget* parent);
    QWidget* build_footer();
    void on_row_toggled(const QString& type, bool on);
    void on_header_toggled(bool on);
    void refresh_selection_controls();
    void show_dialog_modal(QWidget* dialog, const QString& type);
    bool box(const QString& kind, const QString& title, const QString& text);

    OptionsDashboardModel model_;
    QString font_;
    FrameHost* main_frame() const;
    QPointer<QWidget> main_frame_;  // the FrameHost, guarded
    QPointer<QObject> composer_;
    QHash<QString, RowUi> rows_;
    QCheckBox* header_box_ = nullptr;
    QPushButton* reset_selected_ = nullptr;
    QPushButton* reset_all_ = nullptr;
    QPushButton* bulk_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The main frame's "문제 옵션 관리": a new dashboard over the application window, modal, with
// the frame's font and the composer kept in the make-questions state.
OptionsDashboard* open_options_dashboard(FrameHost& frame);

// Fills the main frame's opener of the dashboard. The program assembly calls it.
void install_options_dashboard_opener(FrameHost& frame);

// Places a top-level window centred over its owner's window.
void place_over_owner(QWidget* window, QWidget* owner);

}  // namespace make_questions
