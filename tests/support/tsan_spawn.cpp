// ThreadSanitizer builds of the tests only (tests/CMakeLists.txt adds this file to every test
// executable when TOLVEX_SANITIZE=thread).
//
// QProcess starts a child the way vfork does: clone(CLONE_VM | CLONE_VFORK) on a stack of its
// own, the child sharing the parent's memory until it calls exec. TSan's clone interceptor
// treats every clone as a fork and runs its after-fork bookkeeping in the child, which with a
// shared address space lands in the parent's own state: gcc's runtime then believes the
// parent has forked while multi-threaded and kills it at the next thread it starts
// ("starting new threads after multi-threaded fork is not supported"); clang's fails a check
// at once. Either way a test dies at its first child process (python's read-back, the
// stand-in server).
//
// Such a child only execs (or exits); there is nothing in it for TSan to watch, so its clone
// goes straight to the C library. Every other clone takes TSan's interceptor as before.
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>

extern "C" {

// TSan's own clone (gcc's and clang's runtimes both export it under this name).
int __interceptor_clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) __attribute__((weak));

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list ap;
    va_start(ap, arg);
    auto* parent_tid = va_arg(ap, pid_t*);
    void* tls = va_arg(ap, void*);
    auto* child_tid = va_arg(ap, pid_t*);
    va_end(ap);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    if ((flags & (CLONE_VM | CLONE_VFORK)) != (CLONE_VM | CLONE_VFORK) && __interceptor_clone)
        return __interceptor_clone(fn, stack, flags, arg, parent_tid, tls, child_tid);
    static const Clone libc_clone = [] {
        void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        auto* f = libc ? reinterpret_cast<Clone>(dlsym(libc, "clone")) : nullptr;
        if (!f) {
            std::fputs("tsan_spawn: the C library's clone is not to be found\n", stderr);
            std::abort();
        }
        return f;
    }();
    return libc_clone(fn, stack, flags, arg, parent_tid, tls, child_tid);
}

}  // extern "C"
