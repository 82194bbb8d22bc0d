// A second thread that lives as long as its owner and does one task at a
// time for it, so that a merge reads ahead and writes behind on one thread
// and the memory that thread touches is touched once. A task is told when
// to stop, and what it throws is handed to whoever waits for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tessarine {

class Stage {
 public:
  // What a task checks now and then: true once it is to stop.
  using StopFlag = std::atomic<bool>;
  using Task = std::function<void(const StopFlag& stop)>;

  Stage();
  // Stops the task in hand, as Cancel does.
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Hands `task` to the thread, once the task before it is done.
  void Start(Task task);
  // Waits for the task in hand, if any, and returns what it threw, if
  // anything.
  std::exception_ptr Await();
  // Tells the task in hand to stop and waits for it; what it threw goes.
  void Cancel();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  Task task_;
  bool inHand_ = false;  // a task is handed and not yet done
  bool quitting_ = false;
  StopFlag stop_{false};
  std::exception_ptr failure_;  // of the last task done
  std::thread thread_;
};

}  // namespace tessarine
