#include "app/background_work.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <functional>

#include "files/stop.h"

namespace tessarine {
namespace {

// The progress dialog the window shows, if it shows one.
QProgressDialog* ShownProgress() {
  auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
  return progress != nullptr && progress->isVisible() ? progress : nullptr;
}

// Clicks 取消 as the user does, when the window shows it. Returns whether it did.
bool ClickCancel() {
  QProgressDialog* progress = ShownProgress();
  if (progress == nullptr) return false;
  progress->findChild<QPushButton*>()->click();
  return true;
}

// For the work: waits until `holds` does, as the window's thread sees it.
void AwaitOnThreadOf(QObject& window, const std::function<bool()>& holds) {
  for (bool held = false; !held; QThread::msleep(5)) OnThreadOf(window, [&] { held = holds(); });
}

class BackgroundWorkTest : public QObject {
  Q_OBJECT

 private slots:
  void cancelBeforeThePointOfNoReturnIsHeeded();
  void noCancelIsOfferedPastThePointOfNoReturn();
  void workCommittedEarlyShowsNoProgress();

 private:
  QWidget window_;
};

void BackgroundWorkTest::cancelBeforeThePointOfNoReturnIsHeeded() {
  bool committed = false;
  const bool finished = RunWithProgress(&window_, QStringLiteral("doing"), [&] {
    AwaitOnThreadOf(window_, [] { return ShownProgress() != nullptr; });
    OnThreadOf(window_, [] { QVERIFY(ClickCancel()); });
    CommitOnThreadOf(window_, [&] { committed = true; });
  });
  QVERIFY(!finished);
  QVERIFY(!committed);
}

// A click the user makes just after the commit finds no 取消 to click: the
// work it could no more undo goes on to its end.
void BackgroundWorkTest::noCancelIsOfferedPastThePointOfNoReturn() {
  std::atomic<bool> clickMade = false;
  bool cancelClicked = false;
  const bool finished = RunWithProgress(&window_, QStringLiteral("doing"), [&] {
    AwaitOnThreadOf(window_, [] { return ShownProgress() != nullptr; });
    CommitOnThreadOf(window_, [&] {
      QMetaObject::invokeMethod(&window_, [&] {
        cancelClicked = ClickCancel();
        clickMade = true;
      }, Qt::QueuedConnection);
    });
    while (!clickMade) QThread::msleep(5);
    ThrowIfStopped();  // as the rest of the work does between its pieces
  });
  QVERIFY(finished);
  QVERIFY2(!cancelClicked, "取消 was still offered");
}

// Committed before the progress dialog was due, work that then takes long
// shows none: its 取消 could not be heeded.
void BackgroundWorkTest::workCommittedEarlyShowsNoProgress() {
  std::atomic<bool> looked = false;
  bool progressShown = true;
  const bool finished = RunWithProgress(&window_, QStringLiteral("doing"), [&] {
    CommitOnThreadOf(window_, [&] {
      // Well after the dialog's time, which counts from before the commit.
      QTimer::singleShot(900, &window_, [&] {
        progressShown = ShownProgress() != nullptr;
        looked = true;
      });
    });
    while (!looked) QThread::msleep(5);
  });
  QVERIFY(finished);
  QVERIFY(!progressShown);
}

}  // namespace
}  // namespace tessarine

QTEST_MAIN(tessarine::BackgroundWorkTest)
#include "background_work_test.moc"
