// Writing a file's bytes on a thread of their own, so that the system's copy
// of one block into the file overlaps the making of the next.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tessarine {

// Bytes gather in one of two blocks while the other is written; the blocks
// take turns, so the same memory serves the whole file. A failure of the
// write is thrown by the next call into the writer.
class WriteBehind {
 public:
  explicit WriteBehind(std::function<void(std::string_view)> write);
  // Waits for the block being written; bytes not flushed are dropped.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  void Write(std::string_view bytes);
  // Returns once every byte given is written.
  void Flush();

 private:
  // Hands the filling block to the writing thread, once the one before is
  // written, and rethrows what that write threw.
  void Hand();
  void WaitForWritten(std::unique_lock<std::mutex>& lock);
  void Run();

  std::function<void(std::string_view)> write_;
  std::string blocks_[2];
  int filling_ = 0;  // the caller's, never the writing thread's
  int handed_ = 1;   // the block handed to the writing thread
  std::mutex mutex_;
  std::condition_variable changed_;
  bool writing_ = false;  // the other block is handed over and not yet written
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // started at the first full block
};

}  // namespace tessarine
