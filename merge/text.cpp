/*
 * Finds and cuts byte strings by 1-based position, and cuts the header keys by searching for two
 * markers and taking the bytes between. CutKey does its arithmetic on Find's results without
 * testing for 0, and leaves it to Substring's clamping to give a defined view. The views point
 * into the caller's text, which must outlive them.
 */
#include "merge/text.h"

#include <algorithm>

#include "merge/byte_rules.h"
#include "merge/markers.h"

namespace tessarine {

Position Find(std::string_view pattern, std::string_view text) {
  if (pattern.empty() || text.empty() || pattern.size() > text.size()) return 0;
  const std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<Position>(at) + 1;
}

std::string_view Substring(std::string_view text, Position start, Position count) {
  if (text.empty()) return {};
  const Position length = static_cast<Position>(text.size());
  const Position offset = start < 1 ? 0 : start - 1;  // no overflow at the lowest start
  if (offset >= length || count < 0) return {};
  return text.substr(static_cast<std::size_t>(offset),
                     static_cast<std::size_t>(std::min(count, length - offset)));
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string DecimalText(std::uint64_t n) { return std::to_string(n); }

namespace {

std::string_view CutKey(std::string_view text, const KeyMarkers& markers) {
  const Position p = Find(MarkerText(markers.start), text);
  const Position e = Find(MarkerText(markers.end), text);
  // With p = 5, an offset of 3 and e = 12, the key is the 4 bytes from position 8. An end marker
  // before the key's start makes the count negative and the key empty.
  return Substring(text, p + markers.offset, e - p - markers.offset);
}

}  // namespace

std::string_view GetTaxpayerId(std::string_view text) { return CutKey(text, kTaxpayerMarkers); }
std::string_view GetSchemaName(std::string_view text) { return CutKey(text, kSchemaMarkers); }
std::string_view GetPeriod(std::string_view text) { return CutKey(text, kPeriodMarkers); }

}  // namespace tessarine
