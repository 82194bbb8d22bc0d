// Modal message boxes: the logic's messages, and the report of an error that
// a handler of the window did not deal with.
#pragma once

#include <QString>
#include <exception>
#include <string_view>

#include "merge/services.h"

namespace tessarine {

// "Error" and "Information" boxes with one OK button, centred on the screen.
class BoxMessages final : public MessageSink {
 public:
  void ShowError(std::string_view text, std::string_view path, std::string_view reason) override;
  void ShowInformation(std::string_view text, std::string_view path,
                       std::string_view reason) override;
};

// The text of the error report: `what`, with a full stop added when its last
// byte sorts after '.'.
QString ErrorReportText(std::string_view what);

// The error report: a "Tessarine" box with the critical icon.
void ShowErrorReport(std::string_view what);

// Runs a handler's `work`; an error it lets through is reported and the
// program goes on.
template <typename Work>
void ReportingErrors(Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    ShowErrorReport(e.what());
  }
}

}  // namespace tessarine
