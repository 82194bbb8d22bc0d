#include "app/editor/row_layout.h"

#include <gtest/gtest.h>

#include <QFont>

namespace tessarine {
namespace {

class RowLayoutTest : public ::testing::Test {
 protected:
  void SetText(std::string_view bytes) {
    document_.SetBytes(bytes);
    layout_.SetFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  }
  GbkDocument document_;
  RowLayout layout_{document_};
};

// A row measures the same whole as cut anywhere, and each position found at
// a character's x is that character's.
TEST_F(RowLayoutTest, WidthsAddUpAndPositionsComeBack) {
  SetText("ab\xD6\xD0\x01" "c\tde");
  const std::size_t tab = 6;  // a tab measures from its row's start: cuts stop before it
  const qreal whole = layout_.WidthOf(0, tab);
  for (const std::size_t cut : {0u, 1u, 2u, 4u, 5u, 6u}) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(layout_.WidthOf(0, cut) + layout_.WidthOf(cut, tab), whole);
    EXPECT_EQ(layout_.PosAt(0, layout_.XOf(cut), 1), cut);
  }
  EXPECT_GT(layout_.Advance(0x01), layout_.Advance(U'c'));  // a control byte's boxed label
}

TEST_F(RowLayoutTest, ATabReachesTheNextStop) {
  SetText("a\tb\t");
  const qreal stop = layout_.XOf(2);
  EXPECT_GT(stop, layout_.Advance(U'a'));
  EXPECT_EQ(layout_.XOf(4), 2 * stop);
}

TEST_F(RowLayoutTest, TheWidestRowGrowsAndIsForgotten) {
  SetText("a\r\nabc\r\n");
  layout_.MeasureRows(0, document_.RowCount() - 1);
  EXPECT_EQ(layout_.WidestRow(), layout_.WidthOf(3, 6));
  EXPECT_FALSE(layout_.Widen(1));
  EXPECT_TRUE(layout_.Widen(layout_.WidestRow() + 5));
  layout_.ForgetWidest();
  EXPECT_EQ(layout_.WidestRow(), 0);
}

}  // namespace
}  // namespace tessarine
