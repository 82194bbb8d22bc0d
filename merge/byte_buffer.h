// Room for large texts. Touching fresh memory page by page is a large part
// of the cost of handling a big declaration, so large buffers ask the system
// for huge pages before they are first written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

// Asks for huge pages over the whole huge pages within [data, data + bytes),
// memory not yet written. Only a hint: where the system refuses, the memory
// works all the same.
void AdviseHugePages(void* data, std::size_t bytes);

// Makes room in `text` for at least `bytes` bytes, keeping its content.
void ReserveBytes(std::string& text, std::size_t bytes);

// Makes room in `items` for at least `count` items, keeping them, in memory
// asked of huge pages before the items are copied in.
template <typename T>
void ReserveItems(std::vector<T>& items, std::size_t count) {
  if (count <= items.capacity()) return;
  std::vector<T> grown;
  grown.reserve(count);
  AdviseHugePages(grown.data(), count * sizeof(T));
  grown.insert(grown.end(), items.begin(), items.end());
  items.swap(grown);
}

// A copy of `bytes` in a buffer made by ReserveBytes.
std::string CopyBytes(std::string_view bytes);

}  // namespace tessarine
