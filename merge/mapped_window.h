// A window of a file mapped into memory, so that its bytes are read straight
// from the system's file cache without a copy. POSIX systems only.
//
// A mapped file that shrinks while it is read would end the program with
// SIGBUS at the first byte it lost. Here such bytes read as zeros instead,
// and the window says that they were lost.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tessarine {

class MappedWindow {
 public:
  // Maps `length` bytes of the open file `fd` from `offset`, a multiple of
  // the page size. Mapped() is false when the system will not map them.
  MappedWindow(int fd, std::uint64_t offset, std::size_t length);
  ~MappedWindow();
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;

  bool Mapped() const { return begin_ != nullptr; }

  // Hands the window's bytes to `read` and returns whether the file lost
  // any of them meanwhile: those read as zeros. Installs, once per process,
  // a SIGBUS handler that passes on every signal that is not about such a
  // window to the handler it replaced.
  bool Read(const std::function<void(std::string_view)>& read);

 private:
  static void OnBusError(int signal, siginfo_t* info, void* context);

  char* begin_ = nullptr;
  std::size_t length_ = 0;
  volatile std::sig_atomic_t lost_ = 0;
};

}  // namespace tessarine
