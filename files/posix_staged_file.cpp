#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "files/faults.h"
#include "files/posix_kind.h"
#include "files/staged_file.h"

namespace tessarine::platform {

namespace {

// `path` with symbolic links followed to the file they name, which need not
// exist yet: a save writes through a link rather than replacing it.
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

// A descriptor of the folder of `target`, or -1 with errno set.
int OpenFolderOf(const std::string& target) {
  return open(Sibling(target, ".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

StagedFile::StagedFile(const std::string& path) : path_(path), target_(FollowLinks(path)) {
  // Looking the name up finds a name too long for its file system, as well
  // as what is in its place, before anything is written.
  struct stat status {};
  if (stat(target_.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) ThrowNotRegular(FileOperation::kCreate, path_, KindOf(status.st_mode));
  } else if (errno != ENOENT) {
    ThrowSystemFault(FileOperation::kCreate, path_, errno);
  }
  temporary_ = Sibling(target_, TemporaryName());
  // Created as any new file is, so that the user's umask applies to it.
  handle_ = open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (handle_ < 0) ThrowSystemFault(FileOperation::kCreate, path_, errno);
}

StagedFile::~StagedFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  if (!placed_) unlink(temporary_.c_str());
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
  }
  if (fsync(fd) != 0) ThrowSystemFault(FileOperation::kWrite, path_, errno);
  handle_ = -1;
  if (close(fd) != 0) ThrowSystemFault(FileOperation::kWrite, path_, errno);
}

void StagedFile::Place() {
  if (const int code = RenameFile(temporary_, target_); code != 0) {
    ThrowSystemFault(FileOperation::kReplace, path_, code);
  }
  placed_ = true;
}

void StagedFile::SyncFolder() {
  const int fd = OpenFolderOf(target_);
  if (fd < 0) ThrowSystemFault(FileOperation::kReplace, path_, errno);
  const int code = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  // EINVAL: a file system that cannot sync a folder, whose renames are as
  // durable as it makes them.
  if (code != 0 && code != EINVAL) ThrowSystemFault(FileOperation::kReplace, path_, code);
}

// The lock is the declaration folder's: no file of its own is left behind,
// and every saver of the pair finds the same one.
PairLock::PairLock(const StagedFile& declaration) {
  const int fd = OpenFolderOf(declaration.Target());
  if (fd < 0) ThrowSystemFault(FileOperation::kLock, declaration.Path(), errno);
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int code = errno;
    close(fd);
    ThrowSystemFault(FileOperation::kLock, declaration.Path(), code);
  }
  handle_ = fd;
}

PairLock::~PairLock() { close(static_cast<int>(handle_)); }

int LinkFile(const std::string& existing, const std::string& link) {
  return ::link(existing.c_str(), link.c_str()) == 0 ? 0 : errno;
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
