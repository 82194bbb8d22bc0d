#include "app/window_library.h"

#include "cli/console.h"

namespace tessarine {

int OpenWindow(int argc, char** argv, const std::vector<std::string>& files) {
  if (const std::string problem = DisplayProblem(); !problem.empty()) {
    WriteConsoleText(stderr, "tessarine: " + problem + "\n");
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
