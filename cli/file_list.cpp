/*
 * Splits a list into entries while ReadStream hands over its bytes; the unfinished entry outlives
 * each call, so one cut between two blocks comes out whole.
 */
#include "cli/file_list.h"

#include "files/read.h"

namespace tessarine {

std::vector<std::string> ReadListEntries(const std::string& list, char separator) {
  std::vector<std::string> entries;
  std::string entry;
  bool open = false;  // bytes after the last separator
  const auto end = [&] {
    if (separator == '\n' && entry.ends_with('\r')) entry.pop_back();
    entries.push_back(std::move(entry));
    entry.clear();
    open = false;
  };
  ReadStream(list, [&](std::string_view bytes) {
    for (const char c : bytes) {
      if (c == separator) {
        end();
      } else {
        entry += c;
        open = true;
      }
    }
  });
  // "a\nb" still owes "b" here; "a\n" owes nothing, so no empty entry is added.
  if (open) end();
  return entries;
}

}  // namespace tessarine
