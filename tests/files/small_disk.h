// A small disk to fill, each system's way: on Linux a tmpfs mounted over a
// scratch folder (posix_small_disk.cpp; mounting needs root); on Windows the
// drive that TESSARINE_SMALL_DRIVE names ("T:"), which tools/windows points
// at a tmpfs of that size under Wine (windows_small_disk.cpp).
#pragma once

#include <cstddef>
#include <memory>

#include "tests/files/scratch.h"

namespace tessarine::testing {

class SmallDisk {
 public:
  // A disk of `bytes`, or none (Available() false) where none can be had.
  explicit SmallDisk(std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Available() const { return dir_ != nullptr; }
  // Why there is none, for the test's skip.
  static const char* Missing();
  // A scratch folder on the disk.
  const Scratch& Dir() const { return *dir_; }

 private:
  std::unique_ptr<Scratch> dir_;
  bool mounted_ = false;
};

// Whether the system's code says the disk is full.
bool IsDiskFull(int systemCode);

}  // namespace tessarine::testing
