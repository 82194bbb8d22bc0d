#include "cli/console.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tessarine {

namespace {

// The code sets of glibc's Chinese locales other than UTF-8: a terminal
// under one of them shows UTF-8 as garbage.
constexpr std::array<std::string_view, 3> kChineseCodeSets = {"GBK", "GB18030", "GB2312"};

// The length of the UTF-8 character that `bytes` starts with, or 0 when they
// start with none (a byte of another code set, say).
std::size_t Utf8CharacterLength(std::string_view bytes) {
  const auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // The range the second byte must lie in excludes overlong forms,
  // surrogates and what lies beyond U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || bytes.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t at = 2; at < length; ++at) {
    if (byte(at) < 0x80 || byte(at) > 0xBF) return 0;
  }
  return length;
}

// UTF-8 text in the code set of the user's Chinese locale, when the locale
// (set by the program's start) has one.
class ChineseLocaleText {
 public:
  ChineseLocaleText() {
    const std::string_view codeSet = nl_langinfo(CODESET);
    if (std::find(kChineseCodeSets.begin(), kChineseCodeSets.end(), codeSet) == kChineseCodeSets.end()) return;
    converter_ = iconv_open(codeSet.data(), "UTF-8");
  }
  ~ChineseLocaleText() {
    if (Converts()) iconv_close(converter_);
  }
  ChineseLocaleText(const ChineseLocaleText&) = delete;
  ChineseLocaleText& operator=(const ChineseLocaleText&) = delete;

  bool Converts() const { return converter_ != kNone; }

  // A character the code set lacks comes out as "?"; bytes that are no
  // UTF-8 pass as they are.
  std::string Convert(std::string_view text) const {
    // No character takes more than twice its UTF-8 bytes in these code sets.
    std::string out(text.size() * 2, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0 && iconv(converter_, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) {
      const std::size_t length = Utf8CharacterLength(std::string_view(in, inLeft));
      *to++ = length == 0 ? *in : '?';
      --outLeft;
      in += std::max<std::size_t>(length, 1);
      inLeft -= std::max<std::size_t>(length, 1);
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
  }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  iconv_t converter_ = kNone;
};

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

std::string FileNameArgument(const std::string& argument) { return argument; }

void WriteConsoleText(std::FILE* stream, std::string_view text) {
  static const ChineseLocaleText chinese;
  if (chinese.Converts()) {
    const std::string converted = chinese.Convert(text);
    std::fwrite(converted.data(), 1, converted.size(), stream);
  } else {
    std::fwrite(text.data(), 1, text.size(), stream);
  }
}

void ReleaseOwnConsole() {}

}  // namespace tessarine
