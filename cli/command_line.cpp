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

#include "cli/check.h"
#include "cli/console.h"
#include "cli/console_services.h"
#include "crc/companion.h"
#include "crc/crc32.h"
#include "crc/save.h"
#include "files/path_rules.h"
#include "files/read.h"
#include "files/replace.h"
#include "files/staged_file.h"
#include "merge/streaming_merge.h"

namespace tessarine {

namespace {

enum ExitStatus { kSuccess = 0, kFailure = 1, kUsageError = 2 };

struct Option {
  char shortName;              // '\0' when it has none
  std::string_view longName;
  std::string_view value;      // the name of the file it takes, "OUT"; empty for a switch
  std::string_view help;       // its lines in the help, split at '\n'

  // As the messages spell it: "-o", "--json".
  std::string Name() const { return shortName != '\0' ? std::string{'-', shortName} : "--" + std::string(longName); }
};

constexpr Option kOutput{'o', "output", "OUT",
                         "where merge writes the merged declaration: a name\n"
                         "ending in JK.XML, whose companion is CRC.XML in place\n"
                         "of JK.XML"};
constexpr Option kNoDuplicates{'\0', "no-duplicates", "",
                               "merge refuses a file with any record merged before\n"
                               "(without it, such a file is merged with a warning,\n"
                               "and only a file whose records all were is refused)"};
constexpr Option kNoClobber{'\0', "no-clobber", "", "merge refuses an OUT that exists, or whose\ncompanion exists"};
constexpr Option kJson{'\0', "json", "", "check reports as JSON"};
constexpr Option kHelp{'h', "help", "", "show this help"};
constexpr Option kVersion{'v', "version", "", "show the version"};

// Every option, in the order the help lists them.
constexpr const Option* kOptions[] = {&kOutput, &kNoDuplicates, &kNoClobber, &kJson, &kHelp, &kVersion};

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
  std::string_view help;   // its lines in the help, split at '\n'
  std::vector<const Option*> options;  // those it takes
  const Option* required;  // the one it cannot do without, if any
  int (*run)(const Invocation& given);
};

void Print(std::FILE* stream, std::string_view text) { WriteConsoleText(stream, text); }

int Merge(const std::string& output, const std::vector<std::string>& files, bool refusePartlyMerged) {
  ConsoleMessages messages(stderr);
  ConsoleEditor editor;
  int refused = 0;
  const auto merged = [&](MergeOutput& into) {
    StreamingMerge merge(messages, into);
    merge.RefusePartlyMergedFiles(refusePartlyMerged);
    refused = merge.OpenAll(files);
    if (refused > 0) return std::optional<std::uint32_t>();
    return std::optional(merge.Finish());
  };
  if (SaveWithCompanion(output, merged, editor, messages)) return kSuccess;
  if (refused > 0) {
    Print(stderr, "tessarine: " + std::to_string(refused) + " of " + std::to_string(files.size()) +
                      " files refused; nothing written\n");
  }
  return kFailure;
}

// The line sha256sum would print for a file of this name: a name holding a
// line break or a backslash (one that separates no folders) has them
// escaped, and the line then starts with a backslash to say so.
std::string ChecksumLine(std::string_view checksum, std::string_view name) {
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
  return line.append(checksum).append("  ").append(escaped).append("\n");
}

int Crc(const std::vector<std::string>& files) {
  int status = kSuccess;
  for (const std::string& file : files) {
    try {
      Print(stdout, ChecksumLine(CrcText(FileCrc32(file)), NameText(file)));
    } catch (const FileError& e) {
      Print(stderr, std::string("tessarine: ") + e.what() + "\n");
      status = kFailure;
    }
  }
  return status;
}

// Why the companion of `file` is not what the companion step would write for
// it now, or empty when it is.
std::string CompanionMismatch(const std::string& file) {
  const PairReading held = HoldPairForReading(file);
  const CompanionComparison comparison = CompareCompanion(CompanionPath(file), ReadCompanionEntry(file));
  if (comparison.state == CompanionComparison::State::kMissing) return "companion missing: " + comparison.detail;
  return comparison.detail;
}

int Verify(const std::vector<std::string>& files) {
  int status = kSuccess;
  for (const std::string& file : files) {
    std::string mismatch;
    try {
      mismatch = CompanionMismatch(file);
    } catch (const FileError& e) {
      mismatch = e.what();
    }
    Print(stdout, ShownName(file) + (mismatch.empty() ? ": OK\n" : ": FAILED (" + mismatch + ")\n"));
    if (!mismatch.empty()) status = kFailure;
  }
  return status;
}

// The name the declaration in `file` gives itself, in the folder of
// `output`: empty when it cannot be read or its keys make no usable name.
std::string OwnName(const std::string& output, const std::string& file) {
  CompanionEntry entry;
  try {
    entry = ReadCompanionEntry(file);
  } catch (const FileError&) {
    return {};
  }
  const PathRules& rules = PathRules::System();
  const bool usable = !entry.taxpayer.empty() && !entry.schema.empty() && !entry.period.empty() &&
                      std::none_of(entry.fileName.begin(), entry.fileName.end(), [&rules](char c) {
                        return rules.IsSeparator(c) || static_cast<unsigned char>(c) < 0x20;
                      });
  return usable ? ShownName(platform::Sibling(output, entry.fileName)) : "";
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
    Print(stderr, "tessarine: -o " + ShownName(output) + " does not end in JK.XML: its companion would be " +
                      ShownName(companion) + ", which may be another file's\n" +
                      (own.empty() ? "" : "tessarine: the declaration's own name is " + own + "\n") +
                      "Try 'tessarine --help' for more information.\n");
    return kUsageError;
  }
  if (!given.Has(kNoClobber)) return kSuccess;
  for (const std::string& file : {output, companion}) {
    if (platform::SystemSteps().Exists(file)) {
      Print(stderr, "tessarine: " + ShownName(file) + " exists; nothing written (--no-clobber)\n");
      return kFailure;
    }
  }
  return kSuccess;
}

const Command kCommands[] = {
    {"merge", "merge -o OUT FILE...",
     "merge the declarations FILE... (the first is the\n"
     "reference) into OUT and write OUT's CRC companion",
     {&kOutput, &kNoDuplicates, &kNoClobber}, &kOutput,
     [](const Invocation& given) {
       if (const int refused = RefuseOutput(given); refused != kSuccess) return refused;
       return Merge(given.Value(kOutput), given.files, given.Has(kNoDuplicates));
     }},
    {"crc", "crc FILE...", "print the CRC-32 of each file", {}, nullptr,
     [](const Invocation& given) { return Crc(given.files); }},
    {"verify", "verify FILE...", "check each saved declaration against its CRC companion", {}, nullptr,
     [](const Invocation& given) { return Verify(given.files); }},
    {"check", "check FILE...",
     "check saved declarations before handing them in: the\n"
     "markers, keys, record count, duplicate records and\n"
     "the companion",
     {&kJson}, nullptr, [](const Invocation& given) { return CheckDeclarations(given.files, given.Has(kJson)); }},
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
  std::string help =
      "Usage: tessarine [COMMAND [OPTIONS] FILE...]\n"
      "Merges tax declaration files and writes their CRC companion files.\n"
      "With no command, opens the main window.\n"
      "\n"
      "Commands:\n";
  for (const Command& command : kCommands) AppendHelpEntry(help, command.usage, command.help);
  help += "\nOptions:\n";
  for (const Option* option : kOptions) {
    std::string item = option->shortName != '\0' ? option->Name() + ", --" : "--";
    item.append(option->longName);
    if (!option->value.empty()) item.append(" ").append(option->value);
    AppendHelpEntry(help, item, option->help);
  }
  return help +
         "\n"
         "Exit status: 0 success, 1 a refused input, a failed write or a failed check,\n"
         "2 a usage error.\n";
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
    names.append(names.empty() ? "" : ", ").append(command.name);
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
      return option->Name() + " goes with " + CommandsTaking(option) + " only";
    }
  }
  if (command.required != nullptr && !request.given.Has(*command.required)) {
    return std::string(command.name) + " needs " + command.required->Name() + " " + std::string(command.required->value);
  }
  if (request.given.files.empty()) return std::string(command.name) + " needs at least one FILE";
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
    if (option == nullptr) return "unknown option " + argument.substr(0, argument.find('='));
    if (option->value.empty() && value) return option->Name() + " takes no value";
    if (option == &kHelp || option == &kVersion) {
      request.immediate = option;
      return {};
    }
    if (!option->value.empty()) {
      if (!value && i + 1 == arguments.size()) return option->Name() + " needs " + std::string(option->value);
      if (!value) value = arguments[++i];
      if (request.given.Has(*option)) return option->Name() + " given twice";
      if (value->empty()) return option->Name() + " " + std::string(option->value) + " is empty";
    }
    request.given.options[option] = value.value_or("");
  }
  if (words.empty()) return "no command given";
  for (const Command& command : kCommands) {
    if (command.name == words.front()) request.command = &command;
  }
  if (request.command == nullptr) return "unknown command " + words.front();
  words.erase(words.begin());
  request.given.files = std::move(words);
  return CheckAgainstCommand(request);
}

// The names of the files the command is given, as the system takes them,
// every one before anything is opened or written. A name the system cannot
// hold is reported; then nothing is.
bool TakeFileNames(Invocation& given) {
  bool held = true;
  const auto take = [&held](std::string& name) {
    try {
      name = FileNameArgument(name);
    } catch (const FileError& e) {
      Print(stderr, std::string("tessarine: ") + e.what() + "\n");
      held = false;
    }
  };
  for (auto& [option, value] : given.options) {
    if (!option->value.empty()) take(value);
  }
  for (std::string& file : given.files) take(file);
  return held;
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
  if (!TakeFileNames(request.given)) return kFailure;
  try {
    return request.command->run(request.given);
  } catch (const std::exception& e) {
    Print(stderr, std::string("tessarine: ") + e.what() + "\n");
    return kFailure;
  }
}

}  // namespace

std::vector<std::string> FilesToOpen(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return {};
  const std::string& first = arguments[1];
  const bool namesCommand = std::any_of(std::begin(kCommands), std::end(kCommands),
                                        [&](const Command& command) { return command.name == first; });
  if (namesCommand || first.starts_with('-')) return {};
  if (!std::all_of(arguments.begin() + 1, arguments.end(), NamesExistingFile)) return {};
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
    Print(stderr, "tessarine: " + problem + "\nTry 'tessarine --help' for more information.\n");
    return kUsageError;
  }
  const int status = Run(request);
  // What was printed must have reached its reader, or the command failed. A
  // reader that is gone ends the program by the system's broken-pipe signal
  // before this, quietly, as other tools end.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Print(stderr, std::string("tessarine: cannot write standard output: ") + ErrnoReason(errno) + "\n");
    return kFailure;
  }
  return status;
}

}  // namespace tessarine
