/*
 * Each object changes process or system state in its constructor and restores it in its
 * destructor, so it must outlive the operations under test; without a mount, MakeReadOnly reports
 * false.
 */
#include "tests/support/faults.h"

#ifndef _WIN32
#include <sys/mount.h>
#endif

namespace tessarine::testing {

#ifndef _WIN32

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
  getrlimit(RLIMIT_FSIZE, &saved_);
  // Without this the write that crosses the limit would end the process.
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft one
  // again without privileges.
  rlimit limit = saved_;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, savedHandler_);
}

SmallFileSystem::SmallFileSystem(std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes);
  mounted_ = mount("tessarine-test", dir_.Path("").c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  // MNT_DETACH unmounts even while files are open, before `dir_` removes its folder.
  if (mounted_) umount2(dir_.Path("").c_str(), MNT_DETACH);
}

bool SmallFileSystem::MakeReadOnly() {
  return mounted_ && mount(nullptr, dir_.Path("").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

#else

SmallFileSystem::SmallFileSystem(std::size_t) {}
SmallFileSystem::~SmallFileSystem() = default;
bool SmallFileSystem::MakeReadOnly() { return false; }

#endif

}  // namespace tessarine::testing
