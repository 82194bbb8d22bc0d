/*
 * Makes a randomly named folder for a test, gives out paths in it, lists it and removes it with
 * all it holds.
 */
#include "tests/files/scratch.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace tessarine::testing {

Scratch::Scratch(const std::filesystem::path& base) {
  std::random_device random;
  folder_ = base / ("tessarine-files-" + std::to_string(random()));
  // False means that the folder was already there; throwing keeps two tests from sharing one.
  if (!std::filesystem::create_directory(folder_)) throw std::runtime_error("cannot make " + folder_.string());
}

Scratch::~Scratch() {
  // With an error code remove_all reports a failure there instead of throwing, which in a
  // destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string Scratch::Path(std::string_view name) const { return (folder_ / name).string(); }

std::vector<std::string> Scratch::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
  // A directory is listed in no set order, and tests compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

void Put(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace tessarine::testing
