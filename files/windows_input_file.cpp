/*
 * Opens a named file or standard input and hands out its bytes in order, turning the system's
 * failures into the program's own faults. The constructor settles the handle, whether this object
 * closes it and, for a regular file, its size. Read then goes on from where the handle stands
 * until it returns 0 at the end.
 */
#include <windows.h>

#include <algorithm>

#include "files/faults.h"
#include "files/input_file.h"
#include "files/windows_names.h"

namespace tessarine::platform {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

FileKind KindOfType(DWORD type) {
  switch (type) {
    case FILE_TYPE_DISK: return FileKind::kRegular;
    case FILE_TYPE_CHAR: return FileKind::kDevice;
    case FILE_TYPE_PIPE: return FileKind::kFifo;
    default: return FileKind::kOther;
  }
}

}  // namespace

InputFile::InputFile(const std::string& path, Opening opening) : path_(path) {
  if (opening == Opening::kStream && path == "-") {
    // The process owns this handle, so the destructor must leave it open. Under kRegular, "-" is
    // an ordinary file name.
    handle_ = reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE));
    owned_ = false;
    return;
  }
  // Others may read and write the file meanwhile, as they could before.
  const std::wstring name = Widen(path);
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Taken before the attributes are asked for, since that call may overwrite the last error.
    const DWORD code = GetLastError();
    // A folder cannot be opened as a file at all: its attributes say why.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      ThrowNotRegular(FileOperation::kOpen, path, FileKind::kFolder);
    }
    ThrowSystemFault(FileOperation::kOpen, path, static_cast<int>(code));
  }
  if (opening == Opening::kRegular) {
    const FileKind kind = KindOfType(GetFileType(file));
    LARGE_INTEGER size{};
    if (kind != FileKind::kRegular) {
      // A constructor that throws runs no destructor, so each failure from here on closes the
      // handle itself.
      CloseHandle(file);
      ThrowNotRegular(FileOperation::kOpen, path, kind);
    }
    if (!GetFileSizeEx(file, &size)) {
      const DWORD code = GetLastError();
      CloseHandle(file);
      ThrowSystemFault(FileOperation::kOpen, path, static_cast<int>(code));
    }
    size_ = static_cast<std::uint64_t>(size.QuadPart);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

InputFile::~InputFile() {
  if (owned_) CloseHandle(Handle(handle_));
}

std::size_t InputFile::Read(char* into, std::size_t size) {
  DWORD read = 0;
  // ReadFile counts in 32 bits: uncapped, a request of 4 GiB would become 0 and look like the end.
  // A caller may thus get less than it asked for and reads on until 0.
  const auto asked = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
  if (ReadFile(Handle(handle_), into, asked, &read, nullptr)) return read;
  const DWORD code = GetLastError();
  // A pipe whose writer has closed it has ended.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
  ThrowSystemFault(FileOperation::kRead, path_, static_cast<int>(code));
}

}  // namespace tessarine::platform
