// The merge job: the reference declaration's keys, the accumulated text, and
// the open command that checks a further file against the reference and
// splices its records in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "merge/declaration_scan.h"
#include "merge/records.h"
#include "merge/services.h"

namespace tessarine {

// Everything after the first "<Records>" of `text`.
std::string_view CutHead(std::string_view text);
// Everything before the first "</Records>" of `text`. The caller may say that
// no "</Records>" starts before the 0-based offset `searchFrom`.
std::string_view CutBottom(std::string_view text, std::size_t searchFrom = 0);

class MergeJob {
 public:
  MergeJob(EditorText& editor, MessageSink& messages);
  MergeJob(const MergeJob&) = delete;
  MergeJob& operator=(const MergeJob&) = delete;

  // The open command. The first file that is a declaration becomes the
  // reference and is shown as loaded; every later one is merged when its keys
  // match the reference's and it brings at least one record the job does not
  // hold yet; when some of its records are held already, a message says how
  // many. A file that is refused gets a message and changes nothing. Returns
  // whether the file was taken. Throws FileError when a first file cannot be
  // loaded.
  bool Open(const std::string& path);
  // Opens `paths` in order and puts the result into the editor once, at the
  // end. Returns how many were refused. Throws as Open does, after the files
  // before the failing one have been taken.
  int OpenAll(const std::vector<std::string>& paths);

  std::int32_t OpenCount() const { return openCount_; }
  const std::string& MergedText() const { return mergedText_; }
  const std::string& TaxpayerKey() const { return taxpayerKey_; }
  const std::string& SchemaKey() const { return schemaKey_; }
  const std::string& PeriodKey() const { return periodKey_; }
  const std::string& CurrentPath() const { return currentPath_; }
  void SetCurrentPath(std::string path) { currentPath_ = std::move(path); }
  // Whether a file some of whose records the job holds already is refused
  // too, rather than merged with a message.
  void RefusePartlyMergedFiles(bool refuse) { refusePartlyMerged_ = refuse; }

  // Room for an accumulated text of `bytes`, when the caller knows the size
  // the merge will reach: the text then grows without being moved.
  void Reserve(std::size_t bytes) { reserved_ = bytes; }

 private:
  bool LoadReference(const std::string& path);
  bool Merge(const std::string& path);
  std::string_view KeyMismatch(std::string_view text) const;

  EditorText& editor_;
  MessageSink& messages_;

  std::int32_t openCount_ = 0;
  std::string mergedText_;
  std::string taxpayerKey_;
  std::string schemaKey_;
  std::string periodKey_;
  std::string currentPath_;
  RecordIndex records_;  // of every file taken
  bool refusePartlyMerged_ = false;

  // Kept up to date across merges so that a merge costs time in proportion
  // to the file merged in, not to the text accumulated so far.
  std::uint64_t recordCount_ = 0;    // "Record " markers in mergedText_
  std::size_t closingSearchFrom_ = 0;  // no "</Records>" starts before this
  std::size_t reserved_ = 0;
  // Holds each later file while it is checked and spliced; kept through one
  // OpenAll so that its files reuse one buffer.
  std::string incoming_;
};

}  // namespace tessarine
