#include <windows.h>

#include <new>

#include "merge/table_memory.h"

namespace tessarine {

TableMemory::TableMemory(std::size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
  // Large pages only where the user holds the right to lock memory in
  // (SeLockMemoryPrivilege), and for whole large pages; otherwise the
  // ordinary pages, as good if slower to touch; a table smaller than a large
  // page takes small ones.
  if (const SIZE_T large = GetLargePageMinimum(); large > 0 && bytes >= large) {
    const SIZE_T rounded = (bytes + large - 1) / large * large;
    mapping_ = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
  }
  if (mapping_ == nullptr) mapping_ = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (mapping_ == nullptr) throw std::bad_alloc();
  data_ = mapping_;
}

// MEM_RELEASE frees the whole allocation, which takes a size of 0.
void TableMemory::Unmap() { VirtualFree(mapping_, 0, MEM_RELEASE); }

}  // namespace tessarine
