#include "files/pair_switch.h"

#include "files/faults.h"
#include "files/staged_file.h"

namespace tessarine {

namespace {

void Remove(SaveSteps& steps, const std::string& stage, const std::string& path) {
  const int code = steps.Remove(stage);
  if (code != 0 && steps.Exists(stage)) ThrowSystemFault(FileOperation::kReplace, path, code);
}

}  // namespace

bool HasStagingFiles(SaveSteps& steps, const PairNames& names) {
  return steps.Exists(names.declarationStage) || steps.Exists(names.companionStage);
}

PairRecovery RecoverPair(SaveSteps& steps, const PairNames& names) {
  const bool declarationStaged = steps.Exists(names.declarationStage);
  const bool companionStaged = steps.Exists(names.companionStage);
  if (!declarationStaged && !companionStaged) return PairRecovery::kNothing;
  // A saver still at work: its files are its own.
  if ((declarationStaged && !steps.Abandoned(names.declarationStage)) ||
      (companionStaged && !steps.Abandoned(names.companionStage))) {
    return PairRecovery::kNothing;
  }
  if (companionStaged && !declarationStaged) {
    if (const int code = steps.Rename(names.companionStage, names.companion); code != 0) {
      ThrowSystemFault(FileOperation::kReplace, names.companionPath, code);
    }
    return PairRecovery::kFinished;
  }
  // The companion's first: a declaration's staging file alone still says
  // that no switch began.
  if (companionStaged) Remove(steps, names.companionStage, names.companionPath);
  Remove(steps, names.declarationStage, names.declarationPath);
  return PairRecovery::kUndone;
}

void SwitchPair(SaveSteps& steps, const PairNames& names, SwitchOutcome& outcome) {
  // What would refuse the companion's rename refuses the switch before it
  // begins, while the old pair is whole.
  if (const int code = steps.Replaceable(names.companion); code != 0) {
    ThrowSystemFault(FileOperation::kReplace, names.companionPath, code);
  }
  if (const int code = steps.Rename(names.declarationStage, names.declaration); code != 0) {
    ThrowSystemFault(FileOperation::kReplace, names.declarationPath, code);
  }
  outcome.declarationPlaced = true;
  if (const int code = steps.Rename(names.companionStage, names.companion); code != 0) {
    ThrowSystemFault(FileOperation::kReplace, names.companionPath, code);
  }
  outcome.companionPlaced = true;
  // One sync of the folder, or of each where a link took one elsewhere.
  int code = steps.SyncFolder(names.declaration);
  if (code == 0 && platform::Sibling(names.companion, "") != platform::Sibling(names.declaration, "")) {
    code = steps.SyncFolder(names.companion);
  }
  if (code != 0) {
    outcome.unconfirmed = FileFault{.operation = FileOperation::kSync, .path = names.declarationPath,
                                    .systemCode = code};
  }
}

}  // namespace tessarine
