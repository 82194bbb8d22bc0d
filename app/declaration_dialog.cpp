// What the open and save dialogs of every platform decide alike, so that a
// name chosen is the name written whichever dialog the system shows.
#include <QFileInfo>

#include "app/file_dialogs.h"
#include "app/file_filters.h"
#include "app/message_boxes.h"

namespace tessarine {

bool DeclarationDialog::Confirm(QStringList files, int filter) {
  if (mode_ == QFileDialog::AcceptSave) {
    files = {WithDefaultSuffix(files.constFirst(), SuffixOfFilter(filter, defaultSuffix_))};
    const QFileInfo chosen(files.constFirst());
    if (chosen.exists() && !AskToReplace(chosen.fileName(), caption_)) return false;
  }
  confirmedFilter_ = filter;
  if (!canClose_(files)) return true;
  confirmedFile_ = files.constFirst();
  emit FilesTaken(files);
  return true;
}

}  // namespace tessarine
