#include <iconv.h>

#include <cerrno>

#include "files/utf8.h"

namespace tessarine {

namespace {

constexpr std::string_view kReplacement = "\uFFFD";

}  // namespace

std::string Utf8FromGbk(std::string_view gbk) {
  const iconv_t converter = iconv_open("UTF-8", "GBK");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(gbk);
  std::string utf8;
  // A GBK character takes at most three UTF-8 bytes, and U+FFFD for one byte.
  char buffer[4096];
  char* in = const_cast<char*>(gbk.data());
  std::size_t inLeft = gbk.size();
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const bool stopped = iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1);
    utf8.append(buffer, static_cast<std::size_t>(out - buffer));
    // A full buffer goes on; bytes that make no character, or that end the
    // text unfinished, give U+FFFD for their first byte.
    if (stopped && errno != E2BIG) {
      utf8 += kReplacement;
      ++in;
      --inLeft;
    }
  }
  iconv_close(converter);
  return utf8;
}

}  // namespace tessarine
