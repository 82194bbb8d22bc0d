// The command line's exit statuses, as cmp, diff and grep use them: a script
// tells "the declaration is wrong" from "the disk is".
#pragma once

namespace tessarine {

enum ExitStatus {
  kSuccess = 0,
  kFailure = 1,  // a file refused, a check failed, a companion disagrees
  kTrouble = 2,  // a usage error, or a file that cannot be read or written
};

}  // namespace tessarine
