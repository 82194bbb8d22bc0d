/*
 * Checks how path text is divided into characters, so that a byte inside a character is not taken
 * for a separator. One test compares the system's rules with its code page; the other builds three
 * rule sets by hand, which makes it independent of the machine.
 */
#include "files/path_rules.h"

#include <gtest/gtest.h>

#include <bitset>
#include <string>

#include "files/file_error.h"

namespace tessarine {
namespace {

TEST(PathRules, SystemRulesAreThoseOfTheSystemsCodePage) {
  const PathRules& rules = PathRules::System();
  const std::string codePage = SystemCodePageName();
  if (codePage == "UTF-8") {
    EXPECT_EQ(rules.characters, PathRules::Characters::kUtf8);
  } else if (codePage == "code page 936") {
    ASSERT_EQ(rules.characters, PathRules::Characters::kDoubleByte);
    for (unsigned byte = 0; byte < 256; ++byte) {
      EXPECT_EQ(rules.leadBytes[byte], byte >= 0x81 && byte <= 0xFE) << "byte " << byte;
    }
  } else {
    EXPECT_EQ(rules.characters, PathRules::Characters::kSingleByte) << codePage;
  }
#ifdef _WIN32
  EXPECT_EQ(rules.separators, "/\\");
#else
  EXPECT_EQ(rules.separators, "/");
#endif
}

TEST(PathRules, CharacterLengthFollowsTheCodePage) {
  std::bitset<256> gbkLeads;
  for (unsigned byte = 0x81; byte <= 0xFE; ++byte) gbkLeads.set(byte);
  const PathRules gbk{PathRules::Characters::kDoubleByte, gbkLeads, "/\\"};
  const PathRules utf8{PathRules::Characters::kUtf8, {}, "/"};
  const PathRules single{PathRules::Characters::kSingleByte, {}, "/\\"};
  // Under the double-byte rules \x9C\x5C is one character of 2 although its second byte equals a
  // backslash, and a lead byte with nothing after it counts as 1. Under UTF-8, two stray
  // continuation bytes are taken together as 2.
  struct Case {
    const PathRules& rules;
    std::string_view text;
    std::size_t length;
  } cases[] = {
      {gbk, "\xB1\xED" "a", 2}, {gbk, "\x9C\x5C", 2}, {gbk, "\xB1", 1}, {gbk, "a\xB1", 1},
      {utf8, "\xE5\x90\x88" "a", 3}, {utf8, "\x80\x80", 2}, {utf8, "ab", 1},
      {single, "\xE9\xE9", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rules.CharacterLength(c.text), c.length) << ::testing::PrintToString(std::string(c.text));
  }
}

}  // namespace
}  // namespace tessarine
