// The companion path against the reference, and what must hold whatever the
// saved path: the folder is kept and the name ends in "CRC.XML" after a
// prefix of the saved name.
#include <cstdint>
#include <string>

#include "crc/companion.h"
#include "fuzz/check.h"
#include "tests/reference/reference.h"

using namespace tessarine;

namespace {

// Windows with the ANSI code page 936.
PathRules GbkRules() {
  PathRules rules{PathRules::Characters::kDoubleByte, {}, "/\\"};
  for (unsigned byte = 0x81; byte <= 0xFE; ++byte) rules.leadBytes.set(byte);
  return rules;
}
const PathRules kGbk = GbkRules();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view saved(reinterpret_cast<const char*>(data), size);
  const std::string companion = CompanionPath(saved);
  fuzz::ExpectSame("CompanionPath", companion, reference::CompanionPath(saved));
  fuzz::ExpectSame("CompanionPath in GBK", CompanionPath(saved, kGbk), reference::GbkCompanionPath(saved));

  constexpr std::string_view kSuffix = "CRC.XML";
  const std::size_t slash = saved.rfind('/');
  const std::size_t folderLength = slash == std::string_view::npos ? 0 : slash + 1;
  fuzz::ExpectTrue(companion.size() >= folderLength + kSuffix.size() && companion.ends_with(kSuffix),
                   "the companion name ends in CRC.XML", saved);
  const std::string_view keptName =
      std::string_view(companion).substr(folderLength, companion.size() - folderLength - kSuffix.size());
  fuzz::ExpectTrue(companion.starts_with(saved.substr(0, folderLength)), "the folder is kept", saved);
  fuzz::ExpectTrue(saved.substr(folderLength).starts_with(keptName),
                   "the name keeps a prefix of the saved name", saved);
  return 0;
}
