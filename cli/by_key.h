// merge --by-key: declarations sorted into groups by the name they give
// themselves, which their taxpayer number, schema name and period make.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "crc/companion.h"
#include "merge/services.h"

namespace tessarine {

// The declaration's own FILE NAME, as its companion records it, when it can
// name a file in a folder: every key there, no folder separator and no
// control byte in it.
std::optional<std::string> OwnFileName(const CompanionEntry& entry);

// Files of one declaration: the same own FILE NAME, so the same keys.
struct KeyGroup {
  std::string fileName;
  std::vector<std::string> files;  // in the order given; the first is the reference
};

struct KeyGroups {
  std::vector<KeyGroup> groups;  // in the order of their first files
  std::size_t leftOut = 0;       // files in no group
};

// Reads the header keys of each of `files` and sorts them into groups. A
// file that cannot be read, or whose keys make no FILE NAME, is left out and
// reported to `messages` as the merge reports a file it cannot open, or one
// that is no declaration.
KeyGroups GroupByKey(const std::vector<std::string>& files, MessageSink& messages);

}  // namespace tessarine
