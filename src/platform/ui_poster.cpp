#include "platform/ui_poster.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <mutex>

void QtUiPoster::post(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void QtUiPoster::post_and_wait(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::BlockingQueuedConnection);
}

namespace {
std::mutex g_mutex;
std::shared_ptr<UiPoster>& current() {
    static std::shared_ptr<UiPoster> p = std::make_shared<QtUiPoster>();
    return p;
}
}  // namespace

UiPoster& ui_poster() {
    std::lock_guard lock(g_mutex);
    return *current();
}

void set_ui_poster(std::shared_ptr<UiPoster> poster) {
    std::lock_guard lock(g_mutex);
    current() = poster ? std::move(poster) : std::make_shared<QtUiPoster>();
}
