// The command line's merge: the merge job's rules and result, in memory that
// does not grow with the files' size (a few blocks, plus eight bytes for each
// record for the duplicate search).
//
// The first pass reads each file once, through the reader its place in the
// merge calls for, and keeps only its summary (DeclarationSummary), its
// records' hashes until it is decided, and the CRC of its bytes; the merge
// rules (MergeRules) decide on those exactly as the merge job does, and
// their splices are kept as a list of pieces of the files' texts. The second
// pass streams those pieces into the output and checks that every file still
// has the bytes the first pass read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crc/companion.h"
#include "merge/merge_rules.h"
#include "merge/services.h"

namespace tessarine {

namespace stream {
struct Input;  // a file taken
struct Piece;  // a range of a file's text, or a text of the merge's own
}  // namespace stream

class StreamingMerge {
 public:
  explicit StreamingMerge(MessageSink& messages);
  ~StreamingMerge();
  StreamingMerge(const StreamingMerge&) = delete;
  StreamingMerge& operator=(const StreamingMerge&) = delete;

  void RefusePartlyMergedFiles(bool refuse) { rules_.RefusePartlyMergedFiles(refuse); }

  // Opens `files` in order as the merge job opens them one by one (the
  // first that is a declaration is the reference; a first file that cannot
  // be read is refused with the error's text), with the same messages.
  // Returns how many were refused.
  int OpenAll(const std::vector<std::string>& files);

  // Writes the merge of the files taken to `output`, replacing it only once
  // complete, and returns the companion entry of the bytes written. Throws
  // FileError, also when a file taken no longer has the bytes OpenAll read;
  // nothing is written then.
  CompanionEntry Write(const std::string& output);

 private:
  void TakeReference(const std::string& path);
  bool Merge(const std::string& path);
  // Bytes [from, to) of the merged text.
  std::string Bytes(std::uint64_t from, std::uint64_t to);

  MessageSink& messages_;
  MergeRules rules_;
  std::vector<stream::Input> inputs_;  // the files taken
  std::vector<stream::Piece> pieces_;  // of which the merged text is made
};

}  // namespace tessarine
