// The command line of `tessarine`: merge, crc, verify and check.
#pragma once

namespace tessarine {

// Runs the command that `argv` names and returns the exit status: 0 success,
// 1 a refused input or a failed write, 2 a usage error. Needs a
// QCoreApplication.
int RunCommandLine();

}  // namespace tessarine
