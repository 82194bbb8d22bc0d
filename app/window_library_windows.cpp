/*
 * Takes the window library from the folder of the running program's file, loads it and looks up
 * its entry. The module handle is never released, so the returned pointer stays valid while the
 * process runs. When loading or lookup fails the result is null.
 */
#include <windows.h>

#include <iterator>

#include "app/window_library.h"
#include "files/file_error.h"
#include "files/windows_names.h"

namespace tessarine {

namespace {

std::string LastErrorText(std::string_view what) {
  return std::string(what) + ": " + SystemReason(static_cast<int>(GetLastError()));
}

}  // namespace

std::string DisplayProblem() { return {}; }

RunWindowFunction LoadWindowEntry(std::string& error) {
  wchar_t program[32768];
  const DWORD length = GetModuleFileNameW(nullptr, program, static_cast<DWORD>(std::size(program)));
  const std::wstring_view path(program, length);
  const std::wstring library =
      std::wstring(path.substr(0, path.find_last_of(L"\\/") + 1)) + platform::WideFromUtf8(TESSARINE_WINDOW_LIBRARY);
  const HMODULE module = LoadLibraryW(library.c_str());
  if (module == nullptr) {
    error = LastErrorText(platform::Utf8FromWide(library));
    return nullptr;
  }
  // A FARPROC takes no arguments: the entry's own type is the export's.
  const auto entry = reinterpret_cast<void*>(GetProcAddress(module, kRunWindowSymbol));
  if (entry == nullptr) error = LastErrorText(kRunWindowSymbol);
  return reinterpret_cast<RunWindowFunction>(entry);
}

}  // namespace tessarine
