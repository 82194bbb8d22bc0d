/*
 * Runs the same edits on a StagedText and on a plain std::string and expects both to hold the same
 * bytes. Each Step pairs the two forms of one edit, and each Case applies its steps in order to a
 * fresh output. Sizes are compared after every step, the whole text and its CRC once the steps are
 * done, and the output's own bytes after the StagedText is gone.
 */
#include "merge/staged_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "crc/crc32.h"

namespace tessarine {
namespace {

// One step on the staged text and the same on a plain string.
struct Step {
  std::function<void(StagedText&)> staged;
  std::function<void(std::string&)> plain;
};

Step Append(std::string bytes) {
  return {[bytes](StagedText& text) { text.Append(bytes); }, [bytes](std::string& text) { text += bytes; }};
}
// `room` goes to the StagedText alone: room the bytes leave unused must not show in the text's
// size or offsets, so the plain side is an ordinary append.
Step AppendAside(std::string bytes, std::size_t room) {
  return {[bytes, room](StagedText& text) { text.AppendAside(bytes, room); },
          [bytes](std::string& text) { text += bytes; }};
}
Step Truncate(std::size_t size) {
  return {[size](StagedText& text) { text.Truncate(size); }, [size](std::string& text) { text.resize(size); }};
}
// The range is half-open and counted in the text as it stands at that step; std::string::replace
// wants a length, hence to - from.
Step Replace(std::size_t from, std::size_t to, std::string bytes) {
  return {[=](StagedText& text) { text.Replace(from, to, bytes); },
          [=](std::string& text) { text.replace(from, to - from, bytes); }};
}
// Leaves out [from, to) of each pair; the bytes kept from `start` on must
// be handed on.
Step Erase(std::size_t start, std::vector<ByteRange> ranges) {
  return {[=](StagedText& text) {
            std::string kept;
            text.Erase(start, ranges, [&kept](std::string_view bytes) { kept += bytes; });
            EXPECT_EQ(kept, text.Read(start, text.Size()));
          },
          [=](std::string& text) {
            // Back to front, since the ranges are offsets from before the erase; removing an
            // earlier one first would shift the later ones.
            for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
              text.erase(range->from, range->to - range->from);
            }
          }};
}

struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(StagedText, HoldsWhatThePlainStringHolds) {
  const std::string big(3 << 20, 'b');  // more than a block: some of it reaches the output before the rest
  // "<H " is 3 bytes, the region aside 6 and two records 6 each, 21 in all, so the third record
  // starts right after `big`.
  const std::size_t lastRecord = 21 + big.size();
  const Case cases[] = {
      {"appends only", {Append("head "), Append(big), Append(" tail")}},
      {"the region aside rewritten, as wide as its room", {Append("<H "), AppendAside("C=\"1\" ", 8), Append("x"), Replace(3, 9, "C=\"12\" "), Replace(3, 10, "C=\"123\" "), Append(big)}},
      {"the region aside ends narrower than its room", {Append("<H "), AppendAside("C=\"1\" ", 9), Append(big), Replace(3, 9, "C=\"2\" ")}},
      {"the region aside ends wider than its room", {Append("<H "), AppendAside("C=\"1\" ", 6), Append(big), Replace(3, 9, "C=\"12345\" ")}},
      {"cut back into the block, then into the output", {Append(big), Append("abc"), Truncate(big.size() + 1), Truncate(100), Append("z")}},
      {"cut back before the region aside", {Append("<H "), AppendAside("C=\"1\" ", 8), Append(big), Truncate(2), Append("new")}},
      {"cut back inside the region aside", {Append("<H "), AppendAside("C=\"1\" ", 8), Append("tail"), Truncate(5), Append("new")}},
      {"replaced elsewhere, the region aside put in place first", {Append("<H "), AppendAside("C=\"1\" ", 8), Append(big), Replace(20, 30, "shorter"), Replace(40, 41, "much longer")}},
      {"records left out, after the region aside",
       {Append("<H "), AppendAside("C=\"1\" ", 7), Append("<R a/><R b/>"), Append(big), Append("<R c/>end"),
        Erase(9, {{9, 15}, {21, 1000}, {lastRecord, lastRecord + 6}})}},
  };
  for (const Case& c : cases) {
    StringOutput output;
    std::string expected;
    {
      StagedText text(output);
      for (const Step& step : c.steps) {
        step.staged(text);
        step.plain(expected);
        // A wrong size ends the test, since later offsets would no longer mean the same bytes in
        // both texts.
        ASSERT_EQ(text.Size(), expected.size()) << c.name;
      }
      EXPECT_EQ(text.Read(0, text.Size()), expected) << c.name;
      EXPECT_EQ(text.Finish(), TableCrc32(0, expected)) << c.name;
    }
    EXPECT_EQ(output.Text(), expected) << c.name;
  }
}

}  // namespace
}  // namespace tessarine
