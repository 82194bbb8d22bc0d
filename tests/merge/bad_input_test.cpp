// Declarations as other programs and people leave them: each class of bad
// input either merges byte for byte as the rules say, or is refused with a
// message, and the result always equals the literal model's.
#include <gtest/gtest.h>

#include "merge/streaming_merge.h"
#include "merge/merge_job.h"
#include "merge/messages.h"
#include "tests/reference/reference.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using namespace std::string_literals;
using testing::MakeDeclaration;

// Changes the first occurrence only. `from` has to be in the text: otherwise find gives npos and
// replace throws std::out_of_range, so a case whose fixture no longer fits fails instead of
// testing an unchanged declaration.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

enum class Outcome { kMerged, kRefused };

// `expected` holds for a file opened second, after a good one. The test that opens the same text
// first leaves it aside and asks the model alone.
struct BadInput {
  const char* name;
  std::string second;  // opened after a good first file
  Outcome expected;
};

std::vector<BadInput> BadInputs() {
  const std::string good = MakeDeclaration({});
  std::string hugeLine = Replaced(good, "<Records>\r\n", "<Records>");
  // 4 << 20 is 4,194,304 bytes of filler, with one more record behind it, so that the record is
  // found only by a search that gets across all of it.
  hugeLine.insert(hugeLine.find("</Records>"), std::string(4 << 20, 'x') + "<Record A=\"1\"/>");
  // The texts with the s suffix hold NUL bytes; without it they would end at the first one when
  // made into a string or a view.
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
  testing::MemoryEditor editor;
  testing::RecordingMessages messages;
  // Built from the editor and the messages, so it has to stay declared after them: members are
  // made in the order of their declaration and destroyed in reverse.
  MergeJob job{editor, messages};
  reference::ReferenceMerge model;
};

TEST(BadInput, EachClassMergesByTheRulesOrIsRefused) {
  for (const BadInput& input : BadInputs()) {
    JobAndModel both;
    auto& [dir, editor, messages, job, model] = both;
    // Records of its own, so that each second file brings new ones.
    const std::string first = MakeDeclaration({.records = {"a", "b"}});
    ASSERT_TRUE(job.Open(dir.Write("first.xml", first))) << input.name;
    ASSERT_TRUE(model.Open(first).taken) << input.name;

    const bool taken = job.Open(dir.Write("second.xml", input.second));
    const reference::OpenOutcome expected = model.Open(input.second);
    // The table's outcome is checked beside the model's, so that a wrong answer that the job and
    // the model share still shows.
    EXPECT_EQ(taken, input.expected == Outcome::kMerged) << input.name;
    EXPECT_EQ(taken, expected.taken) << input.name;
    // Compared after a refusal too: what a refused file leaves behind has to be what the model
    // leaves.
    EXPECT_EQ(job.MergedText(), model.MergedText()) << input.name;
    EXPECT_EQ(editor.GetText(), model.EditorText()) << input.name;
    if (!taken) {
      // Stops the test unless there is exactly one message, since the next line reads the first.
      ASSERT_EQ(messages.shown.size(), 1u) << input.name;
      EXPECT_EQ(messages.shown[0].text, expected.message) << input.name;
    }
  }
}

TEST(BadInput, EachClassMergesTheSameInTheStreamingMerge) {
  for (const BadInput& input : BadInputs()) {
    JobAndModel both;
    auto& [dir, editor, messages, job, model] = both;
    const std::string first = MakeDeclaration({.records = {"a", "b"}});
    ASSERT_TRUE(model.Open(first).taken) << input.name;
    const reference::OpenOutcome expected = model.Open(input.second);

    StringOutput output;
    StreamingMerge merge(messages, output);
    // Both files go in with one call, which returns how many were refused. The first is good, so
    // the count is 0 or 1 by the second alone.
    const int refused = merge.OpenAll({dir.Write("first.xml", first), dir.Write("second.xml", input.second)});
    EXPECT_EQ(refused, expected.taken ? 0 : 1) << input.name;
    if (!expected.taken) {
      ASSERT_EQ(messages.shown.size(), 1u) << input.name;
      EXPECT_EQ(messages.shown[0].text, expected.message) << input.name;
    }
    // Needed after a refusal as well: the output is compared as a finished text, which then holds
    // the first file's merge.
    merge.Finish();
    // Compared inside EXPECT_TRUE, a mismatch prints the case's name and not two texts that can
    // run to over 4 MiB.
    EXPECT_TRUE(output.Text() == model.MergedText()) << input.name;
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

// A merge knows each record by where it lies in the merged text, except
// those whose bytes there a later merge may change: records before or
// across the count attribute, and each file's last, which the next file's
// bytes before its first record extend. Records merged before are found in
// every one of those places, by the window's merge and the streaming one.
TEST(BadInput, RecordsMergedBeforeAreFoundWhereverTheirBytesLie) {
  // Moves the count attribute from its usual place into the record that `holder` names: for a to e
  // and "b", RECORDCOUNT="5" goes and FPDM="b" is followed by RECORDCOUNT="0". CJLX moves along,
  // because a declaration with CJLX before RECORDCOUNT is refused.
  const auto withCountIn = [](const std::vector<std::string>& records, const std::string& holder) {
    std::string text = MakeDeclaration({.records = records});
    text = Replaced(text, " RECORDCOUNT=\"" + std::to_string(records.size()) + "\" CJLX=\"1\"", "");
    return Replaced(text, "FPDM=\"" + holder + "\"", "FPDM=\"" + holder + "\" RECORDCOUNT=\"0\" CJLX=\"1\"");
  };
  const auto withTextBeforeRecords = [](const std::vector<std::string>& records) {
    return Replaced(MakeDeclaration({.records = records}), "<Records>\r\n", "<Records>\r\nnote ");
  };
  // In the last case b and d end the first two files and come again in the third, where only f is
  // new; the fourth holds f, a and c, all merged before. In the first case a lies before the count
  // attribute and b around it.
  const struct {
    const char* name;
    std::vector<std::string> files;
  } cases[] = {
      {"the count attribute inside a record",
       {withCountIn({"a", "b", "c", "d", "e"}, "b"), MakeDeclaration({.records = {"a", "c", "x"}}),
        MakeDeclaration({.records = {"d", "x", "e", "y"}}), MakeDeclaration({.records = {"a", "c", "x"}}),
        MakeDeclaration({.records = {"b", "z"}})}},
      {"text before a later file's first record",
       {MakeDeclaration({.records = {"a", "b"}}), withTextBeforeRecords({"c", "d"}),
        MakeDeclaration({.records = {"b", "d", "e"}}), withTextBeforeRecords({"c", "d"})}},
      {"every file's last record merged again",
       {MakeDeclaration({.records = {"a", "b"}}), MakeDeclaration({.records = {"c", "d"}}),
        MakeDeclaration({.records = {"b", "d", "f"}}), MakeDeclaration({.records = {"f", "a", "c"}})}},
  };
  for (const auto& c : cases) {
    JobAndModel both;
    auto& [dir, editor, messages, job, model] = both;
    std::vector<std::string> paths;
    std::vector<std::string> expectedMessages;
    // The model opens the files one by one and its messages are gathered in order; both merges
    // then get the same paths as one list.
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      paths.push_back(dir.Write("f" + std::to_string(i) + ".xml", c.files[i]));
      const reference::OpenOutcome outcome = model.Open(c.files[i]);
      if (!outcome.message.empty()) expectedMessages.push_back(outcome.message);
    }
    job.OpenAll(paths);
    EXPECT_EQ(job.MergedText(), model.MergedText()) << c.name;

    // A recorder of its own, so that the streaming merge's messages are not counted with the
    // job's.
    testing::RecordingMessages streamed;
    StringOutput output;
    StreamingMerge merge(streamed, output);
    merge.OpenAll(paths);
    merge.Finish();
    EXPECT_EQ(output.Text(), model.MergedText()) << c.name;
    for (const testing::RecordingMessages* shown : {&messages, &streamed}) {
      ASSERT_EQ(shown->shown.size(), expectedMessages.size()) << c.name;
      for (std::size_t i = 0; i < expectedMessages.size(); ++i) EXPECT_EQ(shown->shown[i].text, expectedMessages[i]) << c.name;
    }
  }
}

TEST(BadInput, TwoHundredMebibyteSingleLineMerges) {
  // One line from "<Records>" to the end, as a merge writes it: 200 MiB of
  // records with no line break at all.
  const auto withRecords = [](std::uint64_t from, std::uint64_t count) {
    std::string records;
    for (std::uint64_t n = from; n < from + count; ++n) {
      records += "<Record FPDM=\"" + std::to_string(n) + "\" MC=\"\xC9\xCC\xC6\xB7\"/>";
    }
    std::string text = MakeDeclaration({.records = {}});
    // 11 is the length of "<Records>" and its line break, so the break goes and the records follow
    // the marker directly.
    text.replace(text.find("<Records>\r\n"), 11, "<Records>" + records);
    return text;
  };
  const std::uint64_t count = 3'300'000;  // about 200 MiB each
  // The ranges do not meet: the first ends at 13,299,999 and the second starts at 20,000,000. No
  // record is in both, so all 6,600,000 have to be in the result.
  const std::string first = withRecords(10'000'000, count);
  const std::string second = withRecords(20'000'000, count);

  testing::ScratchDir dir;
  testing::MemoryEditor editor;
  testing::RecordingMessages messages;
  MergeJob job(editor, messages);
  ASSERT_TRUE(job.Open(dir.Write("first.xml", first)));
  ASSERT_TRUE(job.Open(dir.Write("second.xml", second)));
  // Put together from the inputs, without the model: the first file up to its end marker, then
  // what lies between the second's markers, where 9 is the length of "<Records>". Both inputs say
  // RECORDCOUNT="0", so the 6600000 expected here can come only from counting records, not from
  // adding up the attributes.
  const std::string expected =
      Replaced(first.substr(0, first.find("</Records>")), "RECORDCOUNT=\"0\"",
               "RECORDCOUNT=\"" + std::to_string(2 * count) + "\"") +
      second.substr(second.find("<Records>") + 9, second.find("</Records>") - second.find("<Records>") - 9) +
      "</Records></TAXPAYER></Root>";
  EXPECT_TRUE(job.MergedText() == expected);
  EXPECT_EQ(editor.GetText(), job.MergedText());
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace tessarine
