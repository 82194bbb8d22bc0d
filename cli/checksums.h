// `tessarine crc` and `tessarine verify`: files against their CRC-32s, in the
// forms sha256sum prints and checks ("CRC  NAME", "NAME: OK").
#pragma once

#include <string>
#include <vector>

namespace tessarine {

// What a check prints on standard output: a line for every file, for the
// failures alone (--quiet), or nothing (--status).
enum class CheckLines { kAll, kFailures, kNone };

// Prints "CRC  NAME" for each of `files` ("-" is standard input). Returns an
// exit status: kTrouble when a file cannot be read.
int PrintCrcs(const std::vector<std::string>& files);

// Reads each of `lists` as crc's output and checks the files it names:
// "NAME: OK", "NAME: FAILED", or "NAME: FAILED open or read". Returns an exit
// status: kFailure for a CRC that differs or a line that is none of crc's,
// kTrouble for a list or a file that cannot be read.
int CheckCrcLists(const std::vector<std::string>& lists, CheckLines shown);

// Checks each saved declaration against its CRC companion: "NAME: OK" or
// "NAME: FAILED (WHY)". Standard input ("-") has no folder: its companion is
// sought in the current folder under the declaration's own FILE NAME, as
// merge --by-key writes it. Returns an exit status: kFailure for a companion
// that is missing or disagrees, kTrouble for a declaration that cannot be
// read.
int VerifyCompanions(const std::vector<std::string>& files, CheckLines shown);

}  // namespace tessarine
