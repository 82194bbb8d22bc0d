#include "files/interruption.h"
#include "files/staged_file.h"

// Windows ends a program at Ctrl-C without signals a handler could finish
// in; what it leaves, the next save or check of the pair removes.
namespace tessarine::platform {

void WatchInterruptions() {}
int TrackStage(const std::string&) { return -1; }
void ForgetStage(int) {}

SwitchInProgress::SwitchInProgress() = default;
SwitchInProgress::~SwitchInProgress() = default;

}  // namespace tessarine::platform
