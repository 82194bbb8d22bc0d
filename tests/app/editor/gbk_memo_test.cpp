/*
 * Drives the editor widget as a user would, with key, mouse, input method and context menu events,
 * and judges it mainly by the bytes it gives back. What is selected is read through the clipboard,
 * and where the caret stands through the input method query. Events are sent synchronously, so
 * results can be checked on the next line. A dialog or menu holds up the call that opens it, so a
 * test arranges the answer on a timer before it sends the key or event.
 */
#include "app/editor/gbk_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "merge/reason.h"

namespace tessarine {
namespace {

// One key press: a key with modifiers, or text as a key event delivers it.
struct Key {
  // Key_unknown marks a press that carries only text; Send turns it into key code 0.
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  QString text;
};

Key Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return {key, modifiers, {}}; }
Key Type(const char* utf8) { return {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(utf8)}; }

// Sends the release as well as the press, both straight to the widget, so it needs neither focus
// nor a shown window.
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
  // A fixed size gives the tests on paging, scrolling and mouse points a known viewport to work
  // in.
  GbkMemoTest() { memo_.resize(320, 200); }
  GbkMemo memo_;
};

// `bytes` is a std::string so that a case can hold a NUL; that case gives its length of 3, as a
// plain literal would end at the NUL.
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
    // Grabbing paints the widget, so the drawing code meets these bytes too.
    memo_.grab();
    EXPECT_EQ(memo_.Bytes(), awkward.bytes);

    memo_.SetBytes({});
    // Appending single bytes parts each pair and each CR LF between two calls, and the editor must
    // still give back the same text.
    for (const char byte : awkward.bytes) memo_.AppendBytes(std::string_view(&byte, 1));
    EXPECT_EQ(memo_.Bytes(), awkward.bytes) << "appended byte by byte";
  }
}

// The window lets go of the text replaced on the worker that set the new one.
TEST_F(GbkMemoTest, SetPreparedGivesBackTheTextItReplaces) {
  memo_.SetBytes("old\r\ntext");
  // Prepare makes the new document apart from the one shown; SetPrepared then puts it in and hands
  // the old one back to the caller.
  const GbkDocument replaced = memo_.SetPrepared(memo_.Prepare("new"));
  EXPECT_EQ(replaced.Text(), "old\r\ntext");
  EXPECT_EQ(memo_.Bytes(), "new");
}

TEST_F(GbkMemoTest, RandomBytesComeBackUnchanged) {
  // Half the bytes come from this list, so that lead bytes, breaks and NUL meet each other far
  // more often than evenly drawn bytes would.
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
    memo_.SetBytes({});
    for (std::size_t at = 0; at < bytes.size();) {
      // Pieces of 1 to 5 bytes, cut to what is left, so the joins fall at changing places within
      // pairs and breaks.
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
  // Each case starts with the caret at the start of the text, which is why some press End first.
  // One Ctrl+Z takes back both "x" and "y", as typing in one go is one step. Two Ctrl+Right end at
  // 8 in "<Record FPDM", so the blank is passed along with the word before it.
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
      {"Ctrl+Y redoes", "a", {Type("b"), Press(Qt::Key_Z, Qt::ControlModifier), Press(Qt::Key_Y, Qt::ControlModifier)}, "ba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo_.SetBytes(c.before);
    SendAll(memo_, c.keys);
    EXPECT_EQ(memo_.Bytes(), c.after);
  }
}

// `buttons` is what is held down once the event has happened: the left button for a press or a
// drag, none for a release. `point` is in the viewport's coordinates.
void SendMouse(QWidget& viewport, QEvent::Type type, QPointF point, Qt::MouseButtons buttons, quint64 time = 0) {
  QMouseEvent event(type, point, viewport.mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
  // An event built by hand has no time of its own; this one tells how close together the clicks
  // are.
  event.setTimestamp(time);
  QApplication::sendEvent(&viewport, &event);
}

// Clicks `count` times in quick succession, as Qt delivers them: the second
// press comes as a press and a double click, and a third as a press again.
void Clicks(QWidget& viewport, QPointF point, int count, quint64 time = 5000) {
  // Clicks start 100 ms apart, at 5000, 5100 and 5200 by default.
  for (int click = 0; click < count; ++click, time += 100) {
    SendMouse(viewport, QEvent::MouseButtonPress, point, Qt::LeftButton, time);
    if (click == 1) SendMouse(viewport, QEvent::MouseButtonDblClick, point, Qt::LeftButton, time);
    SendMouse(viewport, QEvent::MouseButtonRelease, point, Qt::NoButton, time);
  }
}

// The caret's place in the viewport.
QRect CaretInViewport(GbkMemo& memo) {
  const QWidget& widget = memo;  // where the query is public
  // The query answers in the widget's coordinates, while mouse events go to the viewport, so the
  // viewport's offset is taken off.
  return widget.inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(-memo.viewport()->pos());
}

// A point on the character after the caret, once `keys` have moved it.
QPointF CharacterAfter(GbkMemo& memo, const std::vector<Key>& keys) {
  SendAll(memo, keys);
  const QRect caret = CaretInViewport(memo);
  // Three pixels right of the caret is inside the next character, clear of the edge it shares with
  // the one before.
  return QPointF(caret.left() + 3, caret.center().y());
}

// What the selection is, as the clipboard gets it from Ctrl+C.
QString Copied(GbkMemo& memo) {
  // Cleared first, so that an earlier copy cannot pass for the selection when Ctrl+C copies
  // nothing.
  QGuiApplication::clipboard()->clear();
  Send(memo, Press(Qt::Key_C, Qt::ControlModifier));
  return QGuiApplication::clipboard()->text();
}

// Answers the next modal dialog of type `Dialog`, whenever it comes.
template <typename Dialog>
void WhenShown(std::function<void(Dialog*)> answer) {
  // Must be called before the event that opens the dialog, since that call returns only when the
  // dialog closes. The timer goes on firing in the dialog's own event loop.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    // Nothing is open yet, or a dialog of another type is; the timer tries again 5 ms later.
    if (dialog == nullptr) return;
    poll->stop();
    // The timer is running this very lambda, so it is deleted later and not on the spot. It is
    // stopped before the answer, which must be given only once.
    poll->deleteLater();
    answer(dialog);
  });
  poll->start(5);
}

// Answers the next search or line dialog with `value`; `title` gets its title.
void AnswerInput(const QVariant& value, QString* title = nullptr) {
  WhenShown<QInputDialog>([value, title](QInputDialog* dialog) {
    if (title != nullptr) *title = dialog->windowTitle();
    // An integer answers the line dialog and anything else the search dialog, so the type of
    // `value` must fit the dialog expected.
    if (value.typeId() == QMetaType::Int) {
      dialog->setIntValue(value.toInt());
    } else {
      dialog->setTextValue(value.toString());
    }
    dialog->accept();
  });
}

TEST_F(GbkMemoTest, MousePlacesCaretAndDragSelects) {
  memo_.SetBytes("abc\r\n\xD6\xD0yz\r\nlast");
  QWidget& viewport = *memo_.viewport();
  const qreal lineHeight = QFontMetricsF(memo_.font()).lineSpacing();
  // One and a half line heights down is the middle of the second row, and the viewport's right
  // edge lies past its text, so the caret goes to the row's end.
  const QPointF secondRowEnd(viewport.width() - 1, lineHeight * 1.5);
  SendMouse(viewport, QEvent::MouseButtonPress, secondRowEnd, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseButtonRelease, secondRowEnd, Qt::NoButton);
  Send(memo_, Type("!"));
  EXPECT_EQ(memo_.Bytes(), "abc\r\n\xD6\xD0yz!\r\nlast");

  // Dragging from the start of the first row to the end of the second selects both with the break
  // between, but not the second row's own break.
  SendMouse(viewport, QEvent::MouseButtonPress, QPointF(0, lineHeight / 2), Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseMove, secondRowEnd, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseButtonRelease, secondRowEnd, Qt::NoButton);
  Send(memo_, Type("Q"));
  EXPECT_EQ(memo_.Bytes(), "Q\r\nlast");
}

TEST_F(GbkMemoTest, DoubleClickSelectsAWordTripleClickALine) {
  struct Case {
    const char* name;
    std::vector<Key> toCharacter;
    int clicks;
    const char* selected;
  };
  const Key right = Press(Qt::Key_Right);
  const Key down = Press(Qt::Key_Down);
  // Nine steps right lead to offset 9, the "P" of FPDM1, so the word must reach back as well as
  // on. In the second line two steps pass "ab", and four more pass the Chinese characters to the
  // comma.
  const Case cases[] = {
      {"letters and digits", {right, right, right, right, right, right, right, right, right}, 2, "FPDM1"},
      {"a run of Chinese", {down, right, right}, 2, "名称中文"},
      {"letters next to Chinese", {down}, 2, "ab"},
      {"punctuation alone", {down, right, right, right, right, right, right}, 2, "，"},
      {"a line with its break", {right, right}, 3, "<Record FPDM1=\"x\"/>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo_.SetBytes("<Record FPDM1=\"x\"/>\r\nab\xC3\xFB\xB3\xC6\xD6\xD0\xCE\xC4\xA3\xACz\r\n");
    Clicks(*memo_.viewport(), CharacterAfter(memo_, c.toCharacter), c.clicks);
    EXPECT_EQ(Copied(memo_), QString::fromUtf8(c.selected));
  }
}

TEST_F(GbkMemoTest, DragAfterADoubleClickSelectsWholeWords) {
  memo_.SetBytes("one two three");
  // The caret stops at 5, before the "w" of "two", and then at 11, inside "three". Both points are
  // in mid-word, so a selection by characters would give another result.
  const QPointF two = CharacterAfter(memo_, {Press(Qt::Key_Right, Qt::ControlModifier), Press(Qt::Key_Right)});
  const QPointF three = CharacterAfter(memo_, {Press(Qt::Key_End), Press(Qt::Key_Left), Press(Qt::Key_Left)});
  QWidget& viewport = *memo_.viewport();
  Clicks(viewport, two, 1);
  // The second press is sent by hand, as Clicks would release the button and end the drag before
  // the move.
  SendMouse(viewport, QEvent::MouseButtonPress, two, Qt::LeftButton, 5100);
  SendMouse(viewport, QEvent::MouseButtonDblClick, two, Qt::LeftButton, 5100);
  SendMouse(viewport, QEvent::MouseMove, three, Qt::LeftButton, 5200);
  SendMouse(viewport, QEvent::MouseButtonRelease, three, Qt::NoButton, 5200);
  EXPECT_EQ(Copied(memo_), QStringLiteral("two three"));
}

TEST_F(GbkMemoTest, ContextMenuIsChineseWithFindAndGoToAndDeletes) {
  memo_.SetBytes("abc");
  SendAll(memo_, {Press(Qt::Key_Right), Press(Qt::Key_Right, Qt::ShiftModifier)});
  QStringList items;
  // The menu is expected to hold up sendEvent below until it closes, so this runs from the event
  // loop once the menu is up. It closes the menu even when the action was not found, or the test
  // would hang.
  QTimer::singleShot(0, [&items] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* remove = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      items << action->text();
      if (action->text() == QString::fromUtf8("删除")) remove = action;
    }
    menu->close();
    ASSERT_NE(remove, nullptr);
    remove->trigger();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), memo_.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(memo_.viewport(), &event);
  // Compares the order too, with separators left out. The selection is the "b" alone, so deleting
  // leaves "ac".
  EXPECT_EQ(items, QString::fromUtf8("撤销 重做 剪切 复制 粘贴 删除 全选 查找... 查找下一个 查找上一个 转到行...").split(u' '));
  EXPECT_EQ(memo_.Bytes(), "ac");
}

// Whether any pixel of the editor's picture has the reddish colour of its
// marks for control bytes.
bool ShowsMarks(GbkMemo& memo) {
  const QImage picture = memo.viewport()->grab().toImage();
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor colour = picture.pixelColor(x, y);
      // Text and its smoothed edges could be slightly tinted; 60 steps above both green and blue
      // asks for a clear red.
      if (colour.red() > colour.green() + 60 && colour.red() > colour.blue() + 60) return true;
    }
  }
  return false;
}

TEST_F(GbkMemoTest, TabIsBlankUpToTheNextStop) {
  const auto caretAfter = [this](const std::string& bytes) {
    memo_.SetBytes(bytes);
    Send(memo_, Press(Qt::Key_End));
    return CaretInViewport(memo_).left();
  };
  const int start = caretAfter("");
  const int stop = caretAfter("\t");
  // The stop must lie beyond three letters for the next check to mean anything: "ab" has to fit
  // before the first stop.
  EXPECT_GT(stop, caretAfter("abc"));
  EXPECT_EQ(caretAfter("ab\t"), stop);
  EXPECT_NEAR(caretAfter("\t\t") - stop, stop - start, 1);  // each rounded to a pixel
  memo_.SetBytes("\tx\t");
  EXPECT_FALSE(ShowsMarks(memo_)) << "a tab shows no mark";
  memo_.SetBytes("\x01x\x1F");
  EXPECT_TRUE(ShowsMarks(memo_)) << "other control bytes keep theirs";
}

TEST_F(GbkMemoTest, CopyAndPasteKeepBytesThatAreNotGbk) {
  const std::string line = "<BZ>\x81\x30\xFF\xD6\xD0\x80</BZ>\r\n";
  memo_.SetBytes(line);
  // Ctrl+End drops the selection before pasting, so the copy is added after the line and does not
  // replace it.
  SendAll(memo_, {Press(Qt::Key_A, Qt::ControlModifier), Press(Qt::Key_C, Qt::ControlModifier),
                  Press(Qt::Key_End, Qt::ControlModifier), Press(Qt::Key_V, Qt::ControlModifier)});
  EXPECT_EQ(memo_.Bytes(), line + line);
  // Other programs get the text.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("<BZ>\uFFFD\uFFFD中€</BZ>\r\n"));

  // A character GBK cannot hold stays one, and is still reported.
  memo_.SetBytes("");
  SendAll(memo_, {Type("😀"), Press(Qt::Key_A, Qt::ControlModifier), Press(Qt::Key_C, Qt::ControlModifier),
                  Press(Qt::Key_End), Press(Qt::Key_V, Qt::ControlModifier)});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("😀"));
  // The text now holds the emoji twice, typed and pasted, and Bytes refuses it while either is
  // there. Two Backspaces remove both, after which a typed '?' is an ordinary byte.
  EXPECT_THROW(memo_.Bytes(), ReasonError);
  SendAll(memo_, {Press(Qt::Key_Backspace), Press(Qt::Key_Backspace), Type("?")});
  EXPECT_EQ(memo_.Bytes(), "?");
}

TEST_F(GbkMemoTest, FindSelectsTheNextOrPreviousAndWraps) {
  memo_.SetBytes("FPDM=1\r\nFPDM=2\r\n\xB0" "FPDM=3");  // the last "F" is a pair's trail byte
  // The match is selected; to the line's end, the selection tells which.
  const auto foundIn = [this] {
    // Copies twice: first the match itself, then the match stretched to its line's end, as "FPDM"
    // alone reads the same on each line.
    const QString found = Copied(memo_);
    Send(memo_, Press(Qt::Key_End, Qt::ShiftModifier));
    return found + u'|' + Copied(memo_);
  };
  QString title;
  AnswerInput(QStringLiteral("FPDM"), &title);
  Send(memo_, Press(Qt::Key_F, Qt::ControlModifier));
  EXPECT_EQ(title, QString::fromUtf8("查找"));
  EXPECT_EQ(foundIn(), QStringLiteral("FPDM|FPDM=1"));
  Send(memo_, Press(Qt::Key_F3));
  EXPECT_EQ(foundIn(), QStringLiteral("FPDM|FPDM=2"));
  Send(memo_, Press(Qt::Key_F3));
  EXPECT_EQ(foundIn(), QStringLiteral("FPDM|FPDM=1"));  // from the start again
  Send(memo_, Press(Qt::Key_F3, Qt::ShiftModifier));
  EXPECT_EQ(foundIn(), QStringLiteral("FPDM|FPDM=2"));  // backwards, from the end again
  Send(memo_, Press(Qt::Key_F3, Qt::ShiftModifier));
  EXPECT_EQ(foundIn(), QStringLiteral("FPDM|FPDM=1"));

  QString said;
  // The search dialog and the message box come one after the other within a single key press, so
  // both answers are set up beforehand. Each waits for its own type of dialog.
  AnswerInput(QStringLiteral("JE="));
  WhenShown<QMessageBox>([&said](QMessageBox* box) {
    said = box->text();
    box->accept();
  });
  Send(memo_, Press(Qt::Key_F, Qt::ControlModifier));
  EXPECT_EQ(said, QString::fromUtf8("未找到“JE=”。"));
}

TEST_F(GbkMemoTest, GoToLinePutsTheCaretAtItsStart) {
  memo_.SetBytes("one\r\ntwo\r\nthree\r\n");
  QString title;
  AnswerInput(3, &title);
  Send(memo_, Press(Qt::Key_G, Qt::ControlModifier));
  EXPECT_EQ(title, QString::fromUtf8("转到行"));
  Send(memo_, Type("X"));
  EXPECT_EQ(memo_.Bytes(), "one\r\ntwo\r\nXthree\r\n");

  // The text has four lines, the last one empty after the final CR LF. The dialog cuts 9 down to
  // 4, so "Z" lands at the very end.
  AnswerInput(9);  // past the last line: the dialog offers up to it
  Send(memo_, Press(Qt::Key_G, Qt::ControlModifier));
  Send(memo_, Type("Z"));
  EXPECT_EQ(memo_.Bytes(), "one\r\ntwo\r\nXthree\r\nZ");

  memo_.GoTo({2, 3});
  Send(memo_, Type("Y"));
  EXPECT_EQ(memo_.Bytes(), "one\r\ntwYo\r\nXthree\r\nZ");
}

TEST_F(GbkMemoTest, ScrollingSidewaysEndsAtTheWidestRow) {
  // Rows wider and narrower per byte than an estimate from byte counts.
  const std::string rows[] = {std::string(200, 'W'), "\t\t" + std::string(300, '\xD6'), std::string(400, '.')};
  for (const std::string& widest : rows) {
    SCOPED_TRACE(widest.substr(0, 3));
    memo_.SetBytes("short\r\n" + widest + "\r\n");
    SendAll(memo_, {Press(Qt::Key_Down), Press(Qt::Key_End)});
    QScrollBar* bar = memo_.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // QRect::right() is the last pixel inside the rectangle, so one more gives its outer edge.
    const int caretEnd = CaretInViewport(memo_).right() + 1;
    // Scrolled fully right, the caret at the row's end must be wholly visible and at most one
    // pixel short of the viewport's edge, so there is neither cut text nor empty space.
    EXPECT_LE(caretEnd, memo_.viewport()->width());
    EXPECT_GE(caretEnd, memo_.viewport()->width() - 1);
  }
}

TEST_F(GbkMemoTest, InputMethodCommitIsTyped) {
  QInputMethodEvent event;
  // A commit brings its text in one event without any key press, and it must reach the text as GBK
  // just as typed characters do.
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

  // LF, CR LF and a lone CR all have to become CR LF when pasted from another program.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("x\ny\r\nz\r中"));
  Send(memo_, Press(Qt::Key_V, Qt::ControlModifier));
  EXPECT_EQ(memo_.Bytes(), "x\r\ny\r\nz\r\n\xD6\xD0");
}

TEST(GbkMemoFocus, TabMovesToTheNextWidget) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // The layout makes both widgets children of the window, which deletes them when it goes.
  auto* memo = new GbkMemo;
  auto* next = new QLineEdit;
  layout->addWidget(memo);
  layout->addWidget(next);
  window.show();
  // A widget gets the keyboard focus only in the active window, so without this the check on
  // hasFocus below could fail.
  QApplication::setActiveWindow(&window);
  memo->setFocus();
  ASSERT_TRUE(memo->hasFocus());
  Send(*memo, Press(Qt::Key_Tab));
  EXPECT_TRUE(next->hasFocus());
  EXPECT_EQ(memo->Bytes(), "");
}

TEST_F(GbkMemoTest, TwentyMebibyteLineTakesTyping) {
  std::string line;
  // Five bytes a unit divide 20 MiB evenly, so the line is exactly that long and ends on a whole
  // character.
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
  // Checked before the comparison below, which reads as many bytes of `typed` as `line` has.
  ASSERT_EQ(typed.size(), line.size() + 2);
  // Where two Page Downs lead depends on the font, so the insertion is found as the first
  // difference. If the caret stood before a pair equal to the typed one, the difference comes two
  // bytes later, but the bytes there are the same pair and removing them still gives the line
  // back.
  const std::size_t at = std::mismatch(line.begin(), line.end(), typed.begin()).first - line.begin();
  // Shows that Page Down moves the caret even though the whole text is a single line.
  EXPECT_GT(at, 0u);
  EXPECT_EQ(typed.substr(at, 2), "\xD6\xD0");
  EXPECT_EQ(typed.substr(0, at) + typed.substr(at + 2), line);
}

}  // namespace
}  // namespace tessarine
