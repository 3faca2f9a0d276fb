#include "platform/file_mode.h"

#include <QFile>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace file_mode {

namespace {

// The process's umask. Read from /proc where it is shown: setting it to read it back would
// give a file another thread creates meanwhile no mask at all.
mode_t current_umask() {
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::strncmp(line, "Umask:", 6) == 0 && std::sscanf(line + 6, "%o", &mask) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

mode_t for_target(const QString& target) {
    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) == 0) return old.st_mode & 07777;
    return 0666 & ~current_umask();
}

}  // namespace file_mode
