/*
 * Searches one short text from several selections, forwards and backwards, and checks that the
 * match comes from beyond the selection, going round the end where none is left on that side.
 */
#include "app/editor/text_search.h"

#include <gtest/gtest.h>

#include <QString>

namespace tessarine {
namespace {

TEST(TextSearch, FindsRoundTheEndsEitherWay) {
  GbkDocument document;
  document.SetBytes("ab ab ab");
  // Matches start at 0, 3 and 6. A caret at 4 is already past the start of the second, so the
  // search forwards gives 6.
  const struct {
    const char* name;
    GbkDocument::Span selection;
    bool backwards;
    std::size_t found;
  } cases[] = {
      {"the next after the selection", {0, 2}, false, 3},
      {"from the start past the end", {6, 8}, false, 0},
      {"the one before", {6, 8}, true, 3},
      {"from the end past the start", {0, 2}, true, 6},
      {"from a caret inside one", {4, 4}, false, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = FindRound(document, EncodeGbk(QStringLiteral("ab")), c.selection, c.backwards);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->from, c.found);
    EXPECT_EQ(found->to, c.found + 2);
  }
  EXPECT_FALSE(FindRound(document, EncodeGbk(QStringLiteral("x")), {0, 0}, false));
}

}  // namespace
}  // namespace tessarine
