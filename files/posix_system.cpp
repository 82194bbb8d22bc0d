#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/system.h"

namespace tessarine {

namespace {

// `text` from the character set of the user's locale into UTF-8; as it is
// where that set is UTF-8 or the conversion fails.
std::string LocaleTextAsUtf8(std::string_view text) {
  const char* codeset = nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0) return std::string(text);
  const iconv_t converter = iconv_open("UTF-8", codeset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  // No character set the system's messages come in takes more than four
  // UTF-8 bytes per byte.
  std::string utf8(text.size() * 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* out = utf8.data();
  std::size_t outLeft = utf8.size();
  const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  if (!converted) return std::string(text);
  utf8.resize(utf8.size() - outLeft);
  return utf8;
}

}  // namespace

std::string SystemReason(int systemCode) { return LocaleTextAsUtf8(std::strerror(systemCode)); }

std::string ErrnoReason(int errnoValue) { return SystemReason(errnoValue); }

std::string SystemCodePageName() { return "UTF-8"; }

namespace platform {

std::string NameAsUtf8(const std::string& path) { return path; }

std::string NameForPeople(const std::string& path) { return path; }

bool IsMissing(int systemCode) { return systemCode == ENOENT || systemCode == ENOTDIR; }

// POSIX has no sharing modes: a file open elsewhere can still be replaced.
bool IsInUse(int) { return false; }

}  // namespace platform
}  // namespace tessarine
