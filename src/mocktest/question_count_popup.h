// "출제 문항 수 설정": the launcher of the hand-composed mock exam, opened by the
// make-questions window's "수동출제". It decides how many rows the composer starts with
// (a number, or the passages ticked in its list) or reopens the last composed exam.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "mocktest/manual_mocktest_popup.h"

class FrameHost;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace make_questions {
class PassageCheckboxList;
class PassageListModel;
}  // namespace make_questions

namespace mocktest {

class QuestionCountPopup : public QDialog {
    // no Q_OBJECT: connections use lambdas
public:
    // Builds a composer (count, ticked passages, a last state to restore) and keeps it.
    using OpenComposer = std::function<void(int count, const QStringList& selected, const std::optional<ojson>& restore)>;

    QuestionCountPopup(QWidget* parent, const QString& excel_file, int row_count, OpenComposer open_composer,
                       const QString& default_font = {});
    ~QuestionCountPopup() override;

    // "number" or "manual"
    QString mode() const { return mode_; }
    void set_mode(const QString& mode);
    void on_selection_mode_change();
    void on_checkbox_clicked_in_list();
    void check_passage_selection_change();
    void toggle_passage_selection_수동실모();
    void sort_passages_ascending_수동실모();
    void sort_passages_descending_수동실모();
    // "확인" and Return; `text` none reads the entry. True when the composer opened.
    bool on_confirm_question_count(const std::optional<QString>& text = std::nullopt);
    bool restore_last_mocktest_state();
    void on_popup_close();

    QLineEdit* entry() const { return entry_; }
    QLabel* count_label() const { return selected_label_; }
    QPushButton* toggle_button() const { return toggle_; }
    QPushButton* ascending_button() const { return up_; }
    QPushButton* descending_button() const { return down_; }
    make_questions::PassageCheckboxList* passage_list() const { return list_; }
    make_questions::PassageListModel* list_model() const { return model_.get(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void warn(const QString& text);

    OpenComposer open_composer_;
    QString mode_ = QStringLiteral("number");
    std::unique_ptr<make_questions::PassageListModel> model_;
    QRadioButton* number_radio_ = nullptr;
    QRadioButton* manual_radio_ = nullptr;
    QLabel* number_label_ = nullptr;
    QLineEdit* entry_ = nullptr;
    QLabel* selected_label_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    make_questions::PassageCheckboxList* list_ = nullptr;
    QTimer poll_;
    int remembered_count_ = 0;
};

// The frame's side: opens the launcher ("수동출제") and builds the composers it asks for,
// each kept as the frame's manual_mocktest_popup; `hand_off` starts the run.
void install_frame_openers(FrameHost& frame, HandOffFn hand_off);

// Builds a composer over the frame (the launcher's confirm and restore call this).
ManualMocktestPopup* open_composer(FrameHost& frame, const HandOffFn& hand_off, int count, const QStringList& selected,
                                   const std::optional<ojson>& restore);

}  // namespace mocktest
