// "지문 수정: {id}": the passage text of one composer row, edited within 50 to 2000 words.
// Saving hands the id and the stripped text to the callback; the workbook is not touched.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace copymanager {
class CopyManager;
}

namespace mocktest {

class PassageEditDialog : public QDialog {
    // no Q_OBJECT: connections use lambdas
public:
    using SaveCallback = std::function<void(const QString& passage_id, const QString& text)>;
    PassageEditDialog(QWidget* parent, const QString& passage_id, const QString& current_passage_text,
                      SaveCallback on_save_callback, const QString& default_font = QStringLiteral("Arial"));
    ~PassageEditDialog() override;

    // "저장", Control+Return and Command+Return: saves while the count is within bounds.
    bool save();
    void recount();

    QPlainTextEdit* text_box() const { return box_; }
    QLabel* count_label() const { return count_; }
    QLabel* warning_label() const { return warning_; }
    QPushButton* save_button() const { return save_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString passage_id_;
    SaveCallback on_save_;
    QPlainTextEdit* box_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* warning_ = nullptr;
    QPushButton* save_ = nullptr;
    bool recount_pending_ = false;
    std::unique_ptr<copymanager::CopyManager> copy_manager_;
};

}  // namespace mocktest
