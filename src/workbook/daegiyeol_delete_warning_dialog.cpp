/*
 * Builds and runs a modal notice whose message is shown as escaped HTML, with each web address
 * turned into a link. Return or Enter calls confirm and Escape calls cancel, both in the dialog
 * and inside the text box. confirm stores the check box's state, when the box exists, and ends
 * with Confirmed; cancel ends with Cancelled. warning_window maps these codes to true or false,
 * and a frame close (Rejected) to none. After laying out its widgets, the constructor grows the
 * window to fit its text.
 */
#include "workbook/daegiyeol_delete_warning_dialog.h"

#include <QApplication>
#include <algorithm>
#include <memory>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtMath>
#include <QVBoxLayout>

#include "core/font_handler.h"
#include "workbook/table_editing.h"
#include "core/ui_theme.h"
#include "widgets/window_placement_widget.h"

namespace {

const char* const kButtonStyle =
    "QPushButton { background: #FEF9E0; color: black; font-weight: bold; border: none; padding: 4px 14px; }"
    "QPushButton:hover { background: #DDA15C; }";

}  // namespace

// The text between matches and each address are escaped separately, so markup in the message shows
// as text. Newlines become <br> only after escaping, because toHtmlEscaped leaves them as they
// are.
QString WarningWindowDialog::message_html(const QString& message) {
    static const auto& url = *new QRegularExpression(QStringLiteral("https?://\\S+"));
    QString html;
    int pos = 0;
    auto it = url.globalMatch(message);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        html += message.mid(pos, m.capturedStart() - pos).toHtmlEscaped();
        const QString address = m.captured();
        html += QStringLiteral("<a href=\"%1\" style=\"color:blue; text-decoration:underline;\">%2</a>")
                    .arg(address.toHtmlEscaped(), address.toHtmlEscaped());
        pos = static_cast<int>(m.capturedEnd());
    }
    html += message.mid(pos).toHtmlEscaped();
    html.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
    return html;
}

WarningWindowDialog::WarningWindowDialog(QWidget* parent, const QString& message, const QString& ok_label,
                                         bool show_checkbox)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("알림"));
    resize(500, 400);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    text_ = new QTextBrowser(this);
    text_->setOpenExternalLinks(true);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QTextEdit::WidgetWidth);
    QFont font = QApplication::font();
    if (const QString family = font_handler().default_font(); !family.isEmpty()) font.setFamily(family);
    font.setPointSize(14);
    text_->setFont(font);
    const ui_theme::TextWidgetColors colors = ui_theme::get_text_widget_colors();
    text_->setStyleSheet(
        QStringLiteral("QTextBrowser { background: %1; color: %2; }").arg(colors.fg_color, colors.text_color));
    // An empty message shows a fixed default notice in its place.
    text_->setHtml(message_html(message.isEmpty() ? QStringLiteral("공지사항이 있습니다.") : message));
    // The filter is needed because the text box takes key presses itself, so Return and Escape
    // would never reach keyPressEvent while it has focus.
    text_->installEventFilter(this);
    layout->addWidget(text_, 1);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setStyleSheet(QStringLiteral("#bottomBar { background: #2B3D2D; }") + QString::fromLatin1(kButtonStyle));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(bar);
    if (show_checkbox) {
        check_ = new QCheckBox(QStringLiteral("다시 보지 않기"), bar);
        check_->setStyleSheet(ui_theme::dark_bar_check_box_style());
        check_->setChecked(false);
        row->addWidget(check_);
    }
    row->addStretch(1);
    // The cancel button exists only for the OK label "삭제". Without it, Escape is the only way to
    // Cancelled.
    if (ok_label == QStringLiteral("삭제")) {
        auto* cancel_button = new QPushButton(QStringLiteral("취소"), bar);
        cancel_button->setObjectName(QStringLiteral("cancelButton"));
        // With auto-default off, no button takes Return as its click, so Return always goes
        // through confirm.
        cancel_button->setAutoDefault(false);
        connect(cancel_button, &QPushButton::clicked, this, &WarningWindowDialog::cancel);
        row->addWidget(cancel_button);
    }
    auto* ok = new QPushButton(ok_label, bar);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &WarningWindowDialog::confirm);
    row->addWidget(ok);
    layout->addWidget(bar);
    // 500 by 400, or as tall as the text needs beside no scroll bar where the screen has the room (a
    // box a few pixels short of its text showed a scroll bar for them); measured on a copy, which
    // the box does not lay out at its own width yet
    const int frame = 2 * text_->frameWidth();
    // The height is measured on a clone of the document set to the 500-pixel width minus the
    // frame. For example, a text 520 pixels tall with a 40-pixel bar gives a window 560 tall,
    // while a 300-pixel text keeps the 400 minimum.
    const std::unique_ptr<QTextDocument> text(text_->document()->clone());
    text->setTextWidth(500 - frame);
    const int text_height = qCeil(text->size().height()) + frame;
    resize(500, std::max(400, text_height + bar->sizeHint().height()));
    window_placement::fit_to_screen(this);
}

void WarningWindowDialog::confirm() {
    // The check box's state is stored only on confirm. Cancel or a frame close store nothing.
    if (check_) table_editing::set_dont_show_queue_delete_warning(check_->isChecked());
    done(Confirmed);
}

void WarningWindowDialog::cancel() { done(Cancelled); }

// This replaces QDialog's own Escape handling, which would reject with 0, so Escape gives
// Cancelled (2).
void WarningWindowDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: confirm(); return;
    case Qt::Key_Escape: cancel(); return;
    default: QDialog::keyPressEvent(event);
    }
}

bool WarningWindowDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cancel();
            return true;
        }
    }
    // Any other event, and any event for another object, goes on to the normal handling.
    return QDialog::eventFilter(watched, event);
}

std::optional<bool> warning_window(QWidget* parent, const QString& message, const QString& ok_label,
                                   bool show_checkbox) {
    WarningWindowDialog dialog(parent, message, ok_label, show_checkbox);
    // exec returns the code given to done. A frame close ends with QDialog::Rejected, which equals
    // ClosedByFrame and leads to none.
    const int result = dialog.exec();
    if (result == WarningWindowDialog::Confirmed) return true;
    if (result == WarningWindowDialog::Cancelled) return false;
    return std::nullopt;
}

bool confirm_daegiyeol_delete(QWidget* parent) {
    // value_or(false) means a frame close deletes nothing, just like 취소.
    return warning_window(parent, table_editing::queue_delete_warning_text(), QStringLiteral("삭제")).value_or(false);
}
