#include "files/utf8.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(Utf8FromGbk, DecodesDeclarationText) {
  struct Case {
    std::string_view gbk;
    std::string_view utf8;
  } cases[] = {
      {"SWSBH=\"12\"", "SWSBH=\"12\""},
      {"\xB9\xAB\xCB\xBE", "公司"},
      {"\xC9\xCC\xC6\xB7_JK.XML", "商品_JK.XML"},
      {"\xA8\xA6", "\u00E9"},
      {"", ""},
      // 0x7F cannot follow a lead byte: the lead byte makes no character,
      // and 0x7F is one of its own.
      {"\x81\x7F" "b", "\uFFFD\x7F" "b"},
      // A lead byte with nothing after it.
      {"ab\xB9", "ab\uFFFD"},
      {"\xFF" "a", "\uFFFD" "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8FromGbk(c.gbk), c.utf8) << c.utf8;
}

TEST(Utf8FromGbk, LongTextDecodesWhole) {
  std::string gbk;
  std::string utf8;
  for (int i = 0; i < 5000; ++i) {
    gbk += "\xB9\xAB" "a";
    utf8 += "公a";
  }
  EXPECT_EQ(Utf8FromGbk(gbk), utf8);
}

TEST(Utf8FromCode, EncodesEveryLengthAndRefusesNonCharacters) {
  struct Case {
    char32_t code;
    std::string_view utf8;
  } cases[] = {
      {U'A', "A"}, {0xE9, "\xC3\xA9"}, {0x516C, "\xE5\x85\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\uFFFD"}, {0x110000, "\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8FromCode(c.code), c.utf8) << static_cast<unsigned>(c.code);
}

}  // namespace
}  // namespace tessarine
