// The command line of `tessarine`: merge, crc, verify and check.
#pragma once

namespace tessarine {

// Runs the command that `argv` names (main's arguments) and returns the exit
// status: 0 success, 1 a refused input or a failed write, 2 a usage error.
// Needs no QCoreApplication: the command line starts faster without one.
int RunCommandLine(int argc, char** argv);

}  // namespace tessarine
