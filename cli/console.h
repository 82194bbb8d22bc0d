// The console the program was started from, as Windows and Linux differ in
// it: the arguments it gives, the text written to it, and whether the window
// needs it.
#pragma once

#include <QStringList>
#include <cstdio>
#include <string_view>

namespace tessarine {

// main's arguments, as typed. On Windows they come from the system's own
// Unicode command line: `argv` holds them in the ANSI code page, with "?" in
// place of what it lacks, which would name another file or none.
QStringList CommandLineArguments(int argc, char** argv);

// Writes UTF-8 `text` to `stream` so that its reader can read it. On Linux,
// the bytes as they are. On Windows, as Unicode to a console window (a
// Chinese console shows the Chinese messages whatever its code page), and in
// the ANSI code page, like the paths, to a file or a pipe.
void WriteConsoleText(std::FILE* stream, std::string_view text);

// On Windows, lets go of a console window that the system opened for this
// program alone (it was started from Explorer, not from a command prompt),
// so that the main window stands by itself. Elsewhere it does nothing.
void ReleaseOwnConsole();

}  // namespace tessarine
