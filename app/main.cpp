// Project1: the program's start. With arguments it is the command line,
// which needs no display and loads nothing of the window; without, it loads
// the window's library from beside the program and runs the main window.
#include "cli/command_line.h"
#include "cli/console.h"

#ifdef TESSARINE_WITH_WINDOW
#include "app/window_library.h"
#endif

namespace {

#ifdef TESSARINE_WITH_WINDOW
// The window, with `files` opened in it.
int RunWindow(int argc, char** argv, const std::vector<std::string>& files) {
  if (!tessarine::DisplayFound()) {
    tessarine::WriteConsoleText(stderr,
                                "tessarine: no display found to open the main window on (neither DISPLAY nor "
                                "WAYLAND_DISPLAY is set)\n"
                                "The commands need none: see 'tessarine --help'.\n");
    return 1;
  }
  std::string error;
  const tessarine::RunWindowFunction run = tessarine::LoadWindowEntry(error);
  if (run == nullptr) {
    tessarine::WriteConsoleText(stderr, "tessarine: cannot open the main window: " + error + "\n");
    return 1;
  }
  std::vector<const char*> names;
  for (const std::string& file : files) names.push_back(file.c_str());
  names.push_back(nullptr);
  return run(&argc, argv, names.data());
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef TESSARINE_WITH_WINDOW
  if (argc <= 1) {
    tessarine::ReleaseOwnConsole();
    return RunWindow(argc, argv, {});
  }
  if (const std::vector<std::string> files = tessarine::FilesToOpen(tessarine::CommandLineArguments(argc, argv)); !files.empty()) {
    tessarine::ReleaseOwnConsole();
    // The file names are no options of the window's.
    return RunWindow(1, argv, files);
  }
#endif
  return tessarine::RunCommandLine(argc, argv);
}
