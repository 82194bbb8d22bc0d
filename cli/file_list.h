// Lists of names given in a file rather than as arguments, which no argument
// list limits (find ... -print0 | tessarine merge -0 --files-from -), and
// crc's own output read back by crc -c.
#pragma once

#include <string>
#include <vector>

namespace tessarine {

// The entries of the file `list` ("-" is standard input), each ended by
// `separator` ('\n' or '\0') or by the end of the list, in order, empty ones
// too: entry i is line i + 1. With '\n', a CR before it is dropped, as a list
// written on Windows has it. Entries are bytes, as arguments are. Throws
// FileError naming the list when it cannot be read.
std::vector<std::string> ReadListEntries(const std::string& list, char separator);

}  // namespace tessarine
