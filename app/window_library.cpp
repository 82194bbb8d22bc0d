#include "app/window_library.h"

#include <clocale>

#include "cli/console.h"
#include "cli/wording.h"

namespace tessarine {

int OpenWindow(int argc, char** argv, const std::vector<std::string>& files) {
#ifndef _WIN32
  // What keeps the window from opening is said in the user's language, as
  // the window would speak (Qt takes the same locale when it starts).
  std::setlocale(LC_ALL, "");
#endif
  if (const std::string problem = DisplayProblem(); !problem.empty()) {
    WriteConsoleText(stderr, "tessarine: " + problem + "\n");
    return 1;
  }
  std::string error;
  const RunWindowFunction run = LoadWindowEntry(error);
  if (run == nullptr) {
    WriteConsoleText(stderr, "tessarine: " + Say(Phrase::kCannotOpenWindow, {error}) + "\n");
    return 1;
  }
  std::vector<const char*> names;
  for (const std::string& file : files) names.push_back(file.c_str());
  names.push_back(nullptr);
  return run(&argc, argv, names.data());
}

}  // namespace tessarine
