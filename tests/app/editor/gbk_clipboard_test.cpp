/*
 * Checks that text copied from the editor comes back byte for byte through the clipboard's mime
 * data. Data that lacks the editor's own format, or holds a damaged form of it, must be pasted
 * from its plain text.
 */
#include "app/editor/gbk_clipboard.h"

#include <QMimeData>
#include <QStringList>
#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(GbkClipboard, BytesComeBackAsTheyWent) {
  // The two '?' at 2 and 6 stand for characters GBK cannot hold; the bytes around them include an
  // invalid pair and a lone 0xFF.
  const EncodedText bytes{"\x81\x30?\xFF\r\n?", {{2, U'\U0001F600'}, {6, U'\u00E9'}}};
  const auto data = ClipboardData(bytes, QStringLiteral("shown"));
  EXPECT_EQ(data->text(), QStringLiteral("shown"));
  const EncodedText pasted = PastedText(*data);
  EXPECT_EQ(pasted.bytes, bytes.bytes);
  ASSERT_EQ(pasted.foreign.size(), 2u);
  EXPECT_EQ(pasted.foreign[1].pos, 6u);
  EXPECT_EQ(pasted.foreign[1].code, U'\u00E9');
}

TEST(GbkClipboard, WhatIsNotTheEditorsOwnIsPastedAsText) {
  // The editor's own format is the one left once plain text is taken out, so its name is not
  // repeated here.
  QStringList formats = ClipboardData({}, {})->formats();
  formats.removeAll(QStringLiteral("text/plain"));
  const QString type = formats.value(0);
  ASSERT_FALSE(type.isEmpty());
  const std::pair<const char*, QByteArray> cases[] = {
      {"nothing of the editor's", {}},
      {"cut short", ClipboardData({"abc", {}}, {})->data(type).chopped(1)},
      {"a typed character that is not a '?'", ClipboardData({"a?", {{0, U'\u00E9'}}}, {})->data(type)},
      {"more after the end", ClipboardData({"abc", {}}, {})->data(type) + "x"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    QMimeData data;
    data.setText(QString::fromUtf8("a\n中"));
    if (!bytes.isEmpty()) data.setData(type, bytes);
    const EncodedText pasted = PastedText(data);
    EXPECT_EQ(pasted.bytes, "a\r\n\xD6\xD0");
    EXPECT_TRUE(pasted.foreign.empty());
    EXPECT_TRUE(HoldsPastableText(data));
  }
  EXPECT_FALSE(HoldsPastableText(QMimeData()));
}

}  // namespace
}  // namespace tessarine
