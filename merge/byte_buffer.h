// Room for large texts. Touching fresh memory page by page is a large part
// of the cost of handling a big declaration, so large buffers ask the system
// for huge pages before they are first written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessarine {

// Asks for huge pages over the whole huge pages within [data, data + bytes),
// memory not yet written. Only a hint: where the system refuses, the memory
// works all the same.
void AdviseHugePages(void* data, std::size_t bytes);

// Makes room in `text` for at least `bytes` bytes, keeping its content.
void ReserveBytes(std::string& text, std::size_t bytes);

// A copy of `bytes` in a buffer made by ReserveBytes.
std::string CopyBytes(std::string_view bytes);

}  // namespace tessarine
