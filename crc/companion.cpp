#include "crc/companion.h"

#include <algorithm>
#include <array>

#include "crc/crc32.h"
#include "files/read.h"
#include "files/replace.h"
#include "merge/markers.h"
#include "merge/readers.h"
#include "merge/text.h"

namespace tessarine {

namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"GBK\"?>";
constexpr std::string_view kCrcOpen = "<CRC>";

}  // namespace

std::array<std::string, 3> CompanionLines(std::string_view fileName, std::string_view crcText) {
  std::string fileLine = "<FILE NAME=\"";
  fileLine += fileName;
  fileLine += "\" CRCVALUE=\"";
  fileLine += crcText;
  fileLine += "\"/></CRC>";
  return {std::string(kXmlDeclaration), std::string(kCrcOpen), std::move(fileLine)};
}

std::string CompanionPath(std::string_view savedPath, const PathRules& rules) {
  // Walked from the start: in a double-byte code page a trail byte can look
  // like a lead byte or like a backslash, so neither characters nor
  // separators can be told from the end.
  const std::size_t cut = savedPath.size() > 6 ? savedPath.size() - 6 : 0;
  std::size_t nameStart = 0;
  std::size_t keep = 0;
  for (std::size_t at = 0; at < savedPath.size(); at += rules.CharacterLength(savedPath.substr(at))) {
    if (at <= cut) keep = at;
    if (rules.IsSeparator(savedPath[at])) nameStart = at + 1;
  }
  // A name of six bytes or fewer gives way whole; the folder stays.
  std::string path(savedPath.substr(0, std::max(keep, nameStart)));
  path += "CRC.XML";
  return path;
}

bool GivesItsOwnCompanion(std::string_view savedPath, const PathRules& rules) {
  if (savedPath.size() < 6) return false;
  const std::string_view stem = savedPath.substr(0, savedPath.size() - 6);
  std::string ending(savedPath.substr(stem.size()));
  for (char& c : ending) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return ending == "JK.XML" && CompanionPath(savedPath, rules) == std::string(stem) + "CRC.XML";
}

namespace {

// A key as the FILE NAME takes it: cut by the key rules, and no longer than
// a key can be and one byte, so that what has no end is never held whole.
std::string Capped(std::string_view key) { return std::string(key.substr(0, kLongestKey + 1)); }

std::string FileNameOf(std::string_view taxpayer, std::string_view schema, std::string_view period) {
  return std::string(schema) + std::string(period) + "_" + std::string(taxpayer) + "_JK.XML";
}

// The key GetTaxpayerId (or the others) cuts from the text the scanner
// summarised, capped: the scanner's own where both markers occur; none
// where the end marker is missing; from the text's start where only the end
// marker is.
std::string SummaryKey(const DeclarationSummary& summary, std::size_t key) {
  const KeyMarkers& markers = kKeyMarkers[key];
  const std::optional<MarkerAt>& end = summary.First(markers.end);
  if (!end) return {};
  if (summary.First(markers.start)) return summary.keys[key];
  const auto from = static_cast<std::uint64_t>(markers.offset - 1);
  if (end->at <= from) return {};
  return Capped(std::string_view(summary.start).substr(from, end->at - from));
}

}  // namespace

std::string CompanionFileName(std::string_view declaration) {
  return FileNameOf(Capped(GetTaxpayerId(declaration)), Capped(GetSchemaName(declaration)),
                    Capped(GetPeriod(declaration)));
}

std::string CompanionDocument(std::string_view fileName, std::string_view crcText) {
  std::string document;
  for (const std::string& line : CompanionLines(fileName, crcText)) {
    document += line;
    document += "\r\n";
  }
  return document;
}

void CompanionEntryBuilder::Feed(std::string_view bytes) {
  crc_ = Crc32(crc_, bytes);
  if (keys_.KeysSettled()) return;
  joined_.clear();
  joiner_.Feed(bytes, joined_);
  keys_.Feed(joined_);
}

CompanionEntry CompanionEntryBuilder::Finish() { return Finish(crc_); }

CompanionEntry CompanionEntryBuilder::Finish(std::uint32_t crc) {
  const DeclarationSummary summary = keys_.Finish();
  std::string taxpayer = SummaryKey(summary, 0), schema = SummaryKey(summary, 1), period = SummaryKey(summary, 2);
  std::string fileName = FileNameOf(taxpayer, schema, period);
  return {std::move(fileName), CrcText(crc), std::move(taxpayer), std::move(schema), std::move(period)};
}

CompanionEntry ReadCompanionEntry(const std::string& savedPath) {
  CompanionEntryBuilder entry;
  ReadBlocks(savedPath, [&entry](std::string_view bytes) { entry.Feed(bytes); });
  return entry.Finish();
}

namespace {

// What differs between the companion document `companion` and the one the
// companion step writes for `entry`.
CompanionComparison CompanionDifference(std::string_view companion, const CompanionEntry& entry) {
  using State = CompanionComparison::State;
  if (companion == CompanionDocument(entry.fileName, entry.crcText)) return {};
  const auto value = [companion](std::string_view attribute) -> std::string {
    const std::string start = std::string(attribute) + "=\"";
    const std::size_t at = companion.find(start);
    if (at == std::string_view::npos) return {};
    const std::size_t from = at + start.size();
    return std::string(companion.substr(from, companion.find('"', from) - from));
  };
  CompanionComparison comparison;
  comparison.state = State::kFailed;
  if (std::string name = value("FILE NAME"); name != entry.fileName) comparison.recordedName = std::move(name);
  if (std::string crc = value("CRCVALUE"); crc != entry.crcText) comparison.recordedCrc = std::move(crc);
  return comparison;
}

}  // namespace

CompanionComparison CompareCompanion(const std::string& companionPath, const CompanionEntry& entry) {
  using State = CompanionComparison::State;
  std::string companion;
  try {
    ReadWholeFile(companionPath, companion, kLargestCompanion);
  } catch (const FileError& e) {
    // Larger than any companion: not in the companion step's form.
    CompanionComparison unread;
    unread.state = State::kFailed;
    if (e.Fault().problem == FileProblem::kTooLarge) return unread;
    if (IsMissingFile(e.Fault())) unread.state = State::kMissing;
    unread.fault = e.Fault();
    return unread;
  }
  return CompanionDifference(companion, entry);
}

}  // namespace tessarine
