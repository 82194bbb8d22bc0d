#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "files/faults.h"
#include "files/interruption.h"
#include "files/staged_file.h"
#include "files/windows_names.h"

namespace tessarine::platform {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

[[noreturn]] void ThrowLastError(FileOperation operation, const std::string& path) {
  ThrowSystemFault(operation, path, static_cast<int>(GetLastError()));
}

// The folder of `target` as the system spells it, whatever name reached it
// (short names, a mapped drive), in upper case since names ignore case.
std::wstring CanonicalFolder(const std::string& target) {
  std::wstring folder = Widen(Sibling(target, "."));
  const HANDLE handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
      final.resize(length);
      length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    }
    CloseHandle(handle);
    if (length > 0 && length < final.size()) folder = final.substr(0, length);
  }
  CharUpperBuffW(folder.data(), static_cast<DWORD>(folder.size()));
  return folder;
}

// A name for the lock of the pairs in `target`'s folder: mutex names cannot
// hold a path, so the folder goes in by its 64-bit FNV-1a hash.
std::wstring LockName(const std::string& target) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const wchar_t unit : CanonicalFolder(target)) {
    hash = (hash ^ static_cast<std::uint16_t>(unit)) * 0x100000001b3;
  }
  wchar_t name[64];
  swprintf(name, 64, L"Local\\Tessarine-pair-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

// Whether a staging file is there that no saver holds open: its saver
// shares it for reading and removing only, so that opening it for writing
// fails while that saver lives.
bool IsAbandoned(const std::string& stage) {
  const HANDLE probe = CreateFileW(Widen(stage).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

class WindowsSteps final : public SaveSteps {
 public:
  int Rename(const std::string& from, const std::string& to) override { return RenameFile(from, to); }
  int Remove(const std::string& path) override { return RemoveFile(path); }
  // Renames are written through to the disk as they are made.
  int SyncFolder(const std::string&) override { return 0; }
  int Replaceable(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ERROR_ACCESS_DENIED : 0;
  }
  bool Exists(const std::string& path) override { return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }
  bool Abandoned(const std::string& stage) override { return IsAbandoned(stage); }
};

}  // namespace

std::string FollowLinks(std::string path) { return path; }

// The name is cut character by character: in a double-byte code page a
// character's second byte must not be parted from its first.
std::string StageName(const std::string& target) {
  constexpr std::string_view kSuffix = ".tessarine-new";
  constexpr std::size_t kLongestName = 255 - 1 - kSuffix.size();
  const std::string folder = Sibling(target, "");
  const std::string name = target.substr(folder.size());
  std::size_t cut = 0;
  while (cut < name.size()) {
    const std::size_t length = IsDBCSLeadByte(static_cast<BYTE>(name[cut])) && cut + 1 < name.size() ? 2 : 1;
    if (cut + length > kLongestName) break;
    cut += length;
  }
  return folder + "." + name.substr(0, cut) + std::string(kSuffix);
}

SaveSteps& SystemSteps() {
  static WindowsSteps steps;
  return steps;
}

StagedFile::StagedFile(const std::string& path) : path_(path), target_(path), stage_(StageName(path)) {
  // Looking the name up finds a name too long for the system, as well as a
  // folder or a read-only file in its place, before anything is written.
  // Windows refuses to replace a read-only file; Wine would not, so the
  // attribute is read here, and both refuse alike.
  const DWORD attributes = GetFileAttributesW(Widen(target_).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) ThrowNotRegular(FileOperation::kCreate, path_, FileKind::kFolder);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) ThrowSystemFault(FileOperation::kCreate, path_, ERROR_ACCESS_DENIED);
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    ThrowLastError(FileOperation::kCreate, path_);
  }
  WatchInterruptions();
  for (;;) {
    const HANDLE file = CreateFileW(Widen(stage_).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(file);
      break;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS) ThrowSystemFault(FileOperation::kCreate, path_, static_cast<int>(code));
    // Another saver of this file goes first: savers take turns. One an
    // ended program left goes; under the pair's lock, since a saver lets
    // its staging file go under that lock just before renaming it.
    {
      const PairLock lock(target_, path_, LockMode::kExclusive);
      if (IsAbandoned(stage_)) {
        if (!DeleteFileW(Widen(stage_).c_str())) ThrowLastError(FileOperation::kCreate, path_);
        continue;
      }
    }
    Sleep(20);
  }
  named_ = true;
}

StagedFile::~StagedFile() {
  if (handle_ != -1) CloseHandle(Handle(handle_));
  if (!released_) DeleteFileW(Widen(stage_).c_str());
}

void StagedFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), DWORD{1} << 30));
    if (!WriteFile(Handle(handle_), bytes.data(), size, &written, nullptr)) ThrowLastError(FileOperation::kWrite, path_);
    bytes.remove_prefix(written);
    size_ += written;
  }
}

namespace {

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

void StagedFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  if (offset > size_ || bytes.size() > size_ - offset) ThrowSystemFault(FileOperation::kWrite, path_, ERROR_INVALID_PARAMETER);
  while (!bytes.empty()) {
    DWORD written = 0;
    OVERLAPPED at = At(offset);
    const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), DWORD{1} << 30));
    if (!WriteFile(Handle(handle_), bytes.data(), size, &written, &at)) ThrowLastError(FileOperation::kWrite, path_);
    bytes.remove_prefix(written);
    offset += written;
  }
  // A write at an offset moves the file pointer: the next Write appends.
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size_);
  if (!SetFilePointerEx(Handle(handle_), end, nullptr, FILE_BEGIN)) ThrowLastError(FileOperation::kWrite, path_);
}

std::size_t StagedFile::ReadAt(std::uint64_t offset, char* into, std::size_t size) {
  DWORD got = 0;
  OVERLAPPED at = At(offset);
  const auto asked = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
  if (!ReadFile(Handle(handle_), into, asked, &got, &at) && GetLastError() != ERROR_HANDLE_EOF) {
    ThrowLastError(FileOperation::kRead, path_);
  }
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size_);
  if (!SetFilePointerEx(Handle(handle_), end, nullptr, FILE_BEGIN)) ThrowLastError(FileOperation::kRead, path_);
  return got;
}

void StagedFile::Truncate(std::uint64_t size) {
  if (size > size_) ThrowSystemFault(FileOperation::kWrite, path_, ERROR_INVALID_PARAMETER);
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(Handle(handle_), end, nullptr, FILE_BEGIN) || !SetEndOfFile(Handle(handle_))) {
    ThrowLastError(FileOperation::kWrite, path_);
  }
  size_ = size;
}

// Windows keeps no mode or group to carry over: the new file takes the
// folder's inherited permissions, as any new file there does.
void StagedFile::Finish() {
  if (!FlushFileBuffers(Handle(handle_))) ThrowLastError(FileOperation::kWrite, path_);
}

// The file is named from the start; it is let go here, under the pair's
// lock, so that the rename may move it and no recovery takes it meanwhile.
void StagedFile::Name() {
  const HANDLE file = Handle(handle_);
  handle_ = -1;
  if (!CloseHandle(file)) ThrowLastError(FileOperation::kReplace, path_);
}

void StagedFile::Place() {
  if (const int code = RenameFile(stage_, target_); code != 0) {
    ThrowSystemFault(FileOperation::kReplace, path_, code);
  }
  Release();
}

int StagedFile::SyncFolder() const { return 0; }

void StagedFile::Release() { released_ = true; }

// A named mutex: no file is left in the folder, no saver polls, and the
// system releases the lock of a saver that ends while holding it. It holds
// among the programs of one session, which is where a clerk's saves run.
// Readers take it as savers do: a mutex has no shared mode.
PairLock::PairLock(const std::string& declarationTarget, const std::string& path, LockMode) {
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, LockName(declarationTarget).c_str());
  if (mutex == nullptr) ThrowLastError(FileOperation::kLock, path);
  // WAIT_ABANDONED: a saver ended while it held the lock, leaving its pair as
  // its renames did; the lock is this saver's now all the same.
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    const DWORD code = GetLastError();
    CloseHandle(mutex);
    ThrowSystemFault(FileOperation::kLock, path, static_cast<int>(code));
  }
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

PairLock::~PairLock() {
  ReleaseMutex(Handle(handle_));
  CloseHandle(Handle(handle_));
}

namespace {

// Whether another program holds `path` open without letting it be renamed
// or removed: opened for that with every sharing, it answers with a sharing
// violation.
bool HeldByAnother(const std::string& path) {
  const HANDLE probe = CreateFileW(Widen(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

// An existing file is replaced by ReplaceFileW, which keeps its attributes
// and permissions and fails, changing nothing, while another program holds
// it; a new one is moved into place.
int RenameFile(const std::string& from, const std::string& to) {
  const std::wstring wideFrom = Widen(from);
  const std::wstring wideTo = Widen(to);
  const bool exists = GetFileAttributesW(wideTo.c_str()) != INVALID_FILE_ATTRIBUTES;
  // Asked first: Wine's ReplaceFileW leaves a file of its own in the folder
  // when the file to replace is held open.
  if (exists && HeldByAnother(to)) return ERROR_SHARING_VIOLATION;
  const bool replaced = exists
                            ? ReplaceFileW(wideTo.c_str(), wideFrom.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                            : MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH);
  if (replaced) return 0;
  DWORD code = GetLastError();
  if (code == ERROR_UNABLE_TO_REMOVE_REPLACED) code = ERROR_ACCESS_DENIED;
  // The system says only "access denied" for a file held open, as for a
  // read-only one: the file in use is told apart by asking again.
  if (code == ERROR_ACCESS_DENIED && (HeldByAnother(from) || HeldByAnother(to))) return ERROR_SHARING_VIOLATION;
  return static_cast<int>(code);
}

int RemoveFile(const std::string& path) {
  return DeleteFileW(Widen(path).c_str()) ? 0 : static_cast<int>(GetLastError());
}

// Separators are found character by character: in a double-byte code page
// the second byte of a character may be '\'.
std::string Sibling(const std::string& path, std::string_view name) {
  std::size_t end = 0;  // just after the last separator
  for (std::size_t at = 0; at < path.size(); ++at) {
    const char byte = path[at];
    if (byte == '\\' || byte == '/' || byte == ':') {
      end = at + 1;
    } else if (IsDBCSLeadByte(static_cast<BYTE>(byte))) {
      ++at;
    }
  }
  return path.substr(0, end) + std::string(name);
}

}  // namespace tessarine::platform
