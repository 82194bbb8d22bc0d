// Prints the text on the X clipboard, in UTF-8, as any other program on the
// desktop gets it: the scenarios read what the window copied.
#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
  return std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout) ==
                 static_cast<std::size_t>(text.size())
             ? 0
             : 1;
}
