#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/faults.h"
#include "files/input_file.h"
#include "files/posix_kind.h"

namespace tessarine::platform {

namespace {

int OpenRetrying(const std::string& path, int flags) {
  int fd = -1;
  do {
    fd = open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

InputFile::InputFile(const std::string& path, Opening opening) : path_(path) {
  if (opening == Opening::kStream) {
    if (path == "-") {
      handle_ = STDIN_FILENO;
      owned_ = false;
      return;
    }
    handle_ = OpenRetrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (handle_ < 0) ThrowSystemFault(FileOperation::kOpen, path, errno);
    return;
  }
  // Not blocking, so that a FIFO without a writer is refused rather than
  // waited for; a socket cannot be opened at all, and says what it is by
  // its status.
  const int fd = OpenRetrying(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat status {};
  if (fd < 0) {
    const int code = errno;
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
      ThrowNotRegular(FileOperation::kOpen, path, KindOf(status.st_mode));
    }
    ThrowSystemFault(FileOperation::kOpen, path, code);
  }
  if (fstat(fd, &status) != 0) {
    const int code = errno;
    close(fd);
    ThrowSystemFault(FileOperation::kOpen, path, code);
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    ThrowNotRegular(FileOperation::kOpen, path, KindOf(status.st_mode));
  }
  handle_ = fd;
  size_ = static_cast<std::uint64_t>(status.st_size);
  // From here on a read waits for its bytes, as reads of files do.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile() {
  if (owned_) close(static_cast<int>(handle_));
}

std::size_t InputFile::Read(char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = read(static_cast<int>(handle_), into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) ThrowSystemFault(FileOperation::kRead, path_, errno);
  }
}

}  // namespace tessarine::platform
