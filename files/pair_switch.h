// The switch of a declaration and its companion to their staged versions,
// and the recovery of a switch that an interruption or a crash cut short.
//
// The staging files are named after their targets, the declaration's made
// first and removed last. The switch renames the declaration's staging file
// over the declaration (the commit point: one rename, so the old
// declaration keeps its name until then), then the companion's over the
// companion, then makes the folder durable. So the names alone say where a
// save stopped: a companion's staging file without the declaration's is a
// switch past its commit point, which recovery finishes; any other staging
// file is a save that had not switched, which recovery removes.
#pragma once

#include <optional>
#include <string>

#include "files/file_error.h"
#include "files/save_steps.h"

namespace tessarine {

// A pair's files and the staging files beside them (links followed), and
// the names the caller gave, which messages use.
struct PairNames {
  std::string declaration, companion;
  std::string declarationStage, companionStage;
  std::string declarationPath, companionPath;
};

// What the recovery of a pair did.
enum class PairRecovery {
  kNothing,   // no save had been cut short
  kFinished,  // a switch past its commit point was finished: the new pair
  kUndone,    // an unfinished save's staging files were removed: the old pair
};

// Finds and repairs what a save that ended early left of the pair: call
// under the pair's exclusive lock. Staging files that a running saver holds
// are left to it. Throws FileError {kReplace} naming the file it could not
// rename or remove.
PairRecovery RecoverPair(SaveSteps& steps, const PairNames& names);

// Whether a staging file of the pair is there, held or not: whether
// RecoverPair may have anything to do.
bool HasStagingFiles(SaveSteps& steps, const PairNames& names);

// How far a switch got.
struct SwitchOutcome {
  bool declarationPlaced = false;
  bool companionPlaced = false;
  // A failure after the commit point that leaves the new pair in place:
  // the folder could not be made durable, so the system could not confirm
  // the switch is on disk.
  std::optional<FileFault> unconfirmed;
};

// Puts both staging files in place: call under the pair's exclusive lock,
// the staging files durable and named. Throws FileError {kReplace} naming
// the file concerned; before the commit point nothing has changed, after it
// (the companion's rename failed) `outcome` says so and the companion's
// staging file is left for recovery to finish.
void SwitchPair(SaveSteps& steps, const PairNames& names, SwitchOutcome& outcome);

}  // namespace tessarine
