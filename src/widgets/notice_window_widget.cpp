/*
 * Builds the notice and basic-usage dialogs from shared pieces: a read-only text box whose web
 * addresses become clickable links, a dark button bar with styled buttons, and a UI font whose
 * family is set once for all of them. NoticeWindow stacks the text box above the bar, adds the
 * optional check box and the OK button, and reports the box's state through on_confirm when
 * confirmed. Return, Enter and Escape behave differently for the two kinds.
 */
#include "widgets/notice_window_widget.h"

#include "core/support_links.h"
#include "core/ui_theme.h"
#include "widgets/window_placement_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace linked_text {

namespace {
QString& font_family() {
    // Allocated once and never freed, so the family can still be read by code that runs during
    // static destruction.
    static auto& f = *new QString;
    return f;
}
}  // namespace

void set_default_font_family(const QString& family) { font_family() = family; }
QString default_font_family() {
    // An empty family means none was set, and the application font's family is used instead.
    return font_family().isEmpty() ? QApplication::font().family() : font_family();
}

QString linkified_html(const QString& text) {
    QString html;
    int pos = 0;
    // Each span is (start, length) into text, taken in the order find_links returns them. A span
    // at 4 of length 10 in a 20-character text gives the escaped characters 0..3, an anchor for
    // 4..13, and after the loop the escaped characters 14..19.
    for (auto [start, len] : support_links::find_links(text)) {
        html += text.mid(pos, start - pos).toHtmlEscaped();
        const QString url = text.mid(start, len);
        html += QStringLiteral("<a href=\"") + url.toHtmlEscaped() +
                QStringLiteral("\" style=\"color:blue; text-decoration:underline;\">") + url.toHtmlEscaped() +
                QStringLiteral("</a>");
        pos = start + len;
    }
    html += text.mid(pos).toHtmlEscaped();
    // Escaping leaves newlines alone, so they become breaks only after all markup is built;
    // pre-wrap keeps runs of spaces.
    html.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<div style=\"white-space:pre-wrap;\">") + html + QStringLiteral("</div>");
}

QFont ui_font(int point_size, bool bold) {
    QFont f(default_font_family());
    f.setPointSize(point_size);
    f.setBold(bold);
    return f;
}

QPushButton* bar_button(const QString& text, int width, int height, const QString& fill, const QString& hover,
                        const QString& border) {
    auto* b = new QPushButton(text);
    b->setFixedSize(width, height);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:black;border:1px solid %3;border-radius:4px;}"
                                    "QPushButton:hover{background:%2;}")
                         .arg(fill, hover, border));
    return b;
}

QWidget* button_bar() {
    auto* w = new QWidget;
    w->setAutoFillBackground(true);
    w->setStyleSheet(QStringLiteral("background:#2B3D2D;"));
    return w;
}

QTextBrowser* text_box(const QString& text) {
    auto* t = new QTextBrowser;
    t->setReadOnly(true);
    // The box does not follow links itself; every click goes to the handler below.
    t->setOpenLinks(false);
    t->setFont(ui_font(14));
    const ui_theme::TextWidgetColors colors = ui_theme::get_text_widget_colors();
    t->setStyleSheet(QStringLiteral("QTextBrowser{background:%1;color:%2;}").arg(colors.fg_color, colors.text_color));
    t->setHtml(linkified_html(text));
    // The box is the connection's context, so the handler goes away with it.
    QObject::connect(t, &QTextBrowser::anchorClicked, t, [](const QUrl& u) { support_links::open_url(u.toString()); });
    return t;
}

}  // namespace linked_text

// ---- NoticeWindow -------------------------------------------------------------------------

NoticeWindow::NoticeWindow(QWidget* parent, Kind kind, const QString& text, bool show_checkbox, bool box_start)
    : QDialog(parent), kind_(kind) {
    setWindowTitle(QStringLiteral("알림"));
    resize(700, 400);
    window_placement::fit_to_screen(this);  // 700 is wider than a 1024x768 screen at 150 %
    // the notice, modal, stays above every window; the basic-usage window, which the teacher
    // works beside, stays above the window it was opened from as a dialog of it, so that the
    // dialogs that window opens (the file dialog of "Open File") stand over it
    setWindowFlag(Qt::WindowStaysOnTopHint, kind == Kind::Notice);
    setModal(kind == Kind::Notice);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    QString shown = text;
    // An empty text still shows a line, and which line depends on the kind.
    if (text.isEmpty())
        shown = kind == Kind::Notice ? QStringLiteral("공지사항이 없습니다.") : QStringLiteral("공지사항이 있습니다.");
    text_ = linked_text::text_box(shown);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lay->addWidget(text_, 1);
    QWidget* b = linked_text::button_bar();
    auto* bl = new QHBoxLayout(b);
    // Without either, box_ stays null and confirming reports nothing.
    if (show_checkbox || kind == Kind::BasicUsage) {
        box_ = new QCheckBox(QStringLiteral("다시 보지 않기"));
        box_->setFont(linked_text::ui_font(12));
        box_->setStyleSheet(ui_theme::dark_bar_check_box_style());
        box_->setChecked(box_start);
        bl->addWidget(box_);
    }
    bl->addStretch();
    auto* ok = linked_text::bar_button(QStringLiteral("확인"), 70, 30, QStringLiteral("#FEF9E0"), QStringLiteral("#DDA15C"));
    ok->setFont(linked_text::ui_font(13, true));
    ok_ = ok;
    bl->addWidget(ok);
    lay->addWidget(b);
    connect(ok, &QPushButton::clicked, this, &NoticeWindow::confirm);
    // The window deletes itself once closed, so no pointer to it may be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    window_placement::place_over_owner(this);
}

QString NoticeWindow::shown_text() const { return text_->toPlainText(); }

void NoticeWindow::confirm() {
    // on_confirm runs only when a callback is set and a check box exists; otherwise confirming
    // just closes.
    if (on_confirm && box_) on_confirm(box_->isChecked());
    close();
}

void NoticeWindow::keyPressEvent(QKeyEvent* e) {
    const bool ret = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // The basic-usage window treats all three keys as confirmation, so its box state is reported
    // however it is closed by key.
    if (kind_ == Kind::BasicUsage && (ret || e->key() == Qt::Key_Escape)) {
        confirm();
        return;
    }
    if (e->key() == Qt::Key_Escape) {  // the notice: closes without storing
        close();
        return;
    }
    if (ret) return;  // Return alone does not confirm a notice
    // Return and Escape never get here, so the dialog's own default-button and reject handling
    // never runs for them.
    QDialog::keyPressEvent(e);
}

