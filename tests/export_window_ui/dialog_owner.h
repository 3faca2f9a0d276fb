// The owner the layout option dialogs are opened on in their tests: the window's variables,
// a given font list and no gallery.
#pragma once

#include <QWidget>

#include "export_window/layout_option_dialog.h"
#include "export_window/layout_options_owner.h"

// Test owner for the layout option dialogs: a top-level 600 x 300 widget implementing
// LayoutOptionsOwner with real option variables built from the given default font, the caller's
// ExportLayoutState held by reference, and the given font list. The selection, highlight and
// delete members do nothing or return empty strings, saving always reports success, and last_state
// is an object kept here that starts empty. The open_* methods forward to the free dialog
// functions with this widget as parent and owner, plus slots_. The destructor deletes direct
// children first, so the dialogs go before the variables they watch.
class DialogOwner : public QWidget, public LayoutOptionsOwner {
public:
    DialogOwner(ExportLayoutState& margins, QStringList fonts, QString default_font)
        : QWidget(nullptr, Qt::Window), margins_(margins), fonts_(std::move(fonts)),
          default_font_(std::move(default_font)), vars_(default_font_) {
        resize(600, 300);
    }
    ~DialogOwner() override {
        // the dialogs and their font pickers watch this owner's variables: they go first
        qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
    }

    QString last_clicked_button() const override { return {}; }
    void set_last_clicked_button(const QString&) override {}
    QString first_button() const override { return {}; }
    void set_first_button(const QString&) override {}
    ojson& last_state() override { return state_; }
    void highlight_last_clicked_button(const QString&) override {}
    bool save_preset_last_state_to_file(const ojson&) override { return true; }
    void delete_book_cover(const QString&, const QString&) override {}
    LayoutOptionVars& option_vars() override { return vars_; }
    ExportLayoutState& margin_vars() override { return margins_; }
    QStringList fonts() const override { return fonts_; }
    QString default_font() const override { return default_font_; }

    QDialog* open_gyojae_options_dialog() { return ::open_gyojae_options_dialog(slots_, this, *this); }
    QDialog* open_munje_options_dialog() { return ::open_munje_options_dialog(slots_, this, *this); }
    QDialog* open_naeji_seosik_options_dialog() { return ::open_naeji_seosik_options_dialog(slots_, this, *this); }
    QDialog* open_margin_options_dialog() { return ::open_margin_options_dialog(slots_, this, *this); }

private:
    ExportLayoutState& margins_;
    QStringList fonts_;
    QString default_font_;
    // Declared after default_font_, so it is built from the font already set.
    LayoutOptionVars vars_;
    ojson state_ = ojson::object();
    LayoutDialogSlots slots_;
};
