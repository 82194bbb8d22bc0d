// What replacing files needs from the system, one implementation per
// platform (posix_staged_file.cpp, windows_staged_file.cpp). Paths are system
// names; each failure throws FileError naming the path a caller gave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/save_steps.h"

namespace tessarine::platform {

// A file written beside its target and put in place of it by a rename. It
// is private to its saver (mode 0600) until Finish. On Linux it has no name
// until Name gives it one, where the file system allows; elsewhere it is
// named after its target from the start (StageName), and while it lives its
// saver holds it, so that a later saver can tell it from one an ended
// program left. An interruption (SIGINT, SIGTERM, SIGHUP) removes it.
class StagedFile {
 public:
  // Refuses a target that cannot become a regular file of that name (a
  // folder or another kind of file in its place, a name too long for the
  // system), then creates the staging file. Throws FileError {kCreate}.
  explicit StagedFile(const std::string& path);
  // Removes the staging file unless it was put in place or left for recovery.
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
  // owner, group and mode, where permitted; a new file the mode the umask
  // gives) and makes it durable. Throws FileError {kWrite}.
  void Finish();
  // Gives an unnamed staging file its StageName; nothing for a named one.
  // Call under the pair's lock. Throws FileError {kReplace}.
  void Name();
  // Puts the file in place of the target. Throws FileError {kReplace}.
  void Place();
  // Makes the renames in the target's folder durable: the system's code.
  int SyncFolder() const;
  // What the caller does with the staging file from now on: it was put in
  // place, or is left for the next save or check of the pair to finish.
  void Release();

  // The name the caller gave, the file it names (symbolic links followed),
  // and the staging file's name.
  const std::string& Path() const { return path_; }
  const std::string& Target() const { return target_; }
  const std::string& Stage() const { return stage_; }

 private:
  std::string path_;
  std::string target_;
  std::string stage_;
  std::intptr_t handle_ = -1;  // a descriptor on POSIX, a HANDLE on Windows
  std::uint64_t size_ = 0;
  bool named_ = false;     // whether Stage() names the file
  bool released_ = false;  // put in place or left for recovery
  int slot_ = -1;          // where an interruption finds the name
};

enum class LockMode { kShared, kExclusive };

// The lock of a declaration and its companion, held while it lives: savers
// of one pair take it exclusively and wait for each other; readers share it.
// It is the folder's, or where the folder cannot be locked (NFS), a lock
// file beside the declaration. Throws FileError {kLock} naming `path`.
class PairLock {
 public:
  PairLock(const std::string& declarationTarget, const std::string& path, LockMode mode);
  ~PairLock();
  PairLock(const PairLock&) = delete;
  PairLock& operator=(const PairLock&) = delete;

 private:
  std::intptr_t handle_ = -1;
  std::string lockFile_;  // the lock file to remove, if one was taken
};

// `path` with symbolic links followed to the file they name, which need not
// exist yet: a save writes through a link rather than replacing it.
std::string FollowLinks(std::string path);

// The name of the file that stages `target`, beside it: ".NAME.tessarine-new",
// NAME cut short where the whole would be too long for the system.
std::string StageName(const std::string& target);

// The steps a save takes on names, on this system.
SaveSteps& SystemSteps();

// Calls on one name, each giving 0 or the system's code. Renaming replaces
// what is at `to`.
int RenameFile(const std::string& from, const std::string& to);
int RemoveFile(const std::string& path);

// The path of `name` in the folder of `path`.
std::string Sibling(const std::string& path, std::string_view name);

// An interruption's signal that arrives while a pair is switched waits until
// the switch is done, so that it never leaves half a switch (POSIX; nothing
// on Windows).
class SwitchInProgress {
 public:
  SwitchInProgress();
  ~SwitchInProgress();
  SwitchInProgress(const SwitchInProgress&) = delete;
  SwitchInProgress& operator=(const SwitchInProgress&) = delete;
};

}  // namespace tessarine::platform
