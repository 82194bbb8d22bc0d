// Project1: the program's start. With arguments it is the command line,
// which needs no display; without, it opens the main window.
#include <QCoreApplication>

#include "cli/command_line.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationVersion(TESSARINE_VERSION);
  return tessarine::RunCommandLine();
}
