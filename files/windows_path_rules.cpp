#include <windows.h>

#include "files/path_rules.h"

namespace tessarine {

namespace {

PathRules AnsiCodePageRules() {
  PathRules rules{PathRules::Characters::kSingleByte, {}, "/\\"};
  CPINFO info;
  if (GetACP() == CP_UTF8) {
    rules.characters = PathRules::Characters::kUtf8;
  } else if (GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 2) {
    rules.characters = PathRules::Characters::kDoubleByte;
    // Pairs of first and last lead byte, ended by a zero pair.
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
      for (unsigned byte = info.LeadByte[i]; byte <= info.LeadByte[i + 1]; ++byte) rules.leadBytes.set(byte);
    }
  }
  return rules;
}

}  // namespace

const PathRules& PathRules::System() {
  static const PathRules rules = AnsiCodePageRules();
  return rules;
}

}  // namespace tessarine
