// Reading a 1 GiB file in memory (tmpfs) through one reused block and taking
// its CRC, beside `cat FILE > /dev/null` timed in the same run: the CRC of a
// file should cost at most 1.35 times what cat does. The plain read loops
// choose the block size ReadBlocks uses.
//   files_benchmark [BENCHMARK_FLAGS]     the file goes to $BENCH_TMPFS (default /dev/shm)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <isa-l/crc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "files/read.h"
#include "files/replace.h"

extern char** environ;

namespace tessarine::bench {
namespace {

constexpr std::size_t kFileBytes = std::size_t{1} << 30;

// The file, written once and removed at exit.
class MemoryFile {
 public:
  MemoryFile() {
    const char* folder = std::getenv("BENCH_TMPFS");
    path_ = std::string(folder != nullptr ? folder : "/dev/shm") + "/tessarine-files-benchmark";
    std::string block(std::size_t{1} << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 >> 3);
    FileReplacement file(path_);
    for (std::size_t written = 0; written < kFileBytes; written += block.size()) file.Write(block);
    file.Commit();
  }
  ~MemoryFile() { unlink(path_.c_str()); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

const std::string& FilePath() {
  static const MemoryFile file;
  return file.Path();
}

std::uint32_t Crc(std::uint32_t crc, const char* bytes, std::size_t size) {
  return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(bytes), size);
}

void Finish(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

void BM_Cat(benchmark::State& state) {
  char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(FilePath().c_str()), nullptr};
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = 0;
    const bool ran = posix_spawnp(&child, "cat", &actions, nullptr, argv, environ) == 0 &&
                     waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!ran) state.SkipWithError("cat failed");
  }
  Finish(state);
}

void BM_ReadBlocksCrc(benchmark::State& state) {
  for (auto _ : state) {
    std::uint32_t crc = 0;
    ReadBlocks(FilePath(), [&crc](std::string_view block) { crc = Crc(crc, block.data(), block.size()); });
    benchmark::DoNotOptimize(crc);
  }
  Finish(state);
}

void BM_ReadBlocks(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t total = 0;
    ReadBlocks(FilePath(), [&total](std::string_view block) { total += block.size(); });
    benchmark::DoNotOptimize(total);
  }
  Finish(state);
}

// read(2) into one block of state.range(0) bytes, kept for the whole run.
void BM_ReadLoopCrc(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const auto block = std::make_unique_for_overwrite<char[]>(size);
  for (auto _ : state) {
    const int fd = open(FilePath().c_str(), O_RDONLY | O_CLOEXEC);
    std::uint32_t crc = 0;
    for (ssize_t n; (n = read(fd, block.get(), size)) > 0;) crc = Crc(crc, block.get(), static_cast<std::size_t>(n));
    close(fd);
    benchmark::DoNotOptimize(crc);
  }
  Finish(state);
}

// The CRC alone, over a block that stays in the cache: the floor.
void BM_CrcInCache(benchmark::State& state) {
  const std::string block(std::size_t{1} << 20, 'x');
  for (auto _ : state) {
    std::uint32_t crc = 0;
    for (std::size_t done = 0; done < kFileBytes; done += block.size()) crc = Crc(crc, block.data(), block.size());
    benchmark::DoNotOptimize(crc);
  }
  Finish(state);
}

BENCHMARK(BM_Cat)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlocksCrc)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlocks)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLoopCrc)->Arg(128 << 10)->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20)
    ->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrcInCache)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessarine::bench

BENCHMARK_MAIN();
