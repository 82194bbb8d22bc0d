#include "merge/mapped_window.h"

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>

namespace tessarine {

namespace {

// The window this thread is reading, if any.
thread_local MappedWindow* tReading = nullptr;
struct sigaction gReplacedBusAction;
std::size_t gPageSize = 0;

}  // namespace

// A SIGBUS at an address of the window being read means that the file has
// lost the bytes from that page on: anonymous zero pages take their place,
// so that the reading goes on to the window's end and the caller learns of
// the loss from Read's result.
void MappedWindow::OnBusError(int signal, siginfo_t* info, void* context) {
  MappedWindow* const window = tReading;
  char* const address = static_cast<char*>(info->si_addr);
  if (window != nullptr && address >= window->begin_ && address < window->begin_ + window->length_) {
    char* const from = window->begin_ + static_cast<std::size_t>(address - window->begin_) / gPageSize * gPageSize;
    const std::size_t length = window->length_ - static_cast<std::size_t>(from - window->begin_);
    if (mmap(from, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      window->lost_ = 1;
      return;
    }
  } else if (gReplacedBusAction.sa_flags & SA_SIGINFO) {
    gReplacedBusAction.sa_sigaction(signal, info, context);
    return;
  } else if (gReplacedBusAction.sa_handler != SIG_DFL && gReplacedBusAction.sa_handler != SIG_IGN) {
    gReplacedBusAction.sa_handler(signal);
    return;
  }
  // The faulting access repeats and ends the program, as it would have
  // without this handler.
  std::signal(SIGBUS, SIG_DFL);
}

MappedWindow::MappedWindow(int fd, std::uint64_t offset, std::size_t length) : length_(length) {
  void* const mapped = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset));
  if (mapped == MAP_FAILED) return;
  begin_ = static_cast<char*>(mapped);
  // Read ahead of the reader, as for read(2), when the file is not cached.
  madvise(begin_, length_, MADV_SEQUENTIAL);
}

MappedWindow::~MappedWindow() {
  if (begin_ != nullptr) munmap(begin_, length_);
}

bool MappedWindow::Read(const std::function<void(std::string_view)>& read) {
  static std::once_flag installed;
  std::call_once(installed, [] {
    gPageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &gReplacedBusAction);
  });
  struct Reading {
    explicit Reading(MappedWindow* window) { tReading = window; }
    ~Reading() { tReading = nullptr; }
  } reading(this);
  read(std::string_view(begin_, length_));
  return lost_ != 0;
}

}  // namespace tessarine
