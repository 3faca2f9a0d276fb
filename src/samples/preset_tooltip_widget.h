// The dark hover box with a preset's question, shown at once beside the preview button.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QFrame;
class QWidget;

namespace samples {

class PresetTooltip : public QObject {
public:
    // Watches `widget` (and is deleted with it).
    PresetTooltip(QWidget* widget, const QString& text, const QString& font_family, int font_size);
    ~PresetTooltip() override;

    void show_tooltip();
    void hide_tooltip();
    QFrame* box() const { return box_; }
    const QString& text() const { return text_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    QString text_;
    QString family_;
    int size_;
    QPointer<QFrame> box_;
};

}  // namespace samples
