#include "cli/command_line.h"

#include <QCommandLineParser>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/check.h"
#include "cli/console.h"
#include "cli/console_services.h"
#include "crc/companion.h"
#include "crc/crc32.h"
#include "crc/save.h"
#include "files/read.h"
#include "files/replace.h"
#include "merge/local_path.h"
#include "merge/streaming_merge.h"

namespace tessarine {

namespace {

enum ExitStatus { kSuccess = 0, kFailure = 1, kUsageError = 2 };

constexpr char kUsage[] =
    "Usage: tessarine [COMMAND [OPTIONS] FILE...]\n"
    "Merges tax declaration files and writes their CRC companion files.\n"
    "With no command, opens the main window.\n"
    "\n"
    "Commands:\n"
    "  merge -o OUT FILE...  merge the declarations FILE... (the first is the\n"
    "                        reference) into OUT and write OUT's CRC companion\n"
    "  crc FILE...           print the CRC-32 of each file\n"
    "  verify FILE...        check each saved declaration against its CRC companion\n"
    "  check FILE...         check saved declarations before handing them in: the\n"
    "                        markers, keys, record count, duplicate records and\n"
    "                        the companion\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT      where merge writes the merged declaration\n"
    "  --no-duplicates       merge refuses a file with any record merged before\n"
    "                        (without it, such a file is merged with a warning,\n"
    "                        and only a file whose records all were is refused)\n"
    "  --json                check reports as JSON\n"
    "  -h, --help            show this help\n"
    "  -v, --version         show the version\n"
    "\n"
    "Exit status: 0 success, 1 a refused input, a failed write or a failed check,\n"
    "2 a usage error.\n";

void Print(std::FILE* stream, std::string_view text) { WriteConsoleText(stream, text); }

int UsageError(const QString& problem) {
  Print(stderr, "tessarine: " + problem.toStdString() + "\n\n" + kUsage);
  return kUsageError;
}

// `paths` in the local code page, into `local`. A name the code page cannot
// hold is reported; then nothing is to be opened or written.
bool LocalPaths(const QStringList& paths, std::vector<std::string>& local) {
  bool held = true;
  for (const QString& path : paths) {
    try {
      local.push_back(LocalPath(path));
    } catch (const FileError& e) {
      Print(stderr, std::string("tessarine: ") + e.what() + "\n");
      held = false;
    }
  }
  return held;
}

int Merge(const std::string& output, const std::vector<std::string>& files, bool refusePartlyMerged) {
  ConsoleMessages messages(stderr);
  StreamingMerge merge(messages);
  merge.RefusePartlyMergedFiles(refusePartlyMerged);
  if (const int refused = merge.OpenAll(files); refused > 0) {
    Print(stderr, "tessarine: " + std::to_string(refused) + " of " + std::to_string(files.size()) +
                      " files refused; nothing written\n");
    return kFailure;
  }
  ConsoleEditor editor;
  const auto bytes = [&merge](const auto& write) { merge.Write(write); };
  return SaveWithCompanion(output, bytes, editor, messages) ? kSuccess : kFailure;
}

int Crc(const std::vector<std::string>& files) {
  int status = kSuccess;
  for (const std::string& file : files) {
    try {
      Print(stdout, CrcText(FileCrc32(file)) + "  " + ShownPath(file) + "\n");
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
  const std::string companionPath = CompanionPath(file);
  std::string companion;
  try {
    ReadWholeFile(companionPath, companion, kLargestCompanion);
  } catch (const FileError& e) {
    return std::string("companion missing: ") + e.what();
  }
  return CompanionDifference(companion, companionPath, ReadCompanionEntry(file));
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
    Print(stdout, ShownPath(file) + (mismatch.empty() ? ": OK\n" : ": FAILED (" + mismatch + ")\n"));
    if (!mismatch.empty()) status = kFailure;
  }
  return status;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
#ifdef SIGPIPE
  // A closed output pipe ends the program with an error status, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // The system's reasons in the user's language, as QCoreApplication would
  // set it up.
  std::setlocale(LC_ALL, "");
  const QStringList commandLine = CommandLineArguments(argc, argv);

  QCommandLineParser parser;
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  const QCommandLineOption output({"o", "output"}, "merged declaration", "OUT");
  const QCommandLineOption noDuplicates("no-duplicates", "refuse any file with records merged before");
  const QCommandLineOption json("json", "check reports as JSON");
  const QCommandLineOption help({"h", "help"}, "show this help");
  const QCommandLineOption version({"v", "version"}, "show the version");
  parser.addOptions({output, noDuplicates, json, help, version});
  parser.addPositionalArgument("command", "merge, crc, verify or check");
  if (!parser.parse(commandLine)) return UsageError(parser.errorText());
  if (parser.isSet(help)) {
    Print(stdout, kUsage);
    return kSuccess;
  }
  if (parser.isSet(version)) {
    Print(stdout, "tessarine " TESSARINE_VERSION "\n");
    return kSuccess;
  }

  QStringList arguments = parser.positionalArguments();
  if (arguments.isEmpty()) return UsageError("no command given");
  const QString command = arguments.takeFirst();
  if (!QStringList{"merge", "crc", "verify", "check"}.contains(command)) {
    return UsageError("unknown command " + command);
  }
  if (command != "merge" && parser.isSet(output)) return UsageError("-o goes with merge only");
  if (command != "merge" && parser.isSet(noDuplicates)) return UsageError("--no-duplicates goes with merge only");
  if (command != "check" && parser.isSet(json)) return UsageError("--json goes with check only");
  if (command == "merge" && !parser.isSet(output)) return UsageError("merge needs -o OUT");
  if (arguments.isEmpty()) return UsageError(command + " needs at least one FILE");
  // Every name, OUT first, before anything is opened or written.
  std::vector<std::string> paths;
  if (!LocalPaths(command == "merge" ? QStringList{parser.value(output)} + arguments : arguments, paths)) return kFailure;
  int status = kFailure;
  try {
    if (command == "merge") {
      status = Merge(paths.front(), std::vector<std::string>(paths.begin() + 1, paths.end()), parser.isSet(noDuplicates));
    } else if (command == "crc") {
      status = Crc(paths);
    } else if (command == "verify") {
      status = Verify(paths);
    } else {
      status = CheckDeclarations(paths, parser.isSet(json));
    }
  } catch (const std::exception& e) {
    Print(stderr, std::string("tessarine: ") + e.what() + "\n");
  }
  // What was printed must have reached its reader, or the command failed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Print(stderr, std::string("tessarine: cannot write standard output: ") + std::strerror(errno) + "\n");
    return kFailure;
  }
  return status;
}

}  // namespace tessarine
