#include "cli/merge_memory.h"

#include <string_view>

namespace tessarine {

namespace {

// Huge pages, and what is freed kept for reuse: the largest blocks taken
// from the heap (32 MiB, glibc's most), which grows 64 MiB at a time and
// is given back only past 1 GiB free.
constexpr std::string_view kMergeTunables =
    "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:glibc.malloc.top_pad=67108864:"
    "glibc.malloc.trim_threshold=1073741824";

}  // namespace

std::optional<std::string> MergeTunables(const char* current) {
  const std::string_view given = current == nullptr ? "" : current;
  if (given.find(kMergeTunables) != std::string_view::npos) return std::nullopt;
  // Of two settings of one tunable glibc takes the later: the user's, put
  // after ours, stay as they were.
  std::string tunables(kMergeTunables);
  if (!given.empty()) tunables.append(":").append(given);
  return tunables;
}

}  // namespace tessarine
