// The last descriptors of files replaced since, closed off the thread that lets go of them:
// closing one frees the file's cached pages, which costs about as much as the save that
// replaced it. They are closed on the process's one releasing thread, in the order handed
// on, so the thread that lets go of one goes on at once.
//
// The releasing thread is started by the first descriptor handed on and is owned here: the
// program's end (`end`) waits for what was handed on and joins it. A descriptor handed on
// with no thread to be had, or once the end has passed, is closed by the thread handing it
// on. A child process made by fork() gets a releasing thread of its own.
#pragma once

#include <chrono>
#include <functional>

namespace deferred_release {

// Closes `fd` (ours, and nobody else's from now on) on the releasing thread; nothing for a
// negative one.
void close_later(int fd);

// The program's end: waits until `deadline` at the latest for what was handed on, then
// joins the releasing thread (let go when it still runs then: OwnedThread::join_until).
void end(std::chrono::steady_clock::time_point deadline);

// Tests: `seen` is called with each descriptor on the thread that closes it, just before
// it is closed.
void set_before_close_for_tests(std::function<void(int fd)> seen);

}  // namespace deferred_release
