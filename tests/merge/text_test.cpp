/*
 * Checks the text helpers of the merge against tables of inputs and expected results: searching,
 * cutting, trimming, number text and the three header keys. Positions are one-based, with 0 for
 * "not found", and the odd rows pin down what the key functions return when that 0 enters their
 * arithmetic.
 */
#include "merge/text.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(Find, ReportsFirstOccurrenceOneBasedAndZeroOtherwise) {
  struct Case {
    std::string_view pattern, text;
    Position expected;
  } cases[] = {
      {"ab", "xxabab", 3}, {"x", "x", 1},      {"", "abc", 0},   {"a", "", 0},
      {"abcd", "abc", 0},  {"zz", "abc", 0},   {"AB", "ab", 0},  {std::string_view("\0", 1), std::string_view("a\0", 2), 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.pattern, c.text), c.expected) << "pattern \"" << c.pattern << "\" in \"" << c.text << "\"";
  }
}

// A start below 1 is moved to 1 without shortening the count, so -5 with count 3 still gives
// "abc"; a count past the end is cut to what is left.
TEST(Substring, FollowsTheClampingRules) {
  const std::string_view six = "abcdef";
  struct Case {
    Position start, count;
    std::string_view expected;
  } cases[] = {
      {3, 2, "cd"},  {3, 100, "cdef"}, {0, 3, "abc"}, {-5, 3, "abc"}, {7, 1, ""},
      {2, -1, ""},   {1, 0, ""},       {6, 1, "f"},   {1, 6, "abcdef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Substring(six, c.start, c.count), c.expected) << "start " << c.start << " count " << c.count;
  }
  EXPECT_EQ(Substring("", 1, 5), "");
}

TEST(TrimBlanks, RemovesControlBytesAndSpacesAtTheEndsOnly) {
  struct Case {
    std::string_view in, expected;
  } cases[] = {
      {"\r\nabc\t  ", "abc"},
      {" a b ", "a b"},
      {std::string_view("\0\x1F\x20", 3), ""},
      {"\xB9\xAB\xCB\xBE", "\xB9\xAB\xCB\xBE"},  // GBK at both ends stays
      {"\x7F x \x80", "\x7F x \x80"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.in), c.expected) << "input \"" << c.in << "\"";
}

TEST(DecimalText, HasNoSignOrLeadingZeros) {
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(7), "7");
  EXPECT_EQ(DecimalText(1234567890123ULL), "1234567890123");
}

TEST(HeaderKeys, AreCutBetweenTheirMarkersUntrimmed) {
  const std::string_view header =
      "<TAXPAYER SWSBH=\" 12345 \" NSRMC=\"x\"><SCHEMA NAME=\"HGJKS\" CHSNAME=\"y\" SSSQ=\"201901\" CRC=\"0\"/>";
  EXPECT_EQ(GetTaxpayerId(header), " 12345 ");
  EXPECT_EQ(GetSchemaName(header), "HGJKS");
  EXPECT_EQ(GetPeriod(header), "201901");
}

// A missing marker counts as position 0 and still enters end - start - 16. With only the end
// marker that is 21 - 0 - 16 = 5 bytes from position 16, "fghij"; with only the start marker it is
// 0 - 1 - 16, a negative count and so an empty key.
TEST(HeaderKeys, FollowTheFormulaWhenMarkersAreMissingOrMisplaced) {
  struct Case {
    const char* name;
    std::string_view text, expected;
  } cases[] = {
      {"empty value", "TAXPAYER SWSBH=\"\" NSRMC", ""},
      {"end marker first", "\" NSRMC TAXPAYER SWSBH=\"123\"", ""},
      {"neither marker", "nothing here", ""},
      {"only the end marker: from byte 16 up to it", "0123456789abcdefghij\" NSRMC", "fghij"},
      {"only the start marker", "TAXPAYER SWSBH=\"123\"", ""},
      {"first occurrences count", "TAXPAYER SWSBH=\"1\" NSRMC TAXPAYER SWSBH=\"2\" NSRMC", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetTaxpayerId(c.text), c.expected) << c.name;
}

}  // namespace
}  // namespace tessarine
