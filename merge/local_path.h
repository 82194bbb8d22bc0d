// File paths as the logic takes them: bytes in the system's local 8-bit code
// page. On Linux that is UTF-8; on Windows it is the ANSI code page (936,
// GBK, on a Chinese system), the one the system's ANSI file functions use.
#pragma once

#include <bitset>
#include <string>
#include <string_view>

class QString;

namespace tessarine {

// `path` in the local code page. Throws FileError naming the path when the
// code page has no character for one of its characters: such a name would
// reach the system with "?" or a look-alike in that place, and so name
// another file or none. The same for U+FFFD, which Qt gives in place of a
// name's bytes that are no text in the code page.
std::string LocalPath(const QString& path);

// How the bytes of a local path divide into characters, and which
// characters separate its folders: what cutting a path needs to know.
struct PathRules {
  enum class Characters {
    kSingleByte,  // every byte is a character (code page 1252)
    kDoubleByte,  // a lead byte and the byte after it make one character (GBK)
    kUtf8,        // a byte and the continuation bytes (0x80-0xBF) after it
  };
  Characters characters;
  std::bitset<256> leadBytes;  // kDoubleByte only
  std::string_view separators;

  // The local code page's, with "/" (Linux) or "/" and "\" (Windows).
  static const PathRules& System();

  // The length of the character at the start of `text`, which is not empty.
  std::size_t CharacterLength(std::string_view text) const;
  bool IsSeparator(char byte) const { return separators.find(byte) != std::string_view::npos; }
};

}  // namespace tessarine
