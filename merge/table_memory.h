// Memory for one large table, in a mapping of its own: zeroed, asked of the
// system in huge pages where it grants them (a table searched at random
// touches every page, and on the virtual machines we measure on the first
// touch of each small page is dear), and given back whole when it goes.
#pragma once

#include <cstddef>

namespace tessarine {

class TableMemory {
 public:
  TableMemory() = default;
  // At least `bytes` zeroed bytes. Throws std::bad_alloc.
  explicit TableMemory(std::size_t bytes);
  ~TableMemory();
  TableMemory(TableMemory&& other) noexcept;
  TableMemory& operator=(TableMemory&& other) noexcept;
  TableMemory(const TableMemory&) = delete;
  TableMemory& operator=(const TableMemory&) = delete;

  void* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  // Gives back the mapping, the system's way, and forgets it.
  void Release();
  void Unmap();

  void* data_ = nullptr;
  std::size_t size_ = 0;     // what was asked for
  void* mapping_ = nullptr;  // what the system gave, and its size
  std::size_t mapped_ = 0;
};

}  // namespace tessarine
