// The one source of the platform's name, in each form a request or text asks for.
#pragma once

#include <QString>

namespace platform_names {

// "Windows", "MacOS", elsewhere the system's own name ("Linux"): the `os` of the single
// requests and the main frame's `os_name`.
QString system_name();

// "win32", "darwin", elsewhere the system's own identifier in lower case ("linux"): the `os`
// of the batch body.
QString platform_identifier();

// "Windows", "Mac", elsewhere the system's own name: the OS line of the support mail.
QString mail_system_name();

}  // namespace platform_names
