// The window's figures from files given to the window to the painted editor:
// a 50 MiB declaration as a first file, and a merge whose result holds a
// 20 MiB line. Runs headless (QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QUrl>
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
