// CRC-32 as IEEE 802.3, ZIP and PNG define it: reflected, polynomial
// 0xEDB88320, initial value all ones, final complement.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarine {

using CrcTable = std::array<std::uint32_t, 256>;

// The byte-at-a-time lookup table.
constexpr CrcTable MakeCrcTable() {
  CrcTable table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t v = i;
    for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    table[i] = v;
  }
  return table;
}

// The CRC of `bytes` continued from `crc`, the CRC of what came before them
// (0 for nothing). Uses ISA-L's vectorised CRC where the build found it.
std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes);

// The same value one byte at a time through MakeCrcTable's table: the
// portable path, and the oracle the fast one is checked against.
std::uint32_t TableCrc32(std::uint32_t crc, std::string_view bytes);

// The CRC of A followed by B from the CRC of A, the CRC of B and B's length:
// a text whose middle is rewritten after its end was written is checked
// without being read again.
std::uint32_t Crc32Combine(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB);

// The CRC of the file's bytes, read in constant memory. Throws FileError
// when the file cannot be opened or read, or shrinks while it is read.
std::uint32_t FileCrc32(const std::string& path);

// Eight upper-case hexadecimal digits.
std::string CrcText(std::uint32_t value);

}  // namespace tessarine
