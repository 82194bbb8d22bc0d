/*
 * Checks which typed changes join into one undo step, what undo and redo put back, and when redo
 * is lost. The tests change the document only through the history, then compare its bytes.
 */
#include "app/editor/edit_history.h"

#include <gtest/gtest.h>

#include <QString>

namespace tessarine {
namespace {

class EditHistoryTest : public ::testing::Test {
 protected:
  EditHistoryTest() { document_.SetBytes("ab"); }
  // Inserts at `at` by replacing an empty range; the last argument marks the change as typing,
  // which may join the step before.
  void Type(std::size_t at, const char* text) { history_.Change(at, at, EncodeGbk(QString::fromUtf8(text)), true); }
  const std::string& Text() const { return document_.Text(); }

  // Must be declared before the history, which is built on it.
  GbkDocument document_;
  EditHistory history_{document_};
};

TEST_F(EditHistoryTest, TypingGoesBackInOneStepUntilTheCaretMoves) {
  Type(2, "c");
  Type(3, "d");
  history_.EndTyping();
  Type(4, "e");
  EXPECT_EQ(Text(), "abcde");

  const std::optional<GbkDocument::Span> undone = history_.Undo();
  ASSERT_TRUE(undone);
  // Nothing is left of "e", so the span is empty, at the place it was taken from.
  EXPECT_EQ(undone->from, 4u);
  EXPECT_EQ(undone->to, 4u);
  EXPECT_EQ(Text(), "abcd");
  history_.Undo();
  EXPECT_EQ(Text(), "ab");  // "cd" typed in one go
  EXPECT_FALSE(history_.CanUndo());
  EXPECT_FALSE(history_.Undo());

  const std::optional<GbkDocument::Span> redone = history_.Redo();
  ASSERT_TRUE(redone);
  // The span covers the two bytes put back, "cd" at 2 and 3.
  EXPECT_EQ(redone->from, 2u);
  EXPECT_EQ(redone->to, 4u);
  EXPECT_EQ(Text(), "abcd");
}

TEST_F(EditHistoryTest, AReplacementComesBackWithTheBytesItTookAndEndsRedo) {
  history_.Change(0, 1, EncodeGbk(QString::fromUtf8("中")), false);
  EXPECT_EQ(Text(), "\xD6\xD0" "b");
  history_.Undo();
  EXPECT_EQ(Text(), "ab");
  EXPECT_TRUE(history_.CanRedo());
  Type(0, "x");  // a new change: what was undone is gone
  EXPECT_FALSE(history_.CanRedo());
  history_.Undo();
  EXPECT_EQ(Text(), "ab");
}

TEST_F(EditHistoryTest, TypingElsewhereIsAChangeOfItsOwn) {
  Type(2, "c");
  Type(0, "z");  // not where "c" ended
  history_.Undo();
  EXPECT_EQ(Text(), "abc");
}

TEST_F(EditHistoryTest, ClearForgetsEveryChange) {
  Type(2, "c");
  history_.Clear();
  EXPECT_FALSE(history_.CanUndo());
  EXPECT_EQ(Text(), "abc");
}

}  // namespace
}  // namespace tessarine
