// The per-type option dialogs: one frame, QuestionOptionsPopup, built from the type's
// DialogSpec (option_dialog_specs.h), and the 26 classes QuestionOptions빈칸추론 ...
// QuestionOptions내용종합 as thin subclasses (question_options_classes_dialog.h). A dialog loads its keys from its options file
// (the one passed as `options_file_path`, else make_questions_options.json), shows them,
// writes them back on "확인" through options::OptionsStore and tells its owners on every way
// of closing: the main frame recolours the type's "옵션" buttons, a mock-exam composer takes
// its row back. The opener (or the options dashboard) makes the dialog modal.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <array>

#include "question_options/option_dialog_specs.h"

class FrameHost;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace paraphrase {
class TransformOptionsFrame;
}

namespace question_options {

// moc takes no Korean names: the frame is ASCII-named; the Korean classes below add none.
class QuestionOptionsPopup : public QDialog {
    Q_OBJECT
public:
    // Throws make_questions::OptionDialogArgumentError when a keyword is passed that the
    // class does not take. Deletes itself when closed.
    QuestionOptionsPopup(const DialogSpec& spec, const OptionDialogKeywords& keywords);
    ~QuestionOptionsPopup() override;

    const DialogSpec& spec() const { return spec_; }
    const OptionDialogKeywords& keywords() const { return kw_; }
    // The type name given to the owners: `유형` where the class takes it and it was passed,
    // else the class's own.
    QString type_name() const;
    const QString& options_file() const { return options_file_; }
    bool opened_from_dashboard() const { return from_dashboard_; }

    // ---- attached by a mock-exam composer after construction ----
    // `_option_override_manager`: the composer that takes the row back on every close.
    void set_option_override_manager(QObject* manager) { override_manager_ = manager; }
    QObject* option_override_manager() const { return override_manager_.data(); }
    // `_manual_option_context`: the composer's record of the row (read only by it).
    void set_manual_option_context(const QVariant& context) { manual_option_context_ = context; }
    const QVariant& manual_option_context() const { return manual_option_context_; }

    // ---- operations ----
    // "확인": the checks, the save, the owners told in confirm order, closed. False when a
    // check or the save failed (the dialog stays open, nobody told).
    bool on_confirm();
    // Escape, the close box: nothing saved, owners told in close order, closed.
    void on_popup_close();
    // "기본값": the controls back to the defaults; nothing saved or told.
    void reset_to_defaults();
    // The manual-placement button, for a normal run and for a composer row.
    void on_manual_placement();
    void on_manual_placement_mock();
    // The range check of a row (0 Normal, 1 Hard) with its warnings; the upper entry
    // corrected when it was below the lower one.
    bool validate_entries(int row);
    // The row "기본값" buttons.
    void set_range_defaults(int row);
    // The controls into the options file; false (after the "오류" box) when it failed.
    bool save_values_to_json();
    // The values the controls hold, keyed like the key table.
    ojson current_values() const;

    // ---- views for the openers and tests ----
    QLabel* intro_label() const { return intro_; }
    QRadioButton* section_radio(int value) const;
    int section_value() const;  // -1: none chosen
    QLineEdit* range_entry(int row, int side) const { return range_entries_[row][side]; }
    QPushButton* range_default_button(int row) const { return range_defaults_[row]; }
    QCheckBox* blank_box() const { return blank_box_; }
    QLineEdit* topic_entry() const { return topic_entry_; }
    QPushButton* topic_default_button() const { return topic_default_; }
    paraphrase::TransformOptionsFrame* transform_frame() const { return transform_; }
    QPushButton* reset_button() const { return reset_button_; }
    QPushButton* manual_button() const { return manual_button_; }
    QPushButton* confirm_button() const { return confirm_button_; }

    void reject() override;  // Escape

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hand_over_to(QWidget* popup);
    void build();
    void build_radios(QVBoxLayout* body);
    void build_range(QVBoxLayout* body);
    void build_topic(QVBoxLayout* body);
    void build_transform(QVBoxLayout* body);
    void apply_values(const ojson& values);
    void restore_current_values_to_entries();
    void on_blank_toggled();
    void on_topic_mode_change();
    void warn(const QString& title, const QString& text);
    // The owners: confirm order (main frame, then the manager or else the composer) or close
    // order (manager, main frame, composer). Once per dialog.
    void notify_option_owners(bool confirm_order);
    void finish();
    QWidget* owner_window() const;

    const DialogSpec& spec_;
    OptionDialogKeywords kw_;
    QString font_;
    QString options_file_;
    bool from_dashboard_ = false;
    QPointer<FrameHost> main_frame_;
    QPointer<QObject> composer_;
    QPointer<QObject> override_manager_;
    QVariant manual_option_context_;
    ojson loaded_;  // the values as loaded (what a row without a choice writes back)
    std::array<QString, 4> remembered_;  // normal min, normal max, hard min, hard max
    bool notified_ = false;
    bool closing_ = false;

    QWidget* body_ = nullptr;  // everything above the buttons, in its scroll area
    QLabel* intro_ = nullptr;
    QButtonGroup* section_group_ = nullptr;
    std::array<std::array<QLineEdit*, 2>, 2> range_entries_{};
    std::array<QPushButton*, 2> range_defaults_{};
    QCheckBox* blank_box_ = nullptr;
    QLineEdit* topic_entry_ = nullptr;
    QPushButton* topic_default_ = nullptr;
    paraphrase::TransformOptionsFrame* transform_ = nullptr;
    QPushButton* reset_button_ = nullptr;
    QPushButton* manual_button_ = nullptr;
    QPushButton* confirm_button_ = nullptr;
};

// Builds the dialog of a class by name ("QuestionOptions내용일치한"); none for an unknown
// name. Throws as the constructor does.
QuestionOptionsPopup* make_option_dialog(const QString& class_name, const OptionDialogKeywords& keywords);

// Registers the 26 classes with the options dashboard (its factories give parent, font and,
// when known, the main frame).
void register_option_dialogs();


}  // namespace question_options
