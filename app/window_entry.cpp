#include "app/window_entry.h"

#include <QApplication>

#include "app/chinese.h"
#include "app/form1.h"

extern "C" Q_DECL_EXPORT int TessarineRunWindow(int* argc, char** argv) {
  // Checked by the compiler: the symbol has the type the program calls it by.
  [[maybe_unused]] constexpr tessarine::RunWindowFunction kChecked = &TessarineRunWindow;
  QApplication application(*argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessarine"));
  QApplication::setApplicationVersion(TESSARINE_VERSION);
  tessarine::InstallQtChineseTranslation(application);
  tessarine::TForm1 form1;
  form1.show();
  return QApplication::exec();
}
