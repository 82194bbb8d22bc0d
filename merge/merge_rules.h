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
#include "merge/mapped_items.h"
#include "merge/messages.h"
#include "merge/placed_records.h"
#include "merge/records.h"
#include "merge/splice.h"

namespace tessarine {

// A text as the merge rules see it: its summary and its records.
struct ScannedText {
  DeclarationSummary summary;
  MappedItems<RecordId> records;  // its records' keys (MergeKey), in order
  // Where its records' bytes lie. Each record ends where the next begins,
  // so one offset a record tells both.
  std::uint64_t firstRecordAt = 0;
  MappedItems<std::uint64_t> recordEnds;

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

// The merged text, as far as the rules read it: they read back the records
// they hold from it.
class MergedBytes {
 public:
  virtual ~MergedBytes() = default;
  virtual std::uint64_t Size() = 0;
  // Bytes [from, to). Throws FileError.
  virtual std::string Bytes(std::uint64_t from, std::uint64_t to) = 0;
};

class MergeRules {
 public:
  // The rules read the merged text through `merged`.
  explicit MergeRules(MergedBytes& merged) : merged_(merged) {}
  MergeRules(const MergeRules&) = delete;
  MergeRules& operator=(const MergeRules&) = delete;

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
  // The bytes of the files the merge is to open next, the reference among
  // them when there is none yet: with the reference's bytes a record, they
  // size the duplicate search once for all of them.
  void ExpectInput(std::uint64_t bytes);

  // The first file, its text as the editor load gives it and now the
  // merged text, becomes the reference. It must be a declaration
  // (DeclarationFault).
  void TakeReference(const ScannedText& text);

  // The merged text when it is no longer what the merges made (the user
  // edited it): the merge goes on from it, now the merged text, with the
  // reference's keys. It must be a declaration.
  void ResumeFrom(const ScannedText& text);

  // A later file, its text as the joined read gives it: whether it is
  // taken, and which of its records to leave out. Changes nothing. The
  // verdict's message names no file yet.
  Verdict Consider(const ScannedText& text) const;
  // Plans the splice of a file that Consider took, `kept` summarising its
  // text without the bytes the verdict skips; `headEnd` is the accumulated
  // text's head's last kSeamBytes (all of it when shorter). Refuses the file
  // instead when the splice would lose the record count.
  void Plan(Verdict& verdict, const DeclarationSummary& kept, std::string_view headEnd) const;
  // Takes the later file that Plan planned, whose kept text is `kept`, once
  // the merged text is spliced.
  void Accept(const Verdict& verdict, const ScannedText& kept);

 private:
  // What the merge holds of each record of `text`.
  template <typename Each>
  void FindAll(const ScannedText& text, Each each) const;
  // Holds the record with `key` at `place` in the merged text, if its bytes
  // stay there as they are, or by its key alone.
  void Hold(const RecordId& key, std::optional<std::uint64_t> place, const PlacedRecords::KeyAt& keyAt);
  // Holds the records of a text that became the merged text.
  void HoldAll(const ScannedText& text);
  // Holds the records of `text`, each where `placeOf` its bytes says.
  template <typename PlaceOf>
  void HoldAll(const ScannedText& text, const PlacedRecords::KeyAt& keyAt, PlaceOf placeOf);
  // The keys of records placed `anchor` bytes into the merged text, read back.
  PlacedRecords::KeyAt ReadBack(std::uint64_t anchor) const;
  // Where places count from: the end of the head's count attribute.
  std::uint64_t Anchor() const { return head_.countFollower ? head_.countFollower->at : 0; }

  bool hasReference_ = false;
  std::string taxpayerKey_;
  std::string schemaKey_;
  std::string periodKey_;
  std::string encoding_;
  HeadSummary head_;
  // The keys of the records of every file taken. A record whose key is not
  // held but whose invoice number's is (the key's top half) is an invoice
  // taken before with other bytes. Records are held by where they lie after
  // the head's count attribute, which no later merge changes; those whose
  // bytes in the merged text are not for good theirs (each file's last,
  // which a later merge extends, and any before the attribute or past the
  // head), by their keys.
  PlacedRecords placed_;
  RecordIndex unplaced_;
  MergedBytes& merged_;
  bool refusePartlyMerged_ = false;
  std::uint64_t expectedInput_ = 0;
  long double recordsPerByte_ = 0;  // the reference's
};

}  // namespace tessarine
