// What the tests share: a scratch folder, files with given bytes, small
// declarations, and a message sink that records what it is shown.
#pragma once

#include <QTemporaryDir>
#include <string>
#include <string_view>
#include <vector>

#include "merge/services.h"

namespace tessarine::testing {

// A declaration with the given keys and one "<Record .../>" line per record,
// CR LF line breaks, ASCII and GBK bytes.
struct DeclarationFields {
  std::string taxpayer = "123456789012345";
  std::string schema = "HGJKS";
  std::string period = "201901";
  std::vector<std::string> records = {"1", "2"};
  std::string lineBreak = "\r\n";
};
std::string MakeDeclaration(const DeclarationFields& fields);
// A record of DeclarationFields that declares the customs payment book
// `number` (JKSHM) with the amount `amount` (JE).
std::string PaymentBook(std::string_view number, std::string_view amount);

// A scratch folder removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  // The local path of `name` inside the folder.
  std::string Path(std::string_view name) const;
  // Writes `bytes` to `name` and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // The file names in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  QTemporaryDir dir_;
};

std::string ReadBytes(const std::string& path);

// The system's reason, as file errors carry it, for a file that does not
// exist and for a path in a folder that does not exist. Linux gives
// strerror's text for both; Windows has a message of its own for each.
std::string MissingFileReason();
std::string MissingFolderReason();

// A fixed message text (UTF-8) as a reader of the command line's redirected
// output sees it: on Windows the output is in the ANSI code page, which may
// lack the text's Chinese characters ("?" in their place).
std::string AsRedirected(std::string_view text);

// A notice's fixed text.
std::string TextOf(Notice notice, std::uint64_t count = 0);

// A message as a test looks at it: its text, file and reason as the command
// line words them, and the message itself.
struct ShownMessage {
  bool error;
  std::string text;
  std::string path;
  std::string reason;
  Message message;
};

// An editor that is a string of bytes.
class MemoryEditor : public EditorText {
 public:
  std::string_view GetText() const override { return text_; }
  void SetText(std::string_view text) override { text_ = text; }
  void Clear() override { text_.clear(); }
  void AddLine(std::string_view line) override;

 private:
  std::string text_;
};

class RecordingMessages : public MessageSink {
 public:
  void ShowError(const Message& message) override;
  void ShowInformation(const Message& message) override;
  std::vector<ShownMessage> shown;
};

}  // namespace tessarine::testing
