#include "files/replace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files/read.h"
#include "files/system.h"
#include "tests/files/scratch.h"
#include "tests/files/small_disk.h"

namespace tessarine::testing {
namespace {

using Names = std::vector<std::string>;

TEST(ReplaceTest, AFileIsReplacedWholeOrNotAtAll) {
  const Scratch dir;
  const std::string path = dir.Path("out.xml");
  WriteWholeFile(path, "first");
  EXPECT_EQ(Contents(path), "first");
  WriteWholeFile(path, "second");
  EXPECT_EQ(Contents(path), "second");
  {
    FileReplacement abandoned(path);
    abandoned.Write("third");
  }
  EXPECT_EQ(Contents(path), "second");
  EXPECT_EQ(dir.Names(), Names{"out.xml"});
}

TEST(ReplaceTest, ATargetThatCannotBeAFileIsRefusedBeforeWriting) {
  const Scratch dir;
  std::filesystem::create_directory(dir.Path("folder"));
  const FileFault missing = FaultOf([&] { FileReplacement(dir.Path("none/out.xml")); });
  EXPECT_EQ(missing.operation, FileOperation::kCreate);
  EXPECT_TRUE(platform::IsMissing(missing.systemCode)) << missing.systemCode;
  const FileFault folder = FaultOf([&] { FileReplacement(dir.Path("folder")); });
  EXPECT_EQ(folder.operation, FileOperation::kCreate);
  EXPECT_EQ(folder.problem, FileProblem::kNotRegular);
  EXPECT_EQ(folder.kind, FileKind::kFolder);
  EXPECT_EQ(folder.path, dir.Path("folder"));
  EXPECT_EQ(dir.Names(), Names{"folder"});
}

// What a saver of a pair writes: the companion names a checksum of the
// declaration, so that a pair can be seen to agree.
std::string CompanionOf(std::string_view declaration) {
  return "crc " + std::to_string(std::hash<std::string_view>{}(declaration));
}

struct Pair {
  explicit Pair(const Scratch& dir) : declaration(dir.Path("o_JK.XML")), companion(dir.Path("o_CRC.XML")) {}
  void Put(std::string_view bytes) const {
    testing::Put(declaration, bytes);
    testing::Put(companion, CompanionOf(bytes));
  }
  void Save(std::string_view bytes) const {
    PairReplacement pair(declaration, companion);
    pair.WriteDeclaration(bytes);
    pair.Commit(CompanionOf(bytes));
  }
  bool Holds(std::string_view bytes) const {
    return Contents(declaration) == bytes && Contents(companion) == CompanionOf(bytes);
  }
  std::string declaration;
  std::string companion;
};

// A writer that plans its bytes: a header reserved and written last, a
// piece cut back, bytes read back; what is committed is what it made.
TEST(PairReplacementTest, TheDeclarationCanBeRewrittenCutAndReadBack) {
  const Scratch dir;
  const Pair pair(dir);
  PairReplacement replacement(pair.declaration, pair.companion);
  replacement.WriteDeclaration("HEAD=??|one|");
  const std::uint64_t before = replacement.DeclarationSize();
  replacement.WriteDeclaration("refused piece");
  replacement.TruncateDeclaration(before);
  replacement.WriteDeclaration("two|");
  replacement.WriteDeclarationAt(5, "02");
  char back[8] = {};
  EXPECT_EQ(replacement.ReadDeclarationAt(8, back, sizeof back), 8u);
  EXPECT_EQ(std::string(back, 8), "one|two|");
  EXPECT_EQ(replacement.DeclarationSize(), 16u);
  EXPECT_THROW(replacement.WriteDeclarationAt(15, "xy"), FileError);
  EXPECT_THROW(replacement.TruncateDeclaration(17), FileError);
  replacement.Commit(CompanionOf("HEAD=02|one|two|"));
  EXPECT_TRUE(pair.Holds("HEAD=02|one|two|"));
}

TEST(PairReplacementTest, BothArePutInPlaceOrNeither) {
  const Scratch dir;
  const Pair pair(dir);
  pair.Put("old");
  {
    PairReplacement abandoned(pair.declaration, pair.companion);
    abandoned.WriteDeclaration("abandoned");
  }
  EXPECT_TRUE(pair.Holds("old"));
  pair.Save("new");
  EXPECT_TRUE(pair.Holds("new"));
  EXPECT_EQ(dir.Names(), (Names{"o_CRC.XML", "o_JK.XML"}));
}

TEST(PairReplacementTest, ACompanionThatCannotBeWrittenIsFoundBeforeTheDeclarationIs) {
  const Scratch dir;
  const Pair pair(dir);
  Put(pair.declaration, "old");
  std::filesystem::create_directory(pair.companion);
  const FileFault fault = FaultOf([&] { PairReplacement(pair.declaration, pair.companion); });
  EXPECT_EQ(fault.operation, FileOperation::kCreate);
  EXPECT_EQ(fault.problem, FileProblem::kNotRegular);
  EXPECT_EQ(fault.path, pair.companion);
  EXPECT_EQ(Contents(pair.declaration), "old");
  EXPECT_EQ(dir.Names(), (Names{"o_CRC.XML", "o_JK.XML"}));
}

// A folder made in the companion's place after both files were prepared:
// the declaration already put in place is taken back.
TEST(PairReplacementTest, ACompanionThatCannotBePutInPlaceTakesTheDeclarationBack) {
  for (const bool hadDeclaration : {true, false}) {
    const Scratch dir;
    const Pair pair(dir);
    if (hadDeclaration) Put(pair.declaration, "old");
    const FileFault fault = FaultOf([&] {
      PairReplacement replacement(pair.declaration, pair.companion);
      replacement.WriteDeclaration("new");
      std::filesystem::create_directory(pair.companion);
      replacement.Commit(CompanionOf("new"));
    });
    EXPECT_EQ(fault.operation, FileOperation::kReplace) << hadDeclaration;
    EXPECT_EQ(fault.path, pair.companion) << hadDeclaration;
    if (hadDeclaration) {
      EXPECT_EQ(Contents(pair.declaration), "old");
      EXPECT_EQ(dir.Names(), (Names{"o_CRC.XML", "o_JK.XML"}));
    } else {
      EXPECT_EQ(dir.Names(), Names{"o_CRC.XML"});
    }
  }
}

// Two savers of one pair at once, round after round: once both are done the
// pair agrees, whichever saved last. Each starts after a pause of its own,
// so that their renames interleave in every order; the folder is in memory
// where the system has one, so that many rounds take little time.
// Where `parties` threads wait for one another, again and again. (MinGW's
// std::barrier, of GCC 12, can miss a wake-up and hang for good.)
class Rendezvous {
 public:
  explicit Rendezvous(int parties) : parties_(parties) {}
  void ArriveAndWait() {
    std::unique_lock lock(mutex_);
    const long long round = round_;
    if (++arrived_ == parties_) {
      arrived_ = 0;
      ++round_;
      met_.notify_all();
      return;
    }
    met_.wait(lock, [&] { return round_ != round; });
  }

 private:
  const int parties_;
  std::mutex mutex_;
  std::condition_variable met_;
  int arrived_ = 0;
  long long round_ = 0;
};

TEST(PairReplacementTest, SaversOfOnePairTakeTurns) {
  constexpr int kRounds = 1000;
  const std::filesystem::path memory = "/dev/shm";
  const Scratch dir(std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path());
  const Pair pair(dir);
  Rendezvous step(3);
  std::string errors[2];
  const auto saver = [&](char who) {
    std::minstd_rand random(who);
    for (int round = 0; round < kRounds; ++round) {
      step.ArriveAndWait();
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
      try {
        pair.Save(std::string(std::size_t{16} << 10, who) + std::to_string(round));
      } catch (const FileError& e) {
        errors[who - 'a'] += e.what();
      }
      step.ArriveAndWait();
    }
  };
  std::thread first(saver, 'a');
  std::thread second(saver, 'b');
  int disagreements = 0;
  for (int round = 0; round < kRounds; ++round) {
    step.ArriveAndWait();
    step.ArriveAndWait();
    if (!pair.Holds(Contents(pair.declaration))) ++disagreements;
  }
  first.join();
  second.join();
  EXPECT_EQ(disagreements, 0);
  EXPECT_EQ(errors[0] + errors[1], "");
  EXPECT_EQ(dir.Names(), (Names{"o_CRC.XML", "o_JK.XML"}));
}

// A path longer than the 260 characters of Windows' old limit is written,
// replaced and read like any other.
TEST(ReplaceTest, APathOverTwoHundredSixtyCharactersIsUsedLikeAnyOther) {
  const Scratch dir;
  std::filesystem::path folder = dir.Path("");
  for (int depth = 0; depth < 6; ++depth) folder /= std::string(50, static_cast<char>('a' + depth));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "out_JK.XML").string();
  ASSERT_GT(path.size(), 300u);
  WriteWholeFile(path, "first");
  WriteWholeFile(path, "second");
  std::string bytes;
  ReadWholeFile(path, bytes);
  EXPECT_EQ(bytes, "second");
}

// The disk fills while the declaration is written, or only when the
// companion is: either way the old pair stays as it was.
TEST(PairReplacementTest, AFullDiskLeavesTheOldPair) {
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kPages = 16;  // the old pair takes two
  const struct {
    const char* filled;
    std::size_t declarationBytes;
    const char* failing;
  } cases[] = {
      {"by the declaration", kPages * kPage, "o_JK.XML"},
      {"by the companion", (kPages - 2) * kPage, "o_CRC.XML"},
  };
  for (const auto& c : cases) {
    const SmallDisk disk(kPages * kPage);
    if (!disk.Available()) GTEST_SKIP() << SmallDisk::Missing();
    const std::string declaration = disk.Dir().Path("o_JK.XML");
    const std::string companion = disk.Dir().Path("o_CRC.XML");
    Put(declaration, "old");
    Put(companion, "old companion");
    const FileFault fault = FaultOf([&] {
      PairReplacement pair(declaration, companion);
      pair.WriteDeclaration(std::string(c.declarationBytes, 'n'));
      pair.Commit("new companion");
    });
    EXPECT_EQ(fault.operation, FileOperation::kWrite) << c.filled;
    EXPECT_TRUE(IsDiskFull(fault.systemCode)) << c.filled << ": " << English(fault);
    EXPECT_EQ(fault.path, disk.Dir().Path(c.failing)) << c.filled;
    EXPECT_EQ(Contents(declaration), "old") << c.filled;
    EXPECT_EQ(Contents(companion), "old companion") << c.filled;
    EXPECT_EQ(disk.Dir().Names(), (Names{"o_CRC.XML", "o_JK.XML"})) << c.filled;
  }
}

}  // namespace
}  // namespace tessarine::testing
