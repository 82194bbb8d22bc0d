#include "app/message_boxes.h"

#include <QFile>
#include <QMessageBox>

namespace tessarine {

namespace {

// Without a parent the box is centred on the screen; exec() makes it modal
// to the whole application, open dialogs included.
void ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok);
  box.exec();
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
    shown += u'\n' + QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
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
