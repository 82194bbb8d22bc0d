#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

#include "files/interruption.h"
#include "files/staged_file.h"

namespace tessarine::platform {

namespace {

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// A slot is free (0), being written (1) or holds a name (2). Names are
// removed newest first, as their savers would: a declaration's staging file
// outlives its companion's.
struct Slot {
  std::atomic<int> state{0};
  std::atomic<unsigned long> order{0};
  char name[PATH_MAX];
};
constexpr int kSlots = 16;
Slot slots[kSlots];
std::atomic<unsigned long> nextOrder{1};
std::atomic<int> switching{0};
std::atomic<int> pending{0};  // a signal that came during a switch

void RemoveTracked() {
  unsigned long below = ~0UL;
  for (;;) {
    int newest = -1;
    unsigned long newestOrder = 0;
    for (int i = 0; i < kSlots; ++i) {
      const unsigned long order = slots[i].order.load();
      if (slots[i].state.load() == 2 && order < below && order > newestOrder) {
        newest = i;
        newestOrder = order;
      }
    }
    if (newest < 0) return;
    unlink(slots[newest].name);
    below = newestOrder;
  }
}

[[noreturn]] void EndBy(int signal) {
  RemoveTracked();
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigaction(signal, &usual, nullptr);
  // Blocked while its handler runs: it ends the program as this returns.
  raise(signal);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  _exit(128 + signal);
}

void OnInterruption(int signal) {
  if (switching.load() > 0) {
    pending.store(signal);
    return;
  }
  EndBy(signal);
}

}  // namespace

void WatchInterruptions() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (const int signal : kInterruptions) {
      struct sigaction current {};
      sigaction(signal, nullptr, &current);
      // An interruption the program was told to ignore (nohup) stays ignored.
      if (current.sa_handler != SIG_DFL) continue;
      struct sigaction handler {};
      handler.sa_handler = OnInterruption;
      sigemptyset(&handler.sa_mask);
      for (const int other : kInterruptions) sigaddset(&handler.sa_mask, other);
      sigaction(signal, &handler, nullptr);
    }
    struct sigaction current {};
    sigaction(SIGXFSZ, nullptr, &current);
    if (current.sa_handler == SIG_DFL) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGXFSZ, &ignore, nullptr);
    }
  });
}

int TrackStage(const std::string& stage) {
  WatchInterruptions();
  if (stage.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (!slots[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(slots[i].name, stage.c_str(), stage.size() + 1);
    slots[i].order.store(nextOrder.fetch_add(1));
    slots[i].state.store(2);
    return i;
  }
  return -1;
}

void ForgetStage(int slot) {
  if (slot >= 0) slots[slot].state.store(0);
}

SwitchInProgress::SwitchInProgress() {
  WatchInterruptions();
  switching.fetch_add(1);
}

SwitchInProgress::~SwitchInProgress() {
  if (switching.fetch_sub(1) == 1) {
    if (const int signal = pending.exchange(0); signal != 0) EndBy(signal);
  }
}

}  // namespace tessarine::platform
