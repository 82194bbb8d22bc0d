// The CRC companion file: a three-line document written beside a saved
// declaration that names it and gives the CRC-32 of the saved bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/path_rules.h"
#include "merge/declaration_scan.h"
#include "merge/readers.h"

namespace tessarine {

// The saved path with the last six bytes of its file name replaced by
// "CRC.XML": "X_JK.XML" gives "X_CRC.XML". The cut never reaches into the
// folder and never splits a character of the local code page: it moves back
// to the character's first byte.
std::string CompanionPath(std::string_view savedPath, const PathRules& rules = PathRules::System());

// Whether `savedPath` ends in "JK.XML" (any letter case) that CompanionPath
// replaces whole: the one kind of name whose companion is its own, and no
// other declaration's or file's.
bool GivesItsOwnCompanion(std::string_view savedPath, const PathRules& rules = PathRules::System());

// The declaration's file name, from its untrimmed keys: schema name, period,
// "_", taxpayer number, "_JK.XML". A key is taken to kLongestKey + 1 bytes at
// most: longer, it is no key (the text is no declaration), and a companion
// entry read in constant memory could not hold it.
std::string CompanionFileName(std::string_view declaration);

// What the companion of a saved declaration records.
struct CompanionEntry {
  std::string fileName;  // schema name, period, "_", taxpayer number, "_JK.XML"
  std::string crcText;   // CrcText of the CRC-32 of the file's bytes
  // The keys of the file read back joined, untrimmed, which make fileName.
  std::string taxpayer, schema, period;
};

// The companion entry of a file from its bytes, which arrive in pieces: the
// CRC and the keys come from the same bytes, in constant memory (a key runs
// to kLongestKey + 1 bytes at most).
class CompanionEntryBuilder {
 public:
  void Feed(std::string_view bytes);
  CompanionEntry Finish();
  // Whether the keys are known for good: more bytes change only the CRC.
  bool KeysSettled() const { return keys_.KeysSettled(); }
  // The entry of bytes whose CRC-32, taken elsewhere, is `crc`, and whose
  // keys are those of the bytes fed.
  CompanionEntry Finish(std::uint32_t crc);

 private:
  std::uint32_t crc_ = 0;
  LineJoiner joiner_;
  std::string joined_;  // the last piece, joined
  DeclarationScanner keys_;
};

// The largest companion document read: three lines whose keys are no longer
// than kLongestKey bytes each take far less.
inline constexpr std::uint64_t kLargestCompanion = std::uint64_t{64} << 10;

// Reads the saved file once, in blocks, for both its CRC and its keys, so
// they describe the same bytes. Throws FileError.
CompanionEntry ReadCompanionEntry(const std::string& savedPath);

// The companion found at `companionPath` against the one the companion step
// writes for `entry`, as data: each front end words it in its own language.
struct CompanionComparison {
  enum class State { kOk, kMissing, kFailed };
  State state = State::kOk;
  std::optional<FileFault> fault;  // why it could not be read, missing included
  // What differs: the FILE NAME it records (GBK) and the CRC it records,
  // each when it is not the declaration's; when neither does, the document
  // is not in the form the companion step writes.
  std::optional<std::string> recordedName;
  std::optional<std::string> recordedCrc;
};
CompanionComparison CompareCompanion(const std::string& companionPath, const CompanionEntry& entry);

// The companion document's three lines, without their line breaks.
std::array<std::string, 3> CompanionLines(std::string_view fileName, std::string_view crcText);
// The whole companion document, three lines each ended by CR LF.
std::string CompanionDocument(std::string_view fileName, std::string_view crcText);

}  // namespace tessarine
