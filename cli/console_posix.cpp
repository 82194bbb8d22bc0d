#include "cli/console.h"

#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "files/file_error.h"

namespace tessarine {

namespace {

// The code sets of glibc's Chinese locales other than UTF-8: a terminal
// under one of them shows UTF-8 as garbage.
constexpr std::array<std::string_view, 3> kChineseCodeSets = {"GBK", "GB18030", "GB2312"};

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

bool NamesExistingFile(const std::string& argument) {
  struct stat status;
  return stat(argument.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

void WriteConsoleText(std::FILE* stream, std::string_view text) {
  static const ChineseLocaleText chinese;
  if (chinese.Converts()) {
    const std::string converted = chinese.Convert(text);
    std::fwrite(converted.data(), 1, converted.size(), stream);
  } else {
    std::fwrite(text.data(), 1, text.size(), stream);
  }
}

void AttachParentConsole() {}

}  // namespace tessarine
