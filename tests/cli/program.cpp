#include "tests/cli/program.h"

#include <QProcess>

namespace tessarine::testing {

QProcessEnvironment NoDisplayEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("QT_QPA_PLATFORM", "no-such-platform");
  return environment;
}

Outcome Tessarine(const QStringList& arguments, const QString& standardOutput,
                  const QProcessEnvironment& environment) {
  QProcess process;
  if (!standardOutput.isEmpty()) process.setStandardOutputFile(standardOutput);
  process.setProcessEnvironment(environment);
  process.start(TESSARINE_PROGRAM, arguments);
  process.closeWriteChannel();
  if (!process.waitForFinished(60000)) return {-1, "", "did not finish"};
  if (process.exitStatus() != QProcess::NormalExit) return {-2, "", "crashed"};
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

}  // namespace tessarine::testing
