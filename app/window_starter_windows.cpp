// The console front end, tessarine.com: the command line itself, and for
// the window the window's program, tessarine.exe beside it, started with the
// same arguments and left to run on its own, as a shell leaves any window.
#include <windows.h>

#include <algorithm>
#include <iterator>

#include "app/window_library.h"
#include "cli/console.h"
#include "files/file_error.h"
#include "files/windows_names.h"

namespace tessarine {

namespace {

// The command line after the program's name, as the system gave it: the
// name is quoted or ends at the first blank.
std::wstring_view ArgumentsAfterProgram(std::wstring_view commandLine) {
  std::size_t end = 0;
  if (commandLine.starts_with(L'"')) {
    end = commandLine.find(L'"', 1);
    end = end == std::wstring_view::npos ? commandLine.size() : end + 1;
  } else {
    end = std::min(commandLine.find_first_of(L" \t"), commandLine.size());
  }
  return commandLine.substr(end);
}

}  // namespace

int OpenWindow(int, char**, const std::vector<std::string>&) {
  wchar_t self[32768];
  const DWORD length = GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
  std::wstring program(self, length);
  program.replace(program.rfind(L'.'), std::wstring::npos, L".exe");
  std::wstring commandLine = L"\"" + program + L"\"" + std::wstring(ArgumentsAfterProgram(GetCommandLineW()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // No standard handles at all, rather than copies of this program's: a
  // pipe from a script that started it would stay open as long as the
  // window, and the script's reader wait for it.
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    WriteConsoleText(stderr, "tessarine: cannot open the main window: " + platform::Utf8FromWide(program) + ": " +
                                 SystemReason(static_cast<int>(GetLastError())) + "\n");
    return 1;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return 0;
}

}  // namespace tessarine
