#include "merge/merge_flow.h"

#include <algorithm>

#include "files/read.h"
#include "merge/input_bytes.h"
#include "merge/invoice_number.h"
#include "merge/readers.h"

namespace tessarine {

namespace {

// The message of `verdict` that speaks of invoice numbers merged before with
// other bytes, if it has one.
Message* InvoicesMessage(Verdict& verdict) {
  if (verdict.invoicesMergedBefore) return &*verdict.invoicesMergedBefore;
  if (verdict.message && verdict.message->notice == Notice::kInvoicesMergedBefore) return &*verdict.message;
  return nullptr;
}

}  // namespace

MergeFlow::MergeFlow(MergeText& text, MessageSink& messages) : text_(text), messages_(messages), rules_(text) {}

int MergeFlow::OpenAll(const std::vector<std::string>& paths) {
  rules_.ExpectInput(InputBytes(paths));
  int refused = 0;
  for (const std::string& path : paths) {
    if (!Open(path)) ++refused;
  }
  return refused;
}

std::optional<MarkerFault> MergeFlow::ResumeFrom(std::string text) {
  ScanText(text, scanned_);
  if (std::optional<MarkerFault> fault = DeclarationFault(scanned_.summary)) return fault;
  text_.Resume(std::move(text));
  rules_.ResumeFrom(scanned_);
  return std::nullopt;
}

bool MergeFlow::Open(const std::string& path) {
  const bool reference = !rules_.HasReference();
  try {
    // The editor takes no more than its capacity, and its load makes a
    // text at least as long as the file.
    text_.Read(path, reference ? Reader::kEditorLoad : Reader::kJoinedRead,
               reference ? referenceLimit_ : kNoSizeLimit, scanned_);
    if (reference && scanned_.summary.length > referenceLimit_) {
      throw FileError(FileFault{.operation = FileOperation::kRead, .path = path, .problem = FileProblem::kTooLarge,
                                .limit = referenceLimit_});
    }
  } catch (const FileError& e) {
    return CannotRead(path, e);
  }
  return reference ? TakeReference(path) : Merge(path);
}

bool MergeFlow::CannotRead(const std::string& path, const FileError& error) {
  // A merge that writes as it reads can fail on its output: that is no
  // fault of the file read, and ends the merge. Opening a file, or a name
  // the system cannot hold, is always the file's.
  const FileFault& fault = error.Fault();
  const bool itsOwn = fault.operation == FileOperation::kOpen || fault.operation == FileOperation::kUseName;
  if (!itsOwn && fault.path != path) throw;
  messages_.ShowInformation(Message{Notice::kNoFileOpened, path, error.Fault()});
  return false;
}

bool MergeFlow::TakeReference(const std::string& path) {
  if (std::optional<MarkerFault> fault = DeclarationFault(scanned_.summary)) {
    messages_.ShowError(Message{Notice::kNotADeclaration, path, *fault});
    return false;
  }
  text_.TakeReference();
  rules_.TakeReference(scanned_);
  referencePath_ = path;
  return true;
}

bool MergeFlow::Merge(const std::string& path) {
  Verdict verdict = rules_.Consider(scanned_);
  // The file's text without the records the merge holds already.
  const bool excluding = verdict.taken && !verdict.skipped.empty();
  try {
    // The message names the first such number, read from its record.
    if (Message* invoices = InvoicesMessage(verdict)) {
      const ByteRange record = scanned_.RecordBytes(verdict.firstInvoiceMergedBefore);
      invoices->reason = InvoiceMergedBefore{RecordInvoiceNumber(text_.ReadBytes(record))};
      invoices->path = path;
    }
    if (excluding) text_.Exclude(verdict.skipped, rest_);
  } catch (const FileError& e) {
    return CannotRead(path, e);
  }
  const ScannedText& kept = excluding ? rest_ : scanned_;
  const std::uint64_t headLength = rules_.Head().length;
  if (verdict.taken) {
    const std::uint64_t seam = std::min<std::uint64_t>(headLength, kSeamBytes);
    rules_.Plan(verdict, kept.summary, text_.Bytes(headLength - seam, headLength));
  }
  if (verdict.message) verdict.message->path = path;
  if (!verdict.taken) {
    messages_.ShowError(*verdict.message);
    return false;
  }
  text_.Splice(headLength, TailBegin(kept.summary), verdict.splice);
  rules_.Accept(verdict, kept);
  if (verdict.message) messages_.ShowInformation(*verdict.message);
  if (verdict.invoicesMergedBefore) messages_.ShowInformation(*verdict.invoicesMergedBefore);
  return true;
}

}  // namespace tessarine
