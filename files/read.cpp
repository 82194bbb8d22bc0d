#include "files/read.h"

#include <algorithm>
#include <memory>

#include "files/input_file.h"
#include "files/worker_thread.h"

namespace tessarine {

namespace {

using platform::InputFile;

// Blocks as large as this read about as fast as cat on a machine where every
// first touch of a page is dear; larger ones gain nothing.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// The reading thread's two blocks, lent to one read at a time and kept
// between reads, so that their pages are touched once; a read nested in
// another's `consume` gets blocks of its own.
class Blocks {
 public:
  Blocks() : bytes_{Take(0), Take(1)} {}
  ~Blocks() {
    for (int i = 0; i < 2; ++i) spare_[i] = std::move(bytes_[i]);
  }
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;

  char* Data(int i) { return bytes_[i].get(); }

 private:
  static std::unique_ptr<char[]> Take(int i) {
    return spare_[i] ? std::move(spare_[i]) : std::make_unique_for_overwrite<char[]>(kBlockBytes);
  }

  static thread_local std::unique_ptr<char[]> spare_[2];
  std::unique_ptr<char[]> bytes_[2];
};

thread_local std::unique_ptr<char[]> Blocks::spare_[2];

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
  Blocks blocks;
  std::size_t sizes[2] = {};
  WorkerThread reader;  // after what it reads into: it stops first
  const auto readInto = [&](int block) {
    reader.Start([&file, &blocks, &sizes, block] { sizes[block] = file.Read(blocks.Data(block), kBlockBytes); });
  };
  std::uint64_t total = 0;
  int next = 0;
  readInto(next);
  for (;;) {
    reader.Wait();
    const int current = next;
    if (sizes[current] == 0) return;
    // The next block is read while this one is consumed.
    next = 1 - current;
    readInto(next);
    total += sizes[current];
    CheckLimit(path, total, limit);
    consume(std::string_view(blocks.Data(current), sizes[current]));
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
    const std::size_t n = file.Read(bytes.data() + used, bytes.size() - used);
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
