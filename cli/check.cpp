#include "cli/check.h"


#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/console.h"
#include "cli/console_services.h"
#include "cli/exit_status.h"
#include "crc/companion.h"
#include "crc/review.h"
#include "files/read.h"
#include "files/replace.h"
#include "files/utf8.h"
#include "merge/records.h"
#include "merge/text.h"

namespace tessarine {

namespace {

using CompanionState = CompanionComparison::State;

// The header keys in the order the report names them: as JSON members and
// in words.
constexpr std::array<std::string_view, 3> kKeyNames = {"taxpayer", "schema", "period"};
constexpr std::array<Phrase, 3> kKeyWords = {Phrase::kTaxpayer, Phrase::kSchema, Phrase::kPeriod};

struct Report {
  std::string file;
  std::optional<FileFault> readFault;  // why the file could not be read, if it could not
  DeclarationReview found;
  CompanionComparison companion;
  std::string companionPath;

  bool Read() const { return !readFault; }
  bool Passed() const { return Read() && found.Passed() && companion.state != CompanionState::kFailed; }
  // Why the companion is missing, what differs, or why it cannot be read.
  std::string CompanionDetail(Language language) const {
    return CompanionWording(companion, companionPath, found.entry, language);
  }
};

Report Examine(const std::string& file) {
  Report report;
  report.file = file;
  try {
    if (file == "-") {
      // Standard input has no folder, so no companion beside it.
      report.companion.state = CompanionState::kMissing;
      report.found = ReviewDeclaration([&file](const auto& consume) { ReadStream(file, consume); });
      return report;
    }
    report.companionPath = CompanionPath(file);
    const PairReading held = HoldPairForReading(file);
    // A file that shrinks while it is read throws at the end, so nothing
    // found counts before the review returns.
    report.found = ReviewDeclaration([&file](const auto& consume) { ReadBlocks(file, consume); });
    report.companion = CompareCompanion(report.companionPath, report.found.entry);
  } catch (const FileError& e) {
    report.readFault = e.Fault();
  }
  return report;
}

// Keys are GBK bytes; what is printed is UTF-8.
std::string FromGbk(std::string_view bytes) {
  return Utf8FromGbk(bytes);
}

std::string Where(const FoundRecord& record) {
  return std::to_string(record.line) + ":" + std::to_string(record.column);
}

// What differs between the records of an invoice declared twice.
std::string DifferingText(const SameInvoicePair& pair) {
  if (pair.differing.empty()) return Say(Phrase::kOtherBytesDiffer);
  std::string names;
  for (const std::string& name : pair.differing) {
    names.append(names.empty() ? "" : Say(Phrase::kListSeparator)).append(FromGbk(name));
  }
  return Say(pair.differing.size() == 1 ? Phrase::kOneDiffers : Phrase::kSomeDiffer, {names});
}

std::string KeysText(const Report& report) {
  std::string keys;
  for (std::size_t key = 0; key < kKeyNames.size(); ++key) {
    if (key > 0) keys += Say(Phrase::kListSeparator);
    keys += Say(report.found.KeyEmpty(key) ? Phrase::kEmptyKey : Phrase::kKey,
                {Say(kKeyWords[key]), FromGbk(*report.found.Keys()[key])});
  }
  return Say(Phrase::kKeys, {keys}) + "\n";
}

// `pairs` joined by `separator`, marked as going on when `count` says there
// are more.
std::string PairsText(const std::vector<std::string>& pairs, std::uint64_t count, Phrase separator) {
  std::string text;
  for (const std::string& pair : pairs) text += (text.empty() ? "" : Say(separator)) + pair;
  return pairs.size() < count ? Say(Phrase::kMorePairs, {text, Say(separator)}) : text;
}

std::string DuplicatesText(const DeclarationReview& found) {
  if (found.duplicates == 0) return Say(Phrase::kNoDuplicates) + "\n";
  std::vector<std::string> pairs;
  for (const DuplicatePair& pair : found.pairs) {
    pairs.push_back(Say(Phrase::kRepeats, {Where(pair.repeat), Where(pair.first)}));
  }
  const std::string count = std::to_string(found.duplicates);
  return Say(Phrase::kDuplicates, {count, PairsText(pairs, found.duplicates, Phrase::kListSeparator)}) + "\n";
}

std::string SameInvoicesText(const DeclarationReview& found) {
  if (found.sameInvoices == 0) return Say(Phrase::kNoSameInvoices) + "\n";
  std::vector<std::string> pairs;
  for (const SameInvoicePair& pair : found.invoicePairs) {
    pairs.push_back(
        Say(Phrase::kSameInvoice, {Where(pair.repeat), FromGbk(pair.number), Where(pair.first), DifferingText(pair)}));
  }
  const std::string count = std::to_string(found.sameInvoices);
  return Say(Phrase::kSameInvoices, {count, PairsText(pairs, found.sameInvoices, Phrase::kPairSeparator)}) + "\n";
}

std::string CompanionText(const Report& report) {
  if (report.companionPath.empty()) return Say(Phrase::kCompanionOfInput) + "\n";
  const std::string path = ShownName(report.companionPath);
  switch (report.companion.state) {
    case CompanionState::kOk: return Say(Phrase::kCompanionPassed, {path}) + "\n";
    case CompanionState::kMissing: return Say(Phrase::kCompanionAbsent, {path}) + "\n";
    case CompanionState::kFailed:
      return Say(Phrase::kCompanionFailed, {report.CompanionDetail(MessageLanguage())}) + "\n";
  }
  return {};
}

std::string AsText(const Report& report) {
  const Language language = MessageLanguage();
  const DeclarationReview& found = report.found;
  std::string text = Say(report.Passed() ? Phrase::kPassed : Phrase::kFailed, {ShownName(report.file)}) + "\n";
  if (!report.Read()) return text + Say(Phrase::kCannotRead, {ReasonWording(*report.readFault, language)}) + "\n";
  text += found.fault ? Say(Phrase::kNoDeclaration, {ReasonWording(*found.fault, language)})
                      : Say(Phrase::kIsDeclaration);
  const std::string encoding = found.encoding.empty() ? Say(Phrase::kNoEncoding) : found.encoding;
  text += "\n" + Say(found.IsGbk() ? Phrase::kEncoding : Phrase::kEncodingNotGbk, {encoding}) + "\n";
  text += KeysText(report);
  text += Say(Phrase::kFileName, {FromGbk(found.entry.fileName)}) + "\n";
  const std::string declared =
      found.declaredCount ? Say(Phrase::kDeclaredCount, {*found.declaredCount}) : Say(Phrase::kNoDeclaredCount);
  const Phrase records = found.CountsAgree() ? Phrase::kRecords : Phrase::kRecordsDiffer;
  text += Say(records, {declared, std::to_string(found.foundCount)}) + "\n";
  return text + DuplicatesText(found) + SameInvoicesText(found) + CompanionText(report);
}

using Json = nlohmann::ordered_json;

std::string HexText(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}

// Bytes of the file as JSON: the text they make, for people, and the bytes
// themselves in hexadecimal, which no decoding can lose or change. Both are
// null when the bytes are unknown.
Json BytesJson(const std::string* bytes) {
  if (bytes == nullptr) return {{"text", nullptr}, {"hex", nullptr}};
  return {{"text", FromGbk(*bytes)}, {"hex", HexText(*bytes)}};
}

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8CharacterLength(text.substr(at));
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// A file's name as JSON, in the form of BytesJson: the name as text, which
// JSON holds whole, line breaks and all; where its bytes are no text (a
// name in another code set), the name as printed, \xHH for such bytes, and
// the bytes in "hex". Both null for no name (standard input's companion).
Json NameJson(const std::string& path) {
  if (path.empty()) return BytesJson(nullptr);
  const std::string text = NameText(path);
  if (IsUtf8(text)) return {{"text", text}, {"hex", nullptr}};
  return {{"text", ShownName(path)}, {"hex", HexText(path)}};
}

Json WhereJson(const FoundRecord& record) { return {{"line", record.line}, {"column", record.column}}; }

// The count the header declares as a number, when it is one.
Json DeclaredJson(const std::optional<std::string>& declared) {
  std::uint64_t count = 0;
  if (!declared || declared->empty()) return nullptr;
  const char* end = declared->data() + declared->size();
  const auto [stop, error] = std::from_chars(declared->data(), end, count);
  if (error != std::errc() || stop != end || DecimalText(count) != *declared) return nullptr;
  return count;
}

// One object per file, with the same members in every file's object and in
// the objects in it: those that an unreadable file cannot tell are null.
Json AsJson(const Report& report) {
  const bool read = report.Read();
  const auto known = [read](Json value) { return read ? std::move(value) : Json(nullptr); };
  const auto bytes = [read](const std::string& value) { return BytesJson(read ? &value : nullptr); };
  Json keys = Json::object();
  Json emptyKeys = Json::array();
  for (std::size_t key = 0; key < kKeyNames.size(); ++key) {
    keys[kKeyNames[key]] = bytes(*report.found.Keys()[key]);
    if (read && report.found.KeyEmpty(key)) emptyKeys.push_back(kKeyNames[key]);
  }
  Json pairs = Json::array();
  for (const DuplicatePair& pair : report.found.pairs) {
    pairs.push_back({{"first", WhereJson(pair.first)}, {"repeat", WhereJson(pair.repeat)}});
  }
  Json invoicePairs = Json::array();
  for (const SameInvoicePair& pair : report.found.invoicePairs) {
    Json differing = Json::array();
    for (const std::string& name : pair.differing) differing.push_back(FromGbk(name));
    invoicePairs.push_back({{"first", WhereJson(pair.first)},
                            {"repeat", WhereJson(pair.repeat)},
                            {"number", BytesJson(&pair.number)},
                            {"differing", differing}});
  }
  const char* state = report.companion.state == CompanionState::kOk        ? "OK"
                      : report.companion.state == CompanionState::kMissing ? "missing"
                                                                           : "FAILED";
  const std::string reason = report.CompanionDetail(Language::kEnglish);
  return {
      {"file", NameJson(report.file)},
      {"ok", report.Passed()},
      {"error", read ? Json(nullptr) : Json(English(*report.readFault))},
      {"declaration", known(!report.found.fault)},
      {"fault", report.found.fault ? Json(English(*report.found.fault)) : Json(nullptr)},
      {"encoding", read && !report.found.encoding.empty() ? Json(report.found.encoding) : Json(nullptr)},
      {"gbk", known(report.found.IsGbk())},
      {"keys", keys},
      {"emptyKeys", known(emptyKeys)},
      {"fileName", bytes(report.found.entry.fileName)},
      {"records",
       {{"declared", known(DeclaredJson(report.found.declaredCount))},
        {"declaredText", BytesJson(read && report.found.declaredCount ? &*report.found.declaredCount : nullptr)},
        {"found", known(report.found.foundCount)},
        {"agree", known(report.found.CountsAgree())}}},
      {"duplicates", {{"count", known(report.found.duplicates)}, {"pairs", known(pairs)}}},
      {"sameInvoices", {{"count", known(report.found.sameInvoices)}, {"pairs", known(invoicePairs)}}},
      {"companion",
       {{"path", NameJson(report.companionPath)},
        {"status", known(state)},
        {"reason", reason.empty() ? Json(nullptr) : Json(reason)}}},
  };
}

// The text report as the console shows it; JSON in UTF-8 always, as JSON is.
void Print(std::string_view text, bool json) {
  if (json) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    WriteConsoleText(stdout, text);
  }
}

// A reason that holds bytes that are no UTF-8 (a file name's) has them
// replaced; the keys' and the names' bytes are all in their "hex".
std::string JsonText(const Report& report) {
  return AsJson(report).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

PairReading HoldPairForReading(const std::string& file) {
  PairReading reading(file, CompanionPath(file));
  if (reading.Recovered() != PairRecovery::kNothing) {
    ConsoleMessages(stderr).ShowInformation(Message{RecoveryNotice(reading.Recovered()), file});
  }
  return reading;
}

int CheckDeclarations(const std::vector<std::string>& files, bool json) {
  int status = kSuccess;
  if (json) Print("[", json);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Report report = Examine(files[i]);
    if (!report.Read()) {
      status = kTrouble;
    } else if (!report.Passed()) {
      status = std::max<int>(status, kFailure);
    }
    if (json) {
      Print((i == 0 ? "\n  " : ",\n  ") + JsonText(report), json);
    } else {
      Print(AsText(report), json);
    }
  }
  if (json) Print("\n]\n", json);
  return status;
}

}  // namespace tessarine
