// Byte-string operations on declaration text and the three header keys.
//
// Declaration text is GBK bytes held in std::string; lengths count bytes and
// positions are 1-based, with 0 meaning "not found". Every input gives a
// defined result: these functions never fail on content.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessarine {

using Position = std::int64_t;

// Position of the first occurrence of `pattern` in `text`, or 0 when there is
// none, when either is empty, or when `pattern` is longer than `text`.
Position Find(std::string_view pattern, std::string_view text);

// `count` bytes of `text` from 1-based `start`. A start below 1 counts from 1
// without shortening `count`; a request running past the end is cut short; a
// negative count or a start past the end gives the empty text. The result is
// a view into `text`.
std::string_view Substring(std::string_view text, Position start, Position count);

// `text` without the bytes 0x00..0x20 at either end.
std::string_view TrimBlanks(std::string_view text);

// Shortest decimal digits of `n`.
std::string DecimalText(std::uint64_t n);

// The header keys, cut between their markers and returned untrimmed. Each
// start and end marker is sought on its own from the start of `text`.
std::string_view GetTaxpayerId(std::string_view text);
std::string_view GetSchemaName(std::string_view text);
std::string_view GetPeriod(std::string_view text);

}  // namespace tessarine
