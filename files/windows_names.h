// System names on Windows: bytes in the ANSI code page, which the wide
// functions take as UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace tessarine::platform {

std::wstring Widen(std::string_view ansi);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace tessarine::platform
