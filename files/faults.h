// Throwing the file faults every platform's code throws.
#pragma once

#include <string>

#include "files/file_error.h"

namespace tessarine {

// The system refused `operation` on `path` for the reason `systemCode`
// (kInUse when another program holds the file).
[[noreturn]] void ThrowSystemFault(FileOperation operation, const std::string& path, int systemCode);

// `path` names a `kind` of file that is not a regular file.
[[noreturn]] void ThrowNotRegular(FileOperation operation, const std::string& path, FileKind kind);

}  // namespace tessarine
