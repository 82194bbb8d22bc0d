#include "crc/companion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <bitset>
#include <map>

#include "app/local_path.h"
#include "crc/crc32.h"
#include "files/path_rules.h"
#include "files/read.h"
#include "files/replace.h"
#include "merge/messages.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::TextOf;

// Linux: UTF-8 names, folders separated by "/".
const PathRules kLinux{PathRules::Characters::kUtf8, {}, "/"};

TEST(CompanionPath, ReplacesTheLastSixBytesOfTheFileNameOnly) {
  struct Case {
    std::string_view saved, companion;
  } cases[] = {
      {"/data/HGJKS201901_123_JK.XML", "/data/HGJKS201901_123_CRC.XML"},
      {"out_JK.XML", "out_CRC.XML"},
      {"/data/merged.xml", "/data/mergCRC.XML"},
      {"/data/abcdefg", "/data/aCRC.XML"},
      {"/data/ab.x", "/data/CRC.XML"},         // never reaches into the folder
      {"/data/abcdef", "/data/CRC.XML"},
      {"ab.x", "CRC.XML"},
      {"/data/\xE5\x90\x88\xE5\xB9\xB6.xml", "/data/\xE5\x90\x88" "CRC.XML"},  // cut moves back to the character's first byte
      {"/data/a\xE5\x90\x88" "a.xml", "/data/aCRC.XML"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompanionPath(c.saved, kLinux), c.companion) << c.saved;
}

// GBK lead bytes, as Windows reports them for code page 936.
std::bitset<256> GbkLeadBytes() {
  std::bitset<256> leads;
  for (unsigned byte = 0x81; byte <= 0xFE; ++byte) leads.set(byte);
  return leads;
}

TEST(CompanionPath, NeverCutsInsideACharacterOfADoubleByteCodePage) {
  const PathRules gbk{PathRules::Characters::kDoubleByte, GbkLeadBytes(), "/\\"};
  struct Case {
    std::string_view saved, companion;
  } cases[] = {
      // 合并结果_JK.XML
      {"C:\\data\\\xBA\xCF\xB2\xA2\xBD\xE1\xB9\xFB_JK.XML", "C:\\data\\\xBA\xCF\xB2\xA2\xBD\xE1\xB9\xFB_CRC.XML"},
      // 申报表s.x: the cut falls on the second byte of 报
      {"C:\\data\\\xC9\xEA\xB1\xA8\xB1\xED" "s.x", "C:\\data\\\xC9\xEA" "CRC.XML"},
      // 北北北.xml: every byte of the name is a possible lead byte; the cut
      // falls between two characters
      {"C:/\xB1\xB1\xB1\xB1\xB1\xB1.xml", "C:/\xB1\xB1\xB1\xB1" "CRC.XML"},
      // 淺ab.x: the second byte of 淺 is a backslash's byte, not a separator
      {"D:\\x\\\x9C\x5C" "ab.x", "D:\\x\\CRC.XML"},
      {"D:\\\x9C\x5C\\out_JK.XML", "D:\\\x9C\x5C\\out_CRC.XML"},
      {"C:/data\\ab.x", "C:/data\\CRC.XML"},
      {"abcdefg\xB1", "abCRC.XML"},  // a lead byte with nothing after it
  };
  for (const auto& c : cases) EXPECT_EQ(CompanionPath(c.saved, gbk), c.companion) << c.saved;
}

TEST(CompanionPath, CutsAnyByteOfASingleByteCodePage) {
  const PathRules cp1252{PathRules::Characters::kSingleByte, {}, "/\\"};
  EXPECT_EQ(CompanionPath("C:\\data\\r\xE9sum\xE9.xml", cp1252), "C:\\data\\r\xE9suCRC.XML");
  EXPECT_EQ(CompanionPath("C:\\data\\ab.x", cp1252), "C:\\data\\CRC.XML");
}

TEST(CompanionPath, CutsTheNameInTheSystemsCodePage) {
  struct Case {
    const char* saved;
    std::map<std::string, std::string_view> companion;  // by code page; none: it cannot hold the name
  } cases[] = {
      {"申报表s.x", {{"UTF-8", "申报CRC.XML"}, {"code page 936", "申CRC.XML"}}},
      {"a\u00E9\u00E9.xml",
       {{"UTF-8", "a\u00E9CRC.XML"}, {"code page 936", "a\u00E9CRC.XML"}, {"code page 1252", "aCRC.XML"}}},
      {"out_JK.XML", {{"UTF-8", "out_CRC.XML"}, {"code page 936", "out_CRC.XML"}, {"code page 1252", "out_CRC.XML"}}},
  };
  const std::string codePage = SystemCodePageName();
  for (const auto& c : cases) {
    const auto expected = c.companion.find(codePage);
    if (expected == c.companion.end()) {
      EXPECT_THROW(LocalPath(QString::fromUtf8(c.saved)), FileError) << c.saved;
      continue;
    }
    EXPECT_EQ(ShownName(CompanionPath(LocalPath(QString::fromUtf8(c.saved)))), expected->second)
        << c.saved << " in " << codePage;
  }
}

TEST(CompanionFileName, IsBuiltFromTheUntrimmedKeys) {
  testing::DeclarationFields fields;
  fields.taxpayer = " 12&3 ";
  EXPECT_EQ(CompanionFileName(testing::MakeDeclaration(fields)), "HGJKS201901_ 12&3 _JK.XML");
  EXPECT_EQ(CompanionFileName("no keys"), "__JK.XML");
}

// What differs is given as the companion records it: the name as its GBK
// bytes, the CRC as its text; what agrees is not given.
TEST(CompareCompanion, GivesWhatTheCompanionRecordsWhereItDiffers) {
  testing::ScratchDir dir;
  const std::string companion =
      dir.Write("x_CRC.XML", CompanionDocument("HGJKS\xB6\xFE\xD4\xC2_1_JK.XML", "0000ABCD"));
  CompanionEntry entry;
  entry.fileName = "HGJKS201901_1_JK.XML";
  entry.crcText = "0000ABCD";
  CompanionComparison comparison = CompareCompanion(companion, entry);
  EXPECT_EQ(comparison.state, CompanionComparison::State::kFailed);
  EXPECT_EQ(comparison.recordedName, "HGJKS\xB6\xFE\xD4\xC2_1_JK.XML");
  EXPECT_EQ(comparison.recordedCrc, std::nullopt);

  entry.fileName = "HGJKS\xB6\xFE\xD4\xC2_1_JK.XML";
  entry.crcText = "0000ABCE";
  comparison = CompareCompanion(companion, entry);
  EXPECT_EQ(comparison.state, CompanionComparison::State::kFailed);
  EXPECT_EQ(comparison.recordedName, std::nullopt);
  EXPECT_EQ(comparison.recordedCrc, "0000ABCD");

  comparison = CompareCompanion(dir.Path("none_CRC.XML"), entry);
  EXPECT_EQ(comparison.state, CompanionComparison::State::kMissing);
  ASSERT_TRUE(comparison.fault.has_value());
  EXPECT_TRUE(IsMissingFile(*comparison.fault));
}

}  // namespace
}  // namespace tessarine
