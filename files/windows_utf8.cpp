#include <windows.h>

#include "files/utf8.h"
#include "files/windows_names.h"

namespace tessarine {

namespace {

constexpr UINT kGbk = 936;

// The bytes that can follow a lead byte in a GBK character.
bool IsTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

}  // namespace

std::string Utf8FromGbk(std::string_view gbk) {
  // A character at a time: bytes that make none give U+FFFD instead of
  // failing the whole text.
  std::wstring text;
  text.reserve(gbk.size());
  for (std::size_t at = 0; at < gbk.size();) {
    const auto lead = static_cast<unsigned char>(gbk[at]);
    if (lead < 0x80) {
      text += static_cast<wchar_t>(lead);
      ++at;
      continue;
    }
    const bool pair = IsDBCSLeadByteEx(kGbk, lead) && at + 1 < gbk.size() &&
                      IsTrailByte(static_cast<unsigned char>(gbk[at + 1]));
    const std::size_t length = pair ? 2 : 1;
    wchar_t unit = 0;
    const bool decoded =
        MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data() + at, static_cast<int>(length), &unit, 1) == 1;
    text += decoded ? unit : L'\uFFFD';
    at += length;
  }
  return platform::Utf8FromWide(text);
}

}  // namespace tessarine
