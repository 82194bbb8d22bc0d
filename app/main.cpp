// Project1: the program's start. With a command it is the command line,
// which needs no display and loads nothing of the window; without arguments,
// or with files to open, it opens the main window.
#include "cli/command_line.h"
#include "cli/console.h"

#ifdef TESSARINE_WITH_WINDOW
#include "app/window_library.h"
#endif

int main(int argc, char** argv) {
#ifdef TESSARINE_WITH_WINDOW
  if (argc <= 1) return tessarine::OpenWindow(argc, argv, {});
  if (const std::vector<std::string> files = tessarine::FilesToOpen(tessarine::CommandLineArguments(argc, argv));
      !files.empty()) {
    // The file names are no options of the window's.
    return tessarine::OpenWindow(1, argv, files);
  }
#endif
  tessarine::AttachParentConsole();
  return tessarine::RunCommandLine(argc, argv);
}
