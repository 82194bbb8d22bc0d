/*
 * Computes XXH64 over input that arrives in any pieces. Update feeds whole 32-byte stripes to four
 * running lanes and keeps the remainder, at most 31 bytes, in stripe_ for the next call. Digest
 * folds the lanes, the total length and that remainder into one value without changing the state,
 * so more input may follow it.
 */
#include "merge/hash64.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tessarine {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9u;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63u;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5u;

// The count must lie in 1 to 63: at 0 the right shift would be by 64, which is undefined.
std::uint64_t RotateLeft(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

// Little-endian reads, as XXH64 defines them.
std::uint64_t Read64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}
// Widened to 64 bits, so that the product in Digest keeps its high half.
std::uint64_t Read32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t input) {
  return RotateLeft(lane + input * kPrime2, 31) * kPrime1;
}

std::uint64_t MergeLane(std::uint64_t hash, std::uint64_t lane) {
  return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

// Consumes the whole stripes of [p, p + n) and returns how many bytes that
// was. The lanes are worked on in locals: the input bytes may alias them.
std::size_t ConsumeStripes(std::uint64_t (&lanes)[4], const unsigned char* p, std::size_t n) {
  std::uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
  std::size_t used = 0;
  for (; n - used >= 32; used += 32) {
    a = Round(a, Read64(p + used));
    b = Round(b, Read64(p + used + 8));
    c = Round(c, Read64(p + used + 16));
    d = Round(d, Read64(p + used + 24));
  }
  lanes[0] = a;
  lanes[1] = b;
  lanes[2] = c;
  lanes[3] = d;
  return used;
}

}  // namespace

void Hash64::Update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  total_ += n;
  // With 20 bytes waiting and 50 arriving, 12 complete the stripe, the next 32 are hashed straight
  // from the input and 6 are left waiting.
  if (buffered_ != 0) {
    const std::size_t take = std::min(n, sizeof stripe_ - buffered_);
    std::memcpy(stripe_ + buffered_, p, take);
    buffered_ += take;
    p += take;
    n -= take;
    if (buffered_ < sizeof stripe_) return;
    ConsumeStripes(lanes_, stripe_, sizeof stripe_);
    buffered_ = 0;
  }
  const std::size_t used = ConsumeStripes(lanes_, p, n);
  p += used;
  n -= used;
  std::memcpy(stripe_, p, n);
  buffered_ = n;
}

std::uint64_t Hash64::Digest() const {
  std::uint64_t hash;
  // Under 32 bytes no stripe has reached the lanes, so their starting values are left out.
  if (total_ >= 32) {
    hash = RotateLeft(lanes_[0], 1) + RotateLeft(lanes_[1], 7) + RotateLeft(lanes_[2], 12) +
           RotateLeft(lanes_[3], 18);
    for (std::uint64_t lane : lanes_) hash = MergeLane(hash, lane);
  } else {
    hash = kPrime5;
  }
  hash += total_;
  const unsigned char* p = stripe_;
  std::size_t n = buffered_;
  // The waiting bytes go in by eights, then one four, then singly: 15 bytes make one 8, one 4 and
  // three single steps.
  for (; n >= 8; p += 8, n -= 8) hash = RotateLeft(hash ^ Round(0, Read64(p)), 27) * kPrime1 + kPrime4;
  if (n >= 4) {
    hash = RotateLeft(hash ^ (Read32(p) * kPrime1), 23) * kPrime2 + kPrime3;
    p += 4;
    n -= 4;
  }
  for (; n > 0; ++p, --n) hash = RotateLeft(hash ^ (*p * kPrime5), 11) * kPrime1;
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  hash ^= hash >> 32;
  return hash;
}

std::uint64_t HashBytes(std::string_view bytes) {
  Hash64 hash;
  hash.Update(bytes);
  return hash.Digest();
}

}  // namespace tessarine
