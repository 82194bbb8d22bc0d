#include "merge/write_behind.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

// Bytes 0, 1, 2, ... of a long run, so that a block out of order or lost shows.
std::string Numbered(std::size_t from, std::size_t length) {
  std::string bytes;
  for (std::size_t i = from; i < from + length; ++i) bytes += static_cast<char>(i * 7 % 251);
  return bytes;
}

TEST(WriteBehind, WritesEveryByteInOrderWhateverThePieces) {
  // Pieces smaller than a block, across one, and several blocks long.
  const struct {
    const char* name;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {"nothing", {}},
      {"one byte", {1}},
      {"small pieces", std::vector<std::size_t>(5000, 999)},
      {"exactly a block, then one byte", {std::size_t{1} << 20, 1}},
      {"pieces of several blocks", {3'000'000, 17, 2'500'000}},
  };
  for (const auto& c : cases) {
    std::string written;
    std::size_t writes = 0;
    Stage stage;
    WriteBehind behind(stage, [&](std::string_view bytes) {
      written += bytes;
      ++writes;
    });
    std::size_t offset = 0;
    for (const std::size_t length : c.pieces) {
      behind.Write(Numbered(offset, length));
      offset += length;
    }
    behind.Finish();
    EXPECT_EQ(written, Numbered(0, offset)) << c.name;
    EXPECT_LE(writes, offset / (std::size_t{1} << 20) + 1) << c.name << ": written in blocks";
  }
}

TEST(WriteBehind, AFailedWriteIsThrownToTheCallerAndEndsTheWriting) {
  std::size_t writes = 0;
  Stage stage;
  WriteBehind behind(stage, [&writes](std::string_view) {
    if (++writes == 2) throw std::runtime_error("No space left on device");
  });
  try {
    for (int i = 0; i < 16; ++i) behind.Write(Numbered(0, 1'000'000));
    behind.Finish();
    FAIL() << "the failure was not passed on";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No space left on device");
  }
  EXPECT_EQ(writes, 2u);
}

TEST(WriteBehind, ACallerThatStopsEarlyLeavesNoWriterBehind) {
  std::size_t writes = 0;
  {
    Stage stage;
    WriteBehind behind(stage, [&writes](std::string_view) { ++writes; });
    behind.Write(Numbered(0, 3'500'000));
    // Destroyed without Finish, as when reading a file fails midway.
  }
  EXPECT_LE(writes, 3u);
}

// One thread serves task after task: the second thread of a merge is one,
// whatever the files.
TEST(Stage, RunsTaskAfterTaskOnOneOtherThreadAndHandsOnWhatTheyThrow) {
  Stage stage;
  std::vector<std::thread::id> threads(3);
  for (std::thread::id& thread : threads) {
    stage.Start([&thread](const Stage::StopFlag&) { thread = std::this_thread::get_id(); });
    EXPECT_EQ(stage.Await(), nullptr);
  }
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_EQ(threads[1], threads[0]);
  EXPECT_EQ(threads[2], threads[0]);
  stage.Start([](const Stage::StopFlag&) { throw std::runtime_error("Permission denied"); });
  try {
    std::rethrow_exception(stage.Await());
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Permission denied");
  }
  EXPECT_EQ(stage.Await(), nullptr) << "handed on once";
}

// A task that would run until told otherwise ends when cancelled, and what
// it throws then is dropped.
TEST(Stage, CancelStopsTheTaskInHand) {
  Stage stage;
  bool stopped = false;
  stage.Start([&stopped](const Stage::StopFlag& stop) {
    while (!stop) std::this_thread::yield();
    stopped = true;
    throw std::runtime_error("stopped");
  });
  stage.Cancel();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(stage.Await(), nullptr);
  stage.Start([](const Stage::StopFlag& stop) { EXPECT_FALSE(stop) << "a new task starts afresh"; });
  EXPECT_EQ(stage.Await(), nullptr);
}

}  // namespace
}  // namespace tessarine
