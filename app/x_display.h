// Whether an X display takes the window: Qt's X11 platform plugin aborts the
// program when it cannot connect, so the program asks first.
#pragma once

#include <string>

namespace tessarine {

// Connects to the X display `name` as the plugin will, through libxcb, and
// says why it cannot: no X server answers there, or the server refuses (and
// the reason it gives). Empty when the display takes the connection, and
// when libxcb cannot be loaded to ask (then the plugin cannot load either,
// and Qt says so).
std::string XDisplayProblem(const std::string& name);

}  // namespace tessarine
