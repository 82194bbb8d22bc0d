// The console the program was started from, as Windows and Linux differ in
// it: the arguments it gives, the text written to it, and whether the window
// needs it. Each system has its own file: console_posix.cpp and
// console_windows.cpp.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/wording.h"
#include "files/file_error.h"

namespace tessarine {

// main's arguments, as typed. On Linux, the bytes given: a file name is
// bytes there and reaches the system unchanged. On Windows, UTF-8 from the
// system's own Unicode command line: `argv` holds the arguments in the ANSI
// code page, with "?" in place of what it lacks, which would name another
// file or none.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The file an argument names, as the system takes the name: on Linux the
// argument itself; on Windows the argument in the ANSI code page. Throws
// FileError naming it when the code page cannot hold it.
std::string FileNameArgument(const std::string& argument);

// Whether `argument` names a file that exists, a folder not counted.
bool NamesExistingFile(const std::string& argument);

// Writes UTF-8 `text` to `stream` so that its reader can read it. On Linux,
// in the code set of the user's locale: the bytes as they are under UTF-8
// and under C or POSIX, which say nothing of one; under any other (GBK,
// GB18030, Latin-1, EUC-JP, Big5) converted, a character the code set lacks
// transliterated or "?", and bytes that are no UTF-8, such as a file name in
// that code set, passed as they are. On Windows, as Unicode to a console
// window (a Chinese console shows the Chinese messages whatever its code
// page), and in the ANSI code page, like the paths, to a file or a pipe.
void WriteConsoleText(std::FILE* stream, std::string_view text);

// Whether the fault is a file that could not be made because its folder
// refuses new files. On Linux, creating a file asks the folder alone: a
// denial then is the folder's. On Windows a read-only file gives the same
// denial as its folder: there it is never said to be the folder's.
bool RefusedByItsFolder(const FileFault& fault);

// The language of the messages: Chinese under a Chinese locale (zh_*) on
// Linux, and under the ANSI code page 936 on Windows; English everywhere
// else, the C and POSIX locales among them.
Language MessageLanguage();

// On Windows, where the window's program has no console of its own: when it
// runs a command and its output was given nowhere to go, it writes to the
// console of the program that started it, if that has one. Elsewhere, and
// in the console front end, it does nothing.
void AttachParentConsole();

}  // namespace tessarine
