// A shared library opened on first use (dlopen) rather than linked, so that the program does
// not load it, and everything it pulls in, at start: the audio libraries and the PDF module
// serve a few windows only. It stays loaded for the rest of the process.
#pragma once

#include <QString>
#include <initializer_list>

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the first of `names` (file names the loader looks up, or paths) that loads.
    // False with the loader's reason in error().
    bool open(std::initializer_list<const char*> names);
    bool open_path(const QString& path);

    // Points `fn` at the function named `symbol`; false (error() names it) when the library
    // has none.
    template <typename F>
    bool bind(F& fn, const char* symbol) {
        void* p = address(symbol);
        fn = reinterpret_cast<F>(p);
        return p != nullptr;
    }

    bool is_open() const { return handle_ != nullptr; }
    const QString& error() const { return error_; }

private:
    void* address(const char* symbol);

    void* handle_ = nullptr;
    QString error_;
};
