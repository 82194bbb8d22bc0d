/*
 * Does the Windows side of the command line, where text crosses between UTF-8, the system's UTF-16
 * and the ANSI code page. Arguments come in as UTF-8; FileNameArgument turns one into an ANSI
 * name, while NamesExistingFile widens it and asks the system directly. Output goes to a console
 * as UTF-16 and to other streams in the ANSI code page.
 */
#include "cli/console.h"

#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include "files/windows_names.h"

namespace tessarine {

std::vector<std::string> CommandLineArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; i < count; ++i) arguments.push_back(platform::Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::string FileNameArgument(const std::string& argument) { return platform::AnsiName(argument); }

bool NamesExistingFile(const std::string& argument) {
  const DWORD attributes = GetFileAttributesW(platform::WideFromUtf8(argument).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RefusedByItsFolder(const FileFault&) { return false; }

Language MessageLanguage() { return GetACP() == 936 ? Language::kChinese : Language::kEnglish; }

void WriteConsoleText(std::FILE* stream, std::string_view text) {
  const std::wstring shown = platform::WideFromUtf8(text);
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  DWORD written = 0;
  // Fails for a file or a pipe, which then gets the ANSI bytes below.
  if (GetConsoleMode(handle, &mode)) {
    // What the stream still holds must come first.
    std::fflush(stream);
    if (WriteConsoleW(handle, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr)) return;
  }
  const std::string local = platform::AnsiFromWide(shown);
  std::fwrite(local.data(), 1, local.size(), stream);
}

void AttachParentConsole() {
  // Stops when there is a console window already, or when the parent has no console to attach to.
  if (GetConsoleWindow() != nullptr || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // Only the streams that were given nowhere to go: a redirection stands.
  const auto reopen = [](DWORD which, std::FILE* stream) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) std::freopen("CONOUT$", "w", stream);
  };
  reopen(STD_OUTPUT_HANDLE, stdout);
  reopen(STD_ERROR_HANDLE, stderr);
}

}  // namespace tessarine
