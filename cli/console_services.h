// The editor and message services for the command line: the editor is a
// byte buffer in memory, and messages go to standard error.
#pragma once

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
  void Save(const std::string& path) override;

 private:
  std::string text_;
};

// Writes "PATH: TEXT (REASON)" lines to `stream`, as WriteConsoleText does.
class ConsoleMessages : public MessageSink {
 public:
  explicit ConsoleMessages(std::FILE* stream) : stream_(stream) {}
  void ShowError(std::string_view text, std::string_view path, std::string_view reason) override;
  void ShowInformation(std::string_view text, std::string_view path,
                       std::string_view reason) override;

 private:
  std::FILE* stream_;
};

}  // namespace tessarine
