// A growing list of plain items in memory of its own mapping (TableMemory).
// A large file's lists take megabytes; grown in the allocator's memory, what
// they leave behind as they grow stays with the process for the rest of the
// merge.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "merge/table_memory.h"

namespace tessarine {

template <typename T>
class MappedItems {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  const T& operator[](std::size_t index) const { return Items()[index]; }
  void Add(const T& item) {
    if (size_ == capacity_) Grow();
    Items()[size_++] = item;
  }
  // Forgets the items, keeping the memory for the next ones.
  void Clear() { size_ = 0; }

 private:
  T* Items() const { return static_cast<T*>(memory_.Data()); }
  void Grow() {
    const std::size_t capacity = std::max<std::size_t>(capacity_ * 2, 1024);
    TableMemory grown(capacity * sizeof(T));
    if (size_ > 0) std::memcpy(grown.Data(), memory_.Data(), size_ * sizeof(T));
    memory_ = std::move(grown);
    capacity_ = capacity;
  }

  TableMemory memory_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tessarine
