// What the shared code needs to know of the system, one implementation per
// platform (posix_system.cpp, windows_system.cpp).
#pragma once

#include <string>

namespace tessarine::platform {

// A system name decoded to UTF-8 as far as it decodes: on Linux the bytes as
// they are, on Windows the ANSI code page's characters.
std::string NameAsUtf8(const std::string& path);

// NameAsUtf8 with the separators people know on the system: "\" for "/"
// on Windows.
std::string NameForPeople(const std::string& path);

// Whether the system's code says the file does not exist, or that another
// program holds it open without sharing it.
bool IsMissing(int systemCode);
bool IsInUse(int systemCode);

}  // namespace tessarine::platform
