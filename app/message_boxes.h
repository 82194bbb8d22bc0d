// Modal message boxes: the logic's messages, and the report of an error that
// a handler of the window did not deal with.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "merge/services.h"

namespace tessarine {

// "Error" and "Information" boxes with one OK button, centred on the screen.
// Between BeginBatch and EndBatch, while files are opened, the messages are
// held and then shown together: a file can be said more than once (records
// skipped, and invoice numbers merged before).
class BoxMessages final : public MessageSink {
 public:
  void ShowError(const Message& message) override;
  void ShowInformation(const Message& message) override;
  // The error report (ShowErrorReport), held like the messages in a batch.
  void ShowReport(const Reason& reason);

  void BeginBatch() { batching_ = true; }
  // Shows what was held: one message as it would have been shown; several
  // in one box, a line each (the file, what happened), an "Error" box when
  // any of them is an error.
  void EndBatch();
  // Forgets what was held and ends the batch.
  void DiscardBatch() {
    held_.clear();
    batching_ = false;
  }

 private:
  struct Held {
    bool error;
    bool report;
    Message message;
  };
  void Show(Held held);

  bool batching_ = false;
  std::vector<Held> held_;
};

// The question before a declaration that fails the check is saved: what is
// wrong, a line each, then "仍要保存吗？", with No the default. Returns
// whether the answer is Yes.
bool AskToSaveAnyway(const QStringList& findings);

// The question before a declaration is saved under a name that does not end
// in "JK.XML", whose companion's name may be another file's: it names both
// files, with No the default. Returns whether the answer is Yes.
bool AskToSaveUnderName(const QString& declaration, const QString& companion);

// The question before a save replaces the file `name` (as shown), in the
// words of Qt's file dialog, in a box captioned `caption`: the save dialog's
// for the declaration, "Confirm" for a new declaration's companion. No is
// the default, Enter answers it. Returns whether the answer is Yes.
bool AskToReplace(const QString& name, const QString& caption);

// The question before 新建 throws away what the editor holds unsaved; No is
// the default. Returns whether the answer is Yes.
bool AskToDiscardUnsaved();

// The usage notes in an "Information" box, for F1.
void ShowUsageNotes(const QString& notes);

// `text` as the error report shows it: with a full stop added when its last
// character sorts after '.', unless that is Chinese punctuation that ends a
// sentence.
QString WithReportFullStop(QString text);

// The error report: a "Tessarine" box with the critical icon.
void ShowErrorReport(const Reason& reason);
// The same for what the window itself met, said in `text`.
void ShowErrorReport(const QString& text);

// Runs a handler's `work`; an error it lets through is reported and the
// program goes on.
template <typename Work>
void ReportingErrors(Work&& work) {
  try {
    work();
  } catch (...) {
    ShowErrorReport(CaughtReason());
  }
}

}  // namespace tessarine
