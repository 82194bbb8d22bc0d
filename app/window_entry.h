// The window's entry point. The window lives in a library of its own that
// the program loads only when it opens the window, so that the command line
// starts without the window system's libraries.
#pragma once

namespace tessarine {

// Shows the main window, opens `files` in it in order as if they were chosen
// in the open dialog, and runs it until it is closed; returns the exit
// status. `files` are names ended by a null, as the program was given them:
// UTF-8 on Windows, the system's bytes elsewhere. `argc` must outlive the
// call, as QApplication keeps a reference.
using RunWindowFunction = int (*)(int* argc, char** argv, const char* const* files);

// The name under which the window library exports its RunWindowFunction.
inline constexpr char kRunWindowSymbol[] = "TessarineRunWindow";

}  // namespace tessarine
