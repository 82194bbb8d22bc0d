/*
 * Copies the caller's bytes into one of two blocks while the stage's thread writes the other out,
 * and swaps them when one is full.
 */
#include "merge/write_behind.h"

#include <algorithm>
#include <cstring>

namespace tessarine {

namespace {

// As large as the blocks files are read in: each write then costs the
// system about what a read does.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

}  // namespace

WriteBehind::WriteBehind(Stage& stage, std::function<void(std::string_view)> write)
    : stage_(stage), write_(std::move(write)) {
  for (Block& block : blocks_) block.bytes = std::make_unique_for_overwrite<char[]>(kBlockBytes);
}

WriteBehind::~WriteBehind() { stage_.Cancel(); }

void WriteBehind::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    Block& block = blocks_[filling_];
    const std::size_t taken = std::min(bytes.size(), kBlockBytes - block.used);
    std::memcpy(block.bytes.get() + block.used, bytes.data(), taken);
    block.used += taken;
    bytes.remove_prefix(taken);
    if (block.used == kBlockBytes) HandOver();
  }
}

void WriteBehind::Finish() {
  if (blocks_[filling_].used > 0) HandOver();
  AwaitWriter();
}

void WriteBehind::HandOver() {
  // The wait comes first: only then has the other block been written and its `used` set back to 0,
  // ready to be filled after the swap.
  AwaitWriter();
  Block& block = blocks_[filling_];
  stage_.Start([this, &block](const Stage::StopFlag&) {
    write_(std::string_view(block.bytes.get(), block.used));
    block.used = 0;
  });
  filling_ = 1 - filling_;
}

void WriteBehind::AwaitWriter() {
  // The failure is kept, so later calls throw it again and HandOver starts no further write.
  if (std::exception_ptr failure = stage_.Await()) failure_ = failure;
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace tessarine
