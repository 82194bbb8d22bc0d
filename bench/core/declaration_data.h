// Realistic declaration text for the benchmarks: GBK records of about 300
// bytes with CR LF line breaks.
#pragma once

#include <cstddef>
#include <string>

namespace tessarine::bench {

// A declaration of about `bytes` bytes whose records are numbered from
// `firstRecord`.
std::string MakeLargeDeclaration(std::size_t bytes, std::size_t firstRecord = 0);

}  // namespace tessarine::bench
