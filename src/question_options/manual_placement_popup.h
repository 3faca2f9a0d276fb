// The marking editor "수동출제할 지문 수정": one passage in a text box (요약: the passage read-only
// and a summary box below it), the type's instruction, the check of the marks and the
// hand-over of the marked text to a save callback. Opened by a row of the list window
// ("일반") or by the option dialog of a mock-exam composer row ("실모").
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class ManualEditedTexts;
class FrameHost;
class QLineEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace question_options {

// Called on "확인" with the row number, passage id, type, level and the marked text.
using ManualSaveCallback = std::function<void(int row_idx, const QString& 수동출제할지문번호, const QString& 유형,
                                              const QString& 난이도, const QString& text)>;

// The save callback of an option dialog opened for a composer row: the text goes to the
// run's passages marked by hand under the row's key (passage id + " // " + type + "_" +
// level), then the composer's status refresh of every row with that key (skipped when the
// composer has gone). The list window's road keys by passage id + " // " + type.
ManualSaveCallback mocktest_save_callback(QObject* manual_mocktest_popup);

class ManualPlacementPopup : public QDialog {
    // no Q_OBJECT: no signals or slots of its own; connections use lambdas
public:
    // `manual_edited_texts` none: the process's store. `일반or실모` is "일반" or "실모";
    // `manual_mocktest_popup` the composer ("실모" only). Deletes itself when closed; the
    // caller shows it.
    ManualPlacementPopup(QWidget* parent, const QString& default_font, const QString& excel_file, int row_idx,
                         const QString& 수동출제할지문번호, const QString& 유형, const QString& 난이도,
                         ManualSaveCallback save_callback, ManualEditedTexts* manual_edited_texts,
                         const QString& 일반or실모, QObject* manual_mocktest_popup = nullptr);

    // "확인" (and modifier+Return in the boxes): check, store through the callback, close.
    // False when the check failed (warning shown, editor open).
    bool confirm();
    // "원래 지문 복원": the workbook passage back, the key removed from the store.
    void restore();
    // "닫기", Escape, the close box: the owner's status refreshed, nothing stored.
    void close_action();

    const QString& key() const { return key_; }
    QPlainTextEdit* passage_box() const { return passage_box_; }
    QPlainTextEdit* summary_box() const { return summary_box_; }  // 요약 only
    QLabel* instruction_label() const { return instruction_; }
    bool summary_shows_placeholder() const;

    void reject() override;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

private:
    void show_placeholder();
    void refresh_owner_status();

    QString excel_file_;
    int row_idx_;
    QString id_, type_, level_, mode_;
    ManualSaveCallback save_callback_;
    ManualEditedTexts* store_;
    QPointer<QObject> composer_;
    QPointer<QWidget> list_window_;
    QString key_;
    QString loaded_text_;
    bool confirmed_ = false;
    bool status_refreshed_ = false;

    QPlainTextEdit* passage_box_ = nullptr;
    QPlainTextEdit* summary_box_ = nullptr;
    QLabel* instruction_ = nullptr;
};

}  // namespace question_options
