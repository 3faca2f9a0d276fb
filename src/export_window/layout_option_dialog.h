// What the four layout option dialogs ("교재제작 옵션", "문제 옵션", "내지 서식 옵션",
// "여백설정") share: controls bound live to the holder's variables, a snapshot taken at
// opening that "취소" and Escape put back, watchers that end with the dialog, the look, and
// the single-instance openers of the layout window.
#pragma once

#include <QDialog>
#include <QPointer>

#include "export_window/ui_var.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class LayoutOptionsOwner;

class LayoutOptionDialog : public QDialog {
    Q_OBJECT
public:
    void on_ok();      // "확인": close, the values stay
    void on_cancel();  // "취소", Escape: the snapshot back, close
    // the watchers this dialog has on the holder's variables (none once it has closed)
    std::size_t watcher_count() const { return watches_.size(); }

protected:
    LayoutOptionDialog(QWidget* owner, const QString& title);
    ~LayoutOptionDialog() override;

    // what the window's close box does: keep the values (the default) or put them back
    void set_close_box_restores(bool restores) { close_box_restores_ = restores; }
    void reject() override;  // Escape
    void closeEvent(QCloseEvent* e) override;
    virtual void before_close() {}

    // a panel "#B6C2B7" with corner radius 10 and a bold 16-point title, made in `parent` (the
    // dialog when none is given)
    QFrame* make_panel(const QString& title, QLabel** title_label = nullptr, QWidget* parent = nullptr);
    QPushButton* make_button(const QString& text, bool confirm);
    QCheckBox* make_check(const QString& text, int point_size);
    QRadioButton* make_radio(const QString& text, int point_size);

    void bind(QLineEdit* edit, UiVar<QString>& var);
    void bind(QCheckBox* box, UiVar<int>& var);
    void bind(QComboBox* combo, UiVar<QString>& var);
    void bind(QRadioButton* radio, UiVar<int>& var, int value);

    VarSnapshot snapshot_;
    WatchSet watches_;

private:
    void finish(bool restore);
    bool closing_ = false;
    bool close_box_restores_ = false;
};

// The open dialogs of a layout window, one of each kind at most.
struct LayoutDialogSlots {
    QPointer<QDialog> gyojae, munje, naeji, margin;
};

// Each opens its dialog over `owner` with the variables of `holder`, or, while one of that
// kind is open, brings the open one to the front. Returns the dialog.
QDialog* open_gyojae_options_dialog(LayoutDialogSlots& slots, QWidget* owner, LayoutOptionsOwner& holder);
QDialog* open_munje_options_dialog(LayoutDialogSlots& slots, QWidget* owner, LayoutOptionsOwner& holder);
QDialog* open_naeji_seosik_options_dialog(LayoutDialogSlots& slots, QWidget* owner, LayoutOptionsOwner& holder);
QDialog* open_margin_options_dialog(LayoutDialogSlots& slots, QWidget* owner, LayoutOptionsOwner& holder);
