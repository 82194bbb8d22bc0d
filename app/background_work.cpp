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

}  // namespace

bool WorkInProgress() { return workersRunning > 0; }

bool RunWithProgress(QWidget* owner, const QString& doing, const std::function<void()>& work) {
  std::atomic<bool> stop = false;
  bool stopped = false;
  std::exception_ptr failure;
  bool ended = false;
  QEventLoop loop;
  std::unique_ptr<QThread> worker(QThread::create([&] {
    {
      const StopRequestScope scope(stop);
      try {
        work();
      } catch (const WorkStopped&) {
        stopped = true;
      } catch (...) {
        failure = std::current_exception();
      }
    }
    QMetaObject::invokeMethod(&loop, [&] {
      ended = true;
      loop.quit();
    }, Qt::QueuedConnection);
  }));
  ++workersRunning;
  worker->start();
  {
    // The user's input waits meanwhile: a click must not change what the
    // work reads. Paints and the window manager's moves go on.
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(kQuietMilliseconds);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (!ended) {
    // Over the dialog whose confirm handler is working, if one is.
    QWidget* parent = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : owner;
    QProgressDialog progress(doing, QString::fromUtf8("取消"), 0, 0, parent);
    progress.setWindowTitle(parent->window()->windowTitle());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
      stop = true;
      progress.setLabelText(QString::fromUtf8("正在取消…"));
    });
    progress.show();
    while (!ended) loop.exec();
  }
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

}  // namespace tessarine
