// The merge job: the reference declaration's keys, the accumulated text, and
// the open command that checks a further file against the reference and
// splices its records in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "merge/declaration_scan.h"
#include "merge/merge_rules.h"
#include "merge/services.h"

namespace tessarine {

// Everything after the first "<Records>" of `text`.
std::string_view CutHead(std::string_view text);
// Everything before the first "</Records>" of `text`.
std::string_view CutBottom(std::string_view text);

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
  const std::string& TaxpayerKey() const { return rules_.TaxpayerKey(); }
  const std::string& SchemaKey() const { return rules_.SchemaKey(); }
  const std::string& PeriodKey() const { return rules_.PeriodKey(); }
  const std::string& CurrentPath() const { return currentPath_; }
  void SetCurrentPath(std::string path) { currentPath_ = std::move(path); }
  // Whether a file some of whose records the job holds already is refused
  // too, rather than merged with a message.
  void RefusePartlyMergedFiles(bool refuse) { rules_.RefusePartlyMergedFiles(refuse); }

 private:
  bool LoadReference(const std::string& path);
  bool Merge(const std::string& path);

  EditorText& editor_;
  MessageSink& messages_;
  MergeRules rules_;

  std::int32_t openCount_ = 0;
  std::string mergedText_;
  std::string currentPath_;
  // Holds each later file while it is checked and spliced; kept through one
  // OpenAll so that its files reuse one buffer.
  std::string incoming_;
};

}  // namespace tessarine
