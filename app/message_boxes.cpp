#include "app/message_boxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "app/chinese.h"
#include "crc/companion.h"

namespace tessarine {

namespace {

// Without a parent the box is centred on the screen; exec() makes it modal
// to the whole application, open dialogs included. The window or dialog
// beneath it is made active again when it closes: window managers may
// otherwise leave no window active, and key presses then go nowhere.
// Returns the button that closed the box.
QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
  QPointer<QWidget> beneath = QApplication::activeModalWidget();
  if (beneath == nullptr) beneath = QApplication::activeWindow();
  QMessageBox box(icon, caption, text, buttons);
  // The OK button keeps its English caption whatever Qt's translation says.
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setText(QStringLiteral("OK"));
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
  if (beneath != nullptr && beneath->isVisible()) beneath->activateWindow();
  return answer;
}

// The fixed text, then the file and why. A companion that cannot be written
// stops the save before either file is replaced: both are named as unsaved,
// lest the declaration be thought saved without it.
QString MessageText(const Message& message) {
  QString shown = QString::fromStdString(NoticeText(message));
  const QString reason = Chinese(message.reason);
  if (message.path.empty() && reason.isEmpty()) return shown;
  shown += QStringLiteral("\n");
  if (message.notice == Notice::kCrcSaveFailed && !message.path.empty()) {
    shown += QStringLiteral("\n申报文件和CRC文件都没有保存：\n%1\n%2")
                 .arg(ShownFileName(message.path), ShownFileName(CompanionPath(message.path)));
  } else if (!message.path.empty()) {
    shown += u'\n' + ShownFileName(message.path);
  }
  if (!reason.isEmpty()) shown += u'\n' + reason;
  return shown;
}

// One line of a batch's summary: the file, then what happened.
QString SummaryLine(const Message& message, bool report) {
  const QString reason = Chinese(message.reason);
  if (report) return reason;
  QString line = message.path.empty() ? QString() : ShownFileName(message.path) + QStringLiteral("：");
  line += QString::fromStdString(NoticeText(message));
  if (!reason.isEmpty()) line += u' ' + reason;
  return line;
}

}  // namespace

void BoxMessages::ShowError(const Message& message) { Show({true, false, message}); }

void BoxMessages::ShowInformation(const Message& message) { Show({false, false, message}); }

void BoxMessages::ShowReport(const Reason& reason) { Show({true, true, Message{.reason = reason}}); }

void BoxMessages::Show(Held held) {
  if (batching_) {
    held_.push_back(std::move(held));
  } else if (held.report) {
    ShowErrorReport(held.message.reason);
  } else if (held.error) {
    ShowBox(QMessageBox::Critical, QStringLiteral("Error"), MessageText(held.message));
  } else {
    ShowBox(QMessageBox::Information, QStringLiteral("Information"), MessageText(held.message));
  }
}

void BoxMessages::EndBatch() {
  batching_ = false;
  std::vector<Held> held = std::move(held_);
  held_.clear();
  if (held.size() == 1) return Show(std::move(held.front()));
  if (held.empty()) return;
  QStringList lines;
  bool anyError = false;
  for (const Held& one : held) {
    lines << SummaryLine(one.message, one.report);
    anyError = anyError || one.error;
  }
  const QString text = QStringLiteral("打开文件时有 %1 条提示：\n\n").arg(held.size()) + lines.join(u'\n');
  if (anyError) {
    ShowBox(QMessageBox::Critical, QStringLiteral("Error"), text);
  } else {
    ShowBox(QMessageBox::Information, QStringLiteral("Information"), text);
  }
}

bool AskToSaveAnyway(const QStringList& findings) {
  const QString text = QStringLiteral("编辑器中的申报文件没有通过检查：\n\n") + findings.join(u'\n') +
                       QStringLiteral("\n\n仍要保存吗？");
  return ShowBox(QMessageBox::Warning, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::No) == QMessageBox::Yes;
}

bool AskToSaveUnderName(const QString& declaration, const QString& companion) {
  const QString text = QStringLiteral("文件名不以JK.XML结尾，CRC文件可能会替换其他文件：\n\n申报文件：%1\nCRC文件：%2\n\n仍要保存吗？")
                           .arg(declaration, companion);
  return ShowBox(QMessageBox::Warning, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::No) == QMessageBox::Yes;
}

bool AskToReplace(const QString& name, const QString& caption) {
  const QString text = QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(name);
  return ShowBox(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

bool AskToDiscardUnsaved() {
  return ShowBox(QMessageBox::Warning, QStringLiteral("Confirm"),
                 QStringLiteral("编辑器中的内容尚未保存，新建后将会丢失。\n\n仍要新建吗？"),
                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void ShowUsageNotes(const QString& notes) {
  ShowBox(QMessageBox::Information, QStringLiteral("Information"), notes);
}

QString WithReportFullStop(QString text) {
  // Chinese punctuation ends a sentence as the full stop does.
  static const QString kChineseEndings = QStringLiteral("。！？）");
  if (!text.isEmpty() && text.back() > u'.' && !kChineseEndings.contains(text.back())) text += u'.';
  return text;
}

void ShowErrorReport(const Reason& reason) { ShowErrorReport(Chinese(reason)); }

void ShowErrorReport(const QString& text) {
  ShowBox(QMessageBox::Critical, QStringLiteral("Tessarine"), WithReportFullStop(text));
}

}  // namespace tessarine
