#include "files/pair_switch.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace tessarine::testing {
namespace {

// A crash: the program stops where it is, running nothing more.
struct Crash {};

// A folder in memory that records each step a save takes on it and can stop
// the program after any of them, or fail it there, as a fault-injecting file
// system does. The files of savers still running are held.
class RecordingSteps final : public SaveSteps {
 public:
  enum class Stop { kCrash, kFail };

  std::map<std::string, std::string> files;
  std::set<std::string> held;
  int steps = 0;

  // Stops the step after `count` more have been taken; -1 never.
  void StopAfter(int count, Stop how) {
    stopAt_ = count < 0 ? -1 : steps + count;
    how_ = how;
  }

  // A staging file made and written, as a running saver holds it.
  int Create(const std::string& path, const std::string& bytes) {
    if (const int code = Take()) return code;
    files[path] = bytes;
    held.insert(path);
    return 0;
  }

  int Rename(const std::string& from, const std::string& to) override {
    if (const int code = Take()) return code;
    if (!files.contains(from)) return 2;
    files[to] = files[from];
    files.erase(from);
    held.erase(from);
    return 0;
  }
  int Remove(const std::string& path) override {
    if (const int code = Take()) return code;
    held.erase(path);
    return files.erase(path) == 1 ? 0 : 2;
  }
  int SyncFolder(const std::string&) override { return Take(); }
  int Replaceable(const std::string&) override { return 0; }
  bool Exists(const std::string& path) override { return files.contains(path); }
  bool Abandoned(const std::string& stage) override { return files.contains(stage) && !held.contains(stage); }

 private:
  // 0, or the code of a failed step; throws Crash for a crash.
  int Take() {
    if (steps++ != stopAt_) return 0;
    if (how_ == Stop::kCrash) throw Crash{};
    return 5;  // EIO
  }
  int stopAt_ = -1;
  Stop how_ = Stop::kCrash;
};

const PairNames kNames{.declaration = "d/o_JK.XML",
                       .companion = "d/o_CRC.XML",
                       .declarationStage = "d/.o_JK.XML.tessarine-new",
                       .companionStage = "d/.o_CRC.XML.tessarine-new",
                       .declarationPath = "o_JK.XML",
                       .companionPath = "o_CRC.XML"};

// A save on the fake as the program makes it: both staging files, the
// switch, and on a failure the staging files removed as their owners go,
// the companion's first.
void Save(RecordingSteps& fs) {
  bool declarationStaged = false;
  bool companionStaged = false;
  SwitchOutcome outcome;
  try {
    if (fs.Create(kNames.declarationStage, "new") != 0) throw FileError({});
    declarationStaged = true;
    if (fs.Create(kNames.companionStage, "crc of new") != 0) throw FileError({});
    companionStaged = true;
    SwitchPair(fs, kNames, outcome);
  } catch (const FileError&) {
    if (companionStaged && !outcome.declarationPlaced) fs.Remove(kNames.companionStage);
    if (declarationStaged && !outcome.declarationPlaced) fs.Remove(kNames.declarationStage);
  }
  fs.held.clear();
}

// The pair is old or new, agreeing, and nothing else is in the folder.
std::string Whole(const RecordingSteps& fs, bool hadOldPair) {
  std::map<std::string, std::string> pair = {{kNames.declaration, "new"}, {kNames.companion, "crc of new"}};
  if (fs.files == pair) return "new";
  if (!hadOldPair && fs.files.empty()) return "old";
  pair = {{kNames.declaration, "old"}, {kNames.companion, "crc of old"}};
  if (hadOldPair && fs.files == pair) return "old";
  std::string found;
  for (const auto& [name, bytes] : fs.files) found += name + "=" + bytes + "; ";
  return "broken: " + found;
}

RecordingSteps Folder(bool hadOldPair) {
  RecordingSteps fs;
  if (hadOldPair) fs.files = {{kNames.declaration, "old"}, {kNames.companion, "crc of old"}};
  return fs;
}

// The steps of one whole save, counted on the fake.
int StepsOfASave() {
  RecordingSteps fs = Folder(true);
  Save(fs);
  return fs.steps;
}

// For every step of a save: the program stops there (a crash) or the step
// fails, then the next save or check of the pair recovers it, itself
// perhaps stopped at any of its steps and run again. Every time the pair
// ends old or new, agreeing, with nothing else left.
TEST(PairSwitchTest, EveryStepOfASaveCutShortIsRecovered) {
  const int saveSteps = StepsOfASave();
  ASSERT_EQ(saveSteps, 5) << "create two staging files, two renames, one sync of the folder";
  for (const bool hadOldPair : {true, false}) {
    for (const auto how : {RecordingSteps::Stop::kCrash, RecordingSteps::Stop::kFail}) {
      for (int k = 0; k < saveSteps; ++k) {
        for (int j = -1; j < 3; ++j) {  // where the first recovery stops, if it does
          const std::string row = std::string(hadOldPair ? "old pair" : "no pair") +
                                  (how == RecordingSteps::Stop::kCrash ? ", crash" : ", failure") +
                                  " at save step " + std::to_string(k) + ", recovery stopped at " + std::to_string(j);
          RecordingSteps fs = Folder(hadOldPair);
          fs.StopAfter(k, how);
          try {
            Save(fs);
          } catch (const Crash&) {
            fs.held.clear();
          }
          fs.StopAfter(j, RecordingSteps::Stop::kCrash);
          try {
            RecoverPair(fs, kNames);
          } catch (const Crash&) {
          } catch (const FileError&) {
          }
          fs.StopAfter(-1, how);
          RecoverPair(fs, kNames);
          EXPECT_NE(Whole(fs, hadOldPair).substr(0, 6), "broken") << row << ": " << Whole(fs, hadOldPair);
        }
      }
    }
  }
}

// Past the commit point a save is finished, and says so; before it, undone.
TEST(PairSwitchTest, RecoverySaysWhatItDid) {
  const struct {
    const char* row;
    int stopAfter;  // save steps taken before the crash
    PairRecovery recovery;
    const char* pair;
  } cases[] = {
      {"before anything", 0, PairRecovery::kNothing, "old"},
      {"after the declaration's staging file", 1, PairRecovery::kUndone, "old"},
      {"after both staging files", 2, PairRecovery::kUndone, "old"},
      {"after the declaration's rename", 3, PairRecovery::kFinished, "new"},
      {"after both renames", 4, PairRecovery::kNothing, "new"},
  };
  for (const auto& c : cases) {
    RecordingSteps fs = Folder(true);
    fs.StopAfter(c.stopAfter, RecordingSteps::Stop::kCrash);
    try {
      Save(fs);
    } catch (const Crash&) {
      fs.held.clear();
    }
    fs.StopAfter(-1, RecordingSteps::Stop::kCrash);
    EXPECT_EQ(RecoverPair(fs, kNames), c.recovery) << c.row;
    EXPECT_EQ(Whole(fs, true), c.pair) << c.row;
  }
}

// A saver still writing holds its staging file: a check of the pair
// meanwhile leaves it to that saver.
TEST(PairSwitchTest, ARunningSaversFilesAreLeftToIt) {
  RecordingSteps fs = Folder(true);
  fs.Create(kNames.declarationStage, "being written");
  EXPECT_EQ(RecoverPair(fs, kNames), PairRecovery::kNothing);
  EXPECT_TRUE(fs.files.contains(kNames.declarationStage));
}

// A folder that cannot be made durable after both renames: the pair is in
// place, and the outcome says the system could not confirm it.
TEST(PairSwitchTest, AFailedSyncOfTheFolderIsSavedButNotConfirmed) {
  RecordingSteps fs = Folder(true);
  fs.Create(kNames.declarationStage, "new");
  fs.Create(kNames.companionStage, "crc of new");
  fs.StopAfter(2, RecordingSteps::Stop::kFail);
  SwitchOutcome outcome;
  SwitchPair(fs, kNames, outcome);
  EXPECT_TRUE(outcome.declarationPlaced && outcome.companionPlaced);
  ASSERT_TRUE(outcome.unconfirmed.has_value());
  EXPECT_EQ(outcome.unconfirmed->operation, FileOperation::kSync);
  EXPECT_EQ(outcome.unconfirmed->systemCode, 5);
  fs.held.clear();
  EXPECT_EQ(Whole(fs, true), "new");
}

}  // namespace
}  // namespace tessarine::testing
