/*
 * Uses a drive that is already there as the small disk, and puts a scratch folder on it.
 */
#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/files/small_disk.h"

namespace tessarine::testing {

// The drive, when it is there and of the size asked for.
SmallDisk::SmallDisk(std::size_t bytes) {
  const char* drive = std::getenv("TESSARINE_SMALL_DRIVE");
  if (drive == nullptr) return;
  // "T:" alone would mean the current folder on that drive; "T:\" is its root.
  const std::string root = std::string(drive) + "\\";
  ULARGE_INTEGER total{};
  if (!GetDiskFreeSpaceExA(root.c_str(), nullptr, &total, nullptr) || total.QuadPart != bytes) return;
  dir_ = std::make_unique<Scratch>(root);
}

// Only the scratch folder goes; the drive stays.
SmallDisk::~SmallDisk() = default;

const char* SmallDisk::Missing() { return "needs TESSARINE_SMALL_DRIVE, a drive of the size asked for (tools/windows)"; }

bool IsDiskFull(int systemCode) { return systemCode == ERROR_DISK_FULL || systemCode == ERROR_HANDLE_DISK_FULL; }

}  // namespace tessarine::testing
