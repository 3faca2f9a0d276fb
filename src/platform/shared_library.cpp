/*
 * Opens a library with dlopen, resolving all its symbols at load (RTLD_NOW) and keeping them out
 * of the global namespace (RTLD_LOCAL). Once a handle is set it is kept, so any later open or
 * open_path returns true without loading anything. Each failure leaves the loader's reason in
 * error_.
 */
#include "platform/shared_library.h"

#include <QFile>
#include <dlfcn.h>

namespace {

QString last_dl_error() {
    const char* e = ::dlerror();
    return e ? QString::fromLocal8Bit(e) : QStringLiteral("알 수 없는 오류");
}

}  // namespace

bool SharedLibrary::open(std::initializer_list<const char*> names) {
    if (handle_) return true;
    QStringList reasons;
    for (const char* name : names) {
        handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            error_.clear();
            return true;
        }
        reasons << last_dl_error();
    }
    error_ = reasons.join(QStringLiteral("; "));
    return false;
}

bool SharedLibrary::open_path(const QString& path) {
    if (handle_) return true;
    handle_ = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) {
        error_.clear();
        return true;
    }
    error_ = last_dl_error();
    return false;
}

void* SharedLibrary::address(const char* symbol) {
    if (!handle_) return nullptr;
    ::dlerror();
    // The dlerror() call just above discards any stale error, so the reason read after a null
    // result belongs to this lookup.
    void* p = ::dlsym(handle_, symbol);
    if (!p) error_ = QStringLiteral("%1: %2").arg(QString::fromLatin1(symbol), last_dl_error());
    return p;
}
