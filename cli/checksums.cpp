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

void PrintError(const FileError& e) { PrintError(ReasonWording(e.Fault(), MessageLanguage())); }

// One file's line of a check, as `shown` asks: `verdict`, a phrase that
// gives the name ({1}, as the user gave it) and may give `detail` ({2}).
void PrintCheckLine(const std::string& name, Phrase verdict, std::string_view detail, CheckLines shown) {
  if (shown == CheckLines::kNone || (shown == CheckLines::kFailures && verdict == Phrase::kPassed)) return;
  // Every verdict starts with the name, so a name's escape mark starts the
  // line, as sha256sum has it.
  WriteConsoleText(stdout, Say(verdict, {LinePrefixedName(name, ""), detail}) + "\n");
}

// Checks the files one list names; `status` takes the worst outcome.
void CheckCrcList(const std::string& list, CheckLines shown, int& status) {
  const std::vector<std::string> lines = ReadListEntries(list, '\n');
  bool anyListed = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<ListedCrc> listed = ParseCrcLine(lines[i]);
    if (!listed) {
      if (lines[i].empty()) continue;
      PrintError(Say(Phrase::kNotACrcLine, {ShownName(list), std::to_string(i + 1)}));
      status = std::max<int>(status, kFailure);
      continue;
    }
    anyListed = true;
    try {
      const bool ok = CrcText(FileCrc32(FileNameArgument(listed->name))) == listed->crcText;
      PrintCheckLine(listed->name, ok ? Phrase::kPassed : Phrase::kFailed, "", shown);
      if (!ok) status = std::max<int>(status, kFailure);
    } catch (const FileError& e) {
      PrintError(e);
      PrintCheckLine(listed->name, Phrase::kFailedUnread, "", shown);
      status = kTrouble;
    }
  }
  if (!anyListed) {
    PrintError(Say(Phrase::kNoCrcLine, {ShownName(list)}));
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
  if (!OwnFileName(pair.entry)) return Say(Phrase::kNoKeys);
  const CompanionComparison comparison = CompareCompanion(pair.companionPath, pair.entry);
  const std::string said = CompanionWording(comparison, pair.companionPath, pair.entry, MessageLanguage());
  return comparison.state == CompanionComparison::State::kMissing ? Say(Phrase::kCompanionMissing, {said}) : said;
}

}  // namespace

int PrintCrcs(const std::vector<std::string>& files) {
  int status = kSuccess;
  for (const std::string& file : files) {
    try {
      const std::string crc = CrcText(FileCrc32(file));
      WriteConsoleText(stdout, LinePrefixedName(NameText(file), crc + "  ") + "\n");
    } catch (const FileError& e) {
      PrintError(e);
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
      PrintError(e);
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
      mismatch = ReasonWording(e.Fault(), MessageLanguage());
      status = kTrouble;
    }
    PrintCheckLine(NameText(file), mismatch.empty() ? Phrase::kPassed : Phrase::kFailedBecause, mismatch, shown);
  }
  return status;
}

}  // namespace tessarine
