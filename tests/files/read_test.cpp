/*
 * Checks that reading a file whole, in blocks or as a stream gives the bytes that were put there,
 * and that refusals carry the right fault. Each test fills a scratch folder of its own, and
 * FaultOf turns a thrown FileError into a value whose fields are compared. Changes during a read
 * are made from inside the block callback, so that they fall at a known point of it.
 */
#include "files/read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/system.h"
#include "tests/files/scratch.h"

namespace tessarine::testing {
namespace {


// Bytes that differ from block to block, so that a block read twice or
// skipped shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The product alone repeats every 256 bytes; the quotient shifts it by one every 4093. So byte 0
  // is 0, but byte 4096 is 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
  return bytes;
}

std::string BlocksOf(const std::string& path, std::uint64_t limit = kNoSizeLimit) {
  std::string bytes;
  ReadBlocks(path, [&](std::string_view block) { bytes.append(block); }, limit);
  return bytes;
}

TEST(ReadTest, EveryReadGivesEveryByte) {
  const Scratch dir;
  // Kept from size to size, so that ReadWholeFile has to replace what the string held, not add to
  // it.
  std::string reused;
  for (const std::size_t size : {0u, 1u, 1u << 17, (1u << 20) + 3, (3u << 20) + 5}) {
    const std::string path = dir.Path("f" + std::to_string(size));
    const std::string bytes = Pattern(size);
    Put(path, bytes);
    ReadWholeFile(path, reused);
    EXPECT_EQ(reused, bytes) << size;
    EXPECT_EQ(BlocksOf(path), bytes) << size;
    std::string streamed;
    ReadStream(path, [&](std::string_view block) { streamed.append(block); });
    EXPECT_EQ(streamed, bytes) << size;
  }
}

TEST(ReadTest, AFileOverTheLimitIsRefusedBeforeAnyByteIsRead) {
  const Scratch dir;
  const std::string path = dir.Path("ten");
  Put(path, "0123456789");
  bool consumed = false;
  // Ten bytes against a limit of nine: one too many is enough to be refused.
  const FileFault blocks = FaultOf([&] { ReadBlocks(path, [&](std::string_view) { consumed = true; }, 9); });
  EXPECT_FALSE(consumed);
  std::string bytes;
  const FileFault whole = FaultOf([&] { ReadWholeFile(path, bytes, 9); });
  for (const FileFault& fault : {blocks, whole}) {
    EXPECT_EQ(fault.operation, FileOperation::kRead);
    EXPECT_EQ(fault.problem, FileProblem::kTooLarge);
    EXPECT_EQ(fault.limit, 9u);
    EXPECT_EQ(fault.path, path);
  }
  // The limit is inclusive: ten bytes pass a limit of ten.
  ReadWholeFile(path, bytes, 10);
  EXPECT_EQ(bytes, "0123456789");
}

// What is read is what counts, however the file changes while it is read,
// up to the limit.
TEST(ReadTest, AFileThatChangesWhileReadIsReadToItsRealEnd) {
  const Scratch dir;
  const std::string path = dir.Path("changing");
  const auto append = [&](std::string_view bytes) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the read goes on.
    std::ofstream(path, std::ios::binary | std::ios::app).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  std::string read;
  Put(path, "0123456789");
  ReadBlocks(path, [&](std::string_view block) {
    // Still empty only in the first call, so the file grows once.
    if (read.empty()) append("abcde");
    read.append(block);
  });
  EXPECT_EQ(read, "0123456789abcde");

  // Shrunk to half while its first block, smaller than that, is consumed.
  const std::string bytes = Pattern(8u << 20);
  Put(path, bytes);
  read.clear();
  ReadBlocks(path, [&](std::string_view block) {
    if (read.empty()) std::filesystem::resize_file(path, bytes.size() / 2);
    read.append(block);
  });
  EXPECT_EQ(read, bytes.substr(0, bytes.size() / 2));

  Put(path, "0123456789");
  // Ten bytes pass the limit of 12 at first; the five appended make 15, so the limit has to hold
  // during the read too.
  const FileFault grown = FaultOf([&] { ReadBlocks(path, [&](std::string_view) { append("abcde"); }, 12); });
  EXPECT_EQ(grown.problem, FileProblem::kTooLarge);
  EXPECT_EQ(grown.limit, 12u);
}

TEST(ReadTest, WhatCannotBeOpenedIsRefusedWithItsReason) {
  const Scratch dir;
  const std::string missing = dir.Path("missing.xml");
  const FileFault fault = FaultOf([&] { BlocksOf(missing); });
  EXPECT_EQ(fault.operation, FileOperation::kOpen);
  EXPECT_EQ(fault.problem, FileProblem::kSystem);
  EXPECT_TRUE(platform::IsMissing(fault.systemCode)) << fault.systemCode;
  EXPECT_EQ(fault.path, missing);

  const std::string folder = dir.Path("folder");
  std::filesystem::create_directory(folder);
  std::string bytes;
  const FileFault folderFault = FaultOf([&] { ReadWholeFile(folder, bytes); });
  EXPECT_EQ(folderFault.operation, FileOperation::kOpen);
  EXPECT_EQ(folderFault.problem, FileProblem::kNotRegular);
  EXPECT_EQ(folderFault.kind, FileKind::kFolder);
}

}  // namespace
}  // namespace tessarine::testing
