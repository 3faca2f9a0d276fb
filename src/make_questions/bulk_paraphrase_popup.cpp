/*
 * Builds the popup that applies one paraphrase setting to every type selected in the options
 * dashboard. The title shows how many types the dashboard has selected, and a
 * TransformOptionsFrame holds the setting. Confirming by the button, Ctrl+Return or Ctrl+Enter
 * passes the frame's values to the dashboard and then closes the popup with accept.
 */
#include "make_questions/bulk_paraphrase_popup.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "make_questions/options_dashboard_window.h"
#include "widgets/appearance_widget.h"
#include "widgets/transform_options_widget.h"

namespace make_questions {

namespace {

// The arguments fill %1 background, %2 hover background and %3 text colour in that order. So ok
// gets a green button with white text, and cancel a white button with black text.
QString footer_button_style(const QString& bg, const QString& hover, const QString& fg) {
    return QStringLiteral("QPushButton { background: %1; color: %3; border: 1px solid #C9D2C7; border-radius: 8px;"
                          " padding: 6px 18px; }"
                          "QPushButton:hover { background: %2; }")
        .arg(bg, hover, fg);
}

}  // namespace

BulkParaphrasePopup::BulkParaphrasePopup(QWidget* parent, const QString& default_font, OptionsDashboard* dashboard)
    : QDialog(parent), dashboard_(dashboard) {
    // An empty default_font falls back to the appearance UI family, which every font below then
    // uses.
    const QString family = default_font.isEmpty() ? appearance::ui_font_family() : default_font;
    setWindowTitle(QStringLiteral("지문변형 일괄 적용"));
    setMinimumSize(650, 280);
    resize(650, 280);
    setObjectName(QStringLiteral("bulkParaphrasePopup"));
    setStyleSheet(QStringLiteral("#bulkParaphrasePopup { background: white; }"));
    setFont(QFont(family, 11));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(12);
    // With no dashboard the title shows a count of 0, and confirming changes nothing.
    const int count = dashboard_ ? dashboard_->model().selected_count() : 0;
    auto* title = new QLabel(QStringLiteral("선택한 %1개 유형에 아래 설정을 적용합니다.").arg(count), this);
    QFont tf(family, 12);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: #2F855A;"));
    v->addWidget(title);

    block_ = new paraphrase::TransformOptionsFrame(this, family, paraphrase::TransformVariant::A);
    v->addWidget(block_);
    v->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QFont bf(family, 12);
    bf.setBold(true);
    ok_ = new QPushButton(QStringLiteral("확인"), this);
    ok_->setFont(bf);
    ok_->setStyleSheet(footer_button_style(QStringLiteral("#2F855A"), QStringLiteral("#25684A"), QStringLiteral("white")));
    // As the default button, ok is also pressed by a plain Return in the dialog.
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("취소"), this);
    cancel_->setFont(bf);
    cancel_->setStyleSheet(footer_button_style(QStringLiteral("white"), QStringLiteral("#F1F3F0"), QStringLiteral("black")));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    v->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &BulkParaphrasePopup::on_ok);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Ctrl with either Return or the keypad Enter key confirms, even while focus sits inside the
    // options frame.
    for (auto key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* sc = new QShortcut(key, this);
        connect(sc, &QShortcut::activated, this, &BulkParaphrasePopup::on_ok);
    }
}

void BulkParaphrasePopup::on_ok() {
    if (dashboard_) dashboard_->apply_bulk_paraphrase(block_->values());
    accept();
}

}  // namespace make_questions
