// A file name the window has as text, from its dialogs, as the system takes
// it: bytes in the local code page (files/path_rules.h).
#pragma once

#include <string>

class QString;

namespace tessarine {

// `path` in the local code page. Throws FileError naming the path when the
// code page has no character for one of its characters: such a name would
// reach the system with "?" or a look-alike in that place, and so name
// another file or none. The same for U+FFFD, which Qt gives in place of a
// name's bytes that are no text in the code page.
std::string LocalPath(const QString& path);

}  // namespace tessarine
