// Throughput of the byte work behind a merge and a save: searching,
// counting, both readers, the declaration summary, the duplicate search and
// the CRC paths, with zlib's crc32 as the peer; and the command line's whole
// merge of eight declarations beside the duplicate search over them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "bench/core/declaration_data.h"
#include "cli/console_services.h"
#include "crc/save.h"
#include "merge/streaming_merge.h"
#include "crc/crc32.h"
#include "merge/declaration_scan.h"
#include "files/read.h"
#include "files/replace.h"
#include "merge/merge_job.h"
#include "merge/readers.h"
#include "merge/records.h"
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

void BM_DeclarationSummary(benchmark::State& state) {
  Throughput(state, Declaration().size(), [] { return Summarize(Declaration()).records; });
}
void BM_RecordScanner(benchmark::State& state) {
  Throughput(state, Declaration().size(), [] {
    std::uint64_t sum = 0;
    RecordScanner scanner([&sum](const FoundRecord& record) { sum += record.hash.low; });
    scanner.Feed(Declaration());
    scanner.Finish();
    return sum;
  });
}

// The hashes of xxHash on record-sized inputs (XXH3-128, which tells the
// merge's records apart, beside the two 64-bit ones), in one go and fed
// as the record scanner feeds a record: a fresh state, the record's runs
// between line breaks (here one, after the blanks kept aside, which are
// none), the digest.
struct Xxh64 {
  static std::uint64_t OneShot(std::string_view bytes) { return XXH64(bytes.data(), bytes.size(), 0); }
  static std::uint64_t Streamed(std::string_view bytes) {
    XXH64_state_t state;
    XXH64_reset(&state, 0);
    XXH64_update(&state, "", 0);
    XXH64_update(&state, bytes.data(), bytes.size());
    return XXH64_digest(&state);
  }
};
struct Xxh3 {
  static std::uint64_t OneShot(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }
  static std::uint64_t Streamed(std::string_view bytes) {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    XXH3_64bits_update(&state, "", 0);
    XXH3_64bits_update(&state, bytes.data(), bytes.size());
    return XXH3_64bits_digest(&state);
  }
};
struct Xxh128 {
  static std::uint64_t OneShot(std::string_view bytes) { return XXH3_128bits(bytes.data(), bytes.size()).low64; }
  static std::uint64_t Streamed(std::string_view bytes) {
    XXH3_state_t state;
    XXH3_128bits_reset(&state);
    XXH3_128bits_update(&state, "", 0);
    XXH3_128bits_update(&state, bytes.data(), bytes.size());
    return XXH3_128bits_digest(&state).low64;
  }
};

// Records of state.range(0) bytes cut one after another from a declaration.
template <typename Hash, bool kStreamed>
void BM_RecordHash(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  const std::string_view text(Declaration().data(), std::size_t{1} << 20);
  std::size_t at = 0;
  for (auto _ : state) {
    const std::string_view record = text.substr(at, size);
    benchmark::DoNotOptimize(kStreamed ? Hash::Streamed(record) : Hash::OneShot(record));
    at = at + 2 * size < text.size() ? at + size : 0;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Eight declarations of 64 MiB with records of their own, as files in
// memory-backed storage where there is one.
constexpr int kMergedFiles = 8;
const std::vector<std::string>& MergedTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    for (int i = 1; i <= kMergedFiles; ++i) made.push_back(MakeLargeDeclaration(kTextBytes, static_cast<std::size_t>(i) * 10000000));
    return made;
  }();
  return texts;
}
std::size_t MergedBytes() {
  std::size_t bytes = 0;
  for (const std::string& text : MergedTexts()) bytes += text.size();
  return bytes;
}
const std::vector<std::string>& MergedFiles() {
  static const std::vector<std::string> paths = [] {
    const std::string folder = QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath().toStdString();
    std::vector<std::string> written;
    for (int i = 0; i < kMergedFiles; ++i) {
      written.push_back(folder + "/tessarine-bench-part" + std::to_string(i + 1) + ".xml");
      WriteWholeFile(written.back(), MergedTexts()[static_cast<std::size_t>(i)]);
    }
    return written;
  }();
  return paths;
}

// What the duplicate search adds to a merge of the eight: each file's
// records found and hashed, looked up among the records before (themselves
// and their invoice numbers), then added.
void BM_DuplicateSearch8x64MiB(benchmark::State& state) {
  Throughput(state, MergedBytes(), [] {
    RecordIndex index;
    std::vector<RecordId> records;
    std::size_t known = 0;
    for (const std::string& text : MergedTexts()) {
      records.clear();
      RecordScanner scanner(
          [&records](const FoundRecord& record) { records.push_back(MergeKey(record.hash, record.invoice)); });
      scanner.Feed(text);
      scanner.Finish();
      index.FindAll(records, [&known](std::size_t, RecordIndex::Held held) { known += held.hash || held.high ? 1 : 0; });
      index.InsertAll(records);
    }
    return known + index.Size();
  });
}

// The command line's whole merge of the eight files, duplicate search and
// companion entry included.
void BM_StreamingMerge8x64MiB(benchmark::State& state) {
  const std::string output = MergedFiles().front() + ".merged";
  Throughput(state, MergedBytes(), [&output] {
    struct : MessageSink {
      void ShowError(const Message&) override {}
      void ShowInformation(const Message&) override {}
    } quiet;
    ConsoleEditor editor;
    return SaveWithCompanion(
        output,
        [&quiet](MergeOutput& into) {
          StreamingMerge merge(quiet, into);
          merge.OpenAll(MergedFiles());
          return std::optional(merge.Finish());
        },
        editor, quiet);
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
BENCHMARK(BM_DeclarationSummary);
BENCHMARK(BM_RecordScanner);
BENCHMARK(BM_RecordHash<Xxh64, false>)->Name("BM_Xxh64OneShot")->Arg(200)->Arg(400)->Arg(600);
BENCHMARK(BM_RecordHash<Xxh3, false>)->Name("BM_Xxh3OneShot")->Arg(200)->Arg(400)->Arg(600);
BENCHMARK(BM_RecordHash<Xxh64, true>)->Name("BM_Xxh64Streamed")->Arg(200)->Arg(400)->Arg(600);
BENCHMARK(BM_RecordHash<Xxh3, true>)->Name("BM_Xxh3Streamed")->Arg(200)->Arg(400)->Arg(600);
BENCHMARK(BM_RecordHash<Xxh128, true>)->Name("BM_Xxh128Streamed")->Arg(200)->Arg(400)->Arg(600);
BENCHMARK(BM_DuplicateSearch8x64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamingMerge8x64MiB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessarine::bench

BENCHMARK_MAIN();
