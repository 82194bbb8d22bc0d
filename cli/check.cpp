#include "cli/check.h"

#include <QFile>
#include <cstdio>
#include <optional>

#include "cli/console.h"
#include "crc/companion.h"
#include "merge/declaration_scan.h"
#include "files/read.h"
#include "files/replace.h"
#include "merge/gbk_text.h"
#include "merge/local_path.h"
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

enum class CompanionState { kMissing, kOk, kFailed };

struct Report {
  std::string file;
  std::string readError;  // why the file could not be read, if it could not
  std::string fault;      // why it is no declaration, if it is none
  CompanionEntry entry;
  std::optional<std::string> declaredCount;  // the quoted value of the first count attribute
  std::uint64_t foundCount = 0;
  std::uint64_t duplicates = 0;
  std::vector<DuplicatePair> pairs;  // the first few
  CompanionState companion = CompanionState::kMissing;
  std::string companionPath;
  std::string companionDetail;  // why it is missing, or what differs

  bool CountsAgree() const { return declaredCount == DecimalText(foundCount); }
  bool Passed() const {
    return readError.empty() && fault.empty() && CountsAgree() && duplicates == 0 &&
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
  report.companionPath = CompanionPath(report.file);
  std::string companion;
  try {
    ReadWholeFile(report.companionPath, companion, kLargestCompanion);
  } catch (const FileError& e) {
    report.companion = CompanionState::kMissing;
    report.companionDetail = e.what();
    return;
  }
  report.companionDetail = CompanionDifference(companion, report.companionPath, report.entry);
  report.companion = report.companionDetail.empty() ? CompanionState::kOk : CompanionState::kFailed;
}

Report Examine(const std::string& file) {
  Report report;
  report.file = file;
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
  return GbkDecoder().Decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))).toStdString();
}

std::string Where(const FoundRecord& record) {
  return std::to_string(record.line) + ":" + std::to_string(record.column);
}

std::string AsText(const Report& report) {
  std::string text = ShownPath(report.file) + (report.Passed() ? ": OK\n" : ": FAILED\n");
  if (!report.readError.empty()) return text + "  cannot read: " + report.readError + "\n";
  text += report.fault.empty() ? "  declaration: yes\n" : "  declaration: no, " + report.fault + "\n";
  text += "  keys: taxpayer \"" + FromGbk(report.entry.taxpayer) + "\", schema \"" + FromGbk(report.entry.schema) +
          "\", period \"" + FromGbk(report.entry.period) + "\"\n";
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
    case CompanionState::kOk: return text + "  companion: OK (" + ShownPath(report.companionPath) + ")\n";
    case CompanionState::kMissing: return text + "  companion: missing (" + ShownPath(report.companionPath) + ")\n";
    case CompanionState::kFailed: return text + "  companion: FAILED (" + report.companionDetail + ")\n";
  }
  return text;
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonWhere(const FoundRecord& record) {
  return "{\"line\": " + std::to_string(record.line) + ", \"column\": " + std::to_string(record.column) + "}";
}

std::string AsJson(const Report& report) {
  std::string json = "{\"file\": " + JsonString(QFile::decodeName(report.file.c_str()).toStdString()) +
                     ", \"ok\": " + (report.Passed() ? "true" : "false");
  if (!report.readError.empty()) return json + ", \"error\": " + JsonString(report.readError) + "}";
  json += ", \"declaration\": " + std::string(report.fault.empty() ? "true" : "false");
  json += ", \"fault\": " + (report.fault.empty() ? std::string("null") : JsonString(report.fault));
  json += ", \"keys\": {\"taxpayer\": " + JsonString(FromGbk(report.entry.taxpayer)) +
          ", \"schema\": " + JsonString(FromGbk(report.entry.schema)) +
          ", \"period\": " + JsonString(FromGbk(report.entry.period)) + "}";
  json += ", \"fileName\": " + JsonString(FromGbk(report.entry.fileName));
  json += ", \"records\": {\"declared\": " +
          (report.declaredCount ? JsonString(FromGbk(*report.declaredCount)) : std::string("null")) +
          ", \"found\": " + std::to_string(report.foundCount) +
          ", \"agree\": " + (report.CountsAgree() ? "true" : "false") + "}";
  json += ", \"duplicates\": {\"count\": " + std::to_string(report.duplicates) + ", \"pairs\": [";
  for (std::size_t i = 0; i < report.pairs.size(); ++i) {
    json += (i == 0 ? "" : ", ") + std::string("{\"first\": ") + JsonWhere(report.pairs[i].first) +
            ", \"repeat\": " + JsonWhere(report.pairs[i].repeat) + "}";
  }
  const char* state = report.companion == CompanionState::kOk        ? "OK"
                      : report.companion == CompanionState::kMissing ? "missing"
                                                                     : "FAILED";
  json += "]}, \"companion\": {\"path\": " + JsonString(QFile::decodeName(report.companionPath.c_str()).toStdString()) +
          ", \"status\": \"" + state + "\"";
  if (report.companion == CompanionState::kFailed) json += ", \"differs\": " + JsonString(report.companionDetail);
  return json + "}}";
}

// The text report as the console shows it; JSON in UTF-8 always, as JSON is.
void Print(std::string_view text, bool json) {
  if (json) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    WriteConsoleText(stdout, text);
  }
}

}  // namespace

int CheckDeclarations(const std::vector<std::string>& files, bool json) {
  bool allPassed = true;
  if (json) Print("[", json);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Report report = Examine(files[i]);
    allPassed = allPassed && report.Passed();
    if (json) {
      Print((i == 0 ? "\n  " : ",\n  ") + AsJson(report), json);
    } else {
      Print(AsText(report), json);
    }
  }
  if (json) Print("\n]\n", json);
  return allPassed ? 0 : 1;
}

}  // namespace tessarine
