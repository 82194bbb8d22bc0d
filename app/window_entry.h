// The window's entry point. The window lives in a library of its own that
// the program loads only when it opens the window, so that the command line
// starts without the window system's libraries.
#pragma once

namespace tessarine {

// Shows the main window and runs it until it is closed; returns the exit
// status. `argc` must outlive the call, as QApplication keeps a reference.
using RunWindowFunction = int (*)(int* argc, char** argv);

// The name under which the window library exports its RunWindowFunction.
inline constexpr char kRunWindowSymbol[] = "TessarineRunWindow";

}  // namespace tessarine
