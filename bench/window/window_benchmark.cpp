// The window's figures from files given to the window to the painted editor:
// a 50 MiB declaration as a first file, a merge whose result holds a 20 MiB
// line, and the longest the window stops answering while two 200 MiB
// declarations are merged and saved. Runs headless (QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QMimeData>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "app/form1.h"
#include "bench/core/declaration_data.h"
#include "files/read.h"
#include "files/replace.h"

namespace tessarine::bench {
namespace {

QString WriteDeclaration(const char* name, std::size_t bytes, std::size_t firstRecord = 0) {
  const std::string path = std::string("/tmp/tessarine-bench-") + name;
  WriteWholeFile(path, MakeLargeDeclaration(bytes, firstRecord));
  return QString::fromStdString(path);
}

// `files` dropped on the window, which opens them as its open dialog does
// once the user confirms them, then the paint that shows the result.
void ConfirmOpen(TForm1& form, const QStringList& files) {
  QMimeData dropped;
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  dropped.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &drop);
  QCoreApplication::processEvents();  // the open waits for the drop to finish
  form.repaint();
}

void BM_OpenFiftyMebibyteDeclaration(benchmark::State& state) {
  static const QString file = WriteDeclaration("50.xml", std::size_t{50} << 20);
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TForm1>();
    form->show();
    QApplication::processEvents();
    state.ResumeTiming();
    ConfirmOpen(*form, {file});
  }
}

void BM_MergeIntoATwentyMebibyteLine(benchmark::State& state) {
  // The merged part of a second file arrives as one line. Its records are
  // its own: a file whose records are all merged already is refused.
  static const QString first = WriteDeclaration("20.xml", std::size_t{20} << 20);
  static const QString second = WriteDeclaration("20b.xml", std::size_t{20} << 20, 100000000);
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TForm1>();
    form->show();
    ConfirmOpen(*form, {first});
    state.ResumeTiming();
    ConfirmOpen(*form, {second});
  }
}

// The longest time the window's event loop goes without a turn while it
// runs: a timer due every millisecond notes the gaps between its turns.
class StallClock {
 public:
  StallClock() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Turn(); });
    timer_.start(1);
    clock_.start();
  }
  // The longest gap so far, the one still open included, in milliseconds.
  qint64 Longest() {
    Turn();
    return longest_;
  }

 private:
  void Turn() {
    const qint64 now = clock_.elapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

// Confirms the save dialog with `file` once the check before it is done and
// the dialog shown.
void ConfirmDialogWhenShown(TForm1& form, const QString& file) {
  QTimer::singleShot(1, &form, [&form, file] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ConfirmDialogWhenShown(form, file);
      return;
    }
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();
  });
}

// Clicks 保存XML文件 and confirms its dialog with `file`.
void ConfirmSave(TForm1& form, const QString& file) {
  ConfirmDialogWhenShown(form, file);
  form.findChild<QPushButton*>(QStringLiteral("SaveFile"))->click();
}

// Two declarations of `range(0)` MiB each merged and the result saved; the
// figure that counts is the counter "stall_ms", the event loop's longest
// gap. The goal is under 100 ms.
void BM_LongestStallMergingAndSaving(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const QString first = WriteDeclaration("stall-1.xml", bytes);
  const QString second = WriteDeclaration("stall-2.xml", bytes, bytes / 100);
  const QString saved = QStringLiteral("/tmp/tessarine-bench-stall_JK.XML");
  qint64 longest = 0;
  for (auto _ : state) {
    auto form = std::make_unique<TForm1>();
    form->show();
    QApplication::processEvents();
    StallClock stalls;
    ConfirmOpen(*form, {first, second});
    ConfirmSave(*form, saved);
    QApplication::processEvents();
    longest = std::max(longest, stalls.Longest());
  }
  state.counters["stall_ms"] = static_cast<double>(longest);
  QFile::remove(first);
  QFile::remove(second);
  QFile::remove(saved);
  QFile::remove(QStringLiteral("/tmp/tessarine-bench-stall_CRC.XML"));
}

BENCHMARK(BM_LongestStallMergingAndSaving)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenFiftyMebibyteDeclaration)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MergeIntoATwentyMebibyteLine)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tessarine::bench

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
