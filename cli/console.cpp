/*
 * Brings the program's arguments into Qt strings and writes UTF-8 text so that a Windows console
 * shows it as Unicode, while a file or pipe there gets the local 8-bit encoding. Elsewhere the
 * bytes go out as they came.
 */
#include "cli/console.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#endif

namespace tessarine {

QStringList CommandLineArguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  QStringList arguments;
#ifdef _WIN32
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; i < count; ++i) arguments << QString::fromWCharArray(wide[i]);
  LocalFree(wide);
#else
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
#endif
  return arguments;
}

void WriteConsoleText(std::FILE* stream, std::string_view text) {
#ifdef _WIN32
  const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  DWORD written = 0;
  // GetConsoleMode succeeds only on a console, so a redirected stream takes the byte path below,
  // as does a failed WriteConsoleW.
  if (GetConsoleMode(handle, &mode)) {
    // What the stream still holds must come first.
    std::fflush(stream);
    if (WriteConsoleW(handle, shown.utf16(), static_cast<DWORD>(shown.size()), &written, nullptr)) return;
  }
  const QByteArray local = shown.toLocal8Bit();
  std::fwrite(local.constData(), 1, static_cast<std::size_t>(local.size()), stream);
#else
  std::fwrite(text.data(), 1, text.size(), stream);
#endif
}

void ReleaseOwnConsole() {
#ifdef _WIN32
  DWORD processes[2];
  // A count of 1 means this process is alone on the console; a shell that started it would make it
  // 2.
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
#endif
}

}  // namespace tessarine
