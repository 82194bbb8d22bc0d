/*
 * Supplies the tests with input and captures output. Declaration texts are built in memory,
 * written through ScratchDir with the product's own file functions and read back with ReadBytes.
 * The editor and message sink stand in for the user interface, keeping text and messages for later
 * comparison. Reasons and redirected text are worked out per platform, so expectations hold on
 * both.
 */
#include "tests/support/fixtures.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

#include "files/read.h"
#include "files/replace.h"

namespace tessarine::testing {

// RECORDCOUNT always agrees with the number of records given. The hex escapes are GBK bytes,
// matching the encoding the first line declares.
std::string MakeDeclaration(const DeclarationFields& fields) {
  const std::string& br = fields.lineBreak;
  std::string text = "<?xml version=\"1.0\" encoding=\"GBK\"?>" + br + "<Root>" + br +
                     "<TAXPAYER SWSBH=\"" + fields.taxpayer + "\" NSRMC=\"\xB9\xAB\xCB\xBE\">" + br +
                     "<SCHEMA NAME=\"" + fields.schema + "\" CHSNAME=\"\xC3\xFB\xB3\xC6\" SSSQ=\"" +
                     fields.period + "\" CRC=\"0\"/>" + br + "<Head RECORDCOUNT=\"" +
                     std::to_string(fields.records.size()) + "\" CJLX=\"1\"/>" + br + "<Records>" + br;
  for (const std::string& record : fields.records) {
    // The record goes in unescaped, which PaymentBook relies on to add attributes.
    text += "<Record FPDM=\"" + record + "\" MC=\"\xC9\xCC\xC6\xB7\"/>" + br;
  }
  return text + "</Records>" + br + "</TAXPAYER>" + br + "</Root>" + br;
}

std::string PaymentBook(std::string_view number, std::string_view amount) {
  // Closes the FPDM value early and leaves the last quote to MakeDeclaration: number 9 and amount
  // 1 give `FPDM="0" JKSHM="9" JE="1" MC=`.
  return "0\" JKSHM=\"" + std::string(number) + "\" JE=\"" + std::string(amount);
}

ScratchDir::ScratchDir() {
  if (!dir_.isValid()) throw std::runtime_error("cannot make a scratch folder");
}

std::string ScratchDir::Path(std::string_view name) const {
  // An empty name gives the folder itself with a trailing slash.
  return QFile::encodeName(dir_.path()).toStdString() + "/" + std::string(name);
}

std::string ScratchDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = Path(name);
  WriteWholeFile(path, bytes);
  return path;
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  // Hidden files are listed too, so a leftover whose name starts with a dot shows up; subfolders
  // do not.
  for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
    names.push_back(QFile::encodeName(name).toStdString());
  }
  return names;
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

#ifdef _WIN32
std::string MissingFileReason() { return qt_error_string(ERROR_FILE_NOT_FOUND).toStdString(); }
std::string MissingFolderReason() { return qt_error_string(ERROR_PATH_NOT_FOUND).toStdString(); }
std::string AsRedirected(std::string_view text) {
  // The round trip through the ANSI code page loses the same characters the redirected output
  // would.
  return QString::fromLocal8Bit(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLocal8Bit())
      .toStdString();
}
#else
std::string MissingFileReason() { return qt_error_string(ENOENT).toStdString(); }
std::string MissingFolderReason() { return MissingFileReason(); }
std::string AsRedirected(std::string_view text) { return std::string(text); }
#endif

std::string TextOf(Notice notice, std::uint64_t count) { return NoticeText(Message{notice, {}, {}, count}); }

void MemoryEditor::AddLine(std::string_view line) {
  text_ += line;
  text_ += "\r\n";
}

void RecordingMessages::ShowError(const Message& message) {
  // The wording is fixed when the message is shown, with `true` marking an error.
  shown.push_back({true, NoticeText(message), message.path, English(message.reason), message});
}

void RecordingMessages::ShowInformation(const Message& message) {
  shown.push_back({false, NoticeText(message), message.path, English(message.reason), message});
}

}  // namespace tessarine::testing
