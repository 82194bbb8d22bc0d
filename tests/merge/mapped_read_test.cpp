// Reading a file through memory mappings: every byte in order, and a file
// that changes while it is read never crashes the program.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <csignal>
#include <random>

#include "merge/file_io.h"
#include "tests/support/fixtures.h"

#ifdef __unix__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tessarine {
namespace {

using testing::ScratchDir;

std::string RandomBytes(std::size_t length) {
  std::mt19937 random(static_cast<std::mt19937::result_type>(length));
  std::string bytes(length, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// The pieces ReadMapped hands over, with `during` run once the first piece
// is in hand.
std::vector<std::string> PiecesRead(const std::string& path, const std::function<void()>& during = {}) {
  std::vector<std::string> pieces;
  ReadMapped(path, [&](std::string_view piece) {
    if (pieces.empty() && during) during();
    pieces.emplace_back(piece);
  });
  return pieces;
}

std::string Joined(const std::vector<std::string>& pieces) {
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  return joined;
}

TEST(ReadMapped, HandsOverEveryByteInOrderInWindows) {
  ScratchDir dir;
  // Lengths around a page and around a window, where a reader that drops or
  // repeats the last part would go wrong.
  const std::size_t window = kMappedWindowBytes;
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
                             window - 1, window, window + 1, 2 * window + 5}) {
    const std::string bytes = RandomBytes(length);
    const std::vector<std::string> pieces = PiecesRead(dir.Write("f", bytes));
    EXPECT_EQ(Joined(pieces), bytes) << "length " << length;
    for (const std::string& piece : pieces) EXPECT_LE(piece.size(), window) << "length " << length;
  }
}

TEST(ReadMapped, FileThatShrinksWhileReadIsAnErrorNotACrash) {
#ifndef __unix__
  GTEST_SKIP() << "only mapped files can fault when they shrink";
#endif
  ScratchDir dir;
  const std::string bytes = RandomBytes(2 * kMappedWindowBytes + 5);
  const std::string path = dir.Write("f", bytes);
  try {
    // Copying the first window touches every byte the file just lost.
    PiecesRead(path, [&] { QFile::resize(QString::fromStdString(path), 100); });
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read file " + path + ": the file shrank while it was read");
  }
}

TEST(ReadMapped, BytesLostWhileReadReadAsZeros) {
#ifndef __unix__
  GTEST_SKIP() << "only mapped files can fault when they shrink";
#endif
  ScratchDir dir;
  const std::string bytes = RandomBytes(kMappedWindowBytes);
  const std::string path = dir.Write("f", bytes);
  std::string first;
  try {
    ReadMapped(path, [&](std::string_view piece) {
      QFile::resize(QString::fromStdString(path), 100);
      first = piece;
    });
  } catch (const FileError&) {
  }
  ASSERT_EQ(first.size(), bytes.size());
  EXPECT_EQ(first.substr(0, 100), bytes.substr(0, 100));
  EXPECT_EQ(std::count(first.begin() + 100, first.end(), '\0'), static_cast<std::ptrdiff_t>(first.size() - 100));
}

TEST(ReadMapped, FileRemovedWhileReadIsReadWhole) {
  ScratchDir dir;
  const std::string bytes = RandomBytes(kMappedWindowBytes + 5);
  const std::string path = dir.Write("f", bytes);
  EXPECT_EQ(Joined(PiecesRead(path, [&] { QFile::remove(QString::fromStdString(path)); })), bytes);
}

TEST(ReadMapped, FileThatGrowsWhileReadIsReadToItsNewEnd) {
  ScratchDir dir;
  const std::string bytes = RandomBytes(kMappedWindowBytes + 5);
  const std::string path = dir.Write("f", bytes);
  const auto append = [&] {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("grown");
  };
  EXPECT_EQ(Joined(PiecesRead(path, append)), bytes + "grown");
}

TEST(ReadMapped, FilesThatReportNoSizeAreReadToTheirEnd) {
  EXPECT_NE(Joined(PiecesRead("/proc/self/status")).find("Name:"), std::string::npos);
}

TEST(ReadMapped, FolderOrMissingFileIsRefusedNamingIt) {
  ScratchDir dir;
  for (const std::string& path : {dir.Path(""), dir.Path("missing")}) {
    try {
      PiecesRead(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("Cannot open file " + path), std::string::npos) << e.what();
    }
  }
}

#ifdef __unix__
// A fault that is not about a file being read still ends the program.
TEST(ReadMappedDeathTest, OtherBusErrorsStillEndTheProgram) {
  ScratchDir dir;
  const std::string path = dir.Write("f", RandomBytes(3 * 4096));
  EXPECT_DEATH(
      {
        PiecesRead(path);  // the handler is in place from here on
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        auto* mapped = static_cast<volatile char*>(mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, file.handle(), 0));
        QFile::resize(file.fileName(), 0);
        std::fprintf(stderr, "read %d\n", mapped[2 * 4096]);
      },
      "");
}
#endif

}  // namespace
}  // namespace tessarine
