// The review window's two per-user files, read and written whole through JsonStore:
// font_size.json {"font_size"} and window_size.json {"width", "height"}. A missing or
// unreadable file, or a missing or unusable key, gives the default.
#pragma once

#include <QString>

namespace review {

inline constexpr int kDefaultFontSize = 12;
inline constexpr int kDefaultWidth = 1250;
inline constexpr int kDefaultHeight = 680;

QString font_size_file();    // ~/.my_application_data/font_size.json
QString window_size_file();  // ~/.my_application_data/window_size.json

int load_font_size();
bool save_font_size(int size);

struct WindowSize {
    int width = kDefaultWidth;
    int height = kDefaultHeight;
};
WindowSize load_window_size();
bool save_window_size(int width, int height);

}  // namespace review
