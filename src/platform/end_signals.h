// The signals that end a session (SIGTERM: the system or the session going down, `kill`;
// SIGHUP: the terminal or the session gone) turned into a call on the UI thread, where the
// program ends as it ends on any other road (the program's end list included). The handler
// itself only writes the signal's number into a pipe of ours (a self-pipe: nothing else is
// safe inside a signal handler); a QSocketNotifier on the pipe's other end reads it on the
// UI thread.
#pragma once

#include <functional>

namespace end_signals {

// From now on SIGTERM and SIGHUP call `on_signal` with the signal's number on the UI
// thread, once per signal delivered. Call once, on the UI thread, with the application
// object made; false (with the system's reason logged) when the pipe cannot be made.
bool call_on_end_signals(std::function<void(int signal)> on_signal);

}  // namespace end_signals
