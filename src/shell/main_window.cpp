#include "shell/main_window.h"

#include "shell/app_state.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(state::app_title());
    resize(1200, 800);
}
