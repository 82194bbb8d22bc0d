/*
 * Runs tasks one after another on a single thread, and builds block-wise writing on top of it. The
 * caller and the thread share `task_`, `stopping_` and `failure_` under one mutex, and one
 * condition variable signals changes both ways. A set `task_` means busy; the thread empties it
 * when the task has ended.
 */
#include "files/worker_thread.h"

#include <algorithm>

namespace tessarine {

namespace {

constexpr std::size_t kWriteBlockBytes = std::size_t{1} << 20;

}  // namespace

WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WorkerThread::Start(std::function<void()> task) {
  {
    std::unique_lock lock(mutex_);
    WaitForIdle(lock);
    task_ = std::move(task);
  }
  changed_.notify_all();
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void WorkerThread::Wait() {
  std::unique_lock lock(mutex_);
  WaitForIdle(lock);
}

void WorkerThread::WaitForIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !task_; });
  // The failure is never cleared here, so each later Start or Wait throws it again.
  if (failure_) std::rethrow_exception(failure_);
}

void WorkerThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return task_ || stopping_; });
    // Stopping counts only when no task is left, so one handed over before the destructor still
    // runs.
    if (!task_) return;
    lock.unlock();
    std::exception_ptr failure;
    try {
      task_();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    failure_ = failure;
    task_ = nullptr;
    changed_.notify_all();
  }
}

void WriteBehind::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    std::string& block = blocks_[filling_];
    if (block.capacity() < kWriteBlockBytes) block.reserve(kWriteBlockBytes);
    const std::size_t taken = std::min(bytes.size(), kWriteBlockBytes - block.size());
    block.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (block.size() == kWriteBlockBytes) Hand();
  }
}

void WriteBehind::Flush() {
  if (!blocks_[filling_].empty()) Hand();
  writer_.Wait();
}

void WriteBehind::Hand() {
  const std::string& block = blocks_[filling_];
  // Start returns only once the previous task is done, so the other block is free to be cleared
  // below.
  writer_.Start([this, &block] { write_(block); });
  // The other block's write was done before this one started.
  filling_ = 1 - filling_;
  blocks_[filling_].clear();
}

}  // namespace tessarine
