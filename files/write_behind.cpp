/*
 * Gathers bytes in one block while a thread writes the other. Hand passes a full block over by
 * setting `handed_` and `writing_` under the mutex; Run writes it and resets `writing_`. Text that
 * never fills a block is written by Flush on the caller's own thread.
 */
#include "files/write_behind.h"

#include <algorithm>

namespace tessarine {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

}  // namespace

WriteBehind::WriteBehind(std::function<void(std::string_view)> write) : write_(std::move(write)) {
  blocks_[0].reserve(kBlockBytes);
}

WriteBehind::~WriteBehind() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WriteBehind::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    std::string& block = blocks_[filling_];
    const std::size_t taken = std::min(bytes.size(), kBlockBytes - block.size());
    block.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (block.size() == kBlockBytes) Hand();
  }
}

void WriteBehind::Flush() {
  if (!thread_.joinable()) {
    // A file of less than one block: no thread for it.
    write_(blocks_[filling_]);
    blocks_[filling_].clear();
    return;
  }
  if (!blocks_[filling_].empty()) Hand();
  std::unique_lock lock(mutex_);
  WaitForWritten(lock);
}

void WriteBehind::Hand() {
  {
    std::unique_lock lock(mutex_);
    // If this throws, `filling_` stays put and the block stays full, so the next Write takes 0
    // bytes from its input, comes back here and throws again.
    WaitForWritten(lock);
    handed_ = filling_;
    writing_ = true;
  }
  changed_.notify_all();
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  filling_ = 1 - filling_;
  blocks_[filling_].clear();
  blocks_[filling_].reserve(kBlockBytes);
}

void WriteBehind::WaitForWritten(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !writing_; });
  if (failure_) std::rethrow_exception(failure_);
}

void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return writing_ || stopping_; });
    if (!writing_) return;
    const std::string& block = blocks_[handed_];
    // The block is written without the lock, which is sound because the caller fills only the
    // other one until `writing_` is false.
    lock.unlock();
    std::exception_ptr failure;
    try {
      write_(block);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    // Set together with `writing_` under the lock, so whoever sees the write finished also sees
    // its failure.
    failure_ = failure;
    writing_ = false;
    changed_.notify_all();
  }
}

}  // namespace tessarine
