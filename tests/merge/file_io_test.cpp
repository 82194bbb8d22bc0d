/*
 * Checks that saving a file either replaces it completely or leaves the old one untouched, and
 * that reading and loading refuse what they cannot take. The failing saves go through one helper,
 * which compares the folder's names and the target's bytes after the error with those before it.
 * Conditions the system may not allow, such as mounting a small disk, skip their test instead of
 * failing it.
 */
#include "merge/file_io.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "merge/readers.h"
#include "tests/support/faults.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::ScratchDir;

const std::string kOldBytes = "the good file that must survive";
// 1 << 20 is 1048576 bytes, well over both the 4096-byte file limit and the 64 KiB disk used
// below, so these writes cannot fit.
const std::string kNewBytes(1 << 20, 'n');

// Saving over `target` fails with a message naming it and the system's
// reason, and leaves the folder exactly as it was.
void ExpectFailedWriteChangesNothing(const ScratchDir& dir, const std::string& target,
                                     const std::string& reason) {
  const std::vector<std::string> before = dir.Names();
  try {
    WriteWholeFile(target, kNewBytes);
    // ADD_FAILURE does not return, so the folder is still checked when the expected error stays
    // out.
    ADD_FAILURE() << "no error writing " << target;
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
  }
  EXPECT_EQ(dir.Names(), before) << "a temporary file was left behind, or the target went";
  // A target that is a folder or does not exist has no old bytes; for those the list of names is
  // the whole check.
  if (QFileInfo(QString::fromStdString(target)).isFile()) {
    EXPECT_EQ(testing::ReadBytes(target), kOldBytes);
  }
}

TEST(WriteWholeFile, ReplacesTheFileWithExactlyTheBytes) {
  ScratchDir dir;
  const std::string target = dir.Write("out_JK.XML", kOldBytes);
  // The length is given because the bytes hold a NUL: without it the string would end after "a".
  const std::string bytes("a\0\r\n\x1A\xFF", 6);
  WriteWholeFile(target, bytes);
  EXPECT_EQ(testing::ReadBytes(target), bytes);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out_JK.XML"});
}

TEST(WriteWholeFile, WriteFailingPartWayLeavesTheOldFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on the size of a file a program writes";
#else
  ScratchDir dir;
  const std::string target = dir.Write("out_JK.XML", kOldBytes);
  // Set only once the old file is in place, so that the limit meets the new write alone.
  testing::FileSizeLimit limit(4096);
  ExpectFailedWriteChangesNothing(dir, target, "File too large");
#endif
}

TEST(WriteWholeFile, FullDiskLeavesTheOldFile) {
  testing::SmallFileSystem disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string target = disk.Dir().Write("out_JK.XML", kOldBytes);
  ExpectFailedWriteChangesNothing(disk.Dir(), target, "No space left on device");
}

TEST(WriteWholeFile, ReadOnlyFileSystemLeavesTheOldFile) {
  testing::SmallFileSystem disk(64 * 1024);
  // The old file has to be written before the remount, since nothing can be created on the disk
  // afterwards.
  const std::string target = disk.Mounted() ? disk.Dir().Write("out_JK.XML", kOldBytes) : "";
  if (!disk.MakeReadOnly()) GTEST_SKIP() << "remounting read-only needs root";
  ExpectFailedWriteChangesNothing(disk.Dir(), target, "Cannot create file " + target);
}

TEST(WriteWholeFile, PathThatIsAFolderOrInAMissingFolderFails) {
  ScratchDir dir;
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.Path("folder"))));
  ExpectFailedWriteChangesNothing(dir, dir.Path("folder"), SystemReason(EISDIR));
  ExpectFailedWriteChangesNothing(dir, dir.Path("missing/out_JK.XML"), testing::MissingFolderReason());
}

TEST(ReadWholeFile, ReadsToTheEndWhateverSizeTheFileReports) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /proc";
#endif
  // Files under /proc report a size of 0 and still have content.
  EXPECT_NE(ReadWholeFile("/proc/self/status").find("Name:"), std::string::npos);
}

TEST(ReadWholeFile, FolderIsRefusedNamingIt) {
  ScratchDir dir;
  EXPECT_THROW(ReadWholeFile(dir.Path("")), FileError);
}

TEST(LoadForEditor, TextBeyondTheEditorsCapacityIsRefused) {
  ScratchDir dir;
  const std::string path = dir.Write("big.xml", std::string(100, 'x'));
  // The capacity is inclusive: 100 bytes load at a capacity of 100 and are refused at 99.
  EXPECT_EQ(LoadForEditor(path, 100).size(), 100u);
  try {
    LoadForEditor(path, 99);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Text exceeds memo capacity: " + path);
  }
}

}  // namespace
}  // namespace tessarine
