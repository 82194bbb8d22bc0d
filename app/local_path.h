// A file name the window has as text, from its dialogs, as the system takes
// it: bytes in the local code page (files/path_rules.h).
#pragma once

#include <string>

class QString;
class QUrl;

namespace tessarine {

// `path` in the local code page. Throws FileError naming the path when the
// code page has no character for one of its characters: such a name would
// reach the system with "?" or a look-alike in that place, and so name
// another file or none. The same for U+FFFD, which Qt gives in place of a
// name's bytes that are no text in the code page.
std::string LocalPath(const QString& path);

// A name the program was given as bytes, from its arguments or a dropped
// file's URL, as the system takes it: on Windows those bytes are UTF-8 and
// become the local code page as LocalPath says; elsewhere they are the
// system's name already, whatever they are (a GBK name unpacked from a
// Windows zip), and pass unchanged.
std::string LocalPathOfGivenName(const std::string& given);

// The given name (LocalPathOfGivenName) of the file a "file:" URL names.
// Its path carries the name's bytes percent-encoded, so a name that is no
// UTF-8 keeps them, where the URL's text would have U+FFFD.
std::string GivenNameOfUrl(const QUrl& url);

}  // namespace tessarine
