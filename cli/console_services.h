// The editor and message services for the command line: the editor is a
// byte buffer in memory, and messages go to standard error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "merge/services.h"

namespace tessarine {

class ConsoleEditor : public EditorText {
 public:
  std::string_view GetText() const override { return text_; }
  void SetText(std::string_view text) override;
  void Clear() override { text_.clear(); }
  void AddLine(std::string_view line) override;

 private:
  std::string text_;
};

// Writes "PATH: TEXT (REASON)" lines to `stream`, as WriteConsoleText does,
// the text and the reason in the user's language (NoticeWording,
// ReasonWording); a warning reads "PATH: warning: TEXT".
class ConsoleMessages : public MessageSink {
 public:
  explicit ConsoleMessages(std::FILE* stream) : stream_(stream) {}
  void ShowError(const Message& message) override;
  void ShowInformation(const Message& message) override;

  // Whether a message said that a file could not be read or written: trouble
  // for the exit status, as against a file refused for what it holds.
  bool ReportedFileFault() const { return reportedFileFault_; }
  // The records merged before that the warnings said were left out.
  std::uint64_t SkippedRecords() const { return skippedRecords_; }

 private:
  void Write(const Message& message, bool warning);

  std::FILE* stream_;
  bool reportedFileFault_ = false;
  std::uint64_t skippedRecords_ = 0;
};

}  // namespace tessarine
