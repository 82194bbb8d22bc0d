// The command line's merge: the merge flow's rules and result, in memory that
// does not grow with the files' size (a few blocks, plus eight bytes for each
// record for the duplicate search, sixteen for each record of the two files
// being read, and where each file's records merged before lie).
//
// OpenAll reads each file once, through the reader its place in the merge
// calls for, and keeps only what the merge rules need of it; the merged text
// is kept as a list of pieces of the files' texts. Write streams those pieces
// out, reading each file taken once more, and checks that every file still
// has the bytes the first reading saw. Each does its work on two threads:
// OpenAll scans the next file while the merge rules decide on one, and Write
// reads the files while what it read before is written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "merge/merge_flow.h"
#include "merge/services.h"

namespace tessarine {

class StreamingMerge {
 public:
  explicit StreamingMerge(MessageSink& messages);
  ~StreamingMerge();
  StreamingMerge(const StreamingMerge&) = delete;
  StreamingMerge& operator=(const StreamingMerge&) = delete;

  void RefusePartlyMergedFiles(bool refuse) { flow_.RefusePartlyMergedFiles(refuse); }
  void LimitFirstFileSize(std::uint64_t limit) { flow_.LimitReferenceSize(limit); }
  // The records of the merged text, once OpenAll has taken its files.
  std::uint64_t MergedRecords() const { return flow_.Rules().Head().records; }

  // Opens `files` in order as the merge job opens them, with the same
  // messages. Returns how many were refused.
  int OpenAll(const std::vector<std::string>& files);

  // Hands the merged text to `write` in order, in pieces. Throws FileError
  // when a file taken no longer has the bytes OpenAll read, and what `write`
  // throws.
  void Write(const std::function<void(std::string_view)>& write);

 private:
  class FileText;

  std::unique_ptr<FileText> text_;
  MergeFlow flow_;
};

}  // namespace tessarine
