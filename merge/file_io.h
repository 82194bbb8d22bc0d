// Whole-file reading and atomic whole-file writing. Paths are in the local
// 8-bit file name encoding.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "files/file_error.h"

class QSaveFile;

namespace tessarine {

// All bytes of the file. Throws FileError when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);
// The same into `bytes`, reusing its buffer: a caller reading file after
// file spares the system handing out fresh memory for each.
void ReadWholeFile(const std::string& path, std::string& bytes);

// Hands the file's bytes to `consume` in order, in constant memory, without
// copying them where the system can map the file into memory: `consume` gets
// them in windows of kMappedWindowBytes, and whatever could not be mapped in
// blocks. Throws FileError when the file cannot be opened or read. A file
// that shrinks while it is read gives FileError "... the file shrank while it
// was read", never a crash; the bytes it lost reach `consume` as zeros before
// that, so nothing consumed counts until the call returns.
inline constexpr std::size_t kMappedWindowBytes = std::size_t{4} << 20;
void ReadMapped(const std::string& path, const std::function<void(std::string_view)>& consume);

// A file written in pieces through a temporary file in the same folder,
// which replaces the file at `path` only on Commit: a failed or abandoned
// write leaves any existing file untouched and no partial file behind. Each
// step throws FileError.
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  void Write(std::string_view bytes);
  // Makes the bytes durable and puts the file in place.
  void Commit();

 private:
  std::string path_;
  std::unique_ptr<QSaveFile> file_;
};

// Replaces the file at `path` with `bytes` as FileReplacement does.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace tessarine
