// The converter's prompts as Qt windows: the modal error box and the non-blocking
// nothing-to-export window, placed over the export window that owns them.
#pragma once

#include <QDialog>
#include <QPointer>

#include "word_export/answer_sections.h"

class QWidget;

namespace word_export {

class ExportPromptsPopup : public ExportPromptSink {
public:
    explicit ExportPromptsPopup(QWidget* owner) : owner_(owner) {}
    void show_error(const QString& title, const QString& text) override;
    void show_nothing_to_export(const QString& text, std::function<void()> on_ok) override;
    // The nothing-to-export window last opened (deleted when it closes), for tests.
    QDialog* last_window() const { return last_; }

private:
    QWidget* owner_;
    QPointer<QDialog> last_;
};

}  // namespace word_export
