// Project1: the program's start. With arguments it is the command line,
// which needs no display; without, it opens the main window.
#include <QCoreApplication>

#include "cli/command_line.h"

#ifdef TESSARINE_WITH_WINDOW
#include <QApplication>

#include "app/chinese.h"
#include "app/form1.h"
#endif

namespace {

#ifdef TESSARINE_WITH_WINDOW
int RunWindow(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessarine"));
  QApplication::setApplicationVersion(TESSARINE_VERSION);
  tessarine::InstallQtChineseTranslation(application);
  tessarine::TForm1 form1;
  form1.show();
  return QApplication::exec();
}
#endif

int RunCommandLine(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationVersion(TESSARINE_VERSION);
  return tessarine::RunCommandLine();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef TESSARINE_WITH_WINDOW
  if (argc <= 1) return RunWindow(argc, argv);
#endif
  return RunCommandLine(argc, argv);
}
