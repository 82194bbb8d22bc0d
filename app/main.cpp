// Project1: the program's start. With arguments it is the command line,
// which needs no display and loads nothing of the window; without, it loads
// the window's library from beside the program and runs the main window.
#include <QtGlobal>

#include "cli/command_line.h"
#include "cli/console.h"

#ifdef TESSARINE_WITH_WINDOW
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <iterator>

#include "app/window_entry.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#endif

namespace {

#ifdef TESSARINE_WITH_WINDOW
// The folder this program was started from, whatever the current folder and
// however it was found on the PATH.
QString ProgramFolder() {
#ifdef Q_OS_WIN
  wchar_t path[32768];
  const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  return QFileInfo(QString::fromWCharArray(path, static_cast<qsizetype>(length))).absolutePath();
#else
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
#endif
}

// Whether there is a display to open the window on. On Linux the window
// system's plugins need the X server or Wayland compositor that DISPLAY or
// WAYLAND_DISPLAY names, and Qt aborts without one; a platform that
// QT_QPA_PLATFORM chooses (offscreen, say) is Qt's to check.
bool DisplayFound() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

int RunWindow(int argc, char** argv) {
  if (!DisplayFound()) {
    tessarine::WriteConsoleText(stderr,
                                "tessarine: no display found to open the main window on (neither DISPLAY nor "
                                "WAYLAND_DISPLAY is set)\n"
                                "The commands need none: see 'tessarine --help'.\n");
    return 1;
  }
  // Never unloaded: the window's code runs until the program ends.
  QLibrary library(ProgramFolder() + QStringLiteral("/" TESSARINE_WINDOW_LIBRARY));
  const auto run = reinterpret_cast<tessarine::RunWindowFunction>(library.resolve(tessarine::kRunWindowSymbol));
  if (run == nullptr) {
    tessarine::WriteConsoleText(
        stderr, "tessarine: cannot open the main window: " + library.errorString().toStdString() + "\n");
    return 1;
  }
  return run(&argc, argv);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef TESSARINE_WITH_WINDOW
  if (argc <= 1) {
    tessarine::ReleaseOwnConsole();
    return RunWindow(argc, argv);
  }
#endif
  return tessarine::RunCommandLine(argc, argv);
}
