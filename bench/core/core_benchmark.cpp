// Throughput of the byte work behind a merge and a save: searching,
// counting, both readers and the CRC paths, with zlib's crc32 as the peer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <QFile>
#include <memory>

#include "bench/core/declaration_data.h"
#include "crc/crc32.h"
#include "merge/merge_job.h"
#include "merge/readers.h"
#include "merge/text.h"

namespace tessarine::bench {
namespace {

constexpr std::size_t kTextBytes = std::size_t{64} << 20;

const std::string& Declaration() {
  static const std::string text = MakeLargeDeclaration(kTextBytes);
  return text;
}

template <typename Work>
void Throughput(benchmark::State& state, std::size_t bytes, Work work) {
  for (auto _ : state) benchmark::DoNotOptimize(work());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_FindAbsent(benchmark::State& state) {
  Throughput(state, Declaration().size(), [] { return Find("NOT THERE", Declaration()); });
}
void BM_Countrecord(benchmark::State& state) {
  Throughput(state, Declaration().size(), [] { return Countrecord(Declaration()); });
}
void BM_ConvertLineBreaks(benchmark::State& state) {
  Throughput(state, Declaration().size(), [] { return ConvertLineBreaks(Declaration()).size(); });
}
void BM_JoinLines(benchmark::State& state) {
  Throughput(state, Declaration().size(), [] { return JoinLines(Declaration()).size(); });
}
void BM_Crc32(benchmark::State& state) {
  Throughput(state, Declaration().size(), [] { return Crc32(0, Declaration()); });
}
void BM_TableCrc32(benchmark::State& state) {
  Throughput(state, Declaration().size(), [] { return TableCrc32(0, Declaration()); });
}
void BM_ZlibCrc32(benchmark::State& state) {
  Throughput(state, Declaration().size(), [] {
    return crc32(0, reinterpret_cast<const Bytef*>(Declaration().data()), static_cast<uInt>(Declaration().size()));
  });
}

// FileCrc32 against a plain read loop over the same cached file.
const std::string& CachedFile() {
  static const std::string path = [] {
    const std::string file = "/tmp/tessarine-bench-crc.xml";
    QFile out(QString::fromStdString(file));
    if (out.open(QIODevice::WriteOnly)) out.write(Declaration().data(), static_cast<qint64>(Declaration().size()));
    return file;
  }();
  return path;
}
void BM_FileCrc32(benchmark::State& state) {
  Throughput(state, Declaration().size(), [] { return FileCrc32(CachedFile()); });
}
// The floor: cat's loop, read(2) into one 128 KiB block.
void BM_FileReadLoop(benchmark::State& state) {
  Throughput(state, Declaration().size(), [] {
    const int file = open(CachedFile().c_str(), O_RDONLY | O_CLOEXEC);
    static const auto block = std::make_unique_for_overwrite<char[]>(std::size_t{128} << 10);
    std::size_t total = 0;
    for (ssize_t n; (n = read(file, block.get(), std::size_t{128} << 10)) > 0;) total += static_cast<std::size_t>(n);
    close(file);
    return total;
  });
}

BENCHMARK(BM_FindAbsent);
BENCHMARK(BM_Countrecord);
BENCHMARK(BM_ConvertLineBreaks);
BENCHMARK(BM_JoinLines);
BENCHMARK(BM_Crc32);
BENCHMARK(BM_TableCrc32);
BENCHMARK(BM_ZlibCrc32);
BENCHMARK(BM_FileCrc32);
BENCHMARK(BM_FileReadLoop);

}  // namespace
}  // namespace tessarine::bench

BENCHMARK_MAIN();
