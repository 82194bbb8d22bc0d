#include "cli/console.h"

#include <io.h>
#include <windows.h>

#include <QString>
#include <shellapi.h>

#include "merge/local_path.h"

namespace tessarine {

std::vector<std::string> CommandLineArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; i < count; ++i) arguments.push_back(QString::fromWCharArray(wide[i]).toStdString());
  LocalFree(wide);
  return arguments;
}

std::string FileNameArgument(const std::string& argument) { return LocalPath(QString::fromStdString(argument)); }

void WriteConsoleText(std::FILE* stream, std::string_view text) {
  const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(handle, &mode)) {
    // What the stream still holds must come first.
    std::fflush(stream);
    if (WriteConsoleW(handle, shown.utf16(), static_cast<DWORD>(shown.size()), &written, nullptr)) return;
  }
  const QByteArray local = shown.toLocal8Bit();
  std::fwrite(local.constData(), 1, static_cast<std::size_t>(local.size()), stream);
}

void ReleaseOwnConsole() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

}  // namespace tessarine
