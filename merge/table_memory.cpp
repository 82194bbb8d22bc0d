/*
 * Keeps a table's memory with one owner: a move takes all the fields and leaves the source empty,
 * and assignment and destruction first let go of what is held.
 */
#include "merge/table_memory.h"

#include <utility>

namespace tessarine {

TableMemory::TableMemory(TableMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mapped_(std::exchange(other.mapped_, 0)) {}

TableMemory& TableMemory::operator=(TableMemory&& other) noexcept {
  // Without this test, a move onto itself would release the memory and keep nothing.
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapping_ = std::exchange(other.mapping_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

TableMemory::~TableMemory() { Release(); }

void TableMemory::Release() {
  if (mapping_ != nullptr) Unmap();
  data_ = nullptr;
  size_ = 0;
  mapping_ = nullptr;
  mapped_ = 0;
}

}  // namespace tessarine
