// One merge, whoever drives it: the files opened in order, the first
// declaration among them taken as the reference, each later one checked by
// the merge rules and spliced in, and a message for every file refused or
// merged with a remark. What reads the files and keeps the merged text is
// the caller's (MergeText): the window holds the text in memory for the
// editor, the command line writes it to the output as it reads the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "merge/declaration_scan.h"
#include "merge/merge_rules.h"
#include "merge/readers.h"
#include "merge/services.h"

namespace tessarine {

class FileError;

enum class Reader {
  kEditorLoad,  // the reference: every line break made CR LF
  kJoinedRead,  // a later file: its lines joined, up to the first 0x1A
};

// Reads a merge's files and keeps its text.
class MergeText : public MergedBytes {
 public:
  // Reads the file at `path` through `reader` (refusing, before reading, a
  // file larger than `limit` bytes) and scans its text into `scanned`, whose
  // storage serves file after file. The file's text is kept until the next
  // Read, for TakeReference or Splice. Throws FileError.
  virtual void Read(const std::string& path, Reader reader, std::uint64_t limit, ScannedText& scanned) = 0;
  // The text read last loses the bytes in `ranges` (in order and apart) and
  // is scanned again, into `scanned`. Throws FileError.
  virtual void Exclude(const std::vector<ByteRange>& ranges, ScannedText& scanned) = 0;
  // Bytes [range.from, range.to) of the text read last. Throws FileError.
  virtual std::string ReadBytes(const ByteRange& range) = 0;
  // The text read last becomes the merged text.
  virtual void TakeReference() = 0;
  // The merged text becomes `text`; the merge goes on from it.
  virtual void Resume(std::string text) = 0;
  // The merged text becomes its first `headLength` bytes followed by the text
  // read last from `tailBegin` on, with the bytes [splice.countAt,
  // splice.followerAt) of the result replaced by splice.attribute.
  virtual void Splice(std::uint64_t headLength, std::uint64_t tailBegin, const Splice& splice) = 0;
};

class MergeFlow {
 public:
  MergeFlow(MergeText& text, MessageSink& messages);
  MergeFlow(const MergeFlow&) = delete;
  MergeFlow& operator=(const MergeFlow&) = delete;

  // Whether a file some of whose records were taken before, or whose
  // invoice numbers were with other bytes, is refused too, rather than
  // merged with a message.
  void RefusePartlyMergedFiles(bool refuse) { rules_.RefusePartlyMergedFiles(refuse); }
  // The most bytes the first file's text may take: the editor's capacity
  // unless the caller holds no editor (the command line's streaming merge).
  void LimitReferenceSize(std::uint64_t limit) { referenceLimit_ = limit; }
  const MergeRules& Rules() const { return rules_; }
  // The path of the file taken as the reference, once there is one.
  const std::string& ReferencePath() const { return referencePath_; }

  // Opens `paths` in order and returns how many were refused. A file that
  // cannot be read, first or later, gets "无目标文件被打开！请先新选择！" with
  // its reason and changes nothing; until a file is taken as the reference,
  // the next one is its candidate.
  int OpenAll(const std::vector<std::string>& paths);

  // Once a reference is taken: the merge goes on from `text` instead of what
  // the merges made, when it is a declaration. Returns what keeps it from
  // being one, and then changes nothing.
  std::optional<MarkerFault> ResumeFrom(std::string text);

 private:
  bool Open(const std::string& path);
  // Says that the file at `path` cannot be read, for `error`, and returns
  // false; rethrows an error of another file.
  bool CannotRead(const std::string& path, const FileError& error);
  bool TakeReference(const std::string& path);
  bool Merge(const std::string& path);

  MergeText& text_;
  MessageSink& messages_;
  MergeRules rules_;
  std::string referencePath_;
  std::uint64_t referenceLimit_ = kEditorCapacity;
  // The scans of the file being opened, kept from file to file: a large
  // merge then allocates and touches their memory once.
  ScannedText scanned_;
  ScannedText rest_;
};

}  // namespace tessarine
