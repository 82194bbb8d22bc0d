// The command line's merge: the merge flow's rules and result, each file
// read once and its text written into the output as it is read, in memory
// that does not grow with the files' size (a few blocks, sixteen bytes for
// each record for the duplicate search, and twenty-four for each record of
// the file being read).
//
// The reference is written whole; each later file from its "<Records>" on,
// after the merged text's head, and what the merge rules then decide is
// done there: a refused file is cut off again, records merged before are
// left out, the record count is rewritten. The count attribute stands aside
// until the end (StagedText), in room reserved for the digits the inputs'
// sizes foretell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "merge/merge_flow.h"
#include "merge/merge_output.h"
#include "merge/services.h"

namespace tessarine {

class StreamingMerge {
 public:
  StreamingMerge(MessageSink& messages, MergeOutput& output);
  ~StreamingMerge();
  StreamingMerge(const StreamingMerge&) = delete;
  StreamingMerge& operator=(const StreamingMerge&) = delete;

  void RefusePartlyMergedFiles(bool refuse) { flow_.RefusePartlyMergedFiles(refuse); }
  void LimitFirstFileSize(std::uint64_t limit) { flow_.LimitReferenceSize(limit); }
  // The records of the merged text, once OpenAll has taken its files.
  std::uint64_t MergedRecords() const { return flow_.Rules().Head().records; }

  // Opens `files` in order as the merge job opens them, with the same
  // messages, writing the merged text as it goes. Returns how many were
  // refused.
  int OpenAll(const std::vector<std::string>& files);

  // Puts the last bytes in place: the output then holds the merged text.
  // Returns the CRC-32 of its bytes. Throws FileError when a file taken
  // changed while it was merged (its size or the time it was written), and
  // what the output throws.
  std::uint32_t Finish();

 private:
  class FileText;

  std::unique_ptr<FileText> text_;
  MergeFlow flow_;
};

}  // namespace tessarine
