#include <unistd.h>

#include <cstdlib>

#include "cli/merge_memory.h"

namespace tessarine {

void RestartForMerge(char** argv) {
#ifdef __GLIBC__
  const std::optional<std::string> tunables = MergeTunables(std::getenv("GLIBC_TUNABLES"));
  if (!tunables || setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
  execv("/proc/self/exe", argv);
  // Not restarted: the merge goes on in this process, only slower.
#else
  (void)argv;
#endif
}

}  // namespace tessarine
