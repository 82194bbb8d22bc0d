#include "app/x_display.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include "cli/wording.h"

namespace tessarine {

namespace {

// libxcb's entry points, by their C signatures; the connection is opaque.
using Connect = void* (*)(const char* display, int* screen);
using HasError = int (*)(void* connection);
using Disconnect = void (*)(void* connection);

// Runs `connect` with standard error going to a pipe, and returns what was
// written there: libxcb writes the reason a server refuses a connection
// on standard error, and it belongs in the program's one line instead.
template <typename Function>
std::string StandardErrorOf(Function connect) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    connect();
    return {};
  }
  const int saved = dup(STDERR_FILENO);
  dup2(ends[1], STDERR_FILENO);
  connect();
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(ends[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  close(ends[0]);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

std::string XDisplayProblem(const std::string& name) {
  void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (xcb == nullptr) return {};
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  std::string problem;
  if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
    bool failed = false;
    const std::string reason = StandardErrorOf([&] {
      void* connection = connect(name.c_str(), nullptr);
      failed = hasError(connection) != 0;
      disconnect(connection);
    });
    if (failed && reason.empty()) problem = Say(Phrase::kNoXServer, {name});
    if (failed && !reason.empty()) problem = Say(Phrase::kXServerRefuses, {name, reason});
  }
  dlclose(xcb);
  return problem;
}

}  // namespace tessarine
