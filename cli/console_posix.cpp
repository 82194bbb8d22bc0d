#include "cli/console.h"

#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <string>

#include "files/file_error.h"

namespace tessarine {

namespace {

// UTF-8 text in the code set of the user's locale (set by the program's
// start), when it has one other than UTF-8. The C and POSIX locales' ASCII
// says nothing of the terminal: their text goes as it is.
class LocaleText {
 public:
  LocaleText() {
    const std::string codeSet = nl_langinfo(CODESET);
    if (codeSet == "UTF-8" || codeSet == "ANSI_X3.4-1968") return;
    converter_ = iconv_open((codeSet + "//TRANSLIT").c_str(), "UTF-8");
  }
  ~LocaleText() {
    if (Converts()) iconv_close(converter_);
  }
  LocaleText(const LocaleText&) = delete;
  LocaleText& operator=(const LocaleText&) = delete;

  bool Converts() const { return converter_ != kNone; }

  // A character the code set lacks comes out transliterated or as "?";
  // bytes that are no UTF-8 pass as they are.
  std::string Convert(std::string_view text) const {
    std::string out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    std::size_t done = 0;  // bytes of `out` written
    while (inLeft > 0) {
      char* to = out.data() + done;
      std::size_t outLeft = out.size() - done;
      const bool failed = iconv(converter_, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1);
      done = static_cast<std::size_t>(to - out.data());
      if (!failed) break;
      if (errno == E2BIG || outLeft < 4) {
        out.resize(out.size() * 2);
        continue;
      }
      const std::size_t length = Utf8CharacterLength(std::string_view(in, inLeft));
      out[done++] = length == 0 ? *in : '?';
      in += std::max<std::size_t>(length, 1);
      inLeft -= std::max<std::size_t>(length, 1);
    }
    out.resize(done);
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

bool RefusedByItsFolder(const FileFault& fault) {
  const int code = fault.systemCode;
  return fault.operation == FileOperation::kCreate && fault.problem == FileProblem::kSystem &&
         (code == EACCES || code == EPERM || code == EROFS);
}

Language MessageLanguage() {
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  return messages != nullptr && std::string_view(messages).starts_with("zh") ? Language::kChinese : Language::kEnglish;
}

void WriteConsoleText(std::FILE* stream, std::string_view text) {
  static const LocaleText local;
  if (local.Converts()) {
    const std::string converted = local.Convert(text);
    std::fwrite(converted.data(), 1, converted.size(), stream);
  } else {
    std::fwrite(text.data(), 1, text.size(), stream);
  }
}

void AttachParentConsole() {}

}  // namespace tessarine
