// A thread that does one task at a time beside its caller: with two blocks
// taking turns, the system's copy of one block overlaps the caller's work on
// the other, and the same memory serves a whole file.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tessarine {

class WorkerThread {
 public:
  WorkerThread() = default;
  // Waits for the task at work.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Waits for the task before, then starts `task`. Throws what a task before
  // threw; after that, nothing more is started.
  void Start(std::function<void()> task);
  // Returns once the task at work is done; throws what it threw.
  void Wait();

 private:
  void WaitForIdle(std::unique_lock<std::mutex>& lock);
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> task_;  // the task at work, empty when idle
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // started with the first task
};

// Bytes written in blocks by `write` on a worker thread while the next block
// gathers. A failure of `write` is thrown by a later Write or the Flush.
class WriteBehind {
 public:
  explicit WriteBehind(std::function<void(std::string_view)> write) : write_(std::move(write)) {}
  void Write(std::string_view bytes);
  // Returns once every byte given is written.
  void Flush();

 private:
  void Hand();

  std::function<void(std::string_view)> write_;
  std::string blocks_[2];
  int filling_ = 0;
  WorkerThread writer_;  // last: stops before the blocks go
};

}  // namespace tessarine
