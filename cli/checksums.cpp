#include "cli/checksums.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>

#include "cli/by_key.h"
#include "cli/check.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/file_list.h"
#include "crc/companion.h"
#include "crc/crc32.h"
#include "files/file_error.h"
#include "files/path_rules.h"
#include "files/read.h"

namespace tessarine {

namespace {

// `name` as sha256sum prints it: a line break, a carriage return or a
// backslash that separates no folders escaped, and the line then starting
// with a backslash to say so. So no two names print alike.
std::string LinePrefixedName(std::string_view name, std::string_view before) {
  std::string escaped;
  for (const char c : name) {
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\\' && !PathRules::System().IsSeparator(c)) {
      escaped += "\\\\";
    } else {
      escaped += c;
    }
  }
  std::string line = escaped.size() == name.size() ? "" : "\\";
  return line.append(before).append(escaped);
}

// What LinePrefixedName escaped, back; nullopt for an escape it never writes.
std::optional<std::string> Unescaped(std::string_view escaped) {
  std::string name;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\' || PathRules::System().IsSeparator('\\')) {
      name += escaped[i];
      continue;
    }
    if (++i == escaped.size()) return std::nullopt;
    switch (escaped[i]) {
      case 'n': name += '\n'; break;
      case 'r': name += '\r'; break;
      case '\\': name += '\\'; break;
      default: return std::nullopt;
    }
  }
  return name;
}

// A line of crc's output: "CRC  NAME", or "\CRC  NAME" with NAME escaped;
// " *" in place of the two blanks, and lower-case digits, as other tools
// write them, are taken too.
struct ListedCrc {
  std::string crcText;  // upper case
  std::string name;
};

std::optional<ListedCrc> ParseCrcLine(std::string_view line) {
  const bool escaped = line.starts_with('\\');
  if (escaped) line.remove_prefix(1);
  constexpr std::size_t kDigits = 8;
  if (line.size() <= kDigits + 2) return std::nullopt;
  const std::string_view digits = line.substr(0, kDigits);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  const std::string_view between = line.substr(kDigits, 2);
  if (between != "  " && between != " *") return std::nullopt;
  ListedCrc listed;
  std::transform(digits.begin(), digits.end(), std::back_inserter(listed.crcText),
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  const std::string_view name = line.substr(kDigits + 2);
  if (!escaped) {
    listed.name = name;
    return listed;
  }
  std::optional<std::string> unescaped = Unescaped(name);
  if (!unescaped) return std::nullopt;
  listed.name = std::move(*unescaped);
  return listed;
}

void PrintError(std::string_view text) { WriteConsoleText(stderr, "tessarine: " + std::string(text) + "\n"); }

// One file's line of a check, "NAME: OK" or "NAME: FAILED" and `detail`, as
// `shown` asks. `name` is as the user gave it.
void PrintCheckLine(const std::string& name, bool ok, std::string_view detail, CheckLines shown) {
  if (shown == CheckLines::kNone || (shown == CheckLines::kFailures && ok)) return;
  const std::string verdict = ok ? ": OK\n" : ": FAILED" + std::string(detail) + "\n";
  WriteConsoleText(stdout, LinePrefixedName(name, "") + verdict);
}

// Checks the files one list names; `status` takes the worst outcome.
void CheckCrcList(const std::string& list, CheckLines shown, int& status) {
  const std::vector<std::string> lines = ReadListEntries(list, '\n');
  bool anyListed = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<ListedCrc> listed = ParseCrcLine(lines[i]);
    if (!listed) {
      if (lines[i].empty()) continue;
      PrintError(ShownName(list) + ":" + std::to_string(i + 1) + ": not a line of crc's output");
      status = std::max<int>(status, kFailure);
      continue;
    }
    anyListed = true;
    try {
      const bool ok = CrcText(FileCrc32(FileNameArgument(listed->name))) == listed->crcText;
      PrintCheckLine(listed->name, ok, "", shown);
      if (!ok) status = std::max<int>(status, kFailure);
    } catch (const FileError& e) {
      PrintError(e.what());
      PrintCheckLine(listed->name, false, " open or read", shown);
      status = kTrouble;
    }
  }
  if (!anyListed) {
    PrintError(ShownName(list) + ": no line of crc's output");
    status = std::max<int>(status, kFailure);
  }
}

// The companion entry of the declaration `file` and the path of its
// companion.
struct SavedPair {
  CompanionEntry entry;
  std::string companionPath;
};

SavedPair ReadSavedPair(const std::string& file) {
  if (file != "-") {
    const PairReading held = HoldPairForReading(file);
    return {ReadCompanionEntry(file), CompanionPath(file)};
  }
  CompanionEntryBuilder builder;
  ReadStream(file, [&builder](std::string_view bytes) { builder.Feed(bytes); });
  SavedPair pair{builder.Finish(), ""};
  pair.companionPath = CompanionPath(pair.entry.fileName);
  return pair;
}

// Why the pair's companion is not what the companion step would write for
// its declaration now, or empty when it is.
std::string Mismatch(const SavedPair& pair) {
  // Keys make the companion's FILE NAME; without them it would be
  // "__JK.XML", which no companion names.
  if (!OwnFileName(pair.entry)) return "not a declaration: no taxpayer, schema or period";
  const CompanionComparison comparison = CompareCompanion(pair.companionPath, pair.entry);
  if (comparison.state == CompanionComparison::State::kMissing) return "companion missing: " + comparison.detail;
  return comparison.detail;
}

}  // namespace

int PrintCrcs(const std::vector<std::string>& files) {
  int status = kSuccess;
  for (const std::string& file : files) {
    try {
      const std::string crc = CrcText(FileCrc32(file));
      WriteConsoleText(stdout, LinePrefixedName(NameText(file), crc + "  ") + "\n");
    } catch (const FileError& e) {
      PrintError(e.what());
      status = kTrouble;
    }
  }
  return status;
}

int CheckCrcLists(const std::vector<std::string>& lists, CheckLines shown) {
  int status = kSuccess;
  for (const std::string& list : lists) {
    try {
      CheckCrcList(list, shown, status);
    } catch (const FileError& e) {
      PrintError(e.what());
      status = kTrouble;
    }
  }
  return status;
}

int VerifyCompanions(const std::vector<std::string>& files, CheckLines shown) {
  int status = kSuccess;
  for (const std::string& file : files) {
    std::string mismatch;
    try {
      mismatch = Mismatch(ReadSavedPair(file));
      if (!mismatch.empty()) status = std::max<int>(status, kFailure);
    } catch (const FileError& e) {
      mismatch = e.what();
      status = kTrouble;
    }
    PrintCheckLine(NameText(file), mismatch.empty(), " (" + mismatch + ")", shown);
  }
  return status;
}

}  // namespace tessarine
