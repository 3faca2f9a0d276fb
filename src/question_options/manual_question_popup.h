// The list window "수동으로 출제할 문제 선택": the passages chosen for one question type, each
// with its status ("수동" in red while the run's store holds a marked text for it, else
// "자동") and a button "수동출제" that opens the marking editor on it. Opened by the
// manual-placement button of an option dialog for a normal run.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

class ManualEditedTexts;
class FrameHost;
class QCloseEvent;
class QLabel;
class QPushButton;

namespace question_options {

class ManualPlacementPopup;

// moc does not take the Korean class name: no Q_OBJECT, connections use lambdas.
class ManualQuestionPopup문제선택 : public QDialog {
public:
    // `passage_ids` as a list, used as given. Deletes itself when closed; the caller shows it.
    ManualQuestionPopup문제선택(QWidget* parent, FrameHost* main_frame_ref, const QString& excel_file,
                               const QString& default_font, const QStringList& passage_ids, const QString& 유형,
                               const QString& 난이도);
    // `passage_ids` as a text: stripped and split at line breaks (an empty text gives one
    // row with an empty id).
    ManualQuestionPopup문제선택(QWidget* parent, FrameHost* main_frame_ref, const QString& excel_file,
                               const QString& default_font, const QString& passage_ids, const QString& 유형,
                               const QString& 난이도);

    static QStringList parse_passage_ids(const QString& text);

    // The status rule on one row (numbered from 1) or on every row.
    void apply_status_rule(int row_number);
    void apply_status_rule_all();
    // The row's "수동출제": the editor on that passage ("일반"), shown; none for a bad row.
    ManualPlacementPopup* open_editor(int row_number);
    // "기본값 복원": asks "주의"; on yes every listed passage's marked text is removed and the
    // statuses refreshed. True when it removed.
    bool restore_all();

    int row_count() const { return static_cast<int>(rows_.size()); }
    QString row_id(int row_number) const;
    QLabel* status_label(int row_number) const;
    QPushButton* row_button(int row_number) const;
    QPushButton* restore_button() const { return restore_button_; }
    QPushButton* ok_button() const { return ok_button_; }
    const QString& type() const { return type_; }

    void reject() override { close(); }  // Escape closes (and deletes) the window

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    void build(const QStringList& ids);
    ManualEditedTexts& store() const;
    QString row_key(int row_number) const;

    struct Row {
        QString id;
        QLabel* status = nullptr;
        QPushButton* button = nullptr;
    };
    QPointer<FrameHost> main_frame_;
    QString excel_file_, font_, type_, level_;
    std::vector<Row> rows_;
    QPushButton* restore_button_ = nullptr;
    QPushButton* ok_button_ = nullptr;
};

}  // namespace question_options
