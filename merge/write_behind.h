// Writing on a second thread while the caller makes the next bytes: on a
// machine of two cores, a merge then reads and joins its files while the
// system copies the merged text out.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>

#include "merge/stage.h"

namespace tessarine {

class WriteBehind {
 public:
  // Each block of bytes given to Write goes to `write` on `stage`'s thread,
  // in order; the stage is not to be given other tasks meanwhile.
  WriteBehind(Stage& stage, std::function<void(std::string_view)> write);
  // Waits for the block in hand; bytes not yet handed are dropped.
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

  // Hands the block being filled to the stage, once it is done with the
  // other, and fills the other.
  void HandOver();
  // Waits until the stage has nothing in hand; rethrows what `write` threw.
  void AwaitWriter();

  Stage& stage_;
  std::function<void(std::string_view)> write_;
  // Two blocks, filled and written in turn and kept throughout, so that
  // their pages are touched once.
  Block blocks_[2];
  int filling_ = 0;
  std::exception_ptr failure_;  // what `write` threw; nothing is written after it
};

}  // namespace tessarine
