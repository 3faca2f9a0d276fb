// The permissions of a file this program writes under a temporary name and renames into
// place (a workbook, an exported document, an audio file). The temporary is made for the
// owner alone (0600); the finished file gets what the file it replaces had, or, new, the
// user's usual mode (0666 less the umask), as a new file of any other program.
#pragma once

#include <QString>
#include <sys/types.h>

namespace file_mode {

// The mode for a file about to be written at `target`.
mode_t for_target(const QString& target);

}  // namespace file_mode
