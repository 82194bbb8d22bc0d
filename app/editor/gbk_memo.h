// The multi-line editor for declaration text. It holds GBK bytes and gives
// back exactly the bytes it was given, whatever they are, until the user
// edits them; long lines stay fast to show and edit.
#pragma once

#include <QAbstractScrollArea>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessarine {

// A character typed into the editor that GBK cannot encode; what() says
// which character and where (line and column).
class UnencodableText : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GbkMemo : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit GbkMemo(QWidget* parent = nullptr);
  ~GbkMemo() override;

  // Replaces the whole text with `bytes`.
  void SetBytes(std::string bytes);
  // Appends `bytes` at the end of the text.
  void AppendBytes(std::string_view bytes);
  // Makes the text empty.
  void ClearBytes();
  // The whole text as bytes. Throws UnencodableText when the user typed a
  // character that GBK cannot encode.
  std::string Bytes() const;
};

}  // namespace tessarine
