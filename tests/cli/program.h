// The `tessarine` program run as a user runs it, without a display.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace tessarine::testing {

// The test's own environment without any window system, which the command
// line must not need, under the C.UTF-8 locale.
QProcessEnvironment NoDisplayEnvironment();

struct Outcome {
  int status;  // the exit status; -1: did not finish, -2: crashed
  std::string out, err;  // as their reader sees them: UTF-8, lines ended by LF
  std::string outBytes;  // standard output as written (JSON is UTF-8 anywhere)
};

// Whether the command line speaks Chinese to the tests: on Windows under
// code page 936; on Linux never, the tests running it under C.UTF-8.
bool ChineseHere();

// A text of the command line's own as it says it to the tests: `english`,
// or `chinese` where it speaks Chinese, in the code page of the pipe it is
// read from.
std::string Said(std::string_view english, std::string_view chinese);

// Runs the program with `arguments` to its end. Its standard output goes to
// the file `standardOutput` when one is named.
Outcome Tessarine(const QStringList& arguments, const QString& standardOutput = {},
                  const QProcessEnvironment& environment = NoDisplayEnvironment());

// Runs the program the same way with `input` on its standard input.
Outcome TessarineReading(const QByteArray& input, const QStringList& arguments);

// Runs `program` the same way: one that runs the program in turn, say.
Outcome Run(const QString& program, const QStringList& arguments, const QString& standardOutput = {},
            const QProcessEnvironment& environment = NoDisplayEnvironment());

}  // namespace tessarine::testing
