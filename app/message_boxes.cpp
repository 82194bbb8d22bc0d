#include "app/message_boxes.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "app/chinese.h"

namespace tessarine {

namespace {

// Without a parent the box is centred on the screen; exec() makes it modal
// to the whole application, open dialogs included. The window or dialog
// beneath it is made active again when it closes: window managers may
// otherwise leave no window active, and key presses then go nowhere.
void ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
  QPointer<QWidget> beneath = QApplication::activeModalWidget();
  if (beneath == nullptr) beneath = QApplication::activeWindow();
  QMessageBox box(icon, caption, text, QMessageBox::Ok);
  // The button keeps its English caption whatever Qt's translation says.
  box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  box.exec();
  if (beneath != nullptr && beneath->isVisible()) beneath->activateWindow();
}

// The fixed text, then the file and why, when the logic says so.
QString MessageText(std::string_view text, std::string_view path, std::string_view reason) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (path.empty() && reason.empty()) return shown;
  shown += QStringLiteral("\n");
  if (!path.empty()) {
    shown += u'\n' + QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
  }
  if (!reason.empty()) {
    shown += u'\n' + ChineseReason(reason);
  }
  return shown;
}

}  // namespace

void BoxMessages::ShowError(std::string_view text, std::string_view path,
                            std::string_view reason) {
  ShowBox(QMessageBox::Critical, QStringLiteral("Error"), MessageText(text, path, reason));
}

void BoxMessages::ShowInformation(std::string_view text, std::string_view path,
                                  std::string_view reason) {
  ShowBox(QMessageBox::Information, QStringLiteral("Information"),
          MessageText(text, path, reason));
}

QString ErrorReportText(std::string_view what) {
  QString text = QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size()));
  if (!what.empty() && static_cast<unsigned char>(what.back()) > '.') text += u'.';
  return text;
}

void ShowErrorReport(std::string_view what) {
  ShowBox(QMessageBox::Critical, QStringLiteral("Tessarine"), ErrorReportText(what));
}

}  // namespace tessarine
