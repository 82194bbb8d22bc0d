#include "cli/command_line.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/by_key.h"
#include "cli/check.h"
#include "cli/checksums.h"
#include "cli/console.h"
#include "cli/console_services.h"
#include "cli/exit_status.h"
#include "cli/file_list.h"
#include "crc/companion.h"
#include "crc/save.h"
#include "files/path_rules.h"
#include "files/read.h"
#include "files/replace.h"
#include "files/staged_file.h"
#include "merge/streaming_merge.h"

namespace tessarine {

namespace {

struct Option {
  char shortName;              // '\0' when it has none
  std::string_view longName;
  std::string_view value;      // the name of the file it takes, "OUT"; empty for a switch
  Phrase help;                 // its lines in the help, split at '\n'

  // As the messages spell it: "-o", "--json".
  std::string Name() const { return shortName != '\0' ? std::string{'-', shortName} : "--" + std::string(longName); }
};

constexpr Option kOutput{'o', "output", "OUT", Phrase::kOutputHelp};
constexpr Option kNoDuplicates{'\0', "no-duplicates", "", Phrase::kNoDuplicatesHelp};
constexpr Option kNoClobber{'\0', "no-clobber", "", Phrase::kNoClobberHelp};
constexpr Option kByKey{'\0', "by-key", "", Phrase::kByKeyHelp};
constexpr Option kDirectory{'d', "directory", "DIR", Phrase::kDirectoryHelp};
constexpr Option kJson{'\0', "json", "", Phrase::kJsonHelp};
constexpr Option kFilesFrom{'\0', "files-from", "LIST", Phrase::kFilesFromHelp};
constexpr Option kNull{'0', "null", "", Phrase::kNullHelp};
constexpr Option kCheck{'c', "check", "", Phrase::kCheckOptionHelp};
constexpr Option kQuiet{'\0', "quiet", "", Phrase::kQuietHelp};
constexpr Option kStatus{'\0', "status", "", Phrase::kStatusHelp};
constexpr Option kHelp{'h', "help", "", Phrase::kHelpHelp};
constexpr Option kVersion{'v', "version", "", Phrase::kVersionHelp};

// Every option, in the order the help lists them.
constexpr const Option* kOptions[] = {
    &kOutput,
    &kNoDuplicates,
    &kNoClobber,
    &kByKey,
    &kDirectory,
    &kJson,
    &kFilesFrom,
    &kNull,
    &kCheck,
    &kQuiet,
    &kStatus,
    &kHelp,
    &kVersion,
};

// What the command line gives a command: its options, each with the file it
// names or empty, and its files, by the names the system takes.
struct Invocation {
  std::map<const Option*, std::string> options;
  std::vector<std::string> files;

  bool Has(const Option& option) const { return options.contains(&option); }
  const std::string& Value(const Option& option) const { return options.at(&option); }
};

struct Command {
  std::string_view name;
  std::string_view usage;  // its line in the help
  Phrase help;             // its lines in the help, split at '\n'
  std::vector<const Option*> options;  // those it takes
  // What else is wrong with the options it is given, or empty.
  std::string (*misuse)(const Invocation& given);
  bool needsFiles;  // with none, it says so; crc reads standard input
  bool eachFileAlone;  // a file it cannot use stops it for that file alone
  int (*run)(const Invocation& given);
};

void Print(std::FILE* stream, std::string_view text) { WriteConsoleText(stream, text); }

// A file that could not be read or written, on standard error.
void PrintFault(const FileError& e) {
  Print(stderr, "tessarine: " + ReasonWording(e.Fault(), MessageLanguage()) + "\n");
}

// What a merge that was written holds.
struct MergeTally {
  std::uint64_t records = 0;
  std::uint64_t skipped = 0;  // records merged before, left out
};

int Merge(const std::string& output, const std::vector<std::string>& files, bool refusePartlyMerged,
          MergeTally* tally = nullptr) {
  ConsoleMessages messages(stderr);
  ConsoleEditor editor;
  int refused = 0;
  const auto merged = [&](MergeOutput& into) {
    StreamingMerge merge(messages, into);
    merge.RefusePartlyMergedFiles(refusePartlyMerged);
    // The editor's capacity is the window's: the command line holds no file.
    merge.LimitFirstFileSize(kNoSizeLimit);
    refused = merge.OpenAll(files);
    if (refused > 0) return std::optional<std::uint32_t>();
    const std::uint32_t crc = merge.Finish();
    if (tally != nullptr) *tally = {merge.MergedRecords(), messages.SkippedRecords()};
    return std::optional(crc);
  };
  if (SaveWithCompanion(output, merged, editor, messages)) return kSuccess;
  if (refused == 0) return kTrouble;
  Print(stderr, "tessarine: " + RefusedWording(refused, files.size(), MessageLanguage()) + "\n");
  return messages.ReportedFileFault() ? kTrouble : kFailure;
}

// The name the declaration in `file` gives itself, in the folder of
// `output`: empty when it cannot be read or its keys make no usable name.
std::string OwnName(const std::string& output, const std::string& file) {
  std::optional<std::string> name;
  try {
    name = OwnFileName(ReadCompanionEntry(file));
  } catch (const FileError&) {
    return {};
  }
  return name ? ShownName(platform::Sibling(output, *name)) : "";
}

// --no-clobber: an output whose declaration or companion exists is refused,
// printed. An exit status, or kSuccess.
int RefuseClobbering(const std::string& output) {
  for (const std::string& file : {output, CompanionPath(output)}) {
    if (platform::SystemSteps().Exists(file)) {
      Print(stderr, "tessarine: " + Say(Phrase::kOutputExists, {ShownName(file)}) + "\n");
      return kFailure;
    }
  }
  return kSuccess;
}

// A companion's name is its declaration's with "JK.XML" made "CRC.XML": for
// any other output name the companion could be another declaration's, or
// an input. What is wrong with the output, printed: an exit status, or
// kSuccess.
int RefuseOutput(const Invocation& given) {
  const std::string& output = given.Value(kOutput);
  const std::string companion = CompanionPath(output);
  if (!GivesItsOwnCompanion(output)) {
    const std::string own = OwnName(output, given.files.front());
    Print(stderr, "tessarine: " + Say(Phrase::kNotEndingInJkXml, {ShownName(output), ShownName(companion)}) + "\n" +
                      (own.empty() ? "" : "tessarine: " + Say(Phrase::kOwnName, {own}) + "\n") +
                      Say(Phrase::kTryHelp) + "\n");
    return kTrouble;
  }
  return given.Has(kNoClobber) ? RefuseClobbering(output) : kSuccess;
}

// One merge per group of FILE..., each written into DIR under its own FILE
// NAME; a group with a file refused is not written, the others are. Prints
// a line for each group written: "NAME: files N, records N, skipped N".
int MergeByKey(const Invocation& given) {
  ConsoleMessages messages(stderr);
  const KeyGroups sorted = GroupByKey(given.files, messages);
  int status = sorted.leftOut == 0 ? kSuccess : messages.ReportedFileFault() ? kTrouble : kFailure;
  const std::string& folder = given.Value(kDirectory);
  const bool endsInSeparator = PathRules::System().IsSeparator(folder.back());
  for (const KeyGroup& group : sorted.groups) {
    const std::string output = folder + (endsInSeparator ? "" : "/") + group.fileName;
    MergeTally tally;
    int merged = given.Has(kNoClobber) ? RefuseClobbering(output) : kSuccess;
    if (merged == kSuccess) merged = Merge(output, group.files, given.Has(kNoDuplicates), &tally);
    if (merged == kSuccess) {
      Print(stdout, Say(Phrase::kGroupMerged, {ShownName(output), std::to_string(group.files.size()),
                                                std::to_string(tally.records), std::to_string(tally.skipped)}) +
                        "\n");
    }
    status = std::max(status, merged);
  }
  return status;
}

std::string MergeMisuse(const Invocation& given) {
  if (given.Has(kByKey)) {
    if (given.Has(kOutput)) return Say(Phrase::kByKeyTakesNoOutput);
    return given.Has(kDirectory) ? "" : Say(Phrase::kNeeds, {"merge --by-key", "-d DIR"});
  }
  if (given.Has(kDirectory)) return Say(Phrase::kGoesWithOnly, {"-d", "merge --by-key"});
  if (!given.Has(kOutput)) return Say(Phrase::kNeeds, {"merge", "-o OUT"});
  // Its companion goes beside it, and standard output has no "beside".
  if (given.Value(kOutput) == "-") return Say(Phrase::kNoStandardOutput);
  return {};
}

// --quiet and --status say which lines of a check to print; crc prints
// CRCs unless it checks.
std::string CrcMisuse(const Invocation& given) {
  if (given.Has(kCheck)) return {};
  for (const Option* option : {&kQuiet, &kStatus}) {
    if (given.Has(*option)) return Say(Phrase::kGoesWithChecksOnly, {option->Name()});
  }
  return {};
}

std::string NoMisuse(const Invocation&) { return {}; }

// Which lines a check prints, as --quiet and --status ask.
CheckLines CheckLinesOf(const Invocation& given) {
  return given.Has(kStatus) ? CheckLines::kNone : given.Has(kQuiet) ? CheckLines::kFailures : CheckLines::kAll;
}

const Command kCommands[] = {
    {"merge", "merge -o OUT FILE...", Phrase::kMergeHelp,
     {
         &kOutput,
         &kNoDuplicates,
         &kNoClobber,
         &kByKey,
         &kDirectory,
         &kFilesFrom,
         &kNull,
     },
     MergeMisuse, true, false,
     [](const Invocation& given) {
       if (given.Has(kByKey)) return MergeByKey(given);
       if (const int refused = RefuseOutput(given); refused != kSuccess) return refused;
       return Merge(given.Value(kOutput), given.files, given.Has(kNoDuplicates));
     }},
    {"crc", "crc [FILE...]", Phrase::kCrcHelp,
     {&kCheck, &kQuiet, &kStatus, &kFilesFrom, &kNull}, CrcMisuse, false, true,
     [](const Invocation& given) {
       const std::vector<std::string> files = given.files.empty() ? std::vector<std::string>{"-"} : given.files;
       return given.Has(kCheck) ? CheckCrcLists(files, CheckLinesOf(given)) : PrintCrcs(files);
     }},
    {"verify", "verify FILE...", Phrase::kVerifyHelp,
     {&kQuiet, &kStatus, &kFilesFrom, &kNull}, NoMisuse, true, true,
     [](const Invocation& given) { return VerifyCompanions(given.files, CheckLinesOf(given)); }},
    {"check", "check FILE...", Phrase::kCheckHelp,
     {&kJson, &kFilesFrom, &kNull}, NoMisuse, true, true,
     [](const Invocation& given) { return CheckDeclarations(given.files, given.Has(kJson)); }},
};

// One entry of the help: `item` in the first column, the lines of `text`
// beside it.
void AppendHelpEntry(std::string& help, std::string_view item, std::string_view text) {
  constexpr std::size_t kTextColumn = 24;
  std::string first = "  " + std::string(item);
  first.append(first.size() + 2 <= kTextColumn ? kTextColumn - first.size() : 2, ' ');
  for (std::size_t start = 0, end = 0; start <= text.size(); start = end + 1) {
    end = std::min(text.find('\n', start), text.size());
    help += start == 0 ? first : std::string(kTextColumn, ' ');
    help.append(text.substr(start, end - start)).append("\n");
  }
}

std::string Help() {
  std::string help = Say(Phrase::kHelpIntroduction);
  for (const Command& command : kCommands) AppendHelpEntry(help, command.usage, Say(command.help));
  help += Say(Phrase::kHelpOptions);
  for (const Option* option : kOptions) {
    std::string item = option->shortName != '\0' ? option->Name() + ", --" : "--";
    item.append(option->longName);
    if (!option->value.empty()) item.append(" ").append(option->value);
    AppendHelpEntry(help, item, Say(option->help));
  }
  return help + Say(Phrase::kHelpExitStatus);
}

// What the arguments ask for: --help or --version, or a command.
struct Request {
  const Option* immediate = nullptr;
  const Command* command = nullptr;
  Invocation given;
};

// The option an argument that starts with "-" names, and any value given in
// the same argument ("--output=OUT", "-oOUT"). Null when it names none.
const Option* OptionNamed(std::string_view argument, std::optional<std::string>& attached) {
  if (argument.starts_with("--")) {
    const std::size_t equals = argument.find('=');
    if (equals != std::string_view::npos) attached = std::string(argument.substr(equals + 1));
    const std::string_view name = argument.substr(2, equals - 2);
    for (const Option* option : kOptions) {
      if (option->longName == name) return option;
    }
    return nullptr;
  }
  for (const Option* option : kOptions) {
    if (option->shortName != argument[1]) continue;
    if (argument.size() > 2) {
      // A switch's letter with more after it is none of ours.
      if (option->value.empty()) return nullptr;
      attached = std::string(argument.substr(2));
    }
    return option;
  }
  return nullptr;
}

// The commands that take `option`, for the message that it goes with them.
std::string CommandsTaking(const Option* option) {
  std::string names;
  for (const Command& command : kCommands) {
    if (std::find(command.options.begin(), command.options.end(), option) == command.options.end()) continue;
    names.append(names.empty() ? "" : Say(Phrase::kListSeparator)).append(command.name);
  }
  return names;
}

// Checks the options and files `request` gives its command against the
// command's row; returns what is wrong, or empty.
std::string CheckAgainstCommand(const Request& request) {
  const Command& command = *request.command;
  for (const Option* option : kOptions) {
    if (request.given.Has(*option) &&
        std::find(command.options.begin(), command.options.end(), option) == command.options.end()) {
      return Say(Phrase::kGoesWithOnly, {option->Name(), CommandsTaking(option)});
    }
  }
  if (request.given.Has(kNull) && !request.given.Has(kFilesFrom)) {
    return Say(Phrase::kGoesWithOnly, {"-0", "--files-from"});
  }
  if (std::string problem = command.misuse(request.given); !problem.empty()) return problem;
  if (command.needsFiles && request.given.files.empty() && !request.given.Has(kFilesFrom)) {
    return Say(Phrase::kNeedsAFile, {command.name});
  }
  return {};
}

// Reads the arguments after the program's name into `request`, in order:
// options anywhere, "--" ending them, the first other argument naming the
// command and the rest its files. Returns what is wrong with them, or empty.
std::string ReadArguments(std::span<const std::string> arguments, Request& request) {
  std::vector<std::string> words;  // the command and its files
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
      words.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> value;
    const Option* option = OptionNamed(argument, value);
    if (option == nullptr) return Say(Phrase::kUnknownOption, {argument.substr(0, argument.find('='))});
    if (option->value.empty() && value) return Say(Phrase::kTakesNoValue, {option->Name()});
    if (option == &kHelp || option == &kVersion) {
      request.immediate = option;
      return {};
    }
    if (!option->value.empty()) {
      if (!value && i + 1 == arguments.size()) return Say(Phrase::kNeeds, {option->Name(), option->value});
      if (!value) value = arguments[++i];
      if (request.given.Has(*option)) return Say(Phrase::kGivenTwice, {option->Name()});
      if (value->empty()) return Say(Phrase::kValueEmpty, {option->Name(), option->value});
    }
    request.given.options[option] = value.value_or("");
  }
  if (words.empty()) return Say(Phrase::kNoCommand);
  for (const Command& command : kCommands) {
    if (command.name == words.front()) request.command = &command;
  }
  if (request.command == nullptr) return Say(Phrase::kUnknownCommand, {words.front()});
  words.erase(words.begin());
  request.given.files = std::move(words);
  return CheckAgainstCommand(request);
}

// What taking the names of the files left the command.
enum class NamesTaken { kAll, kSomeRefused, kNone };

// The names of the files the command is given, as the system takes them,
// those of --files-from's list after the arguments', every one before
// anything is opened or written. A name the system cannot hold, or a list
// that cannot be read, is reported. A command that does each file alone
// goes on with the names held; merge, whose output needs every input, does
// nothing then.
NamesTaken TakeFileNames(Invocation& given, bool eachFileAlone) {
  const auto take = [](std::string& name) {
    try {
      name = FileNameArgument(name);
      return true;
    } catch (const FileError& e) {
      PrintFault(e);
      return false;
    }
  };
  bool optionsHeld = true;
  for (auto& [option, value] : given.options) {
    if (!option->value.empty()) optionsHeld = take(value) && optionsHeld;
  }
  if (!optionsHeld) return NamesTaken::kNone;
  if (given.Has(kFilesFrom)) {
    try {
      std::vector<std::string> listed = ReadListEntries(given.Value(kFilesFrom), given.Has(kNull) ? '\0' : '\n');
      std::erase(listed, "");
      given.files.insert(given.files.end(), listed.begin(), listed.end());
    } catch (const FileError& e) {
      PrintFault(e);
      return NamesTaken::kNone;
    }
  }
  std::vector<std::string> held;
  for (std::string& file : given.files) {
    if (take(file)) held.push_back(std::move(file));
  }
  const bool allHeld = held.size() == given.files.size();
  given.files = std::move(held);
  if (allHeld) return NamesTaken::kAll;
  return eachFileAlone && !given.files.empty() ? NamesTaken::kSomeRefused : NamesTaken::kNone;
}

int Run(Request& request) {
  if (request.immediate == &kHelp) {
    Print(stdout, Help());
    return kSuccess;
  }
  if (request.immediate == &kVersion) {
    Print(stdout, "tessarine " TESSARINE_VERSION "\n");
    return kSuccess;
  }
  const NamesTaken names = TakeFileNames(request.given, request.command->eachFileAlone);
  if (names == NamesTaken::kNone) return kTrouble;
  try {
    const int status = request.command->run(request.given);
    return names == NamesTaken::kSomeRefused ? kTrouble : status;
  } catch (const FileError& e) {
    PrintFault(e);
    return kTrouble;
  } catch (const std::exception& e) {
    Print(stderr, std::string("tessarine: ") + e.what() + "\n");
    return kTrouble;
  }
}

}  // namespace

std::vector<std::string> FilesToOpen(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return {};
  const std::string& first = arguments[1];
  const bool namesCommand = std::any_of(std::begin(kCommands), std::end(kCommands),
                                        [&](const Command& command) { return command.name == first; });
  if (namesCommand || first.starts_with('-')) return {};
  // A bare word that names no file is a mistyped command. Anything else
  // opens the window, where each file that cannot be opened gets its
  // message and the others are opened.
  const bool looksLikeFile = first.empty() || first.find_first_of("./\\") != std::string::npos;
  if (!looksLikeFile && !NamesExistingFile(first)) return {};
  return {arguments.begin() + 1, arguments.end()};
}

int RunCommandLine(int argc, char** argv) {
  // The system's reasons in the user's language, and the messages in the
  // code set of the user's terminal.
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
  Request request;
  const std::string problem = ReadArguments(std::span(arguments).subspan(arguments.empty() ? 0 : 1), request);
  if (!problem.empty()) {
    Print(stderr, "tessarine: " + problem + "\n" + Say(Phrase::kTryHelp) + "\n");
    return kTrouble;
  }
  const int status = Run(request);
  // What was printed must have reached its reader, or the command failed. A
  // reader that is gone ends the program by the system's broken-pipe signal
  // before this, quietly, as other tools end.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Print(stderr, "tessarine: " + Say(Phrase::kCannotWriteStandardOutput, {ErrnoReason(errno)}) + "\n");
    return kTrouble;
  }
  return status;
}

}  // namespace tessarine
