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

}  // namespace tessarine
