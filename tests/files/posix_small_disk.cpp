/*
 * Mounts a tmpfs of the given size over a scratch folder, and detaches it before the folder itself
 * is removed.
 */
#include <sys/mount.h>

#include <cerrno>
#include <string>

#include "tests/files/small_disk.h"

namespace tessarine::testing {

SmallDisk::SmallDisk(std::size_t bytes) : dir_(std::make_unique<Scratch>()) {
  const std::string options = "size=" + std::to_string(bytes);
  mounted_ = mount("tessarine-test", dir_->Path("").c_str(), "tmpfs", 0, options.c_str()) == 0;
  // Dropping the folder is what makes Available() false.
  if (!mounted_) dir_.reset();
}

SmallDisk::~SmallDisk() {
  if (mounted_) umount2(dir_->Path("").c_str(), MNT_DETACH);
}

const char* SmallDisk::Missing() { return "needs root to mount a tmpfs"; }

bool IsDiskFull(int systemCode) { return systemCode == ENOSPC; }

}  // namespace tessarine::testing
