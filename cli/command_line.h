// The command line of `tessarine`: merge, crc, verify and check.
#pragma once

#include <string>
#include <vector>

namespace tessarine {

// Runs the command that `argv` names (main's arguments) and returns the exit
// status (exit_status.h): 0 all good; 1 a file refused, a check failed, a
// companion disagrees; 2 a usage error, a file that cannot be read or
// written.
// Needs no QCoreApplication: the command line starts faster without one.
int RunCommandLine(int argc, char** argv);

// The files the window opens when the program is started with them, as a
// file manager's "open with" and a file dropped on the program's icon start
// it: the arguments, when the first names no command or option and looks
// like a file's name (a "." or a separator in it, or empty) or names an
// existing file; whether the others name files or not. Empty otherwise: the
// arguments are the command line's, and a bare word is a mistyped command.
// `arguments` are CommandLineArguments', the program's name first.
std::vector<std::string> FilesToOpen(const std::vector<std::string>& arguments);

}  // namespace tessarine
