// The two narrow services through which the declaration logic reaches the
// editor and the message boxes of whichever front end drives it.
#pragma once

#include <string>
#include <string_view>

#include "merge/messages.h"

namespace tessarine {

// The text of the editor. Declaration text is GBK bytes and goes in and out
// unchanged; the user may edit it between commands.
class EditorText {
 public:
  virtual ~EditorText() = default;

  // The editor's whole text, byte for byte, without a copy: valid until the
  // text changes. Throws when the text holds something that cannot be
  // written as bytes (a character typed by the user that GBK cannot encode),
  // naming where it is.
  virtual std::string_view GetText() const = 0;
  // Replaces the whole text; no conversion. Work asked to stop (files/stop.h)
  // may throw WorkStopped instead, before the text changes; so may Clear.
  virtual void SetText(std::string_view text) = 0;
  virtual void Clear() = 0;
  // Appends `line` and CR LF.
  virtual void AddLine(std::string_view line) = 0;
};

// Modal messages: each shows the message's fixed text, the file it names and
// its reason, worded in the front end's language.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowError(const Message& message) = 0;
  virtual void ShowInformation(const Message& message) = 0;
};

}  // namespace tessarine
