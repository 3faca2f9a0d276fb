/*
 * Builds and shows the non-modal dialog that lists the rows an export left out. The constructor
 * applies the given font family, adds a bold red heading from warnings_heading with the warning
 * count, fills a read-only text box through fill_warnings, and adds a centred default "확인" button.
 * fill_warnings writes one section per group that group_warnings returns. show_export_warnings is
 * the entry point: it shows nothing for an empty list, otherwise it creates the dialog with
 * delete-on-close and shows it over its owner, so the returned pointer is dangling once the dialog
 * closes.
 */
#include "export_window/export_warnings_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "export_window/export_launch.h"
#include "widgets/window_placement_widget.h"

namespace {

// The groups: an empty line, "【sheet】" in blue, then per entry the passage line in the text
// colour, the reason line in orange and an empty line.
void fill_warnings(QTextEdit* box, const std::vector<word_export::ExportWarning>& warnings) {
    QTextCursor cursor(box->document());
    QTextCharFormat plain, blue, orange;
    blue.setForeground(QColor(QStringLiteral("#4A90E2")));
    orange.setForeground(QColor(QStringLiteral("#FF8C42")));
    bool first_line = true;
    // A block break is inserted only before lines after the first, so the document has no stray
    // leading paragraph. Each group still opens with an explicit empty line, so one group with one
    // entry gives five lines: empty, 【sheet】, the passage line, the reason line, empty.
    auto line = [&](const QString& text, const QTextCharFormat& format) {
        if (!first_line) cursor.insertBlock();
        first_line = false;
        cursor.insertText(text, format);
    };
    for (const auto& group : export_window::group_warnings(warnings)) {
        line(QString(), plain);
        line(QStringLiteral("【%1】").arg(group.sheet), blue);
        for (const auto& w : group.entries) {
            line(QStringLiteral("  • 지문번호: ") + w.passage_id, plain);
            line(QStringLiteral("    이유: ") + w.reason, orange);
            line(QString(), plain);
        }
    }
}

}  // namespace

ExportWarningsDialog::ExportWarningsDialog(const std::vector<word_export::ExportWarning>& warnings,
                                           const QString& font_family, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("편집본 추출 경고"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    resize(700, 500);
    QFont base = font();
    if (!font_family.isEmpty()) base.setFamily(font_family);
    setFont(base);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    heading = new QLabel(export_window::warnings_heading(int(warnings.size())), this);
    heading->setWordWrap(true);
    heading->setMaximumWidth(650);
    QFont hf = base;
    hf.setBold(true);
    // The heading is never smaller than 12 points; a base font set in pixels reports pointSize -1,
    // and qMax then yields 12.
    hf.setPointSize(qMax(base.pointSize(), 12));
    heading->setFont(hf);
    heading->setStyleSheet(QStringLiteral("color: #FF6B6B;"));
    layout->addWidget(heading);

    text_box = new QTextEdit(this);
    text_box->setReadOnly(true);
    text_box->setLineWrapMode(QTextEdit::WidgetWidth);
    fill_warnings(text_box, warnings);
    layout->addWidget(text_box, 1);

    ok_button = new QPushButton(QStringLiteral("확인"), this);
    ok_button->setMinimumWidth(100);
    ok_button->setDefault(true);
    // Closing goes through close(), the same path Escape and Return take in keyPressEvent; with
    // WA_DeleteOnClose set by show_export_warnings, this also deletes the dialog.
    connect(ok_button, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(ok_button, 0, Qt::AlignHCenter);
    window_placement::fit_to_screen(this);
}

void ExportWarningsDialog::keyPressEvent(QKeyEvent* event) {
    // Return and Enter close the dialog directly rather than being left to the default-button
    // handling; any other key goes on to QDialog.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace export_window {

ExportWarningsDialog* show_export_warnings(QWidget* parent, const std::vector<word_export::ExportWarning>& warnings,
                                           const QString& font_family) {
    if (warnings.empty()) return nullptr;
    auto* dlg = new ExportWarningsDialog(warnings, font_family, parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    window_placement::show_over_owner(dlg);
    return dlg;
}

}  // namespace export_window
