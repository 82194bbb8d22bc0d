// The window's figures from a confirmed open dialog to the painted editor:
// a 50 MiB declaration as a first file, and a merge whose result holds a
// 20 MiB line. Runs headless (QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <memory>

#include "app/file_dialogs.h"
#include "app/form1.h"
#include "bench/core/declaration_data.h"
#include "merge/file_io.h"

namespace tessarine::bench {
namespace {

QString WriteDeclaration(const char* name, std::size_t bytes, std::size_t firstRecord = 0) {
  const std::string path = std::string("/tmp/tessarine-bench-") + name;
  WriteWholeFile(path, MakeLargeDeclaration(bytes, firstRecord));
  return QString::fromStdString(path);
}

// What the open dialog does when the user confirms `files`, then the paint
// that shows the result.
void ConfirmOpen(TForm1& form, const QStringList& files) {
  emit form.findChild<DeclarationDialog*>(QStringLiteral("OpenDialog1"))->Confirming(files);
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
