// Long work that the user may stop. The thread running it holds a stop
// request; the work checks it between its pieces and leaves by throwing
// WorkStopped, so that whatever it staged is dropped on the way out.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string_view>
#include <utility>

namespace tessarine {

// Thrown by work that was asked to stop; no error.
struct WorkStopped {};

namespace detail {
inline thread_local const std::atomic<bool>* stopRequest = nullptr;
}  // namespace detail

// Makes `request` this thread's stop request while it lives; the one
// before comes back after.
class StopRequestScope {
 public:
  explicit StopRequestScope(const std::atomic<bool>& request) : StopRequestScope(&request) {}
  ~StopRequestScope() { detail::stopRequest = before_; }
  StopRequestScope(const StopRequestScope&) = delete;
  StopRequestScope& operator=(const StopRequestScope&) = delete;

 protected:
  explicit StopRequestScope(const std::atomic<bool>* request) : before_(std::exchange(detail::stopRequest, request)) {}

 private:
  const std::atomic<bool>* before_;
};

// Work past its point of no return (what follows a save's switch) runs to
// its end: while this lives, the thread's work is not asked to stop.
class UnstoppableScope : private StopRequestScope {
 public:
  UnstoppableScope() : StopRequestScope(nullptr) {}
};

// This thread's stop request, for a check made on another thread on its
// work's behalf; null while the work is not to be stopped.
inline const std::atomic<bool>* StopRequestOfThisThread() { return detail::stopRequest; }

// Throws WorkStopped when `request` (null: none) has been made.
inline void ThrowIfStopped(const std::atomic<bool>* request) {
  if (request != nullptr && request->load(std::memory_order_relaxed)) throw WorkStopped{};
}

// Throws WorkStopped when this thread's work has been asked to stop.
inline void ThrowIfStopped() { ThrowIfStopped(detail::stopRequest); }

// Hands `text` to `consume` in pieces small enough to stop between soon.
template <typename Consume>
void ConsumeInPieces(std::string_view text, Consume&& consume) {
  constexpr std::size_t kPieceBytes = std::size_t{8} << 20;
  for (std::size_t at = 0; at < text.size(); at += kPieceBytes) {
    ThrowIfStopped();
    consume(text.substr(at, std::min(kPieceBytes, text.size() - at)));
  }
}

}  // namespace tessarine
