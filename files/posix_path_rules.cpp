/*
 * Gives POSIX one shared PathRules: UTF-8 names, parted by "/".
 */
#include "files/path_rules.h"

namespace tessarine {

const PathRules& PathRules::System() {
  static const PathRules rules{Characters::kUtf8, {}, "/"};
  return rules;
}

}  // namespace tessarine
