// System names on Windows: bytes in the ANSI code page, which the wide
// functions take as UTF-16; and the UTF-8 the program's texts are built in.
#pragma once

#include <string>
#include <string_view>

namespace tessarine::platform {

std::wstring Widen(std::string_view ansi);
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// `wide` in the ANSI code page, "?" for what it lacks: for text to read.
std::string AnsiFromWide(std::wstring_view wide);

// The system's name for the file that UTF-8 `name` names. Throws FileError
// naming it and the first character the ANSI code page lacks, or U+FFFD:
// such a name would reach the system with "?" or a look-alike there, and so
// name another file or none.
std::string AnsiName(std::string_view name);

}  // namespace tessarine::platform
