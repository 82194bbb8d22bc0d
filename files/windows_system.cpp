/*
 * Turns Windows error codes and file names into text for messages, and tells which codes mean a
 * missing file or one in use. The system's wording comes as UTF-16 and is trimmed and converted to
 * UTF-8. A code without wording is reported by its number instead.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/system.h"
#include "files/windows_names.h"

namespace tessarine {

std::string SystemReason(int systemCode) {
  wchar_t* text = nullptr;
  // The system allocates the text and stores its address in `text`, hence the cast. On failure the
  // length is 0 and `text` stays null, which gives an empty view.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(systemCode), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring_view message(text, length);
  // The message's own line break goes; its full stop stays, as the system
  // words it, so that a report ending in one adds no second.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.remove_suffix(1);
  }
  std::string reason = platform::Utf8FromWide(message);
  // The view points into this buffer, so it is freed only after the conversion.
  LocalFree(text);
  if (reason.empty()) {
    char unknown[32];
    std::snprintf(unknown, sizeof unknown, "Unknown error 0x%08lx.", static_cast<unsigned long>(systemCode));
    reason = unknown;
  }
  return reason;
}

std::string ErrnoReason(int errnoValue) { return std::strerror(errnoValue); }

std::string SystemCodePageName() { return "code page " + std::to_string(GetACP()); }

namespace platform {

std::string NameAsUtf8(const std::string& path) { return Utf8FromWide(Widen(path)); }

std::string NameForPeople(const std::string& path) {
  std::string text = NameAsUtf8(path);
  // In UTF-8 the byte of '/' is never part of a longer character, so bytes can be replaced singly.
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

bool IsMissing(int systemCode) { return systemCode == ERROR_FILE_NOT_FOUND || systemCode == ERROR_PATH_NOT_FOUND; }

bool IsInUse(int systemCode) { return systemCode == ERROR_SHARING_VIOLATION || systemCode == ERROR_LOCK_VIOLATION; }

}  // namespace platform
}  // namespace tessarine
