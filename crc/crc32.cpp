#include "crc/crc32.h"

#include "files/read.h"
#include "files/replace.h"

#ifdef TESSARINE_HAVE_ISAL
#include <isa-l/crc.h>
#endif

namespace tessarine {

namespace {
constexpr CrcTable kCrcTable = MakeCrcTable();

// Polynomials over GF(2) modulo the CRC's, bit-reflected as the CRC is:
// the top bit is x^0.
constexpr std::uint32_t kOne = 0x80000000u;

constexpr std::uint32_t MultiplyModP(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (std::uint32_t bit = kOne; bit != 0; bit >>= 1) {
    if (a & bit) product ^= b;
    b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
  }
  return product;
}

// x^(2^k) modulo P, as far as bit lengths of 64-bit byte lengths reach.
constexpr std::size_t kPowerCount = 64 + 3;
constexpr std::array<std::uint32_t, kPowerCount> MakePowers() {
  std::array<std::uint32_t, kPowerCount> powers{};
  std::uint32_t p = kOne >> 1;  // x^1
  for (auto& power : powers) {
    power = p;
    p = MultiplyModP(p, p);
  }
  return powers;
}
constexpr std::array<std::uint32_t, kPowerCount> kPowers = MakePowers();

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

std::uint32_t Crc32Combine(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB) {
  // Appending B shifts A's remainder by 8 * lengthB bits: multiply by
  // x^(8 * lengthB), from the squares x^(2^k).
  std::uint32_t shift = kOne;
  std::size_t k = 3;
  for (std::uint64_t n = lengthB; n != 0; n >>= 1, ++k) {
    if (n & 1) shift = MultiplyModP(kPowers[k], shift);
  }
  return MultiplyModP(shift, crcA) ^ crcB;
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
