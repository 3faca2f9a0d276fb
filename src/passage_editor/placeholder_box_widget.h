// A text box that holds its placeholder as its content while it is blank and unfocused,
// shown in grey: cleared when the box gets the focus still holding exactly the placeholder
// (trimmed), put back when it loses the focus blank. Code that reads the box reads the
// placeholder as its text.
#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace passage_editor {

class PlaceholderBox : public QObject {
public:
    struct Look {
        QString base_style;  // background, border… of the box (no color, no font)
        QString family;
        int placeholder_px;  // text size while the placeholder shows
        int typed_px;        // text size of typed text
    };
    PlaceholderBox(QPlainTextEdit* box, QString placeholder, Look look);

    QPlainTextEdit* box() const { return box_; }
    const QString& placeholder() const { return placeholder_; }
    bool showing_placeholder() const { return showing_; }

    // on_entry_click / on_entry_focusout
    void on_focus_in();
    void on_focus_out();
    // Typed look (black) without touching the content.
    void show_typed_look();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void apply_look(bool placeholder);
    QPlainTextEdit* box_;
    QString placeholder_;
    Look look_;
    bool showing_ = true;
};

}  // namespace passage_editor
