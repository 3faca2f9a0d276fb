/*
 * Keeps the appearance mode and the desktop-dark probe behind one mutex, and works out from them
 * the appearance in effect and the text-box colours. set_appearance_mode reduces any text to one
 * of three names, and current_appearance asks the probe only when the mode is "System".
 */
#include "core/ui_theme.h"

#include <mutex>

namespace ui_theme {

namespace {
std::mutex g_mutex;
QString g_mode = QStringLiteral("System");
std::function<bool()> g_probe;
}  // namespace

void set_appearance_mode(const QString& mode) {
    std::lock_guard lock(g_mutex);
    // The match ignores case, so "DARK" gives "Dark". Any other text, the empty string included,
    // falls back to "System".
    if (mode.compare(QStringLiteral("dark"), Qt::CaseInsensitive) == 0)
        g_mode = QStringLiteral("Dark");
    else if (mode.compare(QStringLiteral("light"), Qt::CaseInsensitive) == 0)
        g_mode = QStringLiteral("Light");
    else
        g_mode = QStringLiteral("System");
}

QString get_appearance_mode() {
    std::lock_guard lock(g_mutex);
    return g_mode;
}

void set_system_dark_probe(std::function<bool()> probe) {
    std::lock_guard lock(g_mutex);
    g_probe = std::move(probe);
}

QString current_appearance() {
    QString mode;
    std::function<bool()> probe;
    {
        std::lock_guard lock(g_mutex);
        mode = g_mode;
        probe = g_probe;
    }
    if (mode != QStringLiteral("System")) return mode;
    // With no probe installed, "System" resolves to "Light".
    return probe && probe() ? QStringLiteral("Dark") : QStringLiteral("Light");
}

TextWidgetColors get_text_widget_colors() {
    if (current_appearance() == QStringLiteral("Dark")) return {QStringLiteral("#2b2b2b"), QStringLiteral("white")};
    return {QStringLiteral("white"), QStringLiteral("black")};
}

QString dark_bar_check_box_style() {
    return QStringLiteral(
        "QCheckBox { color: #FEF9E0; background: transparent; }"
        "QCheckBox::indicator { width: 18px; height: 18px; border: 2px solid #DDA15C; border-radius: 4px;"
        " background-color: transparent; }"
        "QCheckBox::indicator:hover { border-color: #BB6C25; }"
        "QCheckBox::indicator:checked { background-color: #DDA15C; }"
        "QCheckBox::indicator:checked:hover { background-color: #BB6C25; }");
}

}  // namespace ui_theme
