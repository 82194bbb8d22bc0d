// The staging files that an interruption (SIGINT, SIGTERM, SIGHUP) removes
// before the program ends as the signal ends it, from a fixed table that a
// signal handler can read. The first staging file also sets the program to
// ignore SIGXFSZ, so that a file-size limit fails the write (EFBIG) rather
// than ending the program. Nothing on Windows.
#pragma once

#include <string>

namespace tessarine::platform {

// Sets the handlers up, once: before a save writes a byte.
void WatchInterruptions();

// Puts `stage` in the table: its slot, or -1 when the table is full.
int TrackStage(const std::string& stage);
// Takes slot `slot` (-1: none) out of the table.
void ForgetStage(int slot);

}  // namespace tessarine::platform
