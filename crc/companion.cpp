#include "crc/companion.h"

#include <algorithm>
#include <array>

#include "crc/crc32.h"
#include "files/read.h"
#include "files/replace.h"
#include "files/utf8.h"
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

// What differs between the companion document `companion`, read from
// `companionPath`, and the one the companion step writes for `entry`; empty
// when nothing does.
std::string CompanionDifference(std::string_view companion, const std::string& companionPath,
                                const CompanionEntry& entry) {
  if (companion == CompanionDocument(entry.fileName, entry.crcText)) return {};
  const auto value = [companion](std::string_view attribute) -> std::string {
    const std::string start = std::string(attribute) + "=\"";
    const std::size_t at = companion.find(start);
    if (at == std::string_view::npos) return {};
    const std::size_t from = at + start.size();
    return std::string(companion.substr(from, companion.find('"', from) - from));
  };
  std::string difference;
  const auto add = [&difference](const std::string& what) {
    if (!difference.empty()) difference += "; ";
    difference += what;
  };
  if (value("FILE NAME") != entry.fileName) {
    // The names are GBK, as the declaration's keys; the text is UTF-8.
    add("name differs: " + ShownName(companionPath) + " names \"" + Utf8FromGbk(value("FILE NAME")) + "\", expected \"" +
        Utf8FromGbk(entry.fileName) + "\"");
  }
  if (value("CRCVALUE") != entry.crcText) {
    add("CRC differs: " + ShownName(companionPath) + " has " + value("CRCVALUE") + ", the file's CRC-32 is " + entry.crcText);
  }
  if (difference.empty()) add("companion " + ShownName(companionPath) + " is not in the form the companion step writes");
  return difference;
}

}  // namespace

CompanionComparison CompareCompanion(const std::string& companionPath, const CompanionEntry& entry) {
  using State = CompanionComparison::State;
  std::string companion;
  try {
    ReadWholeFile(companionPath, companion, kLargestCompanion);
  } catch (const FileError& e) {
    if (e.Fault().problem == FileProblem::kTooLarge) {
      return {State::kFailed, "companion " + ShownName(companionPath) + " is not in the form the companion step writes"};
    }
    return {IsMissingFile(e.Fault()) ? State::kMissing : State::kFailed, e.what()};
  }
  std::string difference = CompanionDifference(companion, companionPath, entry);
  return {difference.empty() ? State::kOk : State::kFailed, std::move(difference)};
}

}  // namespace tessarine
