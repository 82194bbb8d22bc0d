/*
 * Measures one character of a name, so that a caller can step over whole characters.
 */
#include "files/path_rules.h"

namespace tessarine {

std::size_t PathRules::CharacterLength(std::string_view text) const {
  switch (characters) {
    case Characters::kDoubleByte:
      // A lead byte that ends the text counts as one, keeping the length within it.
      return leadBytes[static_cast<unsigned char>(text[0])] && text.size() > 1 ? 2 : 1;
    case Characters::kUtf8: {
      std::size_t length = 1;
      while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
      return length;
    }
    case Characters::kSingleByte:
      break;
  }
  return 1;
}

}  // namespace tessarine
