#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "files/faults.h"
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

}  // namespace

StagedFile::StagedFile(const std::string& path) : path_(path), target_(path) {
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
  temporary_ = Sibling(target_, TemporaryName());
  const HANDLE file = CreateFileW(Widen(temporary_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) ThrowLastError(FileOperation::kCreate, path_);
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

StagedFile::~StagedFile() {
  if (handle_ != -1) CloseHandle(Handle(handle_));
  if (!placed_) DeleteFileW(Widen(temporary_).c_str());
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
  const HANDLE file = Handle(handle_);
  if (!FlushFileBuffers(file)) ThrowLastError(FileOperation::kWrite, path_);
  handle_ = -1;
  if (!CloseHandle(file)) ThrowLastError(FileOperation::kWrite, path_);
}

void StagedFile::Place() {
  if (const int code = RenameFile(temporary_, target_); code != 0) {
    ThrowSystemFault(FileOperation::kReplace, path_, code);
  }
  placed_ = true;
}

// Renames are written through to the disk as they are made.
void StagedFile::SyncFolder() {}

// A named mutex: no file is left in the folder, no saver polls, and the
// system releases the lock of a saver that ends while holding it. It holds
// among the programs of one session, which is where a clerk's saves run.
PairLock::PairLock(const StagedFile& declaration) {
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, LockName(declaration.Target()).c_str());
  if (mutex == nullptr) ThrowLastError(FileOperation::kLock, declaration.Path());
  // WAIT_ABANDONED: a saver ended while it held the lock, leaving its pair as
  // its renames did; the lock is this saver's now all the same.
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    const DWORD code = GetLastError();
    CloseHandle(mutex);
    ThrowSystemFault(FileOperation::kLock, declaration.Path(), static_cast<int>(code));
  }
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

PairLock::~PairLock() {
  ReleaseMutex(Handle(handle_));
  CloseHandle(Handle(handle_));
}

int LinkFile(const std::string& existing, const std::string& link) {
  return CreateHardLinkW(Widen(link).c_str(), Widen(existing).c_str(), nullptr) ? 0 : static_cast<int>(GetLastError());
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

int RenameFile(const std::string& from, const std::string& to) {
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  const DWORD code = GetLastError();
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
