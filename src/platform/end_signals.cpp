#include "platform/end_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtGlobal>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/errno_text.h"
#include "platform/log.h"
#include "platform/program_end.h"

namespace end_signals {

namespace {

int g_pipe[2] = {-1, -1};  // read end, write end

// The handler: one byte, the signal's number, into the pipe; errno as it was.
void on_end_signal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// The message handler before ours, handed every message (the log keeps why the program ended).
std::atomic<QtMessageHandler> g_previous_handler{nullptr};

// What the toolkit's xcb platform writes once its connection is gone, right before exit(1).
bool says_the_display_is_gone(QtMsgType type, const QString& message) {
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

// Qt calls no handler from inside a handler on the same thread (a message written by the
// end's steps goes straight to stderr), so the end runs here once.
void on_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (const QtMessageHandler previous = g_previous_handler.load()) previous(type, context, message);
    if (says_the_display_is_gone(type, message)) {
        logging::get(QString()).error(QStringLiteral("The display is gone: the program ends."));
        ProgramEnd::end_process(1);
    }
}

}  // namespace

void end_when_the_display_goes() {
    if (g_previous_handler.load()) return;
    g_previous_handler.store(qInstallMessageHandler(on_message));
}

bool call_on_end_signals(std::function<void(int signal)> on_signal) {
    if (g_pipe[0] >= 0) return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        logging::get(QString()).error(QStringLiteral("No pipe for the end signals: ") + errno_text(errno));
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [on_signal = std::move(on_signal)] {
        unsigned char bytes[16];
        ssize_t n;
        while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0)
            for (ssize_t i = 0; i < n; ++i) on_signal(bytes[i]);
    });
    struct sigaction action = {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    return true;
}

}  // namespace end_signals
