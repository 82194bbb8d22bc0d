#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace tessarine::testing
