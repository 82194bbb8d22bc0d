// The window's library as the program finds and loads it: beside the program
// itself, whatever the current folder and however the program was found on
// the PATH. Each system has its own file: window_library_posix.cpp and
// window_library_windows.cpp.
#pragma once

#include <string>

#include "app/window_entry.h"

namespace tessarine {

// Whether there is a display to open the window on.
bool DisplayFound();

// The window's entry in its library, loaded for as long as the program runs;
// null when it cannot be loaded, and then `error` says why.
RunWindowFunction LoadWindowEntry(std::string& error);

}  // namespace tessarine
