#include "merge/readers.h"

#include <gtest/gtest.h>

#include "files/read.h"
#include "files/replace.h"
#include "merge/messages.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::TextOf;

using namespace std::string_literals;

struct ReaderCase {
  const char* name;
  std::string file, editorLoad, joined;
} const kReaderCases[] = {
    {"CR LF", "a\r\nb\r\n", "a\r\nb\r\n", "ab"},
    {"LF only", "a\nb\n", "a\r\nb\r\n", "a\nb\n"},
    {"lone CR", "a\rb", "a\r\nb", "ab"},
    {"LF CR", "a\n\rb", "a\r\n\r\nb", "a\nb"},
    {"CR CR LF", "a\r\r\nb", "a\r\n\r\nb", "ab"},
    {"last line without break", "a\r\nb", "a\r\nb", "ab"},
    {"Ctrl-Z ends the joined read only", "a\r\nb\x1A" "c\r\n", "a\r\nb\x1A" "c\r\n", "ab"},
    {"CR before Ctrl-Z", "a\r\x1A", "a\r\n\x1A", "a"},
    {"lead byte takes the LF after it", "\x81\nx\n", "\x81\nx\r\n", "\x81\nx\n"},
    {"lead byte takes the CR after it", "\xB0\rx", "\xB0\rx", "\xB0x"},
    {"trail byte in lead range", "\xB0\xA1\n", "\xB0\xA1\r\n", "\xB0\xA1\n"},
    {"odd run of lead bytes", "\xB0\xA1\xB0\r", "\xB0\xA1\xB0\r", "\xB0\xA1\xB0"},
    {"lone lead byte at the end", "ab\xFE", "ab\xFE", "ab\xFE"},
    {"0x80 and 0xFF are not lead bytes", "\x80\n\xFF\n", "\x80\r\n\xFF\r\n", "\x80\n\xFF\n"},
    {"NUL bytes", "a\0\r\n\0"s, "a\0\r\n\0"s, "a\0\0"s},
    {"empty", "", "", ""},
};

TEST(Readers, ConvertEachFileAsTheirRulesSay) {
  for (const ReaderCase& c : kReaderCases) {
    EXPECT_EQ(ConvertLineBreaks(c.file), c.editorLoad) << c.name;
    EXPECT_EQ(JoinLines(c.file), c.joined) << c.name;
  }
}

TEST(Readers, BothGiveTheSameResultFedInAnyPieces) {
  for (const ReaderCase& c : kReaderCases) {
    for (std::size_t piece = 1; piece <= 3; ++piece) {
      std::string joined, converted;
      LineJoiner joiner;
      LineBreakConverter converter;
      for (std::size_t at = 0; at < c.file.size(); at += piece) {
        joiner.Feed(std::string_view(c.file).substr(at, piece), joined);
        converter.Feed(std::string_view(c.file).substr(at, piece), converted);
      }
      EXPECT_EQ(joined, c.joined) << c.name << " in pieces of " << piece;
      EXPECT_EQ(converted, c.editorLoad) << c.name << " in pieces of " << piece;
    }
  }
}

TEST(Readers, ReadTheFileFromDisk) {
  testing::ScratchDir dir;
  const std::string path = dir.Write("a.xml", "x\r\ny\nz\rw");
  EXPECT_EQ(LoadForEditor(path), "x\r\ny\r\nz\r\nw");
  std::string text = "left over from before";
  ReadFile(path, text);
  EXPECT_EQ(text, "xy\nzw");
}

TEST(Readers, BothRaiseNamingThePath) {
  testing::ScratchDir dir;
  const std::string missing = dir.Path("missing.xml");
  try {
    LoadForEditor(missing);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open file " + ShownName(missing)), std::string::npos) << e.what();
  }
  EXPECT_THROW(LoadForEditor(dir.Path("")), FileError) << "a folder";
  std::string text;
  EXPECT_THROW(ReadFile(missing, text), FileError);
}

// The file's size is checked before it is read, and the text after its
// line breaks are made CR LF.
TEST(Readers, TextBeyondTheEditorsCapacityIsRefused) {
  testing::ScratchDir dir;
  const std::string path = dir.Write("big.xml", std::string(99, 'x') + "\n");
  EXPECT_EQ(LoadForEditor(path, 101).size(), 101u);
  for (const std::uint64_t capacity : {std::uint64_t{99}, std::uint64_t{100}}) {
    try {
      LoadForEditor(path, capacity);
      FAIL() << "no error at " << capacity;
    } catch (const FileError& e) {
      EXPECT_EQ(e.Fault().problem, FileProblem::kTooLarge);
      EXPECT_EQ(std::string(e.what()), "Text exceeds memo capacity: " + ShownName(path));
    }
  }
}

}  // namespace
}  // namespace tessarine
