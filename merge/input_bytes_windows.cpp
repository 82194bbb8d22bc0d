/*
 * Sums file sizes, passing over directories, and takes one file's size and write time, both from
 * the attributes the system reports without opening the file here.
 */
#include <windows.h>

#include "merge/input_bytes.h"

namespace tessarine {

std::uint64_t InputBytes(const std::vector<std::string>& paths) {
  std::uint64_t bytes = 0;
  for (const std::string& path : paths) {
    // The names are in the ANSI code page, which the A functions take.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) &&
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      // Widened before the shift, since a 32-bit value cannot be shifted by 32: high 1 and low 5
      // give 4294967301.
      bytes += (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
  }
  return bytes;
}

InputState StateOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
  return {(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
          static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                    data.ftLastWriteTime.dwLowDateTime)};
}

}  // namespace tessarine
