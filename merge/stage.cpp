/*
 * Runs tasks one at a time on a second thread, with inHand_ as the hand-over: Start sets it and
 * Run clears it, under one mutex. Both sides wait on the same condition variable, so each change
 * wakes everyone waiting.
 */
#include "merge/stage.h"

#include <utility>

namespace tessarine {

Stage::Stage() : thread_([this] { Run(); }) {}

Stage::~Stage() {
  Cancel();
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void Stage::Start(Task task) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !inHand_; });
    task_ = std::move(task);
    // A failure that Await has not collected by now is lost, so a caller who needs it awaits
    // before starting again.
    failure_ = nullptr;
    stop_ = false;
    inHand_ = true;
  }
  changed_.notify_all();
}

std::exception_ptr Stage::Await() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !inHand_; });
  return std::exchange(failure_, nullptr);
}

void Stage::Cancel() {
  stop_ = true;
  Await();
}

void Stage::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return inHand_ || quitting_; });
    if (quitting_) return;
    Task task = std::move(task_);
    lock.unlock();
    std::exception_ptr failure;
    try {
      task(stop_);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    failure_ = failure;
    inHand_ = false;
    changed_.notify_all();
  }
}

}  // namespace tessarine
