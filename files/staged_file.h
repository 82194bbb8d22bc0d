// What replacing files needs from the system, one implementation per
// platform (posix_staged_file.cpp, windows_staged_file.cpp). Paths are system
// names; each failure throws FileError naming the path a caller gave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarine::platform {

// A file written under a temporary name in the folder of its target and put
// in place of the target by a rename.
class StagedFile {
 public:
  // Refuses a target that cannot become a regular file of that name (a
  // folder or another kind of file in its place, a name too long for the
  // system), then creates the temporary file. Throws FileError {kCreate}.
  explicit StagedFile(const std::string& path);
  // Removes the temporary file unless it was put in place.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Appends `bytes`. Throws FileError {kWrite}.
  void Write(std::string_view bytes);
  // Bytes written so far, less any cut off by Truncate.
  std::uint64_t Size() const { return size_; }
  // Overwrites bytes already written from `offset` on; never past Size().
  // Throws FileError {kWrite}.
  void WriteAt(std::uint64_t offset, std::string_view bytes);
  // Reads up to `size` bytes written before, from `offset`: how many.
  // Throws FileError {kRead}.
  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size);
  // Cuts what was written back to its first `size` bytes; the next Write
  // appends there. Throws FileError {kWrite}.
  void Truncate(std::uint64_t size);
  // Gives the file what it keeps of the file it replaces (on POSIX the
  // owner, group and mode, where permitted), makes it durable and closes
  // it. Throws FileError {kWrite}.
  void Finish();
  // Puts the file in place of the target. Throws FileError {kReplace}.
  void Place();
  // Makes the renames in the target's folder durable. Throws FileError {kReplace}.
  void SyncFolder();

  // The name the caller gave, and the file it names (symbolic links followed).
  const std::string& Path() const { return path_; }
  const std::string& Target() const { return target_; }

 private:
  std::string path_;
  std::string target_;
  std::string temporary_;
  std::intptr_t handle_ = -1;  // a descriptor on POSIX, a HANDLE on Windows
  std::uint64_t size_ = 0;
  bool placed_ = false;
};

// The lock of a declaration and its companion, held while it lives; savers
// of one pair wait for each other. Throws FileError {kLock}.
class PairLock {
 public:
  explicit PairLock(const StagedFile& declaration);
  ~PairLock();
  PairLock(const PairLock&) = delete;
  PairLock& operator=(const PairLock&) = delete;

 private:
  std::intptr_t handle_ = -1;
};

// Calls on one name, each giving 0 or the system's code. Renaming replaces
// what is at `to`.
int LinkFile(const std::string& existing, const std::string& link);
int RenameFile(const std::string& from, const std::string& to);
int RemoveFile(const std::string& path);

// The path of `name` in the folder of `path`.
std::string Sibling(const std::string& path, std::string_view name);

// A fresh temporary name, ".tessarine-" and random letters: short, so that
// it fits beside a target whose name is as long as the system allows.
std::string TemporaryName();

}  // namespace tessarine::platform
