// Wall time of whole commands, from start to exit, with standard output
// thrown away: what a user waits for, start-up included. Each command is
// started directly, without a shell, so that nothing else is timed.
//   process_benchmark [BENCHMARK_FLAGS] -- NAME COMMAND [ARG...] [-- NAME COMMAND [ARG...]]...
// Each command becomes a benchmark called NAME.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs `argv` (null-terminated) to its end with standard output on
// /dev/null and returns the processor time it used, in milliseconds; throws
// when it cannot be started or does not succeed.
double RunToEnd(const std::vector<char*>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " + std::strerror(error));
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(std::string(argv[0]) + " failed");
  }
  const auto milliseconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

// The command's processor time is reported beside the wall time: on a busy
// machine it varies less.
void BM_Command(benchmark::State& state, std::vector<char*> argv) {
  double processorMs = 0;
  try {
    for (auto _ : state) processorMs += RunToEnd(argv);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.counters["command_cpu_ms"] = benchmark::Counter(processorMs, benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // What Initialize left is the program's name, then the commands, each
  // "--", a name and an argument vector.
  std::vector<std::vector<char*>> commands;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      commands.emplace_back();
    } else if (!commands.empty()) {
      commands.back().push_back(argv[i]);
    } else {
      commands.clear();
      break;
    }
  }
  for (std::vector<char*>& command : commands) {
    if (command.size() < 2) commands.clear();
  }
  if (commands.empty()) {
    std::fprintf(stderr, "usage: %s [BENCHMARK_FLAGS] -- NAME COMMAND [ARG...] [-- NAME COMMAND [ARG...]]...\n",
                 argv[0]);
    return 2;
  }
  for (std::vector<char*>& command : commands) {
    const std::string name = command.front();
    command.erase(command.begin());
    command.push_back(nullptr);
    benchmark::RegisterBenchmark(name.c_str(), BM_Command, command)->UseRealTime()->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
