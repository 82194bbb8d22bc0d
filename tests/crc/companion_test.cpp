#include "crc/companion.h"

#include <gtest/gtest.h>

#include <QDir>

#include "cli/console_services.h"
#include "crc/crc32.h"
#include "merge/messages.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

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
  for (const auto& c : cases) EXPECT_EQ(CompanionPath(c.saved), c.companion) << c.saved;
}

TEST(CompanionFileName, IsBuiltFromTheUntrimmedKeys) {
  testing::DeclarationFields fields;
  fields.taxpayer = " 12&3 ";
  EXPECT_EQ(CompanionFileName(testing::MakeDeclaration(fields)), "HGJKS201901_ 12&3 _JK.XML");
  EXPECT_EQ(CompanionFileName("no keys"), "__JK.XML");
}

class WriteCompanionTest : public ::testing::Test {
 protected:
  testing::ScratchDir dir;
  ConsoleEditor editor;
  testing::RecordingMessages messages;
};

TEST_F(WriteCompanionTest, WritesTheThreeLinesBesideTheSavedFileAndLeavesThemInTheEditor) {
  const std::string declaration = testing::MakeDeclaration({});
  const std::string saved = dir.Write("out_JK.XML", declaration);
  ASSERT_TRUE(WriteCompanion(saved, editor, messages));

  const std::string expected = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<CRC>\r\n<FILE NAME=\"HGJKS201901_123456789012345_JK.XML\" CRCVALUE=\"" +
                               CrcText(Crc32(0, declaration)) + "\"/></CRC>\r\n";
  EXPECT_EQ(testing::ReadBytes(dir.Path("out_CRC.XML")), expected);
  EXPECT_EQ(editor.GetText(), expected);
  EXPECT_EQ(CompanionDocument("HGJKS201901_123456789012345_JK.XML", CrcText(Crc32(0, declaration))), expected);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WriteCompanionTest, UnreadableSavedFileGivesNoCompanion) {
  editor.SetText("kept");
  EXPECT_FALSE(WriteCompanion(dir.Path("vanished_JK.XML"), editor, messages));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].error);
  EXPECT_EQ(messages.shown[0].text, kCrcSaveFailed);
  EXPECT_NE(messages.shown[0].reason.find("vanished_JK.XML"), std::string::npos);
  EXPECT_EQ(editor.GetText(), "kept");
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(WriteCompanionTest, CompanionThatCannotBeWrittenLeavesTheOldOneIntact) {
  const std::string saved = dir.Write("out_JK.XML", testing::MakeDeclaration({}));
  // A folder in the companion's place cannot be replaced by a file.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.Path("out_CRC.XML"))));
  EXPECT_FALSE(WriteCompanion(saved, editor, messages));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, kCrcSaveFailed);
  EXPECT_NE(messages.shown[0].reason.find("out_CRC.XML"), std::string::npos) << messages.shown[0].reason;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out_JK.XML"}) << "no temporary file left behind";
}

}  // namespace
}  // namespace tessarine
