/*
 * Wraps the layout window's message boxes, colour dialog and open-file dialog. Each first checks
 * its own seam: when a test has stored a function there, that function answers instead of the real
 * dialog. An empty function restores the real dialog.
 */
#include "export_window/layout_boxes_dialog.h"

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace layout_boxes {

namespace {
// Function-local statics, so each seam exists on first use, whatever the initialisation order of
// other files.
BoxFn& box_seam() {
    static BoxFn fn;
    return fn;
}
ColorFn& color_seam() {
    static ColorFn fn;
    return fn;
}
OpenFileFn& open_file_seam() {
    static OpenFileFn fn;
    return fn;
}
}  // namespace

void set_open_file_for_tests(OpenFileFn fn) { open_file_seam() = std::move(fn); }
void set_box_for_tests(BoxFn fn) { box_seam() = std::move(fn); }
void set_color_dialog_for_tests(ColorFn fn) { color_seam() = std::move(fn); }

bool show_box(QWidget* parent, BoxKind kind, const QString& title, const QString& text) {
    if (box_seam()) return box_seam()(parent, kind, title, text);
    switch (kind) {
    case BoxKind::Info: QMessageBox::information(parent, title, text); return true;
    case BoxKind::Warning: QMessageBox::warning(parent, title, text); return true;
    case BoxKind::Error: QMessageBox::critical(parent, title, text); return true;
    case BoxKind::Question:
        // The default button is No, so only an explicit Yes returns true.
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    }
    return true;
}

std::optional<QString> choose_color(QWidget* parent, const QString& current) {
    const QString title = QStringLiteral("Choose a color");
    if (color_seam()) return color_seam()(parent, current, title);
    QColor start(current);
    // A current value QColor cannot parse opens the dialog at black. The result is formatted as
    // "#rrggbb".
    const QColor c = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::black), parent, title);
    if (!c.isValid()) return std::nullopt;
    return c.name(QColor::HexRgb);
}

std::optional<QString> choose_open_file(QWidget* parent, const QString& title, const QString& filter) {
    if (open_file_seam()) return open_file_seam()(parent, title, filter);
    const QString path = QFileDialog::getOpenFileName(parent, title, QString(), filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

}  // namespace layout_boxes
