// CRC-32 against the bitwise reference, from any starting value and chained
// across a split point, both taken from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "crc/crc32.h"
#include "fuzz/check.h"
#include "tests/reference/reference.h"

using namespace tessarine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto start = input.ConsumeIntegral<std::uint32_t>();
  const auto split = input.ConsumeIntegral<std::uint16_t>();
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  const std::string_view head = std::string_view(bytes).substr(0, split % (bytes.size() + 1));
  const std::string_view tail = std::string_view(bytes).substr(head.size());

  const std::uint32_t expected = reference::Crc32(start, bytes);
  fuzz::ExpectSame("Crc32", Crc32(start, bytes), expected);
  fuzz::ExpectSame("Crc32 chained", Crc32(Crc32(start, head), tail), expected);
  return 0;
}
