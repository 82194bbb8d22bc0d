/*
 * Exercises reading on POSIX systems with real FIFOs, sockets, devices and pipes. ReadBlocks and
 * ReadWholeFile must refuse what is not a regular file or is over the limit, whereas ReadStream
 * accepts pipes and standard input. The remaining tests follow names and system reasons as bytes:
 * names reach the file system unchanged, and what is shown to people is valid UTF-8.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/read.h"
#include "files/replace.h"
#include "tests/files/scratch.h"

namespace tessarine::testing {
namespace {


// A socket bound to `path`: the name stays when the socket is closed.
std::string BoundSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  // Zeroed first, so the copy below, which stops one byte short of the array, leaves a terminated
  // path.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // ADD_FAILURE is used because gtest's fatal assertions need a function returning void, and this
  // one returns the path.
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << path;
  close(fd);
  return path;
}

struct BadInput {
  const char* name;
  // Called once the row's scratch folder exists, since most inputs have to be created inside it.
  std::function<std::string(const Scratch&)> make;  // the input's path
  FileOperation operation;
  FileProblem problem;
  FileKind kind = FileKind::kRegular;
  std::uint64_t limit = kNoSizeLimit;
};

// Each refused at once, nothing read: a FIFO without a writer would block an
// open that waits, /dev/zero never ends, and the sparse file would take
// seconds to read.
TEST(PosixReadTest, WhatIsNotAReadableRegularFileIsRefusedAtOnce) {
  const std::vector<BadInput> cases = {
      {"FIFO without a writer",
       [](const Scratch& dir) {
         const std::string path = dir.Path("fifo");
         mkfifo(path.c_str(), 0600);
         return path;
       },
       FileOperation::kOpen, FileProblem::kNotRegular, FileKind::kFifo},
      {"/dev/zero", [](const Scratch&) { return std::string("/dev/zero"); }, FileOperation::kOpen,
       FileProblem::kNotRegular, FileKind::kDevice},
      {"socket", [](const Scratch& dir) { return BoundSocket(dir.Path("socket")); }, FileOperation::kOpen,
       FileProblem::kNotRegular, FileKind::kSocket},
      {"sparse file over the limit",
       [](const Scratch& dir) {
         const std::string path = dir.Path("sparse");
         Put(path, "");
         // Extends the length to 3 GiB without writing data, against a limit of 2 GiB in this row.
         std::filesystem::resize_file(path, std::uint64_t{3} << 30);
         return path;
       },
       FileOperation::kRead, FileProblem::kTooLarge, FileKind::kRegular, std::uint64_t{2} << 30},
  };
  for (const BadInput& c : cases) {
    const Scratch dir;
    const std::string path = c.make(dir);
    // Set by the block callback, so it stays false only if the refusal came before the first block
    // was delivered.
    bool consumed = false;
    std::string bytes;
    const FileFault blocks = FaultOf([&] { ReadBlocks(path, [&](std::string_view) { consumed = true; }, c.limit); });
    const FileFault whole = FaultOf([&] { ReadWholeFile(path, bytes, c.limit); });
    EXPECT_FALSE(consumed) << c.name;
    // Both readers must report the same fault for the same input.
    for (const FileFault& fault : {blocks, whole}) {
      EXPECT_EQ(fault.path, path) << c.name;
      EXPECT_EQ(fault.operation, c.operation) << c.name;
      EXPECT_EQ(fault.problem, c.problem) << c.name;
      EXPECT_EQ(fault.kind, c.kind) << c.name;
      // The limit is part of the fault just for a file that is too large; elsewhere it stays 0.
      EXPECT_EQ(fault.limit, c.problem == FileProblem::kTooLarge ? c.limit : 0) << c.name;
    }
  }
}

TEST(PosixReadTest, AStreamIsReadFromPipesAndStandardInput) {
  const Scratch dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing waits until a reader opens it, so the writer needs its own thread;
  // on this one it would block before ReadStream ran.
  std::thread writer([&] { Put(fifo, "through a FIFO"); });
  std::string read;
  ReadStream(fifo, [&](std::string_view block) { read.append(block); });
  writer.join();
  EXPECT_EQ(read, "through a FIFO");

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // These 14 bytes fit in the pipe's buffer, so the write finishes before there is a reader.
  ASSERT_EQ(write(pipeEnds[1], "standard input", 14), 14);
  // The reader sees the end of input once no write end is open, so leaving this one open would
  // make ReadStream wait forever.
  close(pipeEnds[1]);
  // Descriptor 0 belongs to the whole process, so it is kept here and put back before the result
  // is checked.
  const int savedInput = dup(STDIN_FILENO);
  dup2(pipeEnds[0], STDIN_FILENO);
  close(pipeEnds[0]);
  read.clear();
  ReadStream("-", [&](std::string_view block) { read.append(block); });
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  EXPECT_EQ(read, "standard input");
}

// On Linux a name is bytes: "x\xD6" is not the name "x\xEF\xBF\xBD" (U+FFFD)
// that a decoder would make of it.
TEST(PosixReadTest, NamesThatAreNotUtf8AreUsedAsTheirBytes) {
  const Scratch dir;
  const std::string given = dir.Path("x\xD6_JK.XML");
  const std::string unrelated = dir.Path("x\xEF\xBF\xBD_JK.XML");
  // If the name were decoded on the way, \xD6 would turn into U+FFFD and the write below would
  // replace this file.
  Put(unrelated, "precious");
  WriteWholeFile(given, "merged");
  std::string bytes;
  ReadWholeFile(given, bytes);
  EXPECT_EQ(bytes, "merged");
  EXPECT_EQ(Contents(unrelated), "precious");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"x\xD6_JK.XML", "x\xEF\xBF\xBD_JK.XML"}));
}

// Well-formed UTF-8 stays as it is, while control characters and bytes that form no valid
// character appear as \x and two lowercase hex digits. A sequence is escaped byte by byte:
// "end\xE4\xB8" lacks its third byte, so both remaining bytes are escaped and "end" is kept.
TEST(PosixReadTest, ShownNamesAreTextOnOneLine) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain_JK.XML", "plain_JK.XML"},
      {"\xE7\x94\xB3\xE6\x8A\xA5_JK.XML", "\xE7\x94\xB3\xE6\x8A\xA5_JK.XML"},  // 申报
      {"x\xEF\xBF\xBD_JK.XML", "x\xEF\xBF\xBD_JK.XML"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"x\xD6_JK.XML", "x\\xd6_JK.XML"},                   // GBK's first byte of a character
      {"\xD6\xD0\xCE\xC4.xml", "\\xd6\\xd0\\xce\\xc4.xml"},  // 中文 in GBK
      {"a\nb\x7F", "a\\x0ab\\x7f"},
      {"\xC0\xAF", "\\xc0\\xaf"},               // an overlong "/"
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},      // a surrogate
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"end\xE4\xB8", "end\\xe4\\xb8"},         // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.shown;
}

// The program runs in the user's locale: a reason in GBK there reaches
// messages as UTF-8.
TEST(PosixReadTest, SystemReasonsAreUtf8InTheUsersLocale) {
  // Checked before setlocale, while the process still has the C locale it started with.
  EXPECT_EQ(SystemReason(ENOENT), "No such file or directory");
  if (std::setlocale(LC_ALL, "zh_CN.GBK") == nullptr) GTEST_SKIP() << "no zh_CN.GBK locale";
  const std::string reason = SystemReason(ENOENT);
  // The locale is process-wide, so it is reset before the check and later tests do not inherit it.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(reason, "\xE6\xB2\xA1\xE6\x9C\x89\xE9\x82\xA3\xE4\xB8\xAA\xE6\x96\x87\xE4\xBB\xB6\xE6\x88\x96\xE7\x9B\xAE\xE5\xBD\x95");
}

}  // namespace
}  // namespace tessarine::testing
