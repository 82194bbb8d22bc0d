// Where the command line's merge writes the merged text as it reads the
// files: a file that grows at its end and that can also be rewritten, read
// back and cut back (a file refused after part of it was written, a record
// count known last). The save's staged declaration serves it; so does a
// string.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tessarine {

class MergeOutput {
 public:
  virtual ~MergeOutput() = default;
  virtual void Append(std::string_view bytes) = 0;
  // Writes `bytes` over bytes written before, from `offset` on.
  virtual void WriteAt(std::uint64_t offset, std::string_view bytes) = 0;
  // Reads up to `size` bytes from `offset`: how many, fewer only at the end.
  virtual std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) = 0;
  // Cuts the bytes back to `size`.
  virtual void Truncate(std::uint64_t size) = 0;
};

// A merged text held in memory.
class StringOutput final : public MergeOutput {
 public:
  const std::string& Text() const { return text_; }

  void Append(std::string_view bytes) override { text_.append(bytes); }
  void WriteAt(std::uint64_t offset, std::string_view bytes) override {
    text_.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
  }
  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) override {
    if (offset >= text_.size()) return 0;
    const auto at = static_cast<std::size_t>(offset);
    const std::size_t n = std::min(size, text_.size() - at);
    std::memcpy(into, text_.data() + at, n);
    return n;
  }
  void Truncate(std::uint64_t size) override { text_.resize(static_cast<std::size_t>(size)); }

 private:
  std::string text_;
};

}  // namespace tessarine
