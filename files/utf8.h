// UTF-8, the text every message is built in, from what the program reads.
#pragma once

#include <string>
#include <string_view>

namespace tessarine {

// `gbk`, declaration text, as UTF-8. Bytes that make no GBK character give
// U+FFFD each and are never read as another character; a lead byte before a
// byte that cannot follow it is one such, and the byte after it is read on
// its own. Each system decodes with its own converter: iconv on Linux
// (posix_utf8.cpp), code page 936 on Windows (windows_utf8.cpp).
std::string Utf8FromGbk(std::string_view gbk);

// The UTF-8 bytes of the character `code`; U+FFFD's for a code that is no
// character (a surrogate, or past U+10FFFF).
std::string Utf8FromCode(char32_t code);

}  // namespace tessarine
