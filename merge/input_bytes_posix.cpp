/*
 * Sums the sizes of regular files and takes one file's size and write time, both through stat,
 * which follows symbolic links.
 */
#include <sys/stat.h>

#include "merge/input_bytes.h"

namespace tessarine {

std::uint64_t InputBytes(const std::vector<std::string>& paths) {
  std::uint64_t bytes = 0;
  for (const std::string& path : paths) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) bytes += static_cast<std::uint64_t>(status.st_size);
  }
  return bytes;
}

InputState StateOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {};
  // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
  return {static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace tessarine
