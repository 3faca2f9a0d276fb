/*
 * Shows the converter's prompts as Qt windows over owner_: errors go through the shared modal
 * prompts helper, while the nothing-to-export message is built here as an application-modal dialog
 * that deletes itself and returns control at once.
 */
#include "word_export/answer_sections_popup.h"

#include <QDialog>
#include <QLabel>
#include <QFont>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/font_handler.h"
#include "core/prompts_dialog.h"
#include "widgets/window_placement_widget.h"

namespace word_export {

void ExportPromptsPopup::show_error(const QString& title, const QString& text) {
    prompts::error(owner_, title, text);
}

void ExportPromptsPopup::show_nothing_to_export(const QString& text, std::function<void()> on_ok) {
    auto* w = new QDialog(owner_);
    // Deleting on close is what makes last_, a QPointer, read null once the window is gone.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(QStringLiteral("오류"));
    w->setFixedSize(500, 150);
    if (const QString family = font_handler().default_font(); !family.isEmpty()) w->setFont(QFont(family));
    w->setWindowModality(Qt::ApplicationModal);  // takes the input until it is closed
    w->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* layout = new QVBoxLayout(w);
    auto* label = new QLabel(text, w);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("background: white;"));
    layout->addWidget(label, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), w);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // on_ok runs before close(), while the window still exists; closing the window any other way
    // never calls it.
    QObject::connect(ok, &QPushButton::clicked, w, [w, on_ok = std::move(on_ok)] {
        if (on_ok) on_ok();
        w->close();
    });
    window_placement::place_over_owner(w);
    last_ = w;
    w->show();
}

}  // namespace word_export
