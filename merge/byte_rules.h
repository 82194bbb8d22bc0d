// The byte rules that the readers, the merge and the editor all follow: which
// bytes are blanks, how GBK bytes divide into characters, and where lines
// break.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace tessarine {

// Space and the control bytes: what TrimBlanks removes.
constexpr bool IsBlank(char byte) { return static_cast<unsigned char>(byte) <= 0x20; }

// A byte 0x81..0xFE leads a two-byte character and takes the byte after it,
// whatever that byte is; every other byte is a character of its own.
constexpr bool IsGbkLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
constexpr bool IsGbkLeadByte(char byte) { return IsGbkLeadByte(static_cast<unsigned char>(byte)); }
// The bytes that can follow a lead byte in a valid GBK character.
constexpr bool IsGbkTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// Whether text[at] begins a character when text[known] does (known <= at).
// Any byte that is no lead byte ends a character, so only the run of
// lead-valued bytes just before `at` decides: when it is odd, its last byte
// leads a character that takes text[at].
inline bool StartsGbkCharacter(std::string_view text, std::size_t known, std::size_t at) {
  std::size_t run = 0;
  while (at - run > known && IsGbkLeadByte(text[at - run - 1])) ++run;
  return run % 2 == 0;
}

// Finds the CR and LF bytes of a text in order. Each byte is sought with
// memchr and its next place kept, so a text with only one kind of line break
// is not scanned again for the other at every line.
class LineBreakScanner {
 public:
  explicit LineBreakScanner(std::string_view text) : text_(text) {}

  // The first CR or LF at or after `from`, or the text's size.
  std::size_t Next(std::size_t from) {
    if (nextCr_ < from || nextCr_ == kUnknown) nextCr_ = Search('\r', from);
    if (nextLf_ < from || nextLf_ == kUnknown) nextLf_ = Search('\n', from);
    return std::min(nextCr_, nextLf_);
  }

 private:
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

  std::size_t Search(char byte, std::size_t from) const {
    if (from >= text_.size()) return text_.size();
    const void* hit = std::memchr(text_.data() + from, byte, text_.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : text_.size();
  }

  std::string_view text_;
  std::size_t nextCr_ = kUnknown;
  std::size_t nextLf_ = kUnknown;
};

}  // namespace tessarine
