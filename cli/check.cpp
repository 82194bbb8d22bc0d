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

// The header keys in the order the report names them.
constexpr std::array<std::string_view, 3> kKeyNames = {"taxpayer", "schema", "period"};

struct Report {
  std::string file;
  std::string readError;  // why the file could not be read, if it could not
  DeclarationReview found;
  CompanionState companion = CompanionState::kMissing;
  std::string companionPath;
  std::string companionDetail;  // why it is missing, what differs, or why it cannot be read

  std::string Fault() const { return found.fault ? English(*found.fault) : std::string(); }
  bool Passed() const { return readError.empty() && found.Passed() && companion != CompanionState::kFailed; }
};

void CheckCompanion(Report& report) {
  CompanionComparison comparison = CompareCompanion(report.companionPath, report.found.entry);
  report.companion = comparison.state;
  report.companionDetail = std::move(comparison.detail);
}

Report Examine(const std::string& file) {
  Report report;
  report.file = file;
  try {
    if (file == "-") {
      // Standard input has no folder, so no companion beside it.
      report.found = ReviewDeclaration([&file](const auto& consume) { ReadStream(file, consume); });
      return report;
    }
    report.companionPath = CompanionPath(file);
    const PairReading held = HoldPairForReading(file);
    // A file that shrinks while it is read throws at the end, so nothing
    // found counts before the review returns.
    report.found = ReviewDeclaration([&file](const auto& consume) { ReadBlocks(file, consume); });
    CheckCompanion(report);
  } catch (const FileError& e) {
    report.readError = e.what();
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
  if (pair.differing.empty()) return "other bytes differ";
  std::string names;
  for (const std::string& name : pair.differing) names.append(names.empty() ? "" : ", ").append(FromGbk(name));
  return names + (pair.differing.size() == 1 ? " differs" : " differ");
}

std::string KeysText(const Report& report) {
  std::string text = "  keys:";
  for (std::size_t key = 0; key < kKeyNames.size(); ++key) {
    text.append(key == 0 ? " " : ", ").append(kKeyNames[key]);
    text += " \"" + FromGbk(*report.found.Keys()[key]) + (report.found.KeyEmpty(key) ? "\" (empty)" : "\"");
  }
  return text + "\n";
}

std::string AsText(const Report& report) {
  std::string text = ShownName(report.file) + (report.Passed() ? ": OK\n" : ": FAILED\n");
  if (!report.readError.empty()) return text + "  cannot read: " + report.readError + "\n";
  const std::string fault = report.Fault();
  text += fault.empty() ? "  declaration: yes\n" : "  declaration: no, " + fault + "\n";
  text += "  encoding: " + (report.found.encoding.empty() ? std::string("none declared") : report.found.encoding) +
          (report.found.IsGbk() ? "\n" : ", not GBK\n");
  text += KeysText(report);
  text += "  file name: " + FromGbk(report.found.entry.fileName) + "\n";
  text += "  records: " + (report.found.declaredCount ? *report.found.declaredCount + " declared" : std::string("no count declared")) +
          ", " + std::to_string(report.found.foundCount) + " found" + (report.found.CountsAgree() ? "\n" : ", which differ\n");
  if (report.found.duplicates == 0) {
    text += "  duplicates: none\n";
  } else {
    text += "  duplicates: " + std::to_string(report.found.duplicates) + " (";
    for (std::size_t i = 0; i < report.found.pairs.size(); ++i) {
      text += (i == 0 ? "" : ", ") + Where(report.found.pairs[i].repeat) + " repeats " + Where(report.found.pairs[i].first);
    }
    text += report.found.pairs.size() < report.found.duplicates ? ", ...)\n" : ")\n";
  }
  if (report.found.sameInvoices == 0) {
    text += "  invoices declared twice: none\n";
  } else {
    text += "  invoices declared twice: " + std::to_string(report.found.sameInvoices) + " (";
    for (std::size_t i = 0; i < report.found.invoicePairs.size(); ++i) {
      const SameInvoicePair& pair = report.found.invoicePairs[i];
      text += (i == 0 ? "" : "; ") + Where(pair.repeat) + " repeats " + FromGbk(pair.number) + " of " +
              Where(pair.first) + ", " + DifferingText(pair);
    }
    text += report.found.invoicePairs.size() < report.found.sameInvoices ? "; ...)\n" : ")\n";
  }
  if (report.companionPath.empty()) return text + "  companion: none (standard input)\n";
  switch (report.companion) {
    case CompanionState::kOk: return text + "  companion: OK (" + ShownName(report.companionPath) + ")\n";
    case CompanionState::kMissing: return text + "  companion: missing (" + ShownName(report.companionPath) + ")\n";
    case CompanionState::kFailed: return text + "  companion: FAILED (" + report.companionDetail + ")\n";
  }
  return text;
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
  const bool read = report.readError.empty();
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
  const char* state = report.companion == CompanionState::kOk        ? "OK"
                      : report.companion == CompanionState::kMissing ? "missing"
                                                                     : "FAILED";
  return {
      {"file", NameJson(report.file)},
      {"ok", report.Passed()},
      {"error", read ? Json(nullptr) : Json(report.readError)},
      {"declaration", known(!report.found.fault)},
      {"fault", report.found.fault ? Json(report.Fault()) : Json(nullptr)},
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
        {"reason", report.companionDetail.empty() ? Json(nullptr) : Json(report.companionDetail)}}},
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
    if (!report.readError.empty()) {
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
