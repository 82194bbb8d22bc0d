/*
 * Checks the CRC-32 functions first against fixed answers and then against each other. The table
 * version, held to the same known answers, serves as the reference for the fast one on random data
 * and for combining two CRCs. Running values start at 0 and are passed from piece to piece. The
 * file version is compared with the CRC of the same bytes in memory. The random generators have
 * fixed seeds, so a failure comes back on the next run.
 */
#include "crc/crc32.h"

#include <gtest/gtest.h>

#include <random>

#include "files/read.h"
#include "files/replace.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

// Check values of the CRC-32 used by IEEE 802.3, ZIP and PNG: "123456789" is
// the catalogue check value of CRC-32/ISO-HDLC (Greg Cook's CRC catalogue);
// the others are zlib's crc32() of the same bytes.
struct KnownAnswer {
  std::string_view bytes;
  std::uint32_t crc;
  std::string_view text;
} const kKnownAnswers[] = {
    {"", 0x00000000u, "00000000"},
    {"abc", 0x352441C2u, "352441C2"},
    {"123456789", 0xCBF43926u, "CBF43926"},
    {"The quick brown fox jumps over the lazy dog", 0x414FA339u, "414FA339"},
    {"a", 0xE8B7BE43u, "E8B7BE43"},
};

TEST(Crc32, MatchesPublishedValues) {
  for (const KnownAnswer& k : kKnownAnswers) {
    EXPECT_EQ(Crc32(0, k.bytes), k.crc) << "\"" << k.bytes << "\"";
    EXPECT_EQ(TableCrc32(0, k.bytes), k.crc) << "\"" << k.bytes << "\"";
    EXPECT_EQ(CrcText(Crc32(0, k.bytes)), k.text) << "\"" << k.bytes << "\"";
  }
}

TEST(Crc32, TableIsTheStandardOne) {
  constexpr CrcTable table = MakeCrcTable();
  EXPECT_EQ(table[0], 0x00000000u);
  EXPECT_EQ(table[1], 0x77073096u);
  // Byte 0x80 needs seven shifts to bring its bit to the bottom, and the eighth applies the
  // polynomial once: this entry is the reflected polynomial itself.
  EXPECT_EQ(table[128], 0xEDB88320u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
}

TEST(Crc32, ChainsAcrossPieces) {
  std::mt19937 random(7);
  std::string bytes(200000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const std::uint32_t whole = Crc32(0, bytes);
  // A cut at 0 makes the first piece empty, which must leave the running value as it was.
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{65521}, std::size_t{123457}}) {
    EXPECT_EQ(Crc32(Crc32(0, std::string_view(bytes).substr(0, cut)), std::string_view(bytes).substr(cut)), whole)
        << "cut at " << cut;
  }
}

TEST(Crc32, FastPathAgreesWithTheTableOnRandomDataChainedAcrossBlocks) {
  std::mt19937 random(19);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 5000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::uint32_t fast = 0, table = 0;
    for (std::string_view rest = bytes; !rest.empty();) {
      // At least one byte is taken, or the loop would not end; substr shortens the last block to
      // what is left.
      const std::string_view block = rest.substr(0, 1 + random() % 700);
      fast = Crc32(fast, block);
      table = TableCrc32(table, block);
      rest.remove_prefix(block.size());
    }
    ASSERT_EQ(fast, table) << "round " << round << ", " << bytes.size() << " bytes";
    // Both running values could go wrong alike where blocks meet; the CRC of the bytes in one
    // piece would show it.
    ASSERT_EQ(fast, TableCrc32(0, bytes)) << "round " << round;
  }
}

TEST(Crc32, CombinedEqualsTheCrcOfTheWhole) {
  std::string bytes;
  // The low eight bits of i * 7919 / 8: i = 1 gives 989, which is stored as 0xDD.
  for (std::uint32_t i = 0; i < 300'000; ++i) bytes += static_cast<char>((i * 7919u) >> 3);
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{65'536}, bytes.size() - 3, bytes.size()}) {
    const std::string_view a = std::string_view(bytes).substr(0, cut);
    const std::string_view b = std::string_view(bytes).substr(cut);
    // Both parts are summed from 0, and only the second one's length is needed. The cuts at 0 and
    // at the end check that an empty part changes nothing.
    EXPECT_EQ(Crc32Combine(TableCrc32(0, a), TableCrc32(0, b), b.size()), TableCrc32(0, bytes)) << "cut at " << cut;
  }
}

TEST(CrcText, KeepsLeadingZeros) {
  EXPECT_EQ(CrcText(0x0000ABCDu), "0000ABCD");
  EXPECT_EQ(CrcText(0xFFFFFFFFu), "FFFFFFFF");
}

TEST(FileCrc32, CoversEveryByteOfFilesOfAnyLength) {
  testing::ScratchDir dir;
  std::mt19937 random(11);
  // Lengths around the block size, where a reader that stops on a short
  // block or drops the last one would go wrong.
  for (std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{65520}, std::size_t{65521},
                             std::size_t{65522}, std::size_t{3 * 65521 + 5}}) {
    // The longest, 3 * 65521 + 5 = 196568 bytes, ends in a block of only five.
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    EXPECT_EQ(FileCrc32(dir.Write("f", bytes)), Crc32(0, bytes)) << "length " << length;
  }
}

TEST(FileCrc32, MissingFileRaisesNamingIt) {
  testing::ScratchDir dir;
  try {
    FileCrc32(dir.Path("missing"));
    // Reached only when nothing was thrown; an exception of another type passes the catch below
    // and fails the test too.
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(ShownName(dir.Path("missing"))), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tessarine
