#include "shell/basic_usage_window.h"

#include "account/version_policy.h"

#include "platform/json_store.h"
#include "core/app_state.h"
#include "core/font_handler.h"
#include "core/support_links.h"
#include "core/ui_theme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace basic_usage {

QString 안내메시지() { return version_policy::안내메시지(); }

QString newfile_notice_data_file() { return state::app_file(QStringLiteral("newfile_notice_data.json")); }

bool newfile_dont_show_again() {
    const ojson o = JsonStore(newfile_notice_data_file()).read(ojson::object());
    if (!o.is_object()) return false;
    auto it = o.find("dont_show_again");
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

void save_notice_preferences_mainframe(bool dont_show_again) {
    JsonStore(newfile_notice_data_file())
        .update([&](ojson& o) { o["dont_show_again"] = dont_show_again; }, JsonWriteOptions{2, false});
}

QString linkify(const QString& text) {
    static const QRegularExpression url(QStringLiteral("https?://\\S+"));
    QString out;
    qsizetype pos = 0;
    auto it = url.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(pos, m.capturedStart() - pos).toHtmlEscaped();
        const QString u = m.captured();
        out += QStringLiteral("<a href=\"%1\" style=\"color:blue; text-decoration:underline;\">%2</a>")
                   .arg(u.toHtmlEscaped(), u.toHtmlEscaped());
        pos = m.capturedEnd();
    }
    out += text.mid(pos).toHtmlEscaped();
    out.replace(u'\n', QStringLiteral("<br>"));
    return out;
}

BasicUsageWindow* manual_window(QWidget* parent, const QString& text) {
    auto* w = new BasicUsageWindow(parent, text);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->raise();
    return w;
}

}  // namespace basic_usage

BasicUsageWindow::BasicUsageWindow(QWidget* parent, const QString& text) : QDialog(parent) {
    setWindowTitle(QStringLiteral("알림"));
    resize(700, 400);
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    text_ = new QTextBrowser;
    text_->setOpenLinks(false);
    text_->setReadOnly(true);
    QFont f(font_handler().default_font());
    f.setPointSize(14);
    text_->setFont(f);
    const auto colors = ui_theme::get_text_widget_colors();
    text_->setStyleSheet(QStringLiteral("QTextBrowser { background-color: %1; color: %2; }").arg(colors.fg_color, colors.text_color));
    text_->setHtml(basic_usage::linkify(text.isEmpty() ? QStringLiteral("공지사항이 있습니다.") : text));
    connect(text_, &QTextBrowser::anchorClicked, this, [](const QUrl& u) { support_links::open_url(u.toString()); });
    v->addWidget(text_, 1);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("NoticeBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#NoticeBar { background-color: #2B3D2D; }"));
    auto* h = new QHBoxLayout(bar);
    box_ = new QCheckBox(QStringLiteral("다시 보지 않기"));
    QFont bf(font_handler().default_font());
    bf.setPixelSize(12);
    box_->setFont(bf);
    box_->setStyleSheet(ui_theme::dark_bar_check_box_style());
    box_->setChecked(basic_usage::newfile_dont_show_again());
    h->addWidget(box_);
    h->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("확인"));
    QFont of(font_handler().default_font());
    of.setPixelSize(13);
    of.setBold(true);
    ok->setFont(of);
    ok->setFixedSize(70, 30);
    ok->setStyleSheet(QStringLiteral("QPushButton { background-color: #FEF9E0; color: black; border-radius: 6px; }"
                                     "QPushButton:hover { background-color: #DDA15C; }"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &BasicUsageWindow::confirm);
    h->addWidget(ok);
    v->addWidget(bar);
}

void BasicUsageWindow::confirm() {
    if (!done_) {
        done_ = true;
        basic_usage::save_notice_preferences_mainframe(box_->isChecked());
    }
    QDialog::accept();
}

void BasicUsageWindow::reject() {
    if (closing_by_button_) {
        QDialog::reject();
        return;
    }
    confirm();  // Escape stores the box as well
}

void BasicUsageWindow::closeEvent(QCloseEvent* e) {
    closing_by_button_ = true;
    QDialog::closeEvent(e);
    closing_by_button_ = false;
}
