#include "cli/check.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/console.h"
#include "crc/companion.h"
#include "merge/declaration_scan.h"
#include "files/read.h"
#include "files/replace.h"
#include "files/utf8.h"
#include "merge/readers.h"
#include "merge/records.h"
#include "merge/text.h"

namespace tessarine {

namespace {

constexpr std::size_t kPairsShown = 5;

struct DuplicatePair {
  FoundRecord first;
  FoundRecord repeat;
};

using CompanionState = CompanionComparison::State;

// The header keys in the order the report names them.
constexpr std::array<std::string_view, 3> kKeyNames = {"taxpayer", "schema", "period"};

struct Report {
  std::string file;
  std::string readError;  // why the file could not be read, if it could not
  std::string fault;      // why it is no declaration, if it is none
  std::string encoding;   // what its XML declaration names
  CompanionEntry entry;
  std::optional<std::string> declaredCount;  // the quoted value of the first count attribute
  std::uint64_t foundCount = 0;
  std::uint64_t duplicates = 0;
  std::vector<DuplicatePair> pairs;  // the first few
  CompanionState companion = CompanionState::kMissing;
  std::string companionPath;
  std::string companionDetail;  // why it is missing, what differs, or why it cannot be read

  std::array<const std::string*, 3> Keys() const { return {&entry.taxpayer, &entry.schema, &entry.period}; }
  // A key of blanks alone is as good as none: no merge could tell the
  // declaration's taxpayer, kind or period by it.
  bool KeyEmpty(std::size_t key) const { return TrimBlanks(*Keys()[key]).empty(); }
  bool AnyKeyEmpty() const { return KeyEmpty(0) || KeyEmpty(1) || KeyEmpty(2); }
  bool CountsAgree() const { return declaredCount == DecimalText(foundCount); }
  // Declarations are GBK: one that says otherwise holds bytes no reader of
  // it takes for what they are.
  bool IsGbk() const { return SameEncoding(encoding, "GBK"); }
  bool Passed() const {
    return readError.empty() && fault.empty() && IsGbk() && !AnyKeyEmpty() && CountsAgree() && duplicates == 0 &&
           companion != CompanionState::kFailed;
  }
};

// The text between the quotes that open the count attribute's value.
std::optional<std::string> QuotedValue(std::string_view bytes) {
  if (!bytes.starts_with('"')) return std::nullopt;
  bytes.remove_prefix(1);
  const std::size_t close = bytes.find('"');
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(bytes.substr(0, close));
}

// Streams the file as the editor load shows it to `consume`, and its bytes
// as they are to `raw` when given. A file that shrinks while it is read
// throws at the end, so nothing found counts before the call returns.
void ReadShown(const std::string& file, const std::function<void(std::string_view)>& consume,
               const std::function<void(std::string_view)>& raw = {}) {
  LineBreakConverter converter;
  std::string shown;
  ReadBlocks(file, [&](std::string_view bytes) {
    if (raw) raw(bytes);
    shown.clear();
    converter.Feed(bytes, shown);
    consume(shown);
  });
}

// Where the first record of each pair's kind stands: a second pass, made
// only for files that have duplicates.
void FindFirstOfEachPair(const std::string& file, std::vector<DuplicatePair>& pairs) {
  RecordScanner records([&pairs](const FoundRecord& record) {
    for (DuplicatePair& pair : pairs) {
      if (pair.first.line == 0 && pair.repeat.hash == record.hash) pair.first = record;
    }
  });
  ReadShown(file, [&records](std::string_view shown) { records.Feed(shown); });
  records.Finish();
}

void CheckCompanion(Report& report) {
  CompanionComparison comparison = CompareCompanion(report.companionPath, report.entry);
  report.companion = comparison.state;
  report.companionDetail = std::move(comparison.detail);
}

Report Examine(const std::string& file) {
  Report report;
  report.file = file;
  report.companionPath = CompanionPath(file);
  try {
    CompanionEntryBuilder entry;
    RecordIndex seen;
    DeclarationScanner scanner([&report, &seen](const FoundRecord& record) {
      if (seen.Insert(record.hash)) return;
      ++report.duplicates;
      if (report.pairs.size() < kPairsShown) report.pairs.push_back({{}, record});
    });
    ReadShown(file, [&scanner](std::string_view shown) { scanner.Feed(shown); },
              [&entry](std::string_view raw) { entry.Feed(raw); });
    const DeclarationSummary summary = scanner.Finish();
    report.entry = entry.Finish();
    if (const std::optional<MarkerFault> fault = DeclarationFault(summary)) report.fault = English(*fault);
    report.encoding = DeclaredEncoding(summary.start);
    report.declaredCount = QuotedValue(summary.countValue);
    report.foundCount = summary.records;
    if (!report.pairs.empty()) FindFirstOfEachPair(file, report.pairs);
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

std::string KeysText(const Report& report) {
  std::string text = "  keys:";
  for (std::size_t key = 0; key < kKeyNames.size(); ++key) {
    text.append(key == 0 ? " " : ", ").append(kKeyNames[key]);
    text += " \"" + FromGbk(*report.Keys()[key]) + (report.KeyEmpty(key) ? "\" (empty)" : "\"");
  }
  return text + "\n";
}

std::string AsText(const Report& report) {
  std::string text = ShownName(report.file) + (report.Passed() ? ": OK\n" : ": FAILED\n");
  if (!report.readError.empty()) return text + "  cannot read: " + report.readError + "\n";
  text += report.fault.empty() ? "  declaration: yes\n" : "  declaration: no, " + report.fault + "\n";
  text += "  encoding: " + (report.encoding.empty() ? std::string("none declared") : report.encoding) +
          (report.IsGbk() ? "\n" : ", not GBK\n");
  text += KeysText(report);
  text += "  file name: " + FromGbk(report.entry.fileName) + "\n";
  text += "  records: " + (report.declaredCount ? *report.declaredCount + " declared" : std::string("no count declared")) +
          ", " + std::to_string(report.foundCount) + " found" + (report.CountsAgree() ? "\n" : ", which differ\n");
  if (report.duplicates == 0) {
    text += "  duplicates: none\n";
  } else {
    text += "  duplicates: " + std::to_string(report.duplicates) + " (";
    for (std::size_t i = 0; i < report.pairs.size(); ++i) {
      text += (i == 0 ? "" : ", ") + Where(report.pairs[i].repeat) + " repeats " + Where(report.pairs[i].first);
    }
    text += report.pairs.size() < report.duplicates ? ", ...)\n" : ")\n";
  }
  switch (report.companion) {
    case CompanionState::kOk: return text + "  companion: OK (" + ShownName(report.companionPath) + ")\n";
    case CompanionState::kMissing: return text + "  companion: missing (" + ShownName(report.companionPath) + ")\n";
    case CompanionState::kFailed: return text + "  companion: FAILED (" + report.companionDetail + ")\n";
  }
  return text;
}

using Json = nlohmann::ordered_json;

// Bytes of the file as JSON: the text they make, for people, and the bytes
// themselves in hexadecimal, which no decoding can lose or change. Both are
// null when the bytes are unknown.
Json BytesJson(const std::string* bytes) {
  if (bytes == nullptr) return {{"text", nullptr}, {"hex", nullptr}};
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : *bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return {{"text", FromGbk(*bytes)}, {"hex", hex}};
}

Json PathJson(const std::string& path) { return ShownName(path); }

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
    keys[kKeyNames[key]] = bytes(*report.Keys()[key]);
    if (read && report.KeyEmpty(key)) emptyKeys.push_back(kKeyNames[key]);
  }
  Json pairs = Json::array();
  for (const DuplicatePair& pair : report.pairs) {
    pairs.push_back({{"first", WhereJson(pair.first)}, {"repeat", WhereJson(pair.repeat)}});
  }
  const char* state = report.companion == CompanionState::kOk        ? "OK"
                      : report.companion == CompanionState::kMissing ? "missing"
                                                                     : "FAILED";
  return {
      {"file", PathJson(report.file)},
      {"ok", report.Passed()},
      {"error", read ? Json(nullptr) : Json(report.readError)},
      {"declaration", known(report.fault.empty())},
      {"fault", report.fault.empty() ? Json(nullptr) : Json(report.fault)},
      {"encoding", read && !report.encoding.empty() ? Json(report.encoding) : Json(nullptr)},
      {"gbk", known(report.IsGbk())},
      {"keys", keys},
      {"emptyKeys", known(emptyKeys)},
      {"fileName", bytes(report.entry.fileName)},
      {"records",
       {{"declared", known(DeclaredJson(report.declaredCount))},
        {"declaredText", BytesJson(read && report.declaredCount ? &*report.declaredCount : nullptr)},
        {"found", known(report.foundCount)},
        {"agree", known(report.CountsAgree())}}},
      {"duplicates", {{"count", known(report.duplicates)}, {"pairs", known(pairs)}}},
      {"companion",
       {{"path", PathJson(report.companionPath)},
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
// replaced; the keys' bytes are all in their "hex".
std::string JsonText(const Report& report) {
  return AsJson(report).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

int CheckDeclarations(const std::vector<std::string>& files, bool json) {
  bool allPassed = true;
  if (json) Print("[", json);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Report report = Examine(files[i]);
    allPassed = allPassed && report.Passed();
    if (json) {
      Print((i == 0 ? "\n  " : ",\n  ") + JsonText(report), json);
    } else {
      Print(AsText(report), json);
    }
  }
  if (json) Print("\n]\n", json);
  return allPassed ? 0 : 1;
}

}  // namespace tessarine
