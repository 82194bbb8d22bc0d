#include "files/read.h"

#include <algorithm>
#include <memory>

#include "files/input_file.h"
#include "files/stop.h"

namespace tessarine {

namespace {

using platform::InputFile;

// Blocks as large as this read about as fast as cat on a machine where every
// first touch of a page is dear; larger ones gain nothing.
constexpr std::size_t kBlockBytes = std::size_t{512} << 10;

constexpr std::size_t kWholeReadPieceBytes = std::size_t{32} << 20;

// The reading thread's block, lent to one read at a time and kept between
// reads, so that its pages are touched once; a read nested in another's
// `consume` gets one of its own.
class Block {
 public:
  Block() : bytes_(spare_ ? std::move(spare_) : std::make_unique_for_overwrite<char[]>(kBlockBytes)) {}
  ~Block() { spare_ = std::move(bytes_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  char* Data() { return bytes_.get(); }

 private:
  static thread_local std::unique_ptr<char[]> spare_;
  std::unique_ptr<char[]> bytes_;
};

thread_local std::unique_ptr<char[]> Block::spare_;

// Throws when `size` bytes of the file at `path` are more than `limit`.
void CheckLimit(const std::string& path, std::uint64_t size, std::uint64_t limit) {
  if (size > limit) {
    throw FileError({.operation = FileOperation::kRead, .path = path, .problem = FileProblem::kTooLarge, .limit = limit});
  }
}

// Hands what is left of `file` to `consume`; what is read is what counts,
// however the file grows or shrinks meanwhile.
void ConsumeAll(InputFile& file, const std::string& path, const std::function<void(std::string_view)>& consume,
                std::uint64_t limit) {
  Block block;
  std::uint64_t total = 0;
  while (const std::size_t n = file.Read(block.Data(), kBlockBytes)) {
    total += n;
    CheckLimit(path, total, limit);
    consume(std::string_view(block.Data(), n));
  }
}

}  // namespace

void ReadWholeFile(const std::string& path, std::string& bytes, std::uint64_t limit) {
  InputFile file(path, InputFile::Opening::kRegular);
  CheckLimit(path, file.Size(), limit);
  // One byte more than the size, so that the read which finds the end finds
  // it without growing the buffer, and a file that grew is seen to.
  bytes.resize(static_cast<std::size_t>(file.Size()) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      CheckLimit(path, used, limit);
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(used * std::uint64_t{2}, limit)) + 1);
    }
    // In pieces, so that a read the user stops ends soon.
    ThrowIfStopped();
    const std::size_t n = file.Read(bytes.data() + used, std::min(bytes.size() - used, kWholeReadPieceBytes));
    if (n == 0) break;
    used += n;
  }
  CheckLimit(path, used, limit);
  bytes.resize(used);
}

void ReadBlocks(const std::string& path, const std::function<void(std::string_view)>& consume, std::uint64_t limit) {
  InputFile file(path, InputFile::Opening::kRegular);
  CheckLimit(path, file.Size(), limit);
  ConsumeAll(file, path, consume, limit);
}

void ReadStream(const std::string& path, const std::function<void(std::string_view)>& consume) {
  InputFile file(path, InputFile::Opening::kStream);
  ConsumeAll(file, path, consume, kNoSizeLimit);
}

}  // namespace tessarine
