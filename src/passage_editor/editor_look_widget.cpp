/*
 * Factory functions for the passage editor's styled widgets. Each builds a new widget with no
 * parent, fixes its size where asked, and sets a style sheet built from the look's colour
 * constants and a font family. Check boxes and radio buttons keep their pixel size in the
 * "tolvex_px" property so that set_indicator_enabled can later rebuild the same style sheet in
 * grey or in colour. The caller takes ownership by putting the widget into a layout or parent.
 */
#include "passage_editor/editor_look_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "widgets/appearance_widget.h"

namespace passage_editor::look {

QString ui_family() {
    const QString f = appearance::ui_font_family();
    // The font handler's family wins; an empty one falls back to the application's default font.
    return f.isEmpty() ? QApplication::font().family() : f;
}

QPushButton* cream_button(const QString& text, const QString& family, int w, int h, int px, bool bold) {
    auto* b = new QPushButton(text);
    b->setFixedSize(w, h);
    b->setCursor(Qt::PointingHandCursor);
    // The arguments fill the markers in order: %1 cream background, %2 family, %3 pixel size, %4
    // bold or normal weight, %5 amber hover background.
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black; border: none; border-radius: 6px;"
                                    " font-family: '%2'; font-size: %3px; font-weight: %4; padding: 0px; }"
                                    "QPushButton:hover { background-color: %5; }")
                         .arg(kCream, family, QString::number(px), bold ? QStringLiteral("bold") : QStringLiteral("normal"),
                              kAmber));
    return b;
}

QPushButton* option_button(const QString& family) {
    auto* b = new QPushButton(QStringLiteral("옵션"));
    b->setFixedSize(35, 20);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: #EFF3F0; color: black; border: none; border-radius: 4px;"
                                    " font-family: '%1'; font-size: 11px; padding: 0px; }"
                                    "QPushButton:hover { background-color: %2; }")
                         .arg(family, kAmber));
    return b;
}

QLabel* panel_label(const QString& text, const QString& family, int px, bool bold) {
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; font-family: '%2'; font-size: %3px;"
                                    " font-weight: %4; }")
                         .arg(kCream, family, QString::number(px), bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    return l;
}

QLabel* heading(const QString& text, const QString& family) { return panel_label(text, family, 15, true); }

namespace {
// Builds one style sheet for both indicator kinds: enabled uses a cream border and amber fill,
// disabled uses grey for both, and the hover border then equals the plain border, so hovering
// changes nothing. Radius 10px on a 16px box with a 2px border draws a circle for radio buttons;
// 4px gives the check box its rounded square.
QString indicator_style(const QString& kind, const QString& family, int px, bool enabled, bool round) {
    const QString border = enabled ? kCream : QStringLiteral("#8A8A8A");
    const QString fill = enabled ? kAmber : QStringLiteral("#8A8A8A");
    const QString radius = round ? QStringLiteral("10px") : QStringLiteral("4px");
    return QStringLiteral("%1 { color: %2; background: transparent; font-family: '%3'; font-size: %4px; spacing: 6px; }"
                          "%1::indicator { width: 16px; height: 16px; border: 2px solid %5; border-radius: %6;"
                          " background: transparent; }"
                          "%1::indicator:hover { border-color: %7; }"
                          "%1::indicator:checked { background-color: %8; }"
                          "%1:disabled { color: #8A8A8A; }")
        .arg(kind, kCream, family, QString::number(px), border, radius, enabled ? kAmberDark : border, fill);
}
}  // namespace

QCheckBox* check_box(const QString& text, const QString& family, int px) {
    auto* c = new QCheckBox(text);
    // The size is remembered on the widget because set_indicator_enabled gets only the button, not
    // the px it was built with.
    c->setProperty("tolvex_px", px);
    c->setStyleSheet(indicator_style(QStringLiteral("QCheckBox"), family, px, true, false));
    return c;
}

QRadioButton* radio_button(const QString& text, const QString& family, int px) {
    auto* r = new QRadioButton(text);
    r->setProperty("tolvex_px", px);
    r->setStyleSheet(indicator_style(QStringLiteral("QRadioButton"), family, px, true, true));
    return r;
}

void set_indicator_enabled(QAbstractButton* b, bool enabled) {
    // Anything that is not a radio button gets the QCheckBox selectors.
    const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
    // A button never given the property reads 0 here, and the size then falls back to 12 below;
    // the family is taken from ui_family(), not from the one the button was built with.
    const int px = b->property("tolvex_px").toInt();
    b->setEnabled(enabled);
    b->setStyleSheet(indicator_style(radio ? QStringLiteral("QRadioButton") : QStringLiteral("QCheckBox"),
                                     ui_family(), px ? px : 12, enabled,
                                     radio));
}

QPlainTextEdit* small_text_box(int w, int h, bool vertical_scroll) {
    auto* b = new QPlainTextEdit;
    b->setFixedSize(w, h);
    b->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves focus to the next widget instead of typing a tab character.
    b->setTabChangesFocus(true);
    b->document()->setDocumentMargin(2);
    b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without the flag, the vertical bar keeps Qt's default and appears only when the text
    // overflows.
    if (!vertical_scroll) b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return b;
}

}  // namespace passage_editor::look
