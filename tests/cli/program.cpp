#include "tests/cli/program.h"

#include <QProcess>

#include "cli/console.h"
#include "tests/support/fixtures.h"

namespace tessarine::testing {

namespace {

// The program's output as its reader sees it. On Windows the program writes
// to a pipe in the ANSI code page, with CR LF line ends.
std::string Shown(const QByteArray& output) {
#ifdef _WIN32
  return QString::fromLocal8Bit(output).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString();
#else
  return output.toStdString();
#endif
}

Outcome RunReading(const QString& program, const QStringList& arguments, const QString& standardOutput,
                   const QProcessEnvironment& environment, const QByteArray& input) {
  QProcess process;
  if (!standardOutput.isEmpty()) process.setStandardOutputFile(standardOutput);
  process.setProcessEnvironment(environment);
  // A loaded Wine now and then fails to start a program at all, which no
  // test here is about: such a start, and only such, is tried once more.
  for (int attempt = 1;; ++attempt) {
    process.start(program, arguments);
    if (process.waitForStarted(60000) || process.error() != QProcess::FailedToStart || attempt == 2) break;
  }
  process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(60000)) {
    return {-1, "", "did not finish: " + process.errorString().toStdString(), ""};
  }
  if (process.exitStatus() != QProcess::NormalExit) return {-2, "", "crashed", ""};
  const QByteArray out = process.readAllStandardOutput();
  return {process.exitCode(), Shown(out), Shown(process.readAllStandardError()), out.toStdString()};
}

}  // namespace

bool ChineseHere() {
#ifdef _WIN32
  return MessageLanguage() == Language::kChinese;
#else
  return false;
#endif
}

std::string Said(std::string_view english, std::string_view chinese) {
  return ChineseHere() ? AsRedirected(chinese) : std::string(english);
}

QProcessEnvironment NoDisplayEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("QT_QPA_PLATFORM", "no-such-platform");
  // The command line words its messages in the locale's language: the
  // tests expect English, whatever the machine's locale.
  environment.insert("LC_ALL", "C.UTF-8");
  return environment;
}

Outcome Tessarine(const QStringList& arguments, const QString& standardOutput,
                  const QProcessEnvironment& environment) {
  return Run(TESSARINE_PROGRAM, arguments, standardOutput, environment);
}

Outcome TessarineReading(const QByteArray& input, const QStringList& arguments) {
  return RunReading(TESSARINE_PROGRAM, arguments, {}, NoDisplayEnvironment(), input);
}

Outcome Run(const QString& program, const QStringList& arguments, const QString& standardOutput,
            const QProcessEnvironment& environment) {
  return RunReading(program, arguments, standardOutput, environment, {});
}

}  // namespace tessarine::testing
