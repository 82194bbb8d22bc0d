// Work too long for the window's thread: it runs on a worker while the
// window repaints and can be moved, and the user may stop it.
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace tessarine {

// Runs `work` on a worker thread and returns once it has ended; the
// window's events go on meanwhile, the user's input waiting. Past about
// 0.3 s a progress dialog saying `doing` appears, application-modal, whose
// 取消 asks the work to stop (files/stop.h), until the work passes its point
// of no return (CommitOnThreadOf). Returns false when the work stopped so;
// rethrows what else it threw.
bool RunWithProgress(QWidget* owner, const QString& doing, const std::function<void()>& work);

// Whether RunWithProgress is waiting for a worker: the window must not
// close under it.
bool WorkInProgress();

// Runs `call` on the thread of `context` and waits for it, at once when that
// is this thread; what it throws is thrown here.
void OnThreadOf(QObject& context, const std::function<void()>& call);

// The point of no return of RunWithProgress's work: runs `commit` as
// OnThreadOf does, unless 取消 came first, which throws WorkStopped before
// it. 取消 is clicked on that thread too, so each click comes either before
// the check or after `commit`, and after it the progress dialog is gone:
// no 取消 is ignored, and what follows runs to its end.
void CommitOnThreadOf(QObject& context, const std::function<void()>& commit);

}  // namespace tessarine
