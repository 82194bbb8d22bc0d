// Ways to make file operations fail for real, for the tests of what a
// failure leaves behind.
#pragma once

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>

#include "tests/support/fixtures.h"

namespace tessarine::testing {

#ifndef _WIN32
// While it lives, a write that would make any file larger than `bytes` fails
// (EFBIG) after writing what fits: a device that fails after N bytes.
// Windows has no such limit.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = nullptr;
};
#endif

// A tmpfs of `bytes` mounted over a scratch folder: a full disk, or a
// read-only file system after MakeReadOnly. Mounting needs root (and Linux);
// where it fails, Mounted() is false and the test should skip.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  std::string Path(std::string_view name) const { return dir_.Path(name); }
  const ScratchDir& Dir() const { return dir_; }
  // Remounts read-only; returns whether that worked.
  bool MakeReadOnly();

 private:
  ScratchDir dir_;
  bool mounted_ = false;
};

}  // namespace tessarine::testing
