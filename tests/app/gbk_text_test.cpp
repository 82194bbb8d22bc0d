#include "app/gbk_text.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(GbkDecoder, DecodesDeclarationText) {
  struct Case {
    const char* bytes;
    const char* text;  // UTF-8
  } cases[] = {
      {"SWSBH=\"12\"", "SWSBH=\"12\""},
      {"\xB9\xAB\xCB\xBE", "公司"},
      {"\xC9\xCC\xC6\xB7_JK.XML", "商品_JK.XML"},
      {"\xA8\xA6", "\u00E9"},
  };
  GbkDecoder gbk;
  for (const Case& c : cases) EXPECT_EQ(gbk.Decode(c.bytes), QString::fromUtf8(c.text)) << c.text;
}

TEST(GbkDecoder, BytesThatMakeNoCharacterDecodeToNone) {
  GbkDecoder gbk;
  // 0x7F cannot follow a lead byte: it is a character of its own.
  EXPECT_EQ(gbk.Decode("\x81\x7F" "b"), QString::fromUtf8("\uFFFD\x7F" "b"));
  const QString unfinished = gbk.Decode("ab\xB9");  // a lead byte with nothing after it
  EXPECT_TRUE(unfinished == "ab" || unfinished == QString::fromUtf8("ab\uFFFD")) << unfinished.toStdString();
}

}  // namespace
}  // namespace tessarine
