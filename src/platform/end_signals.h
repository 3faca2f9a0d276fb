// The signals that end a session (SIGTERM: the system or the session going down, `kill`;
// SIGHUP: the terminal or the session gone) turned into a call on the UI thread, where the
// program ends as it ends on any other road (the program's end list included). The handler
// itself only writes the signal's number into a pipe of ours (a self-pipe: nothing else is
// safe inside a signal handler); a QSocketNotifier on the pipe's other end reads it on the
// UI thread.
//
// The display going away ends the program too: the toolkit writes a warning and calls
// exit(1) right after it, so every static made since the end's exit handler was registered
// would be gone before that handler ran. The end runs where the warning is seen instead.
#pragma once

#include <functional>

namespace end_signals {

// From now on SIGTERM and SIGHUP call `on_signal` with the signal's number on the UI
// thread, once per signal delivered. Call once, on the UI thread, with the application
// object made; false (with the system's reason logged) when the pipe cannot be made.
bool call_on_end_signals(std::function<void(int signal)> on_signal);

// From now on the toolkit's warning that its display connection broke ("The X11 connection
// broke ...", written on the UI thread as its event dispatch finds the connection gone, just
// before its exit(1)) runs the program's end there and ends the process with status 1
// (ProgramEnd::end_process), everything the end uses still alive. Every other message goes
// on to the handler installed before. Call once, from main, with the application object made.
void end_when_the_display_goes();

}  // namespace end_signals
