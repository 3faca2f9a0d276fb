// The process-start floor of the whole-process rows of bench/compare.sh: a program that links
// the same Qt modules as the one measured and returns at once (built twice: Qt Core alone,
// and Qt Widgets with Gui and Core), so that what is ours in a whole-process figure shows.
#ifdef TOLVEX_FLOOR_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

int main() {
    // one use of each module, so that the linker keeps it (--as-needed)
#ifdef TOLVEX_FLOOR_WIDGETS
    const void* volatile used = &QApplication::staticMetaObject;
#else
    const void* volatile used = &QCoreApplication::staticMetaObject;
#endif
    return used ? 0 : 1;
}
