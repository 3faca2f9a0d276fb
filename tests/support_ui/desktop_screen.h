// The offscreen test screen is 800x800; windows fit themselves to the screen, so tests that
// check a window's desktop size stand a desktop screen in for it while they run.
#pragma once

#include <QRect>

#include "widgets/window_placement_widget.h"

namespace testing_support {

struct DesktopScreen {
    explicit DesktopScreen(const QRect& free_area = QRect(0, 0, 1920, 1040)) { window_placement::set_free_area_for_tests(free_area); }
    ~DesktopScreen() { window_placement::set_free_area_for_tests(QRect()); }
    DesktopScreen(const DesktopScreen&) = delete;
    DesktopScreen& operator=(const DesktopScreen&) = delete;
};

}  // namespace testing_support
