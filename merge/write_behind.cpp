#include "merge/write_behind.h"

#include <algorithm>
#include <cstring>

namespace tessarine {

namespace {

// As large as the blocks files are read in: each write then costs the
// system about what a read does.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

}  // namespace

WriteBehind::WriteBehind(std::function<void(std::string_view)> write) : write_(std::move(write)) {
  for (Block& block : blocks_) block.bytes = std::make_unique_for_overwrite<char[]>(kBlockBytes);
  writer_ = std::thread([this] { Run(); });
}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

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
  std::unique_lock lock(mutex_);
  AwaitWriter(lock);
}

void WriteBehind::HandOver() {
  {
    std::unique_lock lock(mutex_);
    AwaitWriter(lock);
    handed_ = &blocks_[filling_];
  }
  changed_.notify_all();
  filling_ = 1 - filling_;
}

void WriteBehind::AwaitWriter(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return handed_ == nullptr || failure_; });
  if (failure_) std::rethrow_exception(failure_);
}

void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return handed_ != nullptr || stopping_; });
    if (stopping_) return;
    Block& block = *handed_;
    lock.unlock();
    try {
      write_(std::string_view(block.bytes.get(), block.used));
    } catch (...) {
      lock.lock();
      failure_ = std::current_exception();
      changed_.notify_all();
      return;
    }
    block.used = 0;
    lock.lock();
    handed_ = nullptr;
    changed_.notify_all();
  }
}

}  // namespace tessarine
