/*
 * Base of the layout option dialogs: it styles the dialog and makes its panels, buttons, check
 * boxes and radio buttons. bind() ties a widget to a UiVar both ways: user changes set the
 * variable, and watches_ push variable changes back into the widget. Every close path goes through
 * finish(), which calls before_close(), drops the watches and can restore snapshot_. OK keeps
 * changes, while Cancel and Escape restore; the close box follows close_box_restores_. The open_*
 * functions keep one visible dialog per slot, raising an open one instead of making another.
 */
#include "export_window/layout_option_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/font_handler.h"
#include "export_window/gyojae_options_dialog.h"
#include "export_window/margin_options_dialog.h"
#include "export_window/munje_naeji_options_dialog.h"
#include "widgets/window_placement_widget.h"

LayoutOptionDialog::LayoutOptionDialog(QWidget* owner, const QString& title) : QDialog(owner) {
    setWindowTitle(title);
    // The dialog deletes itself after closing, which is why open_once counts only a visible dialog
    // in its slot.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    // the dialog itself holds the keyboard focus when it opens and after a click on an empty
    // part of it, so Escape reaches it (an entry such as the font picker's keeps Escape)
    setFocusPolicy(Qt::ClickFocus);
    setObjectName(QStringLiteral("layout_option_dialog"));
    // The default family from font_handler is applied only when it is non-empty; otherwise the
    // inherited font stays.
    QString family = font_handler().default_font();
    if (!family.isEmpty()) {
        QFont f = font();
        f.setFamily(family);
        setFont(f);
    }
    setStyleSheet(QStringLiteral(
        "QDialog#layout_option_dialog { background: #EFF3F0; }"
        "QFrame#layout_panel { background: #B6C2B7; border-radius: 10px; }"
        "QFrame#layout_panel QLabel { background: transparent; }"
        "QCheckBox, QRadioButton { background: transparent; }"
        "QCheckBox::indicator, QRadioButton::indicator { width: 16px; height: 16px; border: 1px solid grey; background: white; }"
        "QCheckBox::indicator { border-radius: 3px; }"
        "QRadioButton::indicator { border-radius: 8px; }"
        "QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: #BB6C25; }"
        "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: #DDA15C; border-color: #DDA15C; }"
        "QCheckBox::indicator:disabled { background: #DDDDDD; }"
        "QPushButton#confirm_button { background: #2B3D2D; color: white; border-radius: 6px; padding: 5px; }"
        "QPushButton#plain_button { background: #8D9397; color: white; border-radius: 6px; padding: 5px; }"
        "QPushButton#confirm_button:hover, QPushButton#plain_button:hover { background: #DDA15C; }"));
}

// Dropped here too, for a dialog destroyed without passing through finish().
LayoutOptionDialog::~LayoutOptionDialog() { watches_.clear(); }

// closing_ lets only the first call act. A close-box click runs finish(close_box_restores_) and
// then QDialog::closeEvent, which can call reject() and so on_cancel(); that finish(true) then
// returns at once. The watches are dropped before restoring, so snapshot values are not pushed
// into the widgets of a closing dialog.
void LayoutOptionDialog::finish(bool restore) {
    if (closing_) return;
    closing_ = true;
    before_close();
    watches_.clear();
    if (restore) snapshot_.restore();
}

void LayoutOptionDialog::on_ok() {
    finish(false);
    done(QDialog::Accepted);
}

void LayoutOptionDialog::on_cancel() {
    finish(true);
    done(QDialog::Rejected);
}

// Escape and any other reject() take the Cancel path and restore the snapshot.
void LayoutOptionDialog::reject() { on_cancel(); }

void LayoutOptionDialog::closeEvent(QCloseEvent* e) {
    finish(close_box_restores_);
    e->accept();
    QDialog::closeEvent(e);
}

// parent defaults to the dialog. The title label is made only for a non-empty title; otherwise
// *title_label is left as the caller set it.
QFrame* LayoutOptionDialog::make_panel(const QString& title, QLabel** title_label, QWidget* parent) {
    auto* panel = new QFrame(parent ? parent : this);
    panel->setObjectName(QStringLiteral("layout_panel"));
    auto* lay = new QVBoxLayout(panel);
    lay->setContentsMargins(15, 10, 15, 12);
    lay->setSpacing(8);
    if (!title.isEmpty()) {
        auto* t = new QLabel(title, panel);
        QFont f = t->font();
        f.setPixelSize(16);
        f.setBold(true);
        t->setFont(f);
        lay->addWidget(t);
        if (title_label) *title_label = t;
    }
    return panel;
}

QPushButton* LayoutOptionDialog::make_button(const QString& text, bool confirm) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(confirm ? QStringLiteral("confirm_button") : QStringLiteral("plain_button"));
    b->setFixedWidth(100);
    // A focused button does not become the default, so Enter in a field does not press it.
    b->setAutoDefault(false);
    return b;
}

// point_size is applied as a pixel size.
QCheckBox* LayoutOptionDialog::make_check(const QString& text, int point_size) {
    auto* c = new QCheckBox(text, this);
    QFont f = c->font();
    f.setPixelSize(point_size);
    c->setFont(f);
    return c;
}

QRadioButton* LayoutOptionDialog::make_radio(const QString& text, int point_size) {
    auto* r = new QRadioButton(text, this);
    QFont f = r->font();
    f.setPixelSize(point_size);
    r->setFont(f);
    return r;
}

void LayoutOptionDialog::bind(QLineEdit* edit, UiVar<QString>& var) {
    edit->setText(var.get());
    // textEdited fires only on user edits, not on setText, so the watch writing the widget does
    // not set var again. var is captured by reference and must outlive the dialog's connections.
    connect(edit, &QLineEdit::textEdited, this, [&var](const QString& t) { var.set(t); });
    QPointer<QLineEdit> guard(edit);
    watches_.watch(var, [guard](const QString& v) {
        if (guard && guard->text() != v) guard->setText(v);
    });
}

void LayoutOptionDialog::bind(QCheckBox* box, UiVar<int>& var) {
    // Any nonzero value shows as checked, and a toggle stores 1 or 0. The comparisons stop a
    // toggle caused by the watch from storing an equal value again.
    box->setChecked(var.get() != 0);
    connect(box, &QCheckBox::toggled, this, [&var](bool on) {
        if (var.get() != (on ? 1 : 0)) var.set(on ? 1 : 0);
    });
    QPointer<QCheckBox> guard(box);
    watches_.watch(var, [guard](const int& v) {
        if (guard && guard->isChecked() != (v != 0)) guard->setChecked(v != 0);
    });
}

void LayoutOptionDialog::bind(QComboBox* combo, UiVar<QString>& var) {
    // On a non-editable combo, setCurrentText selects only a matching item; otherwise the current
    // item stays.
    combo->setCurrentText(var.get());
    connect(combo, &QComboBox::currentTextChanged, this, [&var](const QString& t) {
        if (var.get() != t) var.set(t);
    });
    QPointer<QComboBox> guard(combo);
    watches_.watch(var, [guard](const QString& v) {
        if (guard && guard->currentText() != v) guard->setCurrentText(v);
    });
}

void LayoutOptionDialog::bind(QRadioButton* radio, UiVar<int>& var, int value) {
    radio->setChecked(var.get() == value);
    // Only a radio turning on sets var. Turning off is ignored, because in an exclusive group the
    // radio for the new value turns on at the same time. Example: value 2 becomes checked when var
    // becomes 2.
    connect(radio, &QRadioButton::toggled, this, [&var, value](bool on) {
        if (on && var.get() != value) var.set(value);
    });
    QPointer<QRadioButton> guard(radio);
    watches_.watch(var, [guard, value](const int& v) {
        if (guard && (v == value) != guard->isChecked()) guard->setChecked(v == value);
    });
}

// ---- the openers --------------------------------------------------------------------------

namespace {

// The slot's QPointer turns null once the dialog is deleted. The new dialog is fitted to the
// screen before it is placed over its owner, so the placement uses its final size. Focus is given
// before show() so the dialog itself holds it on opening.
template <class Dialog>
QDialog* open_once(QPointer<QDialog>& slot, QWidget* owner, LayoutOptionsOwner& holder) {
    // a closed dialog may linger until its deferred deletion: it does not count
    if (slot && slot->isVisible()) {
        slot->raise();
        slot->activateWindow();
        slot->setFocus();
        return slot;
    }
    auto* d = new Dialog(owner, holder);
    slot = d;
    window_placement::fit_to_screen(d);
    window_placement::place_over_owner(d);
    d->setFocus(Qt::OtherFocusReason);
    d->show();
    d->raise();
    d->activateWindow();
    return d;
}

}  // namespace

// Each opener uses its own slot in s, so dialogs of different kinds can be open together, but not
// two of one kind.
QDialog* open_gyojae_options_dialog(LayoutDialogSlots& s, QWidget* owner, LayoutOptionsOwner& holder) {
    return open_once<GyojaeOptionsDialog>(s.gyojae, owner, holder);
}
QDialog* open_munje_options_dialog(LayoutDialogSlots& s, QWidget* owner, LayoutOptionsOwner& holder) {
    return open_once<MunjeOptionsDialog>(s.munje, owner, holder);
}
QDialog* open_naeji_seosik_options_dialog(LayoutDialogSlots& s, QWidget* owner, LayoutOptionsOwner& holder) {
    return open_once<NaejiSeosikOptionsDialog>(s.naeji, owner, holder);
}
QDialog* open_margin_options_dialog(LayoutDialogSlots& s, QWidget* owner, LayoutOptionsOwner& holder) {
    return open_once<MarginOptionsDialog>(s.margin, owner, holder);
}
