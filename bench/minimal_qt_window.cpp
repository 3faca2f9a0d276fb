// The anchor of the start-up row: a minimal Qt Widgets program that shows one window and
// quits at the first idle turn of its event loop.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1200, 800);
    window.show();
    QTimer::singleShot(0, &window, &QWidget::close);
    return app.exec();
}
