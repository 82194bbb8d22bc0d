// How large the files of a merge are, for planning its memory before they
// are read, and whether a file changed while it was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessarine {

// The bytes of the files at `paths` together, by the names the system takes;
// a file that cannot be asked counts as empty (reading it will say why).
std::uint64_t InputBytes(const std::vector<std::string>& paths);

// What a file is by the name the system takes, as far as the merge can tell
// without reading it again: its size and when it was last written. Two
// states differ when the file was written between them, unless the writer
// kept its size and set its time back.
struct InputState {
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's own units; 0 when it cannot be asked
  bool operator==(const InputState&) const = default;
};
InputState StateOf(const std::string& path);

}  // namespace tessarine
