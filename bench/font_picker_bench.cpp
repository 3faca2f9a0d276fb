// The font picker with every family installed on this machine: opening its list (all rows
// built) and one filtering key, beside the anchor, a plain QComboBox popup over the same
// families. Run under a display (xvfb-run) or QT_QPA_PLATFORM=offscreen:
//   build/bin/font_picker_bench [rounds]
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "export_window/searchable_font_combo_box_widget.h"
#include "export_window/thumbnail_popup_window.h"

namespace {
// For an even count this takes the upper of the two middle values; with 4 values it takes index 2.
// rounds is at least 1, so the vector is never empty here.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A zero, negative or non-numeric argument gives 1 round, since atoi returns 0 for text.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QStringList families = ThumbnailPopupWindow::list_system_fonts();

    QWidget host;
    host.resize(400, 200);
    // Starts on the first family, or on an empty string when the machine lists none.
    UiVar<QString> var = families.isEmpty() ? QString() : families.front();
    SearchableFontComboBox::Options o;
    o.variable = &var;
    o.values = families;
    // Both widgets have host as their parent and are deleted with it.
    auto* picker = new SearchableFontComboBox(&host, o);
    auto* combo = new QComboBox(&host);
    combo->addItems(families);
    combo->move(0, 60);
    host.show();
    // Lets the show and first layout finish before any timing starts.
    QApplication::processEvents();

    std::vector<double> open_ms, key_ms, anchor_ms;
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        // Clears the entry so each open lists every family and not the previous round's "N"
        // filter.
        picker->entry()->clear();
        t.start();
        picker->open_dropdown();
        QApplication::processEvents();
        open_ms.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, QStringLiteral("N"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_N, Qt::NoModifier, QStringLiteral("N"));
        // Both events go straight to the entry. The processEvents after them keeps any queued
        // filtering work inside the timed span.
        QApplication::sendEvent(picker->entry(), &press);
        QApplication::sendEvent(picker->entry(), &release);
        QApplication::processEvents();
        key_ms.push_back(t.nsecsElapsed() / 1e6);
        // Closing the picker before the anchor's popup leaves each measure starting from the same
        // state.
        picker->close_dropdown();
        QApplication::processEvents();

        t.start();
        combo->showPopup();
        QApplication::processEvents();
        anchor_ms.push_back(t.nsecsElapsed() / 1e6);
        combo->hidePopup();
        QApplication::processEvents();
    }
    const double open = median(open_ms), key = median(key_ms), anchor = median(anchor_ms);
    std::printf("font families: %lld (rounds %d, medians)\n", static_cast<long long>(families.size()), rounds);
    std::printf("picker list open:      %8.2f ms   (aim < 300 ms)\n", open);
    std::printf("one filtering key:     %8.2f ms   (aim < 30 ms)\n", key);
    std::printf("anchor QComboBox popup:%8.2f ms\n", anchor);
    // Without the guard, an anchor median of zero would make this ratio divide by zero.
    std::printf("ratio open / anchor:   %8.2f\n", anchor > 0 ? open / anchor : 0.0);
    std::printf("ratio key / anchor:    %8.2f\n", anchor > 0 ? key / anchor : 0.0);
    return 0;
}
