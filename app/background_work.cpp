#include "app/background_work.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "files/stop.h"

namespace tessarine {

namespace {

// Shorter work is waited for without a word, as a click's work always was.
constexpr int kQuietMilliseconds = 300;

int workersRunning = 0;

// One RunWithProgress, as its worker and the window's thread share it.
struct Run {
  std::atomic<bool> stop = false;
  // On the window's thread only:
  QEventLoop loop;
  bool ended = false;
  bool committed = false;  // past the point of no return: 取消 is offered no more
  QProgressDialog* progress = nullptr;  // while it is shown
};

// The run whose work this thread does, if any.
thread_local Run* runOfThisThread = nullptr;

}  // namespace

bool WorkInProgress() { return workersRunning > 0; }

bool RunWithProgress(QWidget* owner, const QString& doing, const std::function<void()>& work) {
  Run run;
  bool stopped = false;
  std::exception_ptr failure;
  std::unique_ptr<QThread> worker(QThread::create([&] {
    runOfThisThread = &run;
    {
      const StopRequestScope scope(run.stop);
      try {
        work();
      } catch (const WorkStopped&) {
        stopped = true;
      } catch (...) {
        failure = std::current_exception();
      }
    }
    QMetaObject::invokeMethod(&run.loop, [&] {
      run.ended = true;
      run.loop.quit();
    }, Qt::QueuedConnection);
  }));
  ++workersRunning;
  worker->start();
  {
    // The user's input waits meanwhile: a click must not change what the
    // work reads. Paints and the window manager's moves go on.
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &run.loop, &QEventLoop::quit);
    quiet.start(kQuietMilliseconds);
    run.loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (!run.ended && !run.committed) {
    // Over the dialog whose confirm handler is working, if one is.
    QWidget* parent = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : owner;
    QProgressDialog progress(doing, QString::fromUtf8("取消"), 0, 0, parent);
    progress.setWindowTitle(parent->window()->windowTitle());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
      if (run.committed) return;
      run.stop = true;
      progress.setLabelText(QString::fromUtf8("正在取消…"));
    });
    run.progress = &progress;
    progress.show();
    while (!run.ended && !run.committed) run.loop.exec();
    run.progress = nullptr;
  }
  // Past the point of no return the input waits again, as at the start.
  while (!run.ended) run.loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker->wait();
  --workersRunning;
  if (failure) std::rethrow_exception(failure);
  return !stopped;
}

void OnThreadOf(QObject& context, const std::function<void()>& call) {
  if (QThread::currentThread() == context.thread()) {
    call();
    return;
  }
  std::exception_ptr failure;
  QMetaObject::invokeMethod(&context, [&] {
    try {
      call();
    } catch (...) {
      failure = std::current_exception();
    }
  }, Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
}

void CommitOnThreadOf(QObject& context, const std::function<void()>& commit) {
  // Read here: work past its own point of no return has none.
  const std::atomic<bool>* stop = StopRequestOfThisThread();
  Run* run = runOfThisThread;
  OnThreadOf(context, [&] {
    ThrowIfStopped(stop);
    commit();
    if (run == nullptr || run->committed) return;
    run->committed = true;
    if (run->progress != nullptr) run->progress->hide();
    run->loop.quit();
  });
}

}  // namespace tessarine
