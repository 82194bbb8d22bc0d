#include "app/window_entry.h"

#include <QApplication>

#include "app/chinese.h"
#include "app/form1.h"

namespace {

// Qt's own warnings on Windows mix code pages ("COM error 0x57
// (ÎÞÐ§²ÎÊý¡£)": the system's Chinese read as Latin-1 inside Qt, which no
// conversion after it can mend) and tell the user nothing that the window
// does not: they are not shown. Elsewhere they come as Qt writes them.
void InstallQtMessageHandler() {
#ifdef Q_OS_WIN
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
#endif
}

}  // namespace

extern "C" Q_DECL_EXPORT int TessarineRunWindow(int* argc, char** argv, const char* const* files) {
  // Checked by the compiler: the symbol has the type the program calls it by.
  [[maybe_unused]] constexpr tessarine::RunWindowFunction kChecked = &TessarineRunWindow;
  InstallQtMessageHandler();
  QApplication application(*argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessarine"));
  QApplication::setApplicationVersion(TESSARINE_VERSION);
  tessarine::InstallQtChineseTranslation(application);
  tessarine::TForm1 form1;
  form1.show();
  std::vector<std::string> opened;
  for (const char* const* file = files; *file != nullptr; ++file) opened.emplace_back(*file);
  // Once the window is on the screen, so that its messages stand over it.
  if (!opened.empty()) QMetaObject::invokeMethod(&form1, [&] { form1.OpenGivenNames(opened); }, Qt::QueuedConnection);
  return QApplication::exec();
}
