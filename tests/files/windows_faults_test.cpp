// What another program and the file's own attributes do to a read and a
// replace on Windows: a file held open without sharing, as an editor or a
// viewer may hold it, and the read-only attribute. Nothing is changed, and
// the refusal says why.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "files/read.h"
#include "files/replace.h"
#include "files/windows_names.h"
#include "tests/files/scratch.h"

namespace tessarine::testing {
namespace {

// Another program (tests/support/hold_file_windows.cpp) holding a file open
// without sharing it, from construction to destruction.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE childOutput = nullptr;
    HANDLE childInput = nullptr;
    CreatePipe(&output_, &childOutput, &inherited, 0);
    CreatePipe(&childInput, &input_, &inherited, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = L"\"" TESSARINE_HOLD_FILE L"\" \"" + platform::Widen(path) + L"\"";
    started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                              &process_) != 0;
    CloseHandle(childOutput);
    CloseHandle(childInput);
    // "held" once it holds the file; nothing when it could not.
    char said[8] = {};
    DWORD read = 0;
    held_ = started_ && ReadFile(output_, said, 4, &read, nullptr) && std::string(said, read) == "held";
  }
  ~HeldFile() {
    // Its standard input ends: it lets go of the file and ends.
    CloseHandle(input_);
    if (started_) {
      WaitForSingleObject(process_.hProcess, INFINITE);
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
    CloseHandle(output_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool Held() const { return held_; }

 private:
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  bool held_ = false;
};

TEST(WindowsFaultsTest, AFileInUseByAnotherProgramIsNeitherReadNorReplaced) {
  const Scratch dir;
  const std::string path = dir.Path("a_JK.XML");
  Put(path, "old");
  {
    const HeldFile held(path);
    ASSERT_TRUE(held.Held());
    std::string bytes;
    const FileFault read = FaultOf([&] { ReadWholeFile(path, bytes); });
    EXPECT_EQ(read.problem, FileProblem::kInUse) << English(read);
    const FileFault replaced = FaultOf([&] { WriteWholeFile(path, "new"); });
    EXPECT_EQ(replaced.problem, FileProblem::kInUse) << English(replaced);
    EXPECT_EQ(English(replaced).find("。."), std::string::npos) << English(replaced);
  }
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a_JK.XML"});
}

// A declaration another program holds: the pair's save is refused, and
// nothing of it, no staging file and no link to the old file, is left.
TEST(WindowsFaultsTest, APairWhoseDeclarationIsInUseIsRefusedLeavingNothing) {
  const Scratch dir;
  const std::string path = dir.Path("a_JK.XML");
  Put(path, "old");
  {
    const HeldFile held(path);
    ASSERT_TRUE(held.Held());
    const FileFault refused = FaultOf([&] {
      PairReplacement pair(path, dir.Path("a_CRC.XML"));
      pair.WriteDeclaration("new");
      pair.Commit("companion");
    });
    EXPECT_EQ(refused.problem, FileProblem::kInUse) << English(refused);
    EXPECT_EQ(refused.path, path);
  }
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a_JK.XML"});
}

TEST(WindowsFaultsTest, AReadOnlyFileIsNotReplaced) {
  const Scratch dir;
  const std::string path = dir.Path("a_JK.XML");
  Put(path, "old");
  ASSERT_TRUE(SetFileAttributesW(platform::Widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
  const FileFault replaced = FaultOf([&] { WriteWholeFile(path, "new"); });
  SetFileAttributesW(platform::Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(replaced.operation, FileOperation::kCreate);
  EXPECT_EQ(replaced.systemCode, ERROR_ACCESS_DENIED) << English(replaced);
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a_JK.XML"});
}

}  // namespace
}  // namespace tessarine::testing
