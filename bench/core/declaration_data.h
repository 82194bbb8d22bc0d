// Realistic declaration text for the benchmarks: GBK records of about 213
// bytes (or as asked) with CR LF line breaks.
#pragma once

#include <cstddef>
#include <string>

namespace tessarine::bench {

inline constexpr std::size_t kRecordBytes = 213;

// A declaration of about `bytes` bytes whose records are numbered from
// `firstRecord` and are about `recordBytes` long (101 bytes and more, in
// steps of 28).
std::string MakeLargeDeclaration(std::size_t bytes, std::size_t firstRecord = 0, std::size_t recordBytes = kRecordBytes);

}  // namespace tessarine::bench
