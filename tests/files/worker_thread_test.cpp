#include "files/worker_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tessarine {
namespace {

// Bytes of many lengths, so that pieces straddle the blocks' edges.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

TEST(WriteBehind, WritesEveryByteInOrder) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{10}, std::size_t{1} << 20, (std::size_t{5} << 20) + 3}) {
    const std::string bytes = Pattern(size);
    std::string written;
    WriteBehind writer([&written](std::string_view block) { written.append(block); });
    for (std::size_t at = 0, piece = 1; at < size; at += piece, piece = piece * 3 % 700001 + 1) {
      writer.Write(std::string_view(bytes).substr(at, piece));
    }
    writer.Flush();
    EXPECT_EQ(written, bytes) << size << " bytes";
  }
}

TEST(WriteBehind, AFailedWriteIsThrownByTheNextCall) {
  WriteBehind writer([](std::string_view) { throw std::runtime_error("disk full"); });
  const std::string block = Pattern(std::size_t{1} << 20);
  // The first full block goes to the writing thread; its failure comes back
  // with the next hand-over or the flush, whichever is first.
  EXPECT_THROW(
      {
        writer.Write(block);
        writer.Write(block);
        writer.Flush();
      },
      std::runtime_error);
}

TEST(WriteBehind, SmallFileFailsAtTheFlush) {
  WriteBehind writer([](std::string_view) { throw std::runtime_error("disk full"); });
  writer.Write("<Root/>");
  EXPECT_THROW(writer.Flush(), std::runtime_error);
}

}  // namespace
}  // namespace tessarine
