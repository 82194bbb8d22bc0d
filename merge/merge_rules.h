// The decisions of a merge: whether a file becomes the reference, whether a
// later file is taken, and how it is spliced in. The merge job and the
// streaming merge both decide by this one set of rules; each only reads the
// files and carries out the splices its own way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "merge/declaration_scan.h"
#include "merge/messages.h"
#include "merge/records.h"
#include "merge/splice.h"

namespace tessarine {

// What to do with a later file: refuse it with `message` (an error), or
// splice it in by `splice`, with `message`, if any, as information.
struct Verdict {
  bool taken = false;
  std::optional<Message> message;
  Splice splice;
};

class MergeRules {
 public:
  bool HasReference() const { return hasReference_; }
  const std::string& TaxpayerKey() const { return taxpayerKey_; }
  const std::string& SchemaKey() const { return schemaKey_; }
  const std::string& PeriodKey() const { return periodKey_; }
  // The encoding the reference's XML declaration names, if any.
  const std::string& Encoding() const { return encoding_; }
  // The accumulated text's head: the splices so far say what it is.
  const HeadSummary& Head() const { return head_; }

  // Whether a file some of whose records were taken before is refused too,
  // rather than taken with a message.
  void RefusePartlyMergedFiles(bool refuse) { refusePartlyMerged_ = refuse; }

  // A candidate for the reference, its text as the editor load gives it,
  // with its records' hashes. Returns what keeps it from being a
  // declaration, or nothing when it becomes the reference.
  std::optional<MarkerFault> TakeReference(const DeclarationSummary& text, const std::vector<std::uint64_t>& records);

  // The accumulated text, with its records' hashes, when it is no longer
  // what the merges made (the user edited it): the merge goes on from it,
  // with the reference's keys. Returns what keeps it from being a
  // declaration, and then changes nothing.
  std::optional<MarkerFault> ResumeFrom(const DeclarationSummary& text, const std::vector<std::uint64_t>& records);

  // A later file, its text as the joined read gives it; `headEnd` is the
  // accumulated text's head's last kSeamBytes (all of it when shorter).
  // Changes nothing. The verdict's message names no file yet.
  Verdict Consider(const DeclarationSummary& text, const std::vector<std::uint64_t>& records,
                   std::string_view headEnd) const;
  // Takes the later file that Consider took.
  void Accept(const Verdict& verdict, const std::vector<std::uint64_t>& records);

 private:
  bool hasReference_ = false;
  std::string taxpayerKey_;
  std::string schemaKey_;
  std::string periodKey_;
  std::string encoding_;
  HeadSummary head_;
  RecordIndex records_;  // of every file taken
  bool refusePartlyMerged_ = false;
};

}  // namespace tessarine
