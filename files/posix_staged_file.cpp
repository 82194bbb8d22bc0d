#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>

#include "files/faults.h"
#include "files/interruption.h"
#include "files/posix_kind.h"
#include "files/staged_file.h"

namespace tessarine::platform {

namespace {

// A descriptor of the folder of `target`, or -1 with errno set.
int OpenFolderOf(const std::string& target) {
  return open(Sibling(target, ".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// ".NAME" and `suffix` beside `target`, NAME cut short where the whole would
// pass the 255 bytes a name may have.
std::string HiddenSibling(const std::string& target, std::string_view suffix) {
  constexpr std::size_t kLongestName = 255;
  const std::size_t slash = target.rfind('/');
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  name.resize(std::min(name.size(), kLongestName - 1 - suffix.size()));
  return Sibling(target, "." + name + std::string(suffix));
}

// The mode a new file gets: 0666 less the umask. Read where Linux shows it,
// so that no other thread sees the umask changed for a moment.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Umask:")) return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

// Whether `a` and `b` are one file.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes `stage` if the file `fd` is open on is still the one it names.
void RemoveIfStill(const std::string& stage, int fd) {
  struct stat open {}, named {};
  if (fstat(fd, &open) == 0 && lstat(stage.c_str(), &named) == 0 && SameFile(open, named)) unlink(stage.c_str());
}

// Creates the staging file `stage`, named: a saver of the same target that
// still holds its own is waited for, one an ended program left is removed.
// The descriptor, or -1 with errno set.
int CreateNamedStage(const std::string& stage) {
  for (;;) {
    const int fd = open(stage.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
    const int other = open(stage.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (other < 0) {
      if (errno == ENOENT) continue;
      return -1;
    }
    int code = 0;
    while (flock(other, LOCK_EX) != 0) {
      if (errno != EINTR) {
        code = errno;
        break;
      }
    }
    if (code == 0) RemoveIfStill(stage, other);
    close(other);
    if (code != 0) {
      errno = EEXIST;
      return -1;
    }
  }
}

class PosixSteps final : public SaveSteps {
 public:
  int Rename(const std::string& from, const std::string& to) override { return RenameFile(from, to); }
  int Remove(const std::string& path) override { return RemoveFile(path); }
  int SyncFolder(const std::string& path) override {
    const int fd = OpenFolderOf(path);
    if (fd < 0) return errno;
    const int code = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    // EINVAL: a file system that cannot sync a folder, whose renames are as
    // durable as it makes them.
    return code == EINVAL ? 0 : code;
  }
  int Replaceable(const std::string& path) override {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    return S_ISDIR(status.st_mode) ? EISDIR : 0;
  }
  bool Exists(const std::string& path) override {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
  }
  bool Abandoned(const std::string& stage) override {
    const int fd = open(stage.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    const bool free = flock(fd, LOCK_SH | LOCK_NB) == 0;
    close(fd);
    return free;
  }
};

}  // namespace

std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {  // as many as the system follows
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) break;
    target.resize(static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : Sibling(path, target);
  }
  return path;
}

std::string StageName(const std::string& target) { return HiddenSibling(target, ".tessarine-new"); }

SaveSteps& SystemSteps() {
  static PosixSteps steps;
  return steps;
}

StagedFile::StagedFile(const std::string& path)
    : path_(path), target_(FollowLinks(path)), stage_(StageName(target_)) {
  // Looking the name up finds a name too long for its file system, as well
  // as what is in its place, before anything is written.
  struct stat status {};
  if (stat(target_.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) ThrowNotRegular(FileOperation::kCreate, path_, KindOf(status.st_mode));
  } else if (errno != ENOENT) {
    ThrowSystemFault(FileOperation::kCreate, path_, errno);
  }
  WatchInterruptions();
  // Unnamed until the switch where the file system has such files, so that
  // nothing an interruption or a crash cuts short is left to find.
  handle_ = open(Sibling(target_, ".").c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (handle_ < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) ThrowSystemFault(FileOperation::kCreate, path_, errno);
    handle_ = CreateNamedStage(stage_);
    if (handle_ < 0) ThrowSystemFault(FileOperation::kCreate, path_, errno);
    named_ = true;
    slot_ = TrackStage(stage_);
  }
  // Held while this saver lives: a later saver can tell it from a file left.
  flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB);
}

StagedFile::~StagedFile() {
  if (named_ && !released_) unlink(stage_.c_str());
  ForgetStage(slot_);
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

void StagedFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowSystemFault(FileOperation::kWrite, path_, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    size_ += static_cast<std::uint64_t>(written);
  }
}

void StagedFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  if (offset > size_ || bytes.size() > size_ - offset) ThrowSystemFault(FileOperation::kWrite, path_, EINVAL);
  while (!bytes.empty()) {
    const ssize_t written = pwrite(static_cast<int>(handle_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowSystemFault(FileOperation::kWrite, path_, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
}

std::size_t StagedFile::ReadAt(std::uint64_t offset, char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = pread(static_cast<int>(handle_), into, size, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) ThrowSystemFault(FileOperation::kRead, path_, errno);
  }
}

void StagedFile::Truncate(std::uint64_t size) {
  const int fd = static_cast<int>(handle_);
  if (size > size_ || ftruncate(fd, static_cast<off_t>(size)) != 0 || lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0) {
    ThrowSystemFault(FileOperation::kWrite, path_, size > size_ ? EINVAL : errno);
  }
  size_ = size;
}

void StagedFile::Finish() {
  const int fd = static_cast<int>(handle_);
  struct stat old {};
  if (stat(target_.c_str(), &old) == 0) {
    // Owner and group before the mode, since changing them clears the
    // set-ID bits; where the owner cannot be kept, the group may still be.
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Kept where permitted: the file is then the saver's, as a new one.
    }
    fchmod(fd, old.st_mode & 07777);
  } else {
    fchmod(fd, NewFileMode());
  }
  if (fsync(fd) != 0) ThrowSystemFault(FileOperation::kWrite, path_, errno);
}

void StagedFile::Name() {
  if (named_) return;
  // Through /proc: naming a descriptor directly takes a privilege.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", static_cast<int>(handle_));
  for (int attempt = 0;; ++attempt) {
    if (linkat(AT_FDCWD, self, AT_FDCWD, stage_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
    const int code = errno;
    // A name an ended single-file save left; a pair's were recovered.
    if (code == EEXIST && attempt == 0 && SystemSteps().Abandoned(stage_)) {
      unlink(stage_.c_str());
      continue;
    }
    ThrowSystemFault(FileOperation::kReplace, path_, code);
  }
  named_ = true;
  slot_ = TrackStage(stage_);
}

void StagedFile::Place() {
  if (const int code = RenameFile(stage_, target_); code != 0) {
    ThrowSystemFault(FileOperation::kReplace, path_, code);
  }
  Release();
}

int StagedFile::SyncFolder() const { return SystemSteps().SyncFolder(target_); }

void StagedFile::Release() {
  released_ = true;
  ForgetStage(slot_);
  slot_ = -1;
}

PairLock::PairLock(const std::string& declarationTarget, const std::string& path, LockMode mode) {
  const int operation = mode == LockMode::kShared ? LOCK_SH : LOCK_EX;
  // The folder's lock: no file of its own is left behind, and every saver
  // of the pair finds the same one.
  const int folder = OpenFolderOf(declarationTarget);
  if (folder < 0) ThrowSystemFault(FileOperation::kLock, path, errno);
  int code = 0;
  while (flock(folder, operation) != 0) {
    if (errno == EINTR) continue;
    code = errno;
    break;
  }
  if (code == 0) {
    handle_ = folder;
    return;
  }
  close(folder);
  // NFS locks a folder as a file opened for writing, which a folder cannot
  // be (EBADF), or not at all (ENOLCK): a lock file beside the pair, then.
  if (code != EBADF && code != ENOLCK) ThrowSystemFault(FileOperation::kLock, path, code);
  lockFile_ = HiddenSibling(declarationTarget, ".tessarine-lock");
  for (;;) {
    const int fd = open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) ThrowSystemFault(FileOperation::kLock, path, errno);
    while (flock(fd, operation) != 0) {
      if (errno == EINTR) continue;
      code = errno;
      close(fd);
      ThrowSystemFault(FileOperation::kLock, path, code);
    }
    // A lock file its last holder removed meanwhile locks nothing.
    struct stat held {}, named {};
    if (fstat(fd, &held) == 0 && stat(lockFile_.c_str(), &named) == 0 && SameFile(held, named)) {
      handle_ = fd;
      return;
    }
    close(fd);
  }
}

PairLock::~PairLock() {
  const int fd = static_cast<int>(handle_);
  // The last holder of a lock file removes it.
  if (!lockFile_.empty() && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(lockFile_.c_str());
  close(fd);
}

int RenameFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

std::string Sibling(const std::string& path, std::string_view name) {
  const std::size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + std::string(name);
}

}  // namespace tessarine::platform
