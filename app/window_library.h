// The main window as the program opens it: from its library beside the
// program, whatever the current folder and however the program was found on
// the PATH. window_library.cpp opens it in this process, with each system's
// way to load the library in its own file (window_library_posix.cpp,
// window_library_windows.cpp); Windows' console front end opens it in the
// window's program beside it instead (window_starter_windows.cpp).
#pragma once

#include <string>
#include <vector>

#include "app/window_entry.h"

namespace tessarine {

// Opens the main window with `files` (names as TessarineRunWindow takes
// them) opened in it; returns the
// exit status. `argc` and `argv` are main's, or only the program's name when
// the other arguments are the files.
int OpenWindow(int argc, char** argv, const std::vector<std::string>& files);

// Why the window cannot open on the display it would use, in words for the
// user; empty when it can, as far as the program can tell before Qt starts.
std::string DisplayProblem();

// The window's entry in its library, loaded for as long as the program runs;
// null when it cannot be loaded, and then `error` says why.
RunWindowFunction LoadWindowEntry(std::string& error);

}  // namespace tessarine
