// A file open for reading from start to end, one implementation per platform
// (posix_input_file.cpp, windows_input_file.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessarine::platform {

class InputFile {
 public:
  enum class Opening {
    kRegular,  // a regular file only, refused at once otherwise, never waiting
    kStream,   // whatever can be read once: pipes and devices too, "-" for standard input
  };
  // Throws FileError {kOpen}.
  InputFile(const std::string& path, Opening opening);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The size when opened; 0 for what is not a regular file.
  std::uint64_t Size() const { return size_; }
  // Reads up to `size` bytes into `into`: how many, 0 at the end. Throws
  // FileError {kRead}.
  std::size_t Read(char* into, std::size_t size);

 private:
  std::string path_;
  std::intptr_t handle_ = -1;  // a descriptor on POSIX, a HANDLE on Windows
  bool owned_ = true;          // false for standard input, which stays open
  std::uint64_t size_ = 0;
};

}  // namespace tessarine::platform
