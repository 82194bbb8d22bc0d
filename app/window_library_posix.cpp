#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/window_library.h"
#include "app/x_display.h"
#include "cli/wording.h"

namespace tessarine {

namespace {

// The folder of the program's own file, as the system names it; empty when
// the system does not say.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path.substr(0, path.rfind('/'));
    }
    path.resize(path.size() * 2);
  }
}

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

// The window system's plugins need the X server or Wayland compositor that
// DISPLAY or WAYLAND_DISPLAY names, and Qt aborts without one; a platform
// that QT_QPA_PLATFORM chooses (offscreen, say) is Qt's to check. The X
// display is asked first when X is the platform Qt takes: when Wayland is
// not named, and QT_QPA_PLATFORM names none or X's.
std::string DisplayProblem() {
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
    return Say(Phrase::kNoDisplay);
  }
  const std::string_view platform = IsSet("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "xcb";
  if (!IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || !platform.starts_with("xcb")) return {};
  const std::string problem = XDisplayProblem(std::getenv("DISPLAY"));
  if (problem.empty()) return {};
  return Say(Phrase::kDisplayUnusable, {problem});
}

RunWindowFunction LoadWindowEntry(std::string& error) {
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    error = Say(Phrase::kNoProgramFolder, {std::strerror(errno)});
    return nullptr;
  }
  void* library = dlopen((folder + "/" TESSARINE_WINDOW_LIBRARY).c_str(), RTLD_LAZY | RTLD_LOCAL);
  void* entry = library == nullptr ? nullptr : dlsym(library, kRunWindowSymbol);
  if (entry == nullptr) error = dlerror();
  return reinterpret_cast<RunWindowFunction>(entry);
}

}  // namespace tessarine
