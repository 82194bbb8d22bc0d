/*
 * Pins the text people read when a file operation fails. A table of FileFault values goes through
 * both English and FileError::what, which must give the same sentence, and a second test covers
 * how ShownName treats separators on the platform it is built for.
 */
#include "files/file_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine {
namespace {

struct WordingCase {
  const char* name;
  // Rows fill this with designated initializers and leave out what does not matter to them, so the
  // omitted members keep their defaults.
  FileFault fault;
  // A std::string and not a literal, because many rows append a reason or code page name known
  // only at run time.
  std::string english;
};

// A system code whose reason the rows take from SystemReason: what the
// reason says is the system's, where it goes is the wording's.
constexpr int kCode = 2;

TEST(FileErrorTest, EnglishWordsEachFaultAsTheCommandLineDoes) {
  // Asked of the system when the test runs, so the rows hold whatever its wording for the code is.
  const std::string reason = SystemReason(kCode);
  // Without a problem, the operation picks the opening words and the system's reason ends the
  // sentence. A problem brings its own ending: the "in use" row also carries code 2, yet its
  // reason does not appear. Too large and changed replace the whole sentence, and the limit of
  // 4096 is not shown. A kind of kOther drops the bracketed kind. The "name not held" row uses one
  // character of three UTF-8 bytes, which must come through whole in both the path and the quoted
  // detail.
  const std::vector<WordingCase> cases = {
      {"open", {.operation = FileOperation::kOpen, .path = "a.xml", .systemCode = kCode},
       "Cannot open file a.xml: " + reason},
      {"read", {.operation = FileOperation::kRead, .path = "a.xml", .systemCode = kCode},
       "Cannot read file a.xml: " + reason},
      {"create", {.operation = FileOperation::kCreate, .path = "a.xml", .systemCode = kCode},
       "Cannot create file a.xml: " + reason},
      {"write", {.operation = FileOperation::kWrite, .path = "a.xml", .systemCode = kCode},
       "Stream write error on a.xml: " + reason},
      {"replace", {.operation = FileOperation::kReplace, .path = "a.xml", .systemCode = kCode},
       "Cannot replace file a.xml: " + reason},
      {"lock", {.operation = FileOperation::kLock, .path = "a.xml", .systemCode = kCode},
       "Cannot lock file a.xml: " + reason},
      {"in use",
       {.operation = FileOperation::kOpen, .path = "a.xml", .problem = FileProblem::kInUse, .systemCode = kCode},
       "Cannot open file a.xml: in use by another program, nothing was changed"},
      {"FIFO",
       {.operation = FileOperation::kOpen, .path = "a.xml", .problem = FileProblem::kNotRegular,
        .kind = FileKind::kFifo},
       "Cannot open file a.xml: not a regular file (a FIFO)"},
      {"folder in the way",
       {.operation = FileOperation::kCreate, .path = "a.xml", .problem = FileProblem::kNotRegular,
        .kind = FileKind::kFolder},
       "Cannot create file a.xml: not a regular file (a folder)"},
      {"another kind",
       {.operation = FileOperation::kOpen, .path = "a.xml", .problem = FileProblem::kNotRegular,
        .kind = FileKind::kOther},
       "Cannot open file a.xml: not a regular file"},
      {"too large",
       {.operation = FileOperation::kRead, .path = "a.xml", .problem = FileProblem::kTooLarge, .limit = 4096},
       "Text exceeds memo capacity: a.xml"},
      {"shrank", {.operation = FileOperation::kRead, .path = "a.xml", .problem = FileProblem::kShrank},
       "Cannot read file a.xml: the file shrank while it was read"},
      {"changed", {.operation = FileOperation::kRead, .path = "a.xml", .problem = FileProblem::kChanged},
       "File a.xml changed while it was merged"},
      {"name not held",
       {.operation = FileOperation::kUseName, .path = "a\xED\x95\x9C.xml", .problem = FileProblem::kNameNotHeld,
        .detail = "\xED\x95\x9C"},
       "Cannot use file name a\xED\x95\x9C.xml: " + SystemCodePageName() + " has no character \"\xED\x95\x9C\""},
  };
  for (const WordingCase& c : cases) {
    EXPECT_EQ(English(c.fault), c.english) << c.name;
    EXPECT_EQ(FileError(c.fault).what(), c.english) << c.name;
  }
}

// People read names with their system's own separators.
TEST(ShownName, HasTheSystemsSeparators) {
#ifdef _WIN32
  EXPECT_EQ(ShownName("C:/data/a.xml"), "C:\\data\\a.xml");
  // Mixed separators come out uniform: the slash before b changes and the backslashes already
  // there stay.
  EXPECT_EQ(ShownName("C:\\data/b\\a.xml"), "C:\\data\\b\\a.xml");
#else
  // Here a backslash is an ordinary character in a name, so converting it would show a different
  // file.
  EXPECT_EQ(ShownName("/data/a\\b.xml"), "/data/a\\b.xml");
#endif
}

}  // namespace
}  // namespace tessarine
