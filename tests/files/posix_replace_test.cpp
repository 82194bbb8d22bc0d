#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/interruption.h"
#include "files/replace.h"
#include "tests/files/scratch.h"

namespace tessarine::testing {
namespace {

using Names = std::vector<std::string>;

// Ids no account needs to exist for: root may give files any.
constexpr uid_t kOwner = 4243;
constexpr uid_t kClerk = 4244;
constexpr gid_t kAccounts = 4242;
constexpr gid_t kClerksOwnGroup = 4245;

// Runs `save` in a child process as `uid`, in `groups` (the first its own);
// whether it succeeded.
bool SavedAs(uid_t uid, const std::vector<gid_t>& groups, const std::function<void()>& save) {
  const pid_t child = fork();
  if (child == 0) {
    bool saved = setgroups(groups.size(), groups.data()) == 0 && setgid(groups[0]) == 0 && setuid(uid) == 0;
    try {
      if (saved) save();
    } catch (const FileError&) {
      saved = false;
    }
    _exit(saved ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A 660 file of the accounts group stays one when root or a clerk in that
// group replaces it; the clerk cannot give it away, so it becomes theirs.
TEST(PosixReplaceTest, AReplacedFileKeepsItsGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own files as others";
  const struct {
    const char* saver;
    uid_t uid;
    std::vector<gid_t> groups;
    uid_t owner;  // after the save
  } cases[] = {
      {"root", 0, {0}, kOwner},
      {"clerk", kClerk, {kClerksOwnGroup, kAccounts}, kClerk},
  };
  for (const auto& c : cases) {
    const Scratch dir;
    std::filesystem::permissions(dir.Path(""), std::filesystem::perms::all);
    const std::string path = dir.Path("o_JK.XML");
    Put(path, "old");
    ASSERT_EQ(chown(path.c_str(), kOwner, kAccounts), 0);
    ASSERT_EQ(chmod(path.c_str(), 0660), 0);
    ASSERT_TRUE(SavedAs(c.uid, c.groups, [&] { WriteWholeFile(path, "new"); })) << c.saver;
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(Contents(path), "new") << c.saver;
    EXPECT_EQ(status.st_uid, c.owner) << c.saver;
    EXPECT_EQ(status.st_gid, kAccounts) << c.saver;
    EXPECT_EQ(status.st_mode & 07777, 0660u) << c.saver;
  }
}

// As any new file: the user's umask decides, not the temporary file's origin.
TEST(PosixReplaceTest, ANewFileHasTheModeTheUmaskGives) {
  const Scratch dir;
  const mode_t saved = umask(027);
  WriteWholeFile(dir.Path("new.xml"), "new");
  umask(saved);
  struct stat status {};
  ASSERT_EQ(stat(dir.Path("new.xml").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(PosixReplaceTest, ASymbolicLinkIsWrittenThrough) {
  const Scratch dir;
  Put(dir.Path("real.xml"), "old");
  std::filesystem::create_symlink("real.xml", dir.Path("link.xml"));
  WriteWholeFile(dir.Path("link.xml"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.xml")));
  EXPECT_EQ(Contents(dir.Path("real.xml")), "new");
  EXPECT_EQ(dir.Names(), (Names{"link.xml", "real.xml"}));
}

TEST(PosixReplaceTest, ACompanionNameTooLongIsFoundBeforeTheDeclarationIsWritten) {
  const Scratch dir;
  const std::string declaration = dir.Path(std::string(248, 'a') + "_JK.XML");   // 255 bytes
  const std::string companion = dir.Path(std::string(248, 'a') + "_CRC.XML");    // 256 bytes
  Put(declaration, "old");
  const FileFault fault = FaultOf([&] { PairReplacement(declaration, companion); });
  EXPECT_EQ(fault.operation, FileOperation::kCreate);
  EXPECT_EQ(fault.systemCode, ENAMETOOLONG);
  EXPECT_EQ(fault.path, companion);
  EXPECT_EQ(Contents(declaration), "old");
  EXPECT_EQ(dir.Names().size(), 1u);
}

// The mode of each file this process has open in `folder`, by its name or,
// for an unnamed one, by the folder Linux shows it in.
std::vector<mode_t> ModesOfOpenFilesIn(const std::string& folder) {
  std::vector<mode_t> modes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (error || !target.starts_with(folder + "/")) continue;
    struct stat status {};
    if (stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) modes.push_back(status.st_mode & 07777);
  }
  return modes;
}

// Over a file others may read, with a umask that lets them: what is being
// written is the saver's alone until it is complete.
TEST(PosixReplaceTest, AStagingFileIsPrivateWhileItIsWritten) {
  const Scratch dir;
  Put(dir.Path("o_JK.XML"), "old");
  ASSERT_EQ(chmod(dir.Path("o_JK.XML").c_str(), 0644), 0);
  const mode_t saved = umask(0);
  {
    PairReplacement pair(dir.Path("o_JK.XML"), dir.Path("o_CRC.XML"));
    pair.WriteDeclaration("secret");
    const std::vector<mode_t> modes = ModesOfOpenFilesIn(dir.Path("").substr(0, dir.Path("").size() - 1));
    ASSERT_EQ(modes.size(), 2u);
    for (const mode_t mode : modes) EXPECT_EQ(mode & 077, 0u) << std::oct << mode;
    pair.Commit("companion");
  }
  umask(saved);
  struct stat status {};
  ASSERT_EQ(stat(dir.Path("o_JK.XML").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// How a child that runs `work` ended: "exit N" or "signal N".
std::string EndOfChild(const std::function<void()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    try {
      work();
    } catch (const FileError&) {
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status));
}

// Interrupted while it writes, by any of the signals a terminal or a
// session's end sends: the program ends by that signal, as it would have,
// and leaves the old pair and nothing else.
TEST(PosixReplaceTest, AnInterruptedSaveLeavesTheOldPairAndNothingElse) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const Scratch dir;
    Put(dir.Path("o_JK.XML"), "old");
    Put(dir.Path("o_CRC.XML"), "old companion");
    const std::string end = EndOfChild([&] {
      PairReplacement pair(dir.Path("o_JK.XML"), dir.Path("o_CRC.XML"));
      pair.WriteDeclaration("new");
      raise(signal);
    });
    EXPECT_EQ(end, "signal " + std::to_string(signal));
    EXPECT_EQ(Contents(dir.Path("o_JK.XML")), "old") << signal;
    EXPECT_EQ(dir.Names(), (Names{"o_CRC.XML", "o_JK.XML"})) << signal;
  }
}

// Where staging files are named (file systems without unnamed files), an
// interruption removes those in the table before the program ends.
TEST(PosixReplaceTest, AnInterruptionRemovesTheNamedStagingFiles) {
  const Scratch dir;
  const std::string end = EndOfChild([&] {
    Put(dir.Path(".o_JK.XML.tessarine-new"), "staged");
    platform::TrackStage(dir.Path(".o_JK.XML.tessarine-new"));
    raise(SIGTERM);
  });
  EXPECT_EQ(end, "signal " + std::to_string(SIGTERM));
  EXPECT_EQ(dir.Names(), Names{});
}

// What a save stopped for good (a crash, kill -9) left, as files in the
// folder: the next reading of the pair finishes or undoes it and says so.
TEST(PosixReplaceTest, TheNextReadingRepairsWhatAStoppedSaveLeft) {
  const struct {
    const char* row;
    const char* declaration;
    const char* declarationStage;  // null: none
    const char* companionStage;
    PairRecovery recovery;
    const char* declarationAfter;
    const char* companionAfter;
  } cases[] = {
      {"stopped before the switch", "old", "new", "new companion", PairRecovery::kUndone, "old", "old companion"},
      {"stopped between the two renames", "new", nullptr, "new companion", PairRecovery::kFinished, "new",
       "new companion"},
      {"stopped while writing", "old", "ne", nullptr, PairRecovery::kUndone, "old", "old companion"},
  };
  for (const auto& c : cases) {
    const Scratch dir;
    Put(dir.Path("o_JK.XML"), c.declaration);
    Put(dir.Path("o_CRC.XML"), "old companion");
    if (c.declarationStage) Put(dir.Path(".o_JK.XML.tessarine-new"), c.declarationStage);
    if (c.companionStage) Put(dir.Path(".o_CRC.XML.tessarine-new"), c.companionStage);
    const PairReading reading(dir.Path("o_JK.XML"), dir.Path("o_CRC.XML"));
    EXPECT_EQ(reading.Recovered(), c.recovery) << c.row;
    EXPECT_EQ(Contents(dir.Path("o_JK.XML")), c.declarationAfter) << c.row;
    EXPECT_EQ(Contents(dir.Path("o_CRC.XML")), c.companionAfter) << c.row;
    EXPECT_EQ(dir.Names(), (Names{"o_CRC.XML", "o_JK.XML"})) << c.row;
  }
}

// A staging file its saver still holds is that saver's: a reading of the
// pair leaves it.
TEST(PosixReplaceTest, AStagingFileASaverHoldsIsLeftToIt) {
  const Scratch dir;
  Put(dir.Path("o_JK.XML"), "old");
  Put(dir.Path(".o_JK.XML.tessarine-new"), "being written");
  const int held = open(dir.Path(".o_JK.XML.tessarine-new").c_str(), O_RDWR);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const PairReading reading(dir.Path("o_JK.XML"), dir.Path("o_CRC.XML"));
  close(held);
  EXPECT_EQ(reading.Recovered(), PairRecovery::kNothing);
  EXPECT_EQ(dir.Names(), (Names{".o_JK.XML.tessarine-new", "o_JK.XML"}));
}

}  // namespace
}  // namespace tessarine::testing
