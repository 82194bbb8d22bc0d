/*
 * Searches from the selection first, then once more from the opposite end of the text, so a lone
 * occurrence that is already selected can be found again.
 */
#include "app/editor/text_search.h"

namespace tessarine {

std::optional<GbkDocument::Span> FindRound(const GbkDocument& document, const EncodedText& needle,
                                           GbkDocument::Span selection, bool backwards) {
  std::optional<std::size_t> at;
  if (backwards) {
    at = document.FindBefore(needle, selection.from);
    if (!at) at = document.FindBefore(needle, document.Text().size());
  } else {
    at = document.Find(needle, selection.to);
    if (!at) at = document.Find(needle, 0);
  }
  if (!at) return std::nullopt;
  // The length counts encoded bytes, so a two-byte character adds 2.
  return GbkDocument::Span{*at, *at + needle.bytes.size()};
}

}  // namespace tessarine
