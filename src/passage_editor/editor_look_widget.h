// The look shared by the passage editor's windows: the dark green panels, cream buttons and
// the amber check boxes and radio buttons, and the placing of a window over its owner.
#pragma once

#include <QString>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace passage_editor::look {

inline const QString kPanel = QStringLiteral("#2B3D2D");
inline const QString kCream = QStringLiteral("#FEF9E0");
inline const QString kAmber = QStringLiteral("#DDA15C");
inline const QString kAmberDark = QStringLiteral("#BB6C25");
inline const QString kChosenTab = QStringLiteral("#CA7900");

// The UI font family (the font handler's choice, else the toolkit's default).
QString ui_family();

// Black text on cream, amber under the pointer.
QPushButton* cream_button(const QString& text, const QString& family, int w, int h, int px, bool bold = true);
// "옵션": 35 × 20, size 11, black on #EFF3F0.
QPushButton* option_button(const QString& family);
// Cream text on the dark panel.
QLabel* panel_label(const QString& text, const QString& family, int px, bool bold = false);
QLabel* heading(const QString& text, const QString& family);  // "◼ …", bold 15
// 20 × 20 indicator, cream border, amber fill when on, darker amber under the pointer.
QCheckBox* check_box(const QString& text, const QString& family, int px = 12);
QRadioButton* radio_button(const QString& text, const QString& family, int px = 12);
// Grey look for a disabled indicator (the ending boxes under "수동 인식").
void set_indicator_enabled(QAbstractButton* b, bool enabled);

// The white tool text boxes: fixed size, word wrap, Tab moves on; no horizontal scroll bar,
// and a vertical one only when asked.
inline const QString kBoxBase = QStringLiteral("background-color: white; border: 1px solid #B4B4B4; border-radius: 4px;");
QPlainTextEdit* small_text_box(int w, int h, bool vertical_scroll);

}  // namespace passage_editor::look
