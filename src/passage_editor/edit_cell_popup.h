// The preview table's "Edit Cell" popup: one cell's text in a box, "Save" and "Cancel".
#pragma once

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace passage_editor {

class EditCellPopup : public QWidget {
    Q_OBJECT
public:
    // `on_save` gets the box's text when "Save" or modifier+Return is used; the popup then
    // closes. Cancel and Escape close it only.
    EditCellPopup(QWidget* owner, const QString& text, const QString& font_family,
                  std::function<void(const QString&)> on_save);

    QPlainTextEdit* text_box() const { return text_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* cancel_button() const { return cancel_; }
    void save();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPlainTextEdit* text_;
    QPushButton* save_;
    QPushButton* cancel_;
    std::function<void(const QString&)> on_save_;
};

}  // namespace passage_editor
