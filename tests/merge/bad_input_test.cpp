// Declarations as other programs and people leave them: each class of bad
// input either merges byte for byte as the rules say, or is refused with a
// message, and the result always equals the literal model's.
#include <gtest/gtest.h>

#include "cli/console_services.h"
#include "merge/merge_job.h"
#include "merge/messages.h"
#include "tests/reference/reference.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using namespace std::string_literals;
using testing::MakeDeclaration;

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

enum class Outcome { kMerged, kRefused };

struct BadInput {
  const char* name;
  std::string second;  // opened after a good first file
  Outcome expected;
};

std::vector<BadInput> BadInputs() {
  const std::string good = MakeDeclaration({});
  std::string hugeLine = Replaced(good, "<Records>\r\n", "<Records>");
  hugeLine.insert(hugeLine.find("</Records>"), std::string(4 << 20, 'x') + "<Record A=\"1\"/>");
  return {
      {"no markers at all", "just some text\r\n", Outcome::kRefused},
      {"binary junk", "\x00\xFF\xFE\x81\x1A\r"s, Outcome::kRefused},
      {"empty file", "", Outcome::kRefused},
      {"</Records> before <Records>", Replaced(good, "<Records>", "</Records><Records>"), Outcome::kRefused},
      {"CJLX before RECORDCOUNT", Replaced(good, "RECORDCOUNT=\"2\" CJLX=\"1\"", "CJLX=\"1\" RECORDCOUNT=\"2\""),
       Outcome::kRefused},
      {"missing </Records>", Replaced(good, "</Records>", "</Recs>"), Outcome::kRefused},
      {"taxpayer end marker first", Replaced(good, "<TAXPAYER", "\" NSRMC <TAXPAYER"), Outcome::kRefused},
      {"Ctrl-Z inside the records", Replaced(good, "<Record FPDM=\"2\"", "\x1A<Record FPDM=\"2\""),
       Outcome::kRefused},
      {"Ctrl-Z after the declaration", good + "\x1Atrailing junk", Outcome::kMerged},
      {"lone GBK lead byte at the end", good + "\xB0", Outcome::kMerged},
      {"NUL bytes in a record", Replaced(good, "FPDM=\"1\"", "FPDM=\"\0\0\""s), Outcome::kMerged},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + good, Outcome::kMerged},
      {"UTF-16 with a byte order mark", "\xFF\xFE<\0?\0x\0m\0l\0"s, Outcome::kRefused},
      {"a 4 MiB single line", hugeLine, Outcome::kMerged},
      {"LF line breaks", MakeDeclaration({.lineBreak = "\n"}), Outcome::kMerged},
  };
}

// A merge job over files in a scratch folder, beside the literal model.
struct JobAndModel {
  testing::ScratchDir dir;
  ConsoleEditor editor;
  testing::RecordingMessages messages;
  MergeJob job{editor, messages};
  reference::ReferenceMerge model;
};

TEST(BadInput, EachClassMergesByTheRulesOrIsRefused) {
  for (const BadInput& input : BadInputs()) {
    JobAndModel both;
    auto& [dir, editor, messages, job, model] = both;
    const std::string first = MakeDeclaration({});
    ASSERT_TRUE(job.Open(dir.Write("first.xml", first))) << input.name;
    ASSERT_TRUE(model.Open(first).taken) << input.name;

    const bool taken = job.Open(dir.Write("second.xml", input.second));
    const reference::OpenOutcome expected = model.Open(input.second);
    EXPECT_EQ(taken, input.expected == Outcome::kMerged) << input.name;
    EXPECT_EQ(taken, expected.taken) << input.name;
    EXPECT_EQ(job.MergedText(), model.MergedText()) << input.name;
    EXPECT_EQ(editor.GetText(), model.EditorText()) << input.name;
    if (!taken) {
      ASSERT_EQ(messages.shown.size(), 1u) << input.name;
      EXPECT_EQ(messages.shown[0].text, expected.message) << input.name;
    }
  }
}

TEST(BadInput, EachClassAsAFirstFileLoadsOrIsRefused) {
  for (const BadInput& input : BadInputs()) {
    JobAndModel both;
    auto& [dir, editor, messages, job, model] = both;
    EXPECT_EQ(job.Open(dir.Write("first.xml", input.second)), model.Open(input.second).taken) << input.name;
    EXPECT_EQ(job.MergedText(), model.MergedText()) << input.name;
    EXPECT_EQ(job.OpenCount(), model.OpenCount()) << input.name;
  }
}

TEST(BadInput, TwoHundredMebibyteSingleLineMerges) {
  // One line from "<Records>" to the end, as a merge writes it: 200 MiB of
  // records with no line break at all.
  std::string records;
  const std::string record = "<Record FPDM=\"1234567890\" MC=\"\xC9\xCC\xC6\xB7\"/>";
  while (records.size() < (200u << 20)) records += record;
  std::string text = MakeDeclaration({.records = {}});
  text.replace(text.find("<Records>\r\n"), 11, "<Records>" + records);
  const std::uint64_t count = records.size() / record.size();

  testing::ScratchDir dir;
  ConsoleEditor editor;
  testing::RecordingMessages messages;
  MergeJob job(editor, messages);
  const std::string path = dir.Write("huge.xml", text);
  ASSERT_TRUE(job.Open(path));
  ASSERT_TRUE(job.Open(path));
  const std::string expected =
      Replaced(text.substr(0, text.find("</Records>")), "RECORDCOUNT=\"0\"",
               "RECORDCOUNT=\"" + std::to_string(2 * count) + "\"") +
      records + "</Records></TAXPAYER></Root>";
  EXPECT_TRUE(job.MergedText() == expected);
  EXPECT_EQ(editor.GetText(), job.MergedText());
}

}  // namespace
}  // namespace tessarine
