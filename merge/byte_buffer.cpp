#include "merge/byte_buffer.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tessarine {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void AdviseHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef __linux__
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t alignedBegin = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = begin + bytes;
  if (end > alignedBegin + kHugePage) {
    madvise(reinterpret_cast<void*>(alignedBegin), end - alignedBegin, MADV_HUGEPAGE);
  }
#endif
}

void ReserveBytes(std::string& text, std::size_t bytes) {
  if (bytes <= text.capacity()) return;
  if (bytes < kHugePage) {
    text.reserve(bytes);
    return;
  }
  // The advice must come before the content is copied in, so the content
  // moves into a new buffer rather than through reserve().
  std::string grown;
  grown.reserve(bytes);
  AdviseHugePages(grown.data(), grown.capacity());
  grown.append(text);
  text.swap(grown);
}

std::string CopyBytes(std::string_view bytes) {
  std::string copy;
  ReserveBytes(copy, bytes.size());
  copy.append(bytes);
  return copy;
}

}  // namespace tessarine
