// The passage preview of the import dialogs: a borderless tip shown at a screen point on
// demand, with no delay and no automatic hiding (the dialog moves it with the pointer).
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

class QWidget;

namespace library {

class ToolTip {
public:
    ToolTip(QWidget* widget, QString font_name);
    ~ToolTip();
    ToolTip(const ToolTip&) = delete;
    ToolTip& operator=(const ToolTip&) = delete;

    // Shows the text 20 pixels right of and below the pointer at the screen point (x, y), or
    // left of it or above it where the screen has no room there (tooltip_look::place_tip);
    // nothing while a tip is shown or for an empty text.
    void showtip(const QString& text, int x, int y);
    void hidetip();
    bool is_shown() const { return !tip_.isNull(); }
    QLabel* window() const { return tip_.data(); }
    QString text() const { return text_; }

private:
    QPointer<QWidget> widget_;
    QString text_;
    QString font_;
    QPointer<QLabel> tip_;
};

}  // namespace library
