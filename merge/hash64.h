// A 64-bit hash for telling records apart: XXH64 (seed 0) as xxHash
// defines it, written here so that it needs no library. It runs at several
// GB/s and mixes every input bit into every output bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessarine {

// XXH64 of bytes that arrive in pieces: any cut of the same bytes gives the
// same digest. Small enough to copy, so a caller can keep the state of an
// earlier point and come back to it.
class Hash64 {
 public:
  void Update(std::string_view bytes);
  std::uint64_t Digest() const;

 private:
  std::uint64_t lanes_[4] = {0x9E3779B185EBCA87u + 0xC2B2AE3D27D4EB4Fu, 0xC2B2AE3D27D4EB4Fu, 0,
                             0 - 0x9E3779B185EBCA87u};
  unsigned char stripe_[32] = {};  // bytes waiting for a whole stripe
  std::size_t buffered_ = 0;
  std::uint64_t total_ = 0;
};

// XXH64 of `bytes` in one go.
std::uint64_t HashBytes(std::string_view bytes);

}  // namespace tessarine
