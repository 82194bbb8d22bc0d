// How declaration bytes are cut into characters and what each character is.
//
// A byte 0x81..0xFE leads a two-byte character and takes the byte after it,
// whatever that byte is; every other byte is a character of its own. This cut
// is applied to any bytes, valid GBK or not, so positions never fall inside a
// character.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "merge/byte_rules.h"

namespace tessarine {

// Bytes in the character starting at `pos` (< text.size()): 2 for a lead
// byte with a byte after it, otherwise 1.
inline std::size_t GbkCharLength(std::string_view text, std::size_t pos) {
  return IsGbkLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// One character as shown on screen.
struct ShownChar {
  enum class Kind {
    kText,
    kTab,      // blank up to the next tab stop; `code` is the byte
    kControl,  // a control byte other than a line break or a tab; `code` is the byte
    kInvalid,  // bytes GBK has no character for; `code` is U+FFFD
  };
  char32_t code;
  std::size_t length;  // bytes it takes
  Kind kind;
};

// The character at `pos` (< text.size()).
ShownChar ShowGbkChar(std::string_view text, std::size_t pos);

// A character GBK cannot encode. In the bytes it stands as a '?' at `pos`.
struct ForeignChar {
  std::size_t pos;
  char32_t code;
};

struct EncodedText {
  std::string bytes;
  std::vector<ForeignChar> foreign;  // positions relative to `bytes`
};

// `text` in GBK, line breaks (CR LF, CR, LF) as CR LF.
EncodedText EncodeGbk(const QString& text);

}  // namespace tessarine
