// Writing on a thread of its own while the caller makes the next bytes: on
// a machine of two cores, a merge then reads and joins its files while the
// system copies the merged text out.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace tessarine {

class WriteBehind {
 public:
  // Each block of bytes given to Write goes to `write` on the writing thread,
  // in order.
  explicit WriteBehind(std::function<void(std::string_view)> write);
  // Stops the writing thread; bytes not yet written are dropped.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Takes a copy of `bytes`. Throws what `write` threw for earlier bytes.
  void Write(std::string_view bytes);
  // Returns once every byte given is written. Throws what `write` threw.
  void Finish();

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t used = 0;
  };

  // Hands the block being filled to the writing thread, once it is done
  // with the other, and fills the other.
  void HandOver();
  // Waits until the writing thread has nothing in hand; rethrows its error.
  void AwaitWriter(std::unique_lock<std::mutex>& lock);
  void Run();

  std::function<void(std::string_view)> write_;
  // Two blocks, filled and written in turn and kept throughout, so that
  // their pages are touched once.
  Block blocks_[2];
  int filling_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  Block* handed_ = nullptr;  // the block the writing thread is to write, until it has
  bool stopping_ = false;
  std::exception_ptr failure_;  // what `write` threw; nothing is written after it
  std::thread writer_;
};

}  // namespace tessarine
