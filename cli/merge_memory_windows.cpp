#include "cli/merge_memory.h"

namespace tessarine {

// Windows's allocator takes no such settings.
void RestartForMerge(char**) {}

}  // namespace tessarine
