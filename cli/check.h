// `tessarine check`: a look at saved declarations before they are handed in.
#pragma once

#include <string>
#include <vector>

#include "files/replace.h"

namespace tessarine {

// Holds the pair of the saved declaration `file` still while it is read,
// repairing first what an interrupted save of it left, which it says on
// standard error. Throws FileError when the repair fails.
PairReading HoldPairForReading(const std::string& file);

// Checks each of `files` and prints one block per file on standard output,
// as text or, with `json`, as one JSON array with the same members for every
// file: whether it is a declaration, its keys, its declared and actual
// record counts, its duplicate records, its invoices declared twice (two
// records of one invoice number with other bytes) and its companion. "-" is
// standard input, which has no companion. Returns an exit status: kSuccess
// when every file is a declaration with no empty key, whose count agrees,
// that has no duplicate records and no invoice declared twice, and whose
// companion, if there is one, can be read and agrees; kTrouble when a file
// cannot be read; kFailure otherwise.
int CheckDeclarations(const std::vector<std::string>& files, bool json);

}  // namespace tessarine
