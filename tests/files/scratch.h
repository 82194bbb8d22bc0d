// A scratch folder for the file layer's tests, made and read with the
// standard library rather than the code under test.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"

namespace tessarine::testing {

// A fresh folder in `base`, removed with the object.
class Scratch {
 public:
  explicit Scratch(const std::filesystem::path& base = std::filesystem::temp_directory_path());
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // The system name of `name` in the folder.
  std::string Path(std::string_view name) const;
  // The names in the folder, sorted bytewise.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path folder_;
};

void Put(const std::string& path, std::string_view bytes);
std::string Contents(const std::string& path);

// The fault of the FileError that `work` throws; a default fault with the
// path "(nothing thrown)" when it throws none.
template <typename Work>
FileFault FaultOf(Work&& work) {
  try {
    work();
  } catch (const FileError& e) {
    return e.Fault();
  }
  return {.path = "(nothing thrown)"};
}

}  // namespace tessarine::testing
