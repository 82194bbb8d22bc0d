/*
 * Saves run against a scratch folder and an in-memory editor, and the tests check together what is
 * on disk, what the editor holds and which messages were shown. Text that is no declaration and a
 * companion that cannot be written make SaveDeclaration return false with one message, while a
 * declaration that cannot be written and a stop request leave it by exception. A save that fails
 * must leave folder and editor as they were; one that succeeds leaves the companion's text in the
 * editor.
 */
#include "crc/save.h"

#include <QDir>
#include <gtest/gtest.h>

#include "crc/companion.h"
#include "crc/crc32.h"
#include "files/stop.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::TextOf;

class SaveTest : public ::testing::Test {
 protected:
  testing::ScratchDir dir;
  testing::MemoryEditor editor;
  testing::RecordingMessages messages;
  const std::string declaration = testing::MakeDeclaration({});
};

TEST_F(SaveTest, WritesTheDeclarationAndItsCompanionAndShowsTheCompanion) {
  editor.SetText(declaration);
  ASSERT_TRUE(SaveDeclaration(dir.Path("out_JK.XML"), editor, messages));

  // The NAME attribute differs from out_JK.XML, so it cannot come from the path saved to. CRCVALUE
  // covers the declaration's bytes exactly as written, with 0 as the starting value.
  const std::string expected = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<CRC>\r\n<FILE NAME=\"HGJKS201901_123456789012345_JK.XML\" CRCVALUE=\"" +
                               CrcText(Crc32(0, declaration)) + "\"/></CRC>\r\n";
  EXPECT_EQ(testing::ReadBytes(dir.Path("out_JK.XML")), declaration);
  EXPECT_EQ(testing::ReadBytes(dir.Path("out_CRC.XML")), expected);
  EXPECT_EQ(editor.GetText(), expected);
  EXPECT_EQ(CompanionDocument("HGJKS201901_123456789012345_JK.XML", CrcText(Crc32(0, declaration))), expected);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SaveTest, TextThatIsNoDeclarationIsNotWritten) {
  editor.SetText("<CRC>");
  EXPECT_FALSE(SaveDeclaration(dir.Path("out_JK.XML"), editor, messages));
  // An assertion that ends the test here, since the next lines index shown[0].
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kEditorNotADeclaration));
  EXPECT_EQ(messages.shown[0].reason, "\"TAXPAYER SWSBH=\" is missing");
  EXPECT_TRUE(dir.Names().empty());
}

// Both files or neither: a companion that cannot be written leaves the old
// declaration, and the editor, as they were.
TEST_F(SaveTest, CompanionThatCannotBeWrittenLeavesTheOldPairAndTheEditor) {
  dir.Write("out_JK.XML", "the old declaration");
  // A folder in the companion's place cannot be replaced by a file.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.Path("out_CRC.XML"))));
  editor.SetText(declaration);
  EXPECT_FALSE(SaveDeclaration(dir.Path("out_JK.XML"), editor, messages));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].error);
  EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kCrcSaveFailed));
  // The reason has to name the companion, because the path the caller passed is the declaration's.
  EXPECT_NE(messages.shown[0].reason.find("out_CRC.XML"), std::string::npos) << messages.shown[0].reason;
  EXPECT_EQ(testing::ReadBytes(dir.Path("out_JK.XML")), "the old declaration");
  // The folder made above is absent from this list, so the check relies on Names() leaving folders
  // out.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out_JK.XML"}) << "no temporary file left behind";
  EXPECT_EQ(editor.GetText(), declaration);
}

TEST_F(SaveTest, DeclarationThatCannotBeWrittenThrowsAndWritesNothing) {
  editor.SetText(declaration);
  // The parent folder does not exist and is not created for the caller. Unlike a failed companion,
  // this arrives as FileError.
  EXPECT_THROW(SaveDeclaration(dir.Path("missing/out_JK.XML"), editor, messages), FileError);
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_EQ(editor.GetText(), declaration);
}

// The window's 取消 during a save: the old pair stays, nothing is staged.
TEST_F(SaveTest, SaveAskedToStopLeavesTheOldPairAndTheEditor) {
  dir.Write("out_JK.XML", "the old declaration");
  dir.Write("out_CRC.XML", "the old companion");
  editor.SetText(declaration);
  const std::atomic<bool> stop = true;
  {
    // The request is already set when the save starts, and it applies while this scope lives. The
    // checks below run after it has ended.
    const StopRequestScope scope(stop);
    EXPECT_THROW(SaveDeclaration(dir.Path("out_JK.XML"), editor, messages), WorkStopped);
  }
  EXPECT_EQ(testing::ReadBytes(dir.Path("out_JK.XML")), "the old declaration");
  EXPECT_EQ(testing::ReadBytes(dir.Path("out_CRC.XML")), "the old companion");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"out_CRC.XML", "out_JK.XML"})) << "no temporary file left behind";
  EXPECT_EQ(editor.GetText(), declaration);
  EXPECT_TRUE(messages.shown.empty());
}

// The window's editor obeys a stop request too; once the pair is in place
// the save is done, and a 取消 that comes while the last bytes are written
// changes nothing.
TEST_F(SaveTest, StopAskedOnceTheDeclarationIsWrittenComesTooLate) {
  class StoppableEditor final : public testing::MemoryEditor {
   public:
    // Clearing is where this editor notices a stop, so a save that still honoured the request
    // while showing the companion would throw here.
    void Clear() override {
      ThrowIfStopped();
      MemoryEditor::Clear();
    }
  } shown;
  std::atomic<bool> stop = false;
  {
    const StopRequestScope scope(stop);
    EXPECT_TRUE(SaveWithCompanion(
        dir.Path("out_JK.XML"),
        [&](MergeOutput& output) {
          output.Append(declaration);
          // Set after the bytes are handed over but before the callback returns, which is the
          // latest moment the writer can ask.
          stop = true;
          return std::optional(Crc32(0, declaration));
        },
        shown, messages));
  }
  EXPECT_EQ(testing::ReadBytes(dir.Path("out_JK.XML")), declaration);
  EXPECT_TRUE(shown.GetText().starts_with("<?xml")) << shown.GetText();
}

}  // namespace
}  // namespace tessarine
