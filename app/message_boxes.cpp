#include "app/message_boxes.h"

#include <QApplication>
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

// The fixed text, then the file and why.
QString MessageText(const Message& message) {
  QString shown = QString::fromStdString(NoticeText(message));
  const QString reason = Chinese(message.reason);
  if (message.path.empty() && reason.isEmpty()) return shown;
  shown += QStringLiteral("\n");
  if (!message.path.empty()) shown += u'\n' + ShownFileName(message.path);
  if (!reason.isEmpty()) shown += u'\n' + reason;
  return shown;
}

}  // namespace

void BoxMessages::ShowError(const Message& message) {
  ShowBox(QMessageBox::Critical, QStringLiteral("Error"), MessageText(message));
}

void BoxMessages::ShowInformation(const Message& message) {
  ShowBox(QMessageBox::Information, QStringLiteral("Information"), MessageText(message));
}

QString WithReportFullStop(QString text) {
  // Chinese punctuation ends a sentence as the full stop does.
  static const QString kChineseEndings = QStringLiteral("。！？）");
  if (!text.isEmpty() && text.back() > u'.' && !kChineseEndings.contains(text.back())) text += u'.';
  return text;
}

void ShowErrorReport(const Reason& reason) {
  ShowBox(QMessageBox::Critical, QStringLiteral("Tessarine"), WithReportFullStop(Chinese(reason)));
}

}  // namespace tessarine
