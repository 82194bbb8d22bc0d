#include "app/window_entry.h"

#include <QApplication>

#include "app/chinese.h"
#include "app/form1.h"

extern "C" Q_DECL_EXPORT int TessarineRunWindow(int* argc, char** argv, const char* const* files) {
  // Checked by the compiler: the symbol has the type the program calls it by.
  [[maybe_unused]] constexpr tessarine::RunWindowFunction kChecked = &TessarineRunWindow;
  QApplication application(*argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessarine"));
  QApplication::setApplicationVersion(TESSARINE_VERSION);
  tessarine::InstallQtChineseTranslation(application);
  tessarine::TForm1 form1;
  form1.show();
  QStringList opened;
  for (const char* const* file = files; *file != nullptr; ++file) opened << QString::fromUtf8(*file);
  // Once the window is on the screen, so that its messages stand over it.
  if (!opened.isEmpty()) QMetaObject::invokeMethod(&form1, [&] { form1.OpenFiles(opened); }, Qt::QueuedConnection);
  return QApplication::exec();
}
