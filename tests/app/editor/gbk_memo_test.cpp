#include "app/editor/gbk_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "merge/reason.h"

#include <random>

namespace tessarine {
namespace {

// One key press: a key with modifiers, or text as a key event delivers it.
struct Key {
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  QString text;
};

Key Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return {key, modifiers, {}}; }
Key Type(const char* utf8) { return {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(utf8)}; }

void Send(QWidget& widget, const Key& key) {
  // Key code 0 with text is how an input method's plain key events arrive.
  const int code = key.key == Qt::Key_unknown ? 0 : key.key;
  QKeyEvent press(QEvent::KeyPress, code, key.modifiers, key.text);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, code, key.modifiers, key.text);
  QApplication::sendEvent(&widget, &release);
}

void SendAll(QWidget& widget, const std::vector<Key>& keys) {
  for (const Key& key : keys) Send(widget, key);
}

class GbkMemoTest : public ::testing::Test {
 protected:
  GbkMemoTest() { memo_.resize(320, 200); }
  GbkMemo memo_;
};

struct Awkward {
  const char* name;
  std::string bytes;
};

const Awkward kAwkward[] = {
    {"empty", ""},
    {"invalid GBK", "\x81\x30\xFE\x7F\xA1"},
    {"lone lead byte at the end", "ab\x81"},
    {"NUL", std::string("a\0b", 3)},
    {"CR", "a\rb\r"},
    {"LF", "a\nb\n"},
    {"CR LF", "a\r\nb\r\n"},
    {"LF CR", "a\n\rb"},
    {"lead byte before CR LF", "\xB0\r\n"},
    {"0x1A", "\x1A"},
    {"0x80", "x\x80y"},
    {"0xFF", "\xFF\xFF"},
    {"Chinese", "<NSRMC>\xD6\xD0\xCE\xC4</NSRMC>\r\n"},
};

TEST_F(GbkMemoTest, AwkwardBytesComeBackUnchanged) {
  for (const Awkward& awkward : kAwkward) {
    SCOPED_TRACE(awkward.name);
    memo_.SetBytes(awkward.bytes);
    memo_.grab();
    EXPECT_EQ(memo_.Bytes(), awkward.bytes);

    memo_.ClearBytes();
    for (const char byte : awkward.bytes) memo_.AppendBytes(std::string_view(&byte, 1));
    EXPECT_EQ(memo_.Bytes(), awkward.bytes) << "appended byte by byte";
  }
}

TEST_F(GbkMemoTest, RandomBytesComeBackUnchanged) {
  const char likely[] = {'\r', '\n', '\x81', '\xFE', '\x80', '\xFF', '\0', '\x1A', 'a', '\xD6', '\x40'};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::uniform_int_distribution<std::size_t> length(0, 48);
  for (int round = 0; round < 400; ++round) {
    std::string bytes(length(random), '\0');
    for (char& byte : bytes) {
      byte = random() % 2 ? likely[random() % sizeof likely] : static_cast<char>(anyByte(random));
    }
    memo_.SetBytes(bytes);
    ASSERT_EQ(memo_.Bytes(), bytes) << "round " << round << " set";
    memo_.ClearBytes();
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t piece = std::min(bytes.size() - at, std::size_t(1 + random() % 5));
      memo_.AppendBytes(std::string_view(bytes).substr(at, piece));
      at += piece;
    }
    ASSERT_EQ(memo_.Bytes(), bytes) << "round " << round << " appended";
  }
}

TEST_F(GbkMemoTest, KeysEditTheBytes) {
  struct Case {
    const char* name;
    std::string before;
    std::vector<Key> keys;
    std::string after;
  };
  const Key toEnd = Press(Qt::Key_End, Qt::ControlModifier);
  const Case cases[] = {
      {"ASCII typed at the end", "ab", {toEnd, Type("c"), Type("d")}, "abcd"},
      {"Chinese typed", "", {Type("中"), Type("文")}, "\xD6\xD0\xCE\xC4"},
      {"Enter gives CR LF", "ab", {Press(Qt::Key_End), Press(Qt::Key_Return)}, "ab\r\n"},
      {"Backspace removes a GBK pair", "a\xD6\xD0", {toEnd, Press(Qt::Key_Backspace)}, "a"},
      {"Backspace after CR LF joins the lines", "a\r\nb", {Press(Qt::Key_Down), Press(Qt::Key_Home), Press(Qt::Key_Backspace)}, "ab"},
      {"Delete removes a CR LF pair", "a\r\nb", {Press(Qt::Key_End), Press(Qt::Key_Delete)}, "ab"},
      {"Delete removes an invalid pair", "\x81\x30x", {Press(Qt::Key_Delete)}, "x"},
      {"Right steps over a pair", "\xD6\xD0z", {Press(Qt::Key_Right), Type("y")}, "\xD6\xD0yz"},
      {"Ctrl+Right goes to the next word", "<Record FPDM=\"1\"/>",
       {Press(Qt::Key_Right, Qt::ControlModifier), Press(Qt::Key_Right, Qt::ControlModifier), Type("|")},
       "<Record |FPDM=\"1\"/>"},
      {"Ctrl+Left goes to the start of the word", "ab \xD6\xD0\xCE\xC4x",
       {toEnd, Press(Qt::Key_Left, Qt::ControlModifier), Type("|")}, "ab |\xD6\xD0\xCE\xC4x"},
      {"Ctrl+Shift+Left selects the word", "one two",
       {toEnd, Press(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier), Type("2")}, "one 2"},
      {"typing replaces the selection", "abcd",
       {Press(Qt::Key_Right), Press(Qt::Key_Right, Qt::ShiftModifier), Press(Qt::Key_Right, Qt::ShiftModifier), Type("X")},
       "aXd"},
      {"select all and delete", "\x81\r\n\xFF", {Press(Qt::Key_A, Qt::ControlModifier), Press(Qt::Key_Delete)}, ""},
      {"Up keeps the column", "abc\r\nabc", {toEnd, Press(Qt::Key_Up), Type("!")}, "abc!\r\nabc"},
      {"untouched bytes stay", "\x80\xFF\x81", {toEnd, Type("a")}, "\x80\xFF\x81" "a"},
      {"Tab types nothing", "ab", {Press(Qt::Key_Tab, Qt::NoModifier)}, "ab"},
      {"undo takes back what was typed", "\x81", {toEnd, Type("x"), Type("y"), Press(Qt::Key_Z, Qt::ControlModifier)}, "\x81"},
      {"undo brings back deleted bytes", "\x81\x30\r\xFF",
       {Press(Qt::Key_A, Qt::ControlModifier), Press(Qt::Key_Delete), Press(Qt::Key_Z, Qt::ControlModifier)}, "\x81\x30\r\xFF"},
      {"redo", "a", {Type("b"), Press(Qt::Key_Z, Qt::ControlModifier), Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier)}, "ba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo_.SetBytes(c.before);
    SendAll(memo_, c.keys);
    EXPECT_EQ(memo_.Bytes(), c.after);
  }
}

void SendMouse(QWidget& viewport, QEvent::Type type, QPointF point, Qt::MouseButtons buttons) {
  QMouseEvent event(type, point, viewport.mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&viewport, &event);
}

TEST_F(GbkMemoTest, MousePlacesCaretAndDragSelects) {
  memo_.SetBytes("abc\r\n\xD6\xD0yz\r\nlast");
  QWidget& viewport = *memo_.viewport();
  const qreal lineHeight = QFontMetricsF(memo_.font()).lineSpacing();
  const QPointF secondRowEnd(viewport.width() - 1, lineHeight * 1.5);
  SendMouse(viewport, QEvent::MouseButtonPress, secondRowEnd, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseButtonRelease, secondRowEnd, Qt::NoButton);
  Send(memo_, Type("!"));
  EXPECT_EQ(memo_.Bytes(), "abc\r\n\xD6\xD0yz!\r\nlast");

  SendMouse(viewport, QEvent::MouseButtonPress, QPointF(0, lineHeight / 2), Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseMove, secondRowEnd, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseButtonRelease, secondRowEnd, Qt::NoButton);
  Send(memo_, Type("Q"));
  EXPECT_EQ(memo_.Bytes(), "Q\r\nlast");
}

TEST_F(GbkMemoTest, InputMethodCommitIsTyped) {
  QInputMethodEvent event;
  event.setCommitString(QString::fromUtf8("税务"));
  QApplication::sendEvent(&memo_, &event);
  EXPECT_EQ(memo_.Bytes(), "\xCB\xB0\xCE\xF1");
}

TEST_F(GbkMemoTest, UnencodableCharacterIsReportedWithItsPlace) {
  SendAll(memo_, {Type("a"), Press(Qt::Key_Return), Type("b"), Type("😀")});
  try {
    memo_.Bytes();
    FAIL() << "no exception";
  } catch (const ReasonError& error) {
    EXPECT_EQ(error.GetReason(), Reason(UnencodableCharacter{U'😀', 2, 2}));
  }
  Send(memo_, Press(Qt::Key_Backspace));
  EXPECT_EQ(memo_.Bytes(), "a\r\nb");
}

TEST_F(GbkMemoTest, ClipboardCarriesText) {
  memo_.SetBytes("ab\xD6\xD0");
  SendAll(memo_, {Press(Qt::Key_A, Qt::ControlModifier), Press(Qt::Key_X, Qt::ControlModifier)});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("ab中"));
  EXPECT_EQ(memo_.Bytes(), "");

  QGuiApplication::clipboard()->setText(QString::fromUtf8("x\ny\r\nz\r中"));
  Send(memo_, Press(Qt::Key_V, Qt::ControlModifier));
  EXPECT_EQ(memo_.Bytes(), "x\r\ny\r\nz\r\n\xD6\xD0");
}

TEST(GbkMemoFocus, TabMovesToTheNextWidget) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* memo = new GbkMemo;
  auto* next = new QLineEdit;
  layout->addWidget(memo);
  layout->addWidget(next);
  window.show();
  QApplication::setActiveWindow(&window);
  memo->setFocus();
  ASSERT_TRUE(memo->hasFocus());
  Send(*memo, Press(Qt::Key_Tab));
  EXPECT_TRUE(next->hasFocus());
  EXPECT_EQ(memo->Bytes(), "");
}

TEST_F(GbkMemoTest, TwentyMebibyteLineTakesTyping) {
  std::string line;
  const std::string unit = "<a>\xD6\xD0";
  while (line.size() < (20u << 20)) line += unit;
  memo_.SetBytes(line);
  memo_.grab();
  SendAll(memo_, {Press(Qt::Key_End, Qt::ControlModifier), Type("X")});
  EXPECT_EQ(memo_.Bytes(), line + "X");

  memo_.SetBytes(line);
  SendAll(memo_, {Press(Qt::Key_PageDown), Press(Qt::Key_PageDown), Type("中")});
  memo_.grab();
  const std::string typed = memo_.Bytes();
  ASSERT_EQ(typed.size(), line.size() + 2);
  const std::size_t at = std::mismatch(line.begin(), line.end(), typed.begin()).first - line.begin();
  EXPECT_GT(at, 0u);
  EXPECT_EQ(typed.substr(at, 2), "\xD6\xD0");
  EXPECT_EQ(typed.substr(0, at) + typed.substr(at + 2), line);
}

}  // namespace
}  // namespace tessarine
