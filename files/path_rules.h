// How the system's names divide into characters and folders: what cutting a
// name needs to know. Names are bytes in the system's local code page: on
// Linux UTF-8; on Windows the ANSI code page (936, GBK, on a Chinese
// system), the one the system's ANSI file functions use. Each system's rules
// come from its own file: posix_path_rules.cpp, windows_path_rules.cpp.
#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>

namespace tessarine {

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
