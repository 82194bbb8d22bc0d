#include "app/window_library.h"

#include "cli/console.h"

namespace tessarine {

int OpenWindow(int argc, char** argv, const std::vector<std::string>& files) {
  if (!DisplayFound()) {
    WriteConsoleText(stderr,
                     "tessarine: no display found to open the main window on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set)\n"
                     "The commands need none: see 'tessarine --help'.\n");
    return 1;
  }
  std::string error;
  const RunWindowFunction run = LoadWindowEntry(error);
  if (run == nullptr) {
    WriteConsoleText(stderr, "tessarine: cannot open the main window: " + error + "\n");
    return 1;
  }
  std::vector<const char*> names;
  for (const std::string& file : files) names.push_back(file.c_str());
  names.push_back(nullptr);
  return run(&argc, argv, names.data());
}

}  // namespace tessarine
