#include "files/windows_names.h"

#include <windows.h>

#include "files/file_error.h"

namespace tessarine::platform {

namespace {

std::wstring WideFrom(UINT codePage, std::string_view text) {
  // The system's call takes a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures and the second fills. With the size given, no closing zero is
  // counted.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string NarrowFrom(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // The last two arguments must be null for CP_UTF8, which also comes through here.
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

// Whether the ANSI code page has `text` without a stand-in: no "?", and no
// look-alike such as "a" for "ä".
bool AnsiHolds(std::wstring_view text) {
  // WideFrom turns malformed UTF-8 into U+FFFD, so this must come before the UTF-8 answer below,
  // which would accept it.
  if (text.find(L'\uFFFD') != std::wstring_view::npos) return false;
  // UTF-8 as the ANSI code page holds every character; the system takes no
  // stand-in flag for it.
  if (GetACP() == CP_UTF8) return true;
  BOOL usedStandIn = FALSE;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0,
                      nullptr, &usedStandIn);
  return !usedStandIn;
}

std::wstring_view FirstUnheldCharacter(std::wstring_view wide) {
  for (std::size_t at = 0; at < wide.size();) {
    // A surrogate pair is tested as one character, since either half alone would fail even where
    // the code page holds the whole. A high surrogate at the very end stands alone.
    const std::size_t length = IS_HIGH_SURROGATE(wide[at]) && at + 1 < wide.size() ? 2 : 1;
    const std::wstring_view character = wide.substr(at, length);
    if (!AnsiHolds(character)) return character;
    at += length;
  }
  return {};
}

}  // namespace

std::wstring Widen(std::string_view ansi) { return WideFrom(CP_ACP, ansi); }

std::wstring WideFromUtf8(std::string_view utf8) { return WideFrom(CP_UTF8, utf8); }

std::string Utf8FromWide(std::wstring_view wide) { return NarrowFrom(CP_UTF8, wide); }

std::string AnsiFromWide(std::wstring_view wide) { return NarrowFrom(CP_ACP, wide); }

std::string AnsiName(std::string_view name) {
  const std::wstring wide = WideFromUtf8(name);
  if (!AnsiHolds(wide)) {
    // For "aЖ" under code page 1252, "a" passes and the detail is "Ж", back in UTF-8 like the
    // path.
    throw FileError(FileFault{.operation = FileOperation::kUseName, .path = std::string(name),
                              .problem = FileProblem::kNameNotHeld,
                              .detail = Utf8FromWide(FirstUnheldCharacter(wide))});
  }
  return AnsiFromWide(wide);
}

}  // namespace tessarine::platform
