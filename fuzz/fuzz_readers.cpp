// The editor load and the joined read against the reference, both also fed
// in pieces whose lengths the input gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "merge/readers.h"
#include "tests/reference/reference.h"

using namespace tessarine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string bytes = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, size));
  const std::string joined = reference::JoinLines(bytes);

  fuzz::ExpectSame("ConvertLineBreaks", ConvertLineBreaks(bytes), reference::ConvertLineBreaks(bytes));
  fuzz::ExpectSame("JoinLines", JoinLines(bytes), joined);

  // What is left of the input cuts the file into pieces; the last takes the rest.
  LineJoiner joiner;
  LineBreakConverter converter;
  std::string joinedInPieces, convertedInPieces;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const std::size_t piece =
        input.remaining_bytes() != 0 ? input.ConsumeIntegral<std::uint8_t>() : rest.size();
    joiner.Feed(rest.substr(0, piece), joinedInPieces);
    converter.Feed(rest.substr(0, piece), convertedInPieces);
    rest.remove_prefix(std::min(piece, rest.size()));
  }
  fuzz::ExpectSame("LineJoiner fed in pieces", joinedInPieces, joined);
  fuzz::ExpectSame("LineBreakConverter fed in pieces", convertedInPieces, reference::ConvertLineBreaks(bytes));
  return 0;
}
