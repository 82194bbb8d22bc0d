#include "crc/crc32.h"

#include "files/read.h"
#include "files/replace.h"

#ifdef TESSARINE_HAVE_ISAL
#include <isa-l/crc.h>
#endif

namespace tessarine {

namespace {
constexpr CrcTable kCrcTable = MakeCrcTable();
}  // namespace

std::uint32_t TableCrc32(std::uint32_t crc, std::string_view bytes) {
  crc = ~crc;
  for (unsigned char b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes) {
#ifdef TESSARINE_HAVE_ISAL
  return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
#else
  return TableCrc32(crc, bytes);
#endif
}

std::uint32_t FileCrc32(const std::string& path) {
  std::uint32_t crc = 0;
  ReadStream(path, [&crc](std::string_view bytes) { crc = Crc32(crc, bytes); });
  return crc;
}

std::string CrcText(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return text;
}

}  // namespace tessarine
