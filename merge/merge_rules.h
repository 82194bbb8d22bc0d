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

// A text as the merge rules see it: its summary and its records.
struct ScannedText {
  DeclarationSummary summary;
  std::vector<RecordId> records;  // its records' keys (MergeKey), in order
  // Where its records' bytes lie. Each record ends where the next begins,
  // so one offset a record tells both.
  std::uint64_t firstRecordAt = 0;
  std::vector<std::uint64_t> recordEnds;

  // Takes in the next record of the text.
  void Add(const FoundRecord& record);
  // Forgets the text, keeping the storage for the next one.
  void Clear();
  // The bytes of record `index`.
  ByteRange RecordBytes(std::size_t index) const;
};

// The scan of a whole text, into `scanned`.
void ScanText(std::string_view text, ScannedText& scanned);

// What to do with a later file: refuse it with `message` (an error), or
// splice it in by `splice`, with `message`, if any, as information. A file
// taken with records the merge held before is spliced in without them:
// `skipped` says where they lie in its text, in order and apart.
struct Verdict {
  bool taken = false;
  std::optional<Message> message;
  std::vector<ByteRange> skipped;
  Splice splice;
  // A file taken with records whose invoice number the merge holds with
  // other bytes: the information to show once it is merged, whose reason
  // the flow fills in with the number of record `firstInvoiceMergedBefore`
  // of the text. That record is the one a refusal for it names too.
  std::optional<Message> invoicesMergedBefore;
  std::size_t firstInvoiceMergedBefore = 0;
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

  // Whether a file some of whose records were taken before, or whose
  // invoice numbers were with other bytes, is refused too, rather than
  // taken with a message.
  void RefusePartlyMergedFiles(bool refuse) { refusePartlyMerged_ = refuse; }
  // The bytes of all the files the merge is to open, the reference among
  // them: with the reference's bytes a record, they size the duplicate
  // search once for the whole merge.
  void ExpectInput(std::uint64_t bytes) { expectedInput_ = bytes; }

  // A candidate for the reference, its text as the editor load gives it.
  // Returns what keeps it from being a declaration, or nothing when it
  // becomes the reference.
  std::optional<MarkerFault> TakeReference(const ScannedText& text);

  // The accumulated text when it is no longer what the merges made (the
  // user edited it): the merge goes on from it, with the reference's keys.
  // Returns what keeps it from being a declaration, and then changes
  // nothing.
  std::optional<MarkerFault> ResumeFrom(const ScannedText& text);

  // A later file, its text as the joined read gives it: whether it is
  // taken, and which of its records to leave out. Changes nothing. The
  // verdict's message names no file yet.
  Verdict Consider(const ScannedText& text) const;
  // Plans the splice of a file that Consider took, `kept` summarising its
  // text without the bytes the verdict skips; `headEnd` is the accumulated
  // text's head's last kSeamBytes (all of it when shorter). Refuses the file
  // instead when the splice would lose the record count.
  void Plan(Verdict& verdict, const DeclarationSummary& kept, std::string_view headEnd) const;
  // Takes the later file that Plan planned, whose kept text is `kept`.
  void Accept(const Verdict& verdict, const ScannedText& kept);

 private:
  bool hasReference_ = false;
  std::string taxpayerKey_;
  std::string schemaKey_;
  std::string periodKey_;
  std::string encoding_;
  HeadSummary head_;
  // The keys of the records of every file taken. A record whose key is not
  // here but whose invoice number's is (the key's top half) is an invoice
  // taken before with other bytes.
  RecordIndex records_;
  bool refusePartlyMerged_ = false;
  std::uint64_t expectedInput_ = 0;
};

}  // namespace tessarine
