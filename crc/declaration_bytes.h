// A declaration's bytes as the save and the check take them: from a file,
// read in blocks, or from the editor, whole.
#pragma once

#include <functional>
#include <string_view>

namespace tessarine {

// Makes a declaration's bytes: hands them, in order, to its argument; may be
// called again for the same bytes.
using DeclarationBytes = std::function<void(const std::function<void(std::string_view)>&)>;

}  // namespace tessarine
