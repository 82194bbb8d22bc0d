// How the memory of a merge is had from the system. A merge's memory grows
// as it goes (the duplicate search's set, the lists of each file's records),
// and where the first touch of every small page is dear, as on the virtual
// machines we measure on, touching it page by page costs a merge a quarter
// of its time. glibc's allocator can be asked, only as the program starts,
// to take transparent huge pages and to keep what is freed for reuse.
#pragma once

#include <optional>
#include <string>

namespace tessarine {

// On Linux with glibc: when the allocator was not asked so at the start,
// starts the program again in its place (the same executable and
// arguments) with the allocator asked so, and returns only when that cannot
// be done, to merge as it is. Elsewhere it does nothing.
void RestartForMerge(char** argv);

// The GLIBC_TUNABLES value that asks for the merge's allocator, keeping
// what `current` (null when unset) asks for already; nothing when `current`
// asks for it already.
std::optional<std::string> MergeTunables(const char* current);

}  // namespace tessarine
