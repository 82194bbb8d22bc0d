// The merge job: the window's merge, its text held in memory and shown in
// the editor. The reference's keys, the accumulated text, and the open
// command that checks further files against the reference and splices their
// records in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "merge/merge_flow.h"
#include "merge/services.h"

namespace tessarine {

// Everything after the first "<Records>" of `text`.
std::string_view CutHead(std::string_view text);
// Everything before the first "</Records>" of `text`.
std::string_view CutBottom(std::string_view text);

class MergeJob {
 public:
  MergeJob(EditorText& editor, MessageSink& messages);
  ~MergeJob();
  MergeJob(const MergeJob&) = delete;
  MergeJob& operator=(const MergeJob&) = delete;

  // The open command. The first file that is a declaration becomes the
  // reference and is shown as loaded; every later one is merged when its keys
  // match the reference's and it brings at least one record the job does not
  // hold yet; when some of its records are held already, a message says how
  // many. A file that is refused, or cannot be read, gets a message and
  // changes nothing. Returns whether the file was taken.
  bool Open(const std::string& path);
  // Opens `paths` in order and puts the result into the editor once, at the
  // end. Returns how many were refused. Once there is a reference, the merge
  // goes on from the declaration the editor shows, the user's edits included;
  // while it shows the companion of the last save, from the declaration
  // saved. When the editor's text is no declaration any more, every file is
  // refused with one message and nothing changes. Throws what GetText throws,
  // and WorkStopped (files/stop.h) when asked to stop before the editor shows
  // the result: the merge is then as it was before the call and the editor
  // unchanged.
  int OpenAll(const std::vector<std::string>& paths);

  // Once there is a reference: the merge goes on from `declaration` (the
  // editor's text, edited). Returns what keeps it from being a declaration,
  // and then changes nothing.
  std::optional<MarkerFault> ContinueFrom(std::string_view declaration);
  // After a save: the editor shows `companion`, and while it does, the merge
  // goes on from the declaration saved.
  void ShowsCompanion(std::string_view companion) { companion_ = companion; }

  std::int32_t OpenCount() const { return openCount_; }
  const std::string& MergedText() const { return mergedText_; }
  const std::string& TaxpayerKey() const { return flow_->Rules().TaxpayerKey(); }
  const std::string& SchemaKey() const { return flow_->Rules().SchemaKey(); }
  const std::string& PeriodKey() const { return flow_->Rules().PeriodKey(); }
  const std::string& CurrentPath() const { return currentPath_; }
  void SetCurrentPath(std::string path) { currentPath_ = std::move(path); }
  void RefusePartlyMergedFiles(bool refuse) {
    refusePartlyMerged_ = refuse;
    flow_->RefusePartlyMergedFiles(refuse);
  }

 private:
  class InMemory;

  // Lets the merge go on from what the editor shows; false when that is no
  // declaration.
  bool ResumeFromEditor();
  // After a stopped batch: the merge as it was before it, which went on from
  // `before`, or had no reference yet when that is null.
  void Undo(const std::string* before);

  EditorText& editor_;
  MessageSink& messages_;
  std::int32_t openCount_ = 0;
  std::string mergedText_;
  std::string currentPath_;
  std::string companion_;  // what the editor showed after the last save
  std::unique_ptr<InMemory> text_;
  std::unique_ptr<MergeFlow> flow_;
  bool refusePartlyMerged_ = false;
};

}  // namespace tessarine
