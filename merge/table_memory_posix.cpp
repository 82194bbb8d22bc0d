#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "merge/table_memory.h"

namespace tessarine {

namespace {

// The size of a transparent huge page on x86-64 and most other systems.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

TableMemory::TableMemory(std::size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
  // Huge pages go only to whole aligned stretches of a mapping: one of a
  // huge page more than asked for holds an aligned stretch of the size. A
  // table smaller than a huge page is better off in small pages, which a
  // small merge touches only in part.
  const bool huge = bytes >= kHugePage;
  const std::size_t rounded = huge ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
  mapped_ = huge ? rounded + kHugePage : bytes;
  mapping_ = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) {
    mapping_ = nullptr;
    mapped_ = 0;
    throw std::bad_alloc();
  }
  data_ = mapping_;
  if (!huge) return;
  const auto start = reinterpret_cast<std::uintptr_t>(mapping_);
  data_ = reinterpret_cast<void*>((start + kHugePage - 1) / kHugePage * kHugePage);
#ifdef MADV_HUGEPAGE
  // Only a wish: without transparent huge pages the table is as good, if
  // slower to touch.
  madvise(data_, rounded, MADV_HUGEPAGE);
#endif
}

void TableMemory::Unmap() { munmap(mapping_, mapped_); }

}  // namespace tessarine
