// Objects whose destruction takes long and that nobody waits for: the last descriptor of a
// file replaced since (closing it frees the file's cached pages, which costs about as much
// as the save that replaced it). Handed on here, they are destroyed on the process's one
// releasing thread, in the order handed on, so the thread that lets go of one goes on at
// once.
//
// The releasing thread is started by the first object handed on and is owned here: the
// program's end (`end`) waits for what was handed on and joins it. An object handed on
// with no thread to be had, or once the end has passed, is destroyed by the thread handing
// it on. A child process made by fork() gets a releasing thread of its own.
#pragma once

#include <chrono>
#include <memory>
#include <utility>

namespace deferred_release {

// Destroys what `object` holds on the releasing thread.
void hand_on(std::shared_ptr<void> object);
template <class T>
void hand_on(T object) {
    hand_on(std::shared_ptr<void>(std::make_shared<T>(std::move(object))));
}

// The program's end: waits until `deadline` at the latest for what was handed on, then
// joins the releasing thread (let go when it still runs then: OwnedThread::join_until).
void end(std::chrono::steady_clock::time_point deadline);

}  // namespace deferred_release
