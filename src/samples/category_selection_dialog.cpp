/*
 * Builds a modal dialog that lists a preset library's categories as radio buttons in a scrollable
 * card, with a line for a new name and cancel and confirm buttons. The constructor fixes the radio
 * order and preselects one category. confirm takes the typed name if there is one, otherwise the
 * checked radio; cancel leaves no result. ask either returns a scripted answer without showing the
 * window, or runs the dialog and returns what confirm or cancel stored. No category is created
 * here.
 */
#include "samples/category_selection_dialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "samples/preset_look_widget.h"
#include "core/prompts_dialog.h"
#include "widgets/literal_label_widget.h"

namespace samples {

CategorySelectionDialog::CategorySelectionDialog(QWidget* parent, const CopyQuestionPresets& presets_data,
                                                 const QString& font_family, int font_size,
                                                 const std::optional<QString>& initial_category)
    : QDialog(parent), lib_(presets_data), initial_(initial_category.value_or(QString())) {
    const PresetColors& c = preset_colors();
    const QString family = font_family_or_default(font_family);
    setWindowTitle(QStringLiteral("카테고리 선택"));
    resize(400, 400);
    setMinimumSize(400, 40);
    setModal(true);
    fill_window(this, c.bg_window);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 20, 20, 20);
    box->setSpacing(10);
    auto* header = new QLabel(QStringLiteral("저장할 카테고리를 선택하세요"), this);
    header->setFont(preset_font(family, font_size + 2, true));
    header->setStyleSheet(QStringLiteral("color: %1;").arg(c.text_primary));
    box->addWidget(header);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("categoryCard"));
    card->setStyleSheet(QStringLiteral("#categoryCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(c.bg_card, c.border_light));
    auto* card_box = new QVBoxLayout(card);
    card_box->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The column has no parent at this point; scroll->setWidget later hands it to the scroll area.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("radioColumn"));
    column->setStyleSheet(QStringLiteral("#radioColumn { background: %1; }").arg(c.bg_card));
    auto* radios = new QVBoxLayout(column);
    radios->setContentsMargins(12, 10, 12, 10);
    radios->setSpacing(6);
    // The group is owned by the dialog and makes the radios exclusive, so at most one is checked.
    auto* group = new QButtonGroup(this);

    // "미분류" first, then the others by name (the stored order is not used here)
    const QString u = unclassified();
    // For example, names {B, 미분류, A} give the order 미분류, A, B. The others are sorted by code point
    // and 미분류 is put in front.
    QStringList others;
    for (const QString& n : lib_.category_names())
        if (n != u) others << n;
    sort_by_codepoint(others);
    // 미분류 gets a radio only when the library really has that category.
    if (lib_.has_category(u)) order_ << u;
    order_ << others;
    for (const QString& n : order_) {
        auto* r = new QRadioButton(literal_label(n), column);
        r->setFont(preset_font(family, font_size));
        r->setCursor(Qt::PointingHandCursor);
        r->setStyleSheet(QStringLiteral("QRadioButton { color: %1; }"
                                        "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 8px; "
                                        "border: 1px solid %2; background: white; }"
                                        "QRadioButton::indicator:checked { background: %2; border: 3px solid white; "
                                        "outline: 1px solid %2; }"
                                        "QRadioButton::indicator:hover { border-color: %3; }")
                             .arg(c.text_primary, c.accent, c.accent_hover));
        group->addButton(r);
        radios->addWidget(r);
        radios_.insert(n, r);
    }
    radios->addStretch(1);
    scroll->setWidget(column);
    card_box->addWidget(scroll);
    box->addWidget(card, 1);

    // the preselection: the initial category, else "미분류", else the first in key order
    QString pre;
    // For example, if initial "X" is not in the library and 미분류 is, then 미분류 is checked. With no
    // categories at all, pre is 미분류, which has no radio.
    if (lib_.has_category(initial_))
        pre = initial_;
    else if (lib_.has_category(u))
        pre = u;
    else if (!lib_.category_names().isEmpty())
        pre = lib_.category_names().first();
    else
        pre = u;
    // radios_.value gives null for a name without a radio, and then nothing is checked.
    if (QRadioButton* r = radios_.value(pre)) r->setChecked(true);
    // checked_category returns this when no radio is checked.
    preselected_fallback_ = pre;

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("새 카테고리:"), this);
    label->setFont(preset_font(family, font_size));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(c.text_primary));
    entry_ = new QLineEdit(this);
    entry_->setPlaceholderText(QStringLiteral("새 카테고리 이름 입력"));
    entry_->setFont(preset_font(family, font_size));
    entry_->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid %1; padding: 3px; }").arg(c.border_light));
    row->addWidget(label);
    row->addWidget(entry_, 1);
    box->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton* cancel_b = white_button(QStringLiteral("취소"), 100, 32, this);
    QPushButton* ok_b = accent_button(QStringLiteral("확인"), 100, 32, this);
    // Neither button is auto-default, so Return is left to the shortcut below, which confirms.
    cancel_b->setAutoDefault(false);
    ok_b->setAutoDefault(false);
    buttons->addWidget(cancel_b);
    buttons->addWidget(ok_b);
    buttons->addStretch(1);
    box->addLayout(buttons);

    connect(ok_b, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel_b, &QPushButton::clicked, this, [this] { cancel(); });
    // Return anywhere in the dialog confirms, including while a new name is being typed.
    auto* ret = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(ret, &QShortcut::activated, this, [this] { confirm(); });
}

// QHash order is unspecified, but the exclusive group allows only one checked radio, so the scan
// finds that one.
QString CategorySelectionDialog::checked_category() const {
    for (auto it = radios_.begin(); it != radios_.end(); ++it)
        if (it.value()->isChecked()) return it.key();
    return preselected_fallback_;
}

void CategorySelectionDialog::confirm() {
    // A trimmed typed name wins over any checked radio, and whitespace alone counts as empty. The
    // name may be existing or new; the caller deals with either.
    const QString typed = entry_->text().trimmed();
    selected_category_ = typed.isEmpty() ? checked_category() : typed;
    accept();
}

void CategorySelectionDialog::cancel() {
    // Any earlier confirmed result is cleared, so selected_category is none after a cancel.
    selected_category_.reset();
    reject();
}

std::optional<QString> CategorySelectionDialog::ask() {
    // A scripted answer, a Choice over the title, the initial category and the radio order, is
    // returned without showing the window.
    if (auto answer = prompts::scripted({prompts::Kind::Choice, windowTitle(), QString(), initial_, order_}))
        return answer->chosen();
    exec();
    // Closing by the window's close box never sets the optional, so the caller sees the same none
    // as after a cancel.
    return selected_category_;
}

}  // namespace samples
