// The calls on names that putting a pair in place and recovering one take,
// behind one interface: the system's (platform::SystemSteps) for the program,
// a recording fake that stops after any step for the crash test.
#pragma once

#include <string>

namespace tessarine {

class SaveSteps {
 public:
  virtual ~SaveSteps() = default;
  // Each gives 0 or the system's code. Rename replaces what is at `to` in
  // one step, so that the name is never missing.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  virtual int SyncFolder(const std::string& path) = 0;
  // 0 when nothing or a regular file is at `path`, else the code that
  // replacing it would fail with.
  virtual int Replaceable(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Whether a staging file is there that no running saver holds: one an
  // ended program left.
  virtual bool Abandoned(const std::string& stage) = 0;
};

}  // namespace tessarine
