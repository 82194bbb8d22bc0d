// How large the files of a merge are, for planning its memory before they
// are read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessarine {

// The bytes of the files at `paths` together, by the names the system takes;
// a file that cannot be asked counts as empty (reading it will say why).
std::uint64_t InputBytes(const std::vector<std::string>& paths);

}  // namespace tessarine
