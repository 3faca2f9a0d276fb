/*
 * Builds two option dialogs whose widgets are bound directly to int variables from
 * holder.option_vars(), after those variables are recorded in snapshot_. MunjeOptionsDialog binds
 * two radio buttons to one variable with the values 0 and 1. NaejiSeosikOptionsDialog binds six
 * check boxes and a count entry, and keeps the entry enabled only while the page-break variable is
 * 1. Both end with the same centred cancel and OK row, wired to LayoutOptionDialog::on_cancel and
 * on_ok.
 */
#include "export_window/munje_naeji_options_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "export_window/layout_options_owner.h"

namespace {

// Stretches on both sides keep the two buttons centred, with a 10-pixel gap between them.
QHBoxLayout* button_row(QPushButton* cancel, QPushButton* ok) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addSpacing(10);
    row->addWidget(ok);
    row->addStretch();
    return row;
}

}  // namespace

MunjeOptionsDialog::MunjeOptionsDialog(QWidget* owner, LayoutOptionsOwner& holder)
    : LayoutOptionDialog(owner, QStringLiteral("문제 옵션")) {
    auto& v = holder.option_vars();
    snapshot_.add(v.naeyongilchi_question_type_var);
    setFixedSize(400, 300);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 15);
    QFrame* panel = make_panel(QStringLiteral("'내용일치' 옵션"));
    auto* lay = static_cast<QVBoxLayout*>(panel->layout());
    auto* label = new QLabel(QStringLiteral("문제 유형:"), panel);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    label->setFont(bold);
    lay->addWidget(label);
    tf_radio = make_radio(QStringLiteral("T/F 형식"), 13);
    five_radio = make_radio(QStringLiteral("5지선다"), 13);
    lay->addWidget(tf_radio);
    lay->addWidget(five_radio);
    lay->addStretch();
    // Both radios are bound to the same variable: the T/F radio with the value 0 and the
    // five-choice radio with 1.
    bind(tf_radio, v.naeyongilchi_question_type_var, 0);
    bind(five_radio, v.naeyongilchi_question_type_var, 1);
    root->addWidget(panel, 1);

    cancel_button = make_button(QStringLiteral("취소"), false);
    ok_button = make_button(QStringLiteral("확인"), true);
    connect(cancel_button, &QPushButton::clicked, this, &LayoutOptionDialog::on_cancel);
    connect(ok_button, &QPushButton::clicked, this, &LayoutOptionDialog::on_ok);
    root->addSpacing(10);
    root->addLayout(button_row(cancel_button, ok_button));
}

NaejiSeosikOptionsDialog::NaejiSeosikOptionsDialog(QWidget* owner, LayoutOptionsOwner& holder)
    : LayoutOptionDialog(owner, QStringLiteral("내지 서식 옵션")), holder_(holder) {
    auto& v = holder.option_vars();
    // All seven variables this dialog binds are recorded in snapshot_ before any widget is made.
    snapshot_.add(v.multicol_var);
    snapshot_.add(v.border_flag_var);
    snapshot_.add(v.passage_number_numeric_var);
    snapshot_.add(v.separate_answer_var);
    snapshot_.add(v.new_page_per_section_var);
    snapshot_.add(v.page_break_after_passages_enabled_var);
    snapshot_.add(v.page_break_after_passages_count_var);
    setFixedSize(350, 430);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 15);
    QFrame* panel = make_panel(QStringLiteral("내지 서식 옵션"));
    auto* lay = static_cast<QVBoxLayout*>(panel->layout());
    // Each call makes a check box, binds it to its variable and adds it to the panel, so the order
    // of the calls below is the order on screen.
    auto add = [&](const QString& text, UiVar<int>& var) {
        QCheckBox* c = make_check(text, 14);
        bind(c, var);
        lay->addWidget(c);
        return c;
    };
    multicol_check = add(QStringLiteral("다단 나누기"), v.multicol_var);
    border_check = add(QStringLiteral("지문 테두리"), v.border_flag_var);
    numeric_check = add(QStringLiteral("지문번호 숫자로 사용"), v.passage_number_numeric_var);
    separate_check = add(QStringLiteral("정답지 분리"), v.separate_answer_var);
    new_page_check = add(QStringLiteral("유형마다 새 페이지"), v.new_page_per_section_var);

    auto* row = new QHBoxLayout;
    page_break_check = make_check(QStringLiteral("페이지당 문제 수:"), 14);
    bind(page_break_check, v.page_break_after_passages_enabled_var);
    count_entry = new QLineEdit(panel);
    count_entry->setFixedWidth(60);
    count_entry->setAlignment(Qt::AlignCenter);
    QFont ef = count_entry->font();
    ef.setPixelSize(14);
    count_entry->setFont(ef);
    bind(count_entry, v.page_break_after_passages_count_var);
    row->addWidget(page_break_check);
    row->addWidget(count_entry);
    row->addStretch();
    lay->addLayout(row);
    lay->addStretch();
    root->addWidget(panel, 1);
    // The watch makes the count entry's enabled state follow the page-break variable whenever that
    // variable changes.
    watches_.watch(v.page_break_after_passages_enabled_var, [this](const int&) { _toggle_page_break_after_passages_entry(); });

    cancel_button = make_button(QStringLiteral("취소"), false);
    ok_button = make_button(QStringLiteral("확인"), true);
    connect(cancel_button, &QPushButton::clicked, this, &LayoutOptionDialog::on_cancel);
    connect(ok_button, &QPushButton::clicked, this, &LayoutOptionDialog::on_ok);
    root->addSpacing(10);
    root->addLayout(button_row(cancel_button, ok_button));
    // This first call sets the entry's state for the value the variable has when the dialog opens,
    // since the watch fires only on later changes.
    _toggle_page_break_after_passages_entry();
}

void NaejiSeosikOptionsDialog::_toggle_page_break_after_passages_entry() {
    // The entry is enabled only when the variable is exactly 1. The null test covers calls made
    // before count_entry exists.
    if (count_entry) count_entry->setEnabled(holder_.option_vars().page_break_after_passages_enabled_var.get() == 1);
}
