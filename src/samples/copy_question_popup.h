// "동형문제 복사기": the sample editor of 동형문제. Four panes (지문, 문제, 정답, 해설), the
// guide lines, and a bar with the preset controls, the pane font size, the paraphrase
// settings ("옵션") and either "도움말" and "저장", or in composer mode (opened for a row of
// the mock-exam composer) "동형문제 전체 적용" and "현재 문제에만 적용". Saving writes the
// sample file, persists the paraphrase settings and tells the owners; Escape saves nothing.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "samples/copyquestion_sample.h"
#include "samples/sample_preset_bar.h"

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QComboBox;
namespace copymanager {
class CopyManager;
}
namespace paraphrase {
class TransformOptionsFrame;
}

struct CopyQuestionPopupArgs {
    QWidget* parent = nullptr;
    QString default_font = QStringLiteral("Arial");
    // owner_app: recolours the option buttons of 동형문제 (update_option_button_color)
    std::function<void()> owner_update_option_button_color;
    bool is_manual_mocktest = false;
    std::optional<int> row_idx;
    QObject* manual_mocktest_popup = nullptr;  // the composer (a CopyQuestionComposer)
    // dashboard_ref: reloads the dashboard's 동형문제 row (_reload_state_for)
    std::function<void()> dashboard_reload;
    // make_questions_options.json; empty: the per-user file
    QString options_file;
};

class TransformOptionsPopup;
namespace samples {
class HelpDialog;
}
// The sample editor's help: the preset help dialog over the editor.
using CopyQuestionHelpDialog = samples::HelpDialog;

class CopyQuestionPopup : public QDialog, public samples::PresetBarHost {
    // no Q_OBJECT: connections use lambdas
public:
    explicit CopyQuestionPopup(CopyQuestionPopupArgs args);
    ~CopyQuestionPopup() override;

    enum Pane { Passage = 0, Question, Answer, Explanation };
    QPlainTextEdit* pane(Pane p) const { return panes_[p]; }
    void set_panes(const CopyQuestionFields& f);

    // paraphrase settings (the editor's live variables)
    const paraphrase::TransformValues& transform() const { return transform_; }
    void set_transform(const paraphrase::TransformValues& t);
    void load_transform_settings();
    void persist_transform_settings();
    void update_transform_button_style();
    void open_transform_options();
    TransformOptionsPopup* transform_popup() const { return transform_popup_; }

    // font size
    int font_size() const { return font_size_; }
    void increase_font_size();
    void decrease_font_size();

    // samples
    std::optional<QString> get_copy_question_content();
    bool save_and_close();
    bool apply_to_current();
    bool apply_to_all();
    void load_last_copy_question();
    void load_row_specific_content(const QString& sample);
    void notify_option_button();
    void on_popup_close();
    void show_help();
    // "관리": the preset manager on this editor's library (one at a time).
    void open_preset_manager();
    QDialog* preset_manager() const { return manager_; }

    QPushButton* bar_button(const QString& name) const;
    QPushButton* option_button() const { return option_; }
    QComboBox* category_box() const { return category_; }
    QComboBox* preset_box() const { return preset_; }
    samples::SamplePresetBar& preset_bar() { return *bar_; }

    // PresetBarHost (the preset controls of the bar)
    samples::PaneTexts pane_texts() const override;
    void set_pane_texts(const samples::PaneTexts& texts) override { set_panes(texts); }
    paraphrase::TransformValues paraphrase() const override;
    void set_paraphrase(const paraphrase::TransformValues& values) override;
    QString preset_name_entry() const override;
    void clear_preset_name_entry() override;
    std::optional<QString> choose_category(const samples::CopyQuestionPresets& lib, const QString& initial) override;
    bool box(const QString& kind, const QString& title, const QString& text) override;
    void bar_changed() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGridLayout* build_panes();
    QLabel* build_guide();
    QFrame* build_bar();
    bool write_sample(const QString& text);
    void finish_after_save();
    void hand_back_to_composer();
    void apply_font_size();

    CopyQuestionPopupArgs args_;
    QString family_;
    QString options_file_;
    QPlainTextEdit* panes_[4] = {};
    QPushButton* option_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* preset_ = nullptr;
    QLineEdit* name_ = nullptr;
    std::unique_ptr<samples::SamplePresetBar> bar_;
    paraphrase::TransformValues transform_;
    int font_size_ = 12;
    QPointer<TransformOptionsPopup> transform_popup_;
    QPointer<QDialog> manager_;
    bool finished_ = false;
    std::unique_ptr<copymanager::CopyManager> copy_manager_;
};

// "지문 변형 옵션": edits the editor's paraphrase variables in place; "취소" puts back the
// values found at opening.
class TransformOptionsPopup : public QDialog {
public:
    TransformOptionsPopup(QWidget* parent, paraphrase::TransformValues* values, const QString& font_family, int font_size,
                          std::function<void()> on_change, std::function<void()> on_confirm,
                          std::function<void()> on_cancel);
    void handle_confirm();
    void handle_cancel();
    paraphrase::TransformOptionsFrame* frame() const { return frame_; }

protected:
    void reject() override { handle_cancel(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    paraphrase::TransformValues* values_;
    paraphrase::TransformValues found_;
    paraphrase::TransformOptionsFrame* frame_ = nullptr;
    std::function<void()> on_change_, on_confirm_, on_cancel_;
    bool done_ = false;
};
