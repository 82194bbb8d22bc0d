// Reading files by the names the system takes (bytes on Linux, the ANSI code
// page on Windows, opened through the wide API there). Only regular files
// are read by name: a folder, FIFO, device or socket is refused at once,
// without blocking, as FileError {kOpen, kNotRegular}.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "files/file_error.h"

namespace tessarine {

inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// A file that grows or shrinks while it is read is read to its real end:
// what is read is what counts. A file larger than `limit` is refused before
// anything is read, and one that grows past it when it does, as FileError
// {kRead, kTooLarge}. Other failures throw FileError naming the path.

// All bytes of the file into `bytes`, reusing its buffer. Throws WorkStopped
// (files/stop.h) when this thread's work is asked to stop.
void ReadWholeFile(const std::string& path, std::string& bytes, std::uint64_t limit = kNoSizeLimit);

// Hands the file's bytes to `consume` in order, in blocks read into one small
// buffer that the thread reuses, so memory stays constant whatever the size
// and no fresh memory is touched for each file.
void ReadBlocks(const std::string& path, const std::function<void(std::string_view)>& consume,
                std::uint64_t limit = kNoSizeLimit);

// The same for whatever is read once from start to end, so pipes and devices
// are read too (a FIFO waits for its writer), and "-" is standard input.
void ReadStream(const std::string& path, const std::function<void(std::string_view)>& consume);

}  // namespace tessarine
