// How fast the editor shows a large declaration and takes a keystroke in it:
// a 50 MiB text of short GBK lines and a 20 MiB text on a single line.
// Each shown figure includes the first paint (grab renders the widget).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <fstream>
#include <string>

#include "app/editor/gbk_memo.h"

namespace tessarine {
namespace {

constexpr std::size_t kShortLinesBytes = std::size_t{50} << 20;
constexpr std::size_t kSingleLineBytes = std::size_t{20} << 20;

// Records as a declaration holds them: XML tags around Chinese names and
// amounts, one record a line.
std::string ShortLines(std::size_t size) {
  std::string text;
  text.reserve(size + 128);
  for (std::size_t record = 0; text.size() < size; ++record) {
    text += "<ROW><NSRMC>\xD6\xD0\xCE\xC4\xC3\xFB\xB3\xC6\xB9\xAB\xCB\xBE</NSRMC><JE>";
    // Amounts vary in value and width and wrap below 100000: record 2 gives 74, record 2703 gives
    // 100011 % 100000 = 11.
    text += std::to_string(record * 37 % 100000);
    text += ".00</JE><BZ>\xCB\xB0\xCE\xF1\xC9\xEA\xB1\xA8</BZ></ROW>\r\n";
  }
  // The loop overshoots by up to a record; cutting to the exact size may end the text inside a tag
  // or a two-byte character.
  text.resize(size);
  return text;
}

std::string SingleLine(std::size_t size) {
  std::string text;
  text.reserve(size + 32);
  while (text.size() < size) text += "<JE>\xD6\xD0\xCE\xC4</JE>";
  text.resize(size);
  return text;
}

// The first call builds both texts, whichever is asked for; both benchmarks call this before their
// timed loops, so that cost stays out of the figures.
const std::string& Text(bool singleLine) {
  static const std::string shortLines = ShortLines(kShortLinesBytes);
  static const std::string line = SingleLine(kSingleLineBytes);
  return singleLine ? line : shortLines;
}

// VmHWM is the process's peak resident memory in KiB. It does not fall between benchmarks, so a
// later figure includes the peaks of earlier ones. Without the field the result is 0.
double PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string field; status >> field;) {
    if (field == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024;
    }
    // Drops the rest of the line, so that the next word read is a field name again.
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

// sendEvent returns only after the widget has handled the event, so the edit is done before the
// caller paints.
void Send(QWidget& widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &release);
}

// Puts the caret in the middle of the text by scrolling there and clicking.
void ClickInTheMiddle(GbkMemo& memo) {
  memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum() / 2);
  const QPointF point(memo.viewport()->width() / 3, memo.viewport()->height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, point, memo.viewport()->mapToGlobal(point), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, point, memo.viewport()->mapToGlobal(point), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &release);
}

void BM_Show(benchmark::State& state) {
  const std::string& text = Text(state.range(0) != 0);
  GbkMemo memo;
  memo.resize(900, 600);
  for (auto _ : state) {
    // Emptying the memo is untimed, so each round loads the text into an empty editor.
    state.PauseTiming();
    memo.SetBytes({});
    state.ResumeTiming();
    memo.SetBytes(text);
    benchmark::DoNotOptimize(memo.grab());
  }
  state.counters["text_MiB"] = static_cast<double>(text.size()) / (1 << 20);
  state.counters["peak_rss_MiB"] = PeakMemoryMiB();
}
BENCHMARK(BM_Show)->ArgName("single_line")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// These values are also the benchmark's second argument, cast back from state.range(1).
enum Key { kType, kEnter, kBackspace };

void BM_Keystroke(benchmark::State& state) {
  GbkMemo memo;
  memo.resize(900, 600);
  memo.SetBytes(Text(state.range(0) != 0));
  ClickInTheMiddle(memo);
  // Paints once before timing, so that the first paint of the whole text is not charged to a
  // keystroke.
  memo.grab();
  const auto key = static_cast<Key>(state.range(1));
  // One memo serves all rounds, so the edits add up: the twentieth keystroke meets the text the
  // nineteen before it left.
  for (auto _ : state) {
    switch (key) {
      case kType:
        Send(memo, 0, QString::fromUtf8("中"));
        break;
      case kEnter:
        Send(memo, Qt::Key_Return, QStringLiteral("\r"));
        break;
      case kBackspace:
        Send(memo, Qt::Key_Backspace, QStringLiteral("\b"));
        break;
    }
    benchmark::DoNotOptimize(memo.grab());
  }
}
// Two texts by three keys make six runs, each with a fresh memo.
BENCHMARK(BM_Keystroke)
    ->ArgNames({"single_line", "key"})
    ->ArgsProduct({{0, 1}, {kType, kEnter, kBackspace}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
}  // namespace tessarine

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when constructed; a platform already
  // set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // QApplication has by now taken its own options out of argv, so what neither it nor the
  // benchmark library knows ends the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
