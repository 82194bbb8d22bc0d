// A slow, literal model of the declaration rules, written byte by byte and
// sharing no code with merge/ or crc/, so that the product's fast paths can
// be checked against it (by the fuzz harnesses and the regression tests).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <set>

namespace tessarine::reference {

using Position = std::int64_t;

// 1-based position of the first `pattern` in `text`; 0 for none, an empty
// pattern or text, or a pattern longer than the text.
Position Find(std::string_view pattern, std::string_view text);
// `count` bytes from 1-based `start`, clamped as the product's Substring.
std::string Substring(std::string_view text, Position start, Position count);
// Without the bytes 0x00..0x20 at either end.
std::string TrimBlanks(std::string_view text);
std::string DecimalText(std::uint64_t n);

std::string GetTaxpayerId(std::string_view text);
std::string GetSchemaName(std::string_view text);
std::string GetPeriod(std::string_view text);

// The editor load and the joined read of a file's bytes.
std::string ConvertLineBreaks(std::string_view bytes);
std::string JoinLines(std::string_view bytes);

std::string CutHead(std::string_view text);
std::string CutBottom(std::string_view text);
std::uint64_t Countrecord(std::string_view text);
// The records between the first "<Records>" and the first "</Records>"
// after it (or the end of the text), each from its "<Record " to the next:
// where it lies, 0-based from `start` up to `end`, and its normalised form,
// without CR and LF bytes and trimmed of blanks at both ends.
struct ListRecord {
  Position start;
  Position end;
  std::string normalised;
};
std::vector<ListRecord> ListRecords(std::string_view text);
std::vector<std::string> NormalisedRecords(std::string_view text);
// The invoice number of a normalised record: from its start tag (the bytes
// up to the first ">" outside quotes, at most 65536), read attribute by
// attribute, the first values of FPDM and FPHM, trimmed, once neither is
// empty ("FPDM=\"..\" FPHM=\"..\""), or of JKSHM once it is not
// ("JKSHM=\"..\""); empty for none. A value stands in quotes right after
// "=", its name before it back to a blank or a value's closing quote; any
// other quote opens a quoted run that is no value.
std::string InvoiceNumber(std::string_view normalised);
// Every key marker is present, no key value is longer than 4096 bytes,
// "<Records>" comes before "</Records>" and "RECORDCOUNT=" before "CJLX=".
bool IsDeclaration(std::string_view text);

// The encoding the XML declaration at the text's start names, among its
// first 256 bytes (after a UTF-8 byte order mark); empty for none.
std::string DeclaredEncoding(std::string_view text);

std::string CompanionPath(std::string_view savedPath);
// The same for a Windows path in GBK (code page 936): a byte 0x81..0xFE and
// the byte after it are one character; "/" and a backslash separate folders.
std::string GbkCompanionPath(std::string_view savedPath);
std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes);

// What one open did. `message` is empty when the file was taken, or holds
// the information message of a file taken with records merged before; a
// refusal is an error message except for an unreadable file's information
// message. `remark` is the information message, after that, of a file taken
// with records whose invoice number was merged before in other records.
struct OpenOutcome {
  bool taken = false;
  std::string message;
  bool isError = false;
  std::string remark = {};
};

// The merge job on file bytes instead of paths. The editor text is what the
// editor would show: it starts empty and only a taken file changes it.
class ReferenceMerge {
 public:
  // `refusePartlyMerged`: a file some of whose records were merged before is
  // refused rather than merged without them, with a message; and so is one
  // with records whose invoice number was merged before in other records.
  explicit ReferenceMerge(bool refusePartlyMerged = false) : refusePartlyMerged_(refusePartlyMerged) {}
  OpenOutcome Open(std::string_view fileBytes);
  // A file that cannot be read, first or later.
  OpenOutcome OpenUnreadable();

  std::int32_t OpenCount() const { return openCount_; }
  const std::string& MergedText() const { return mergedText_; }
  const std::string& EditorText() const { return editorText_; }
  const std::string& TaxpayerKey() const { return taxpayerKey_; }
  const std::string& SchemaKey() const { return schemaKey_; }
  const std::string& PeriodKey() const { return periodKey_; }

 private:
  OpenOutcome LoadReference(std::string_view fileBytes);
  OpenOutcome Merge(std::string_view fileBytes);

  std::int32_t openCount_ = 0;
  std::string mergedText_;
  std::string editorText_;
  std::string taxpayerKey_;
  std::string schemaKey_;
  std::string periodKey_;
  std::string encoding_;
  std::set<std::string> records_;
  std::set<std::string> invoices_;  // the InvoiceNumber of each
  bool refusePartlyMerged_;
};

}  // namespace tessarine::reference
