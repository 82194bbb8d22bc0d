// How the program starts: the command line without Qt or the window,
// the window from its library beside the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "tests/cli/program.h"
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "tests/cli/x_displays.h"
#endif
#include "tests/support/fixtures.h"

#ifdef _WIN32
#include <windows.h>

#include <tlhelp32.h>
#endif

namespace tessarine {
namespace {

using testing::Outcome;
using testing::Tessarine;

QString Q(const std::string& path) { return QString::fromStdString(path); }

// The environment with the dynamic loader reporting each library it loads
// on standard error.
QProcessEnvironment ReportingLibraries(QProcessEnvironment environment) {
  environment.insert("LD_DEBUG", "libs");
  return environment;
}

// The file names of the libraries in a loader report, "libQt6Core.so.6" say.
QStringList LoadedLibraries(const std::string& report) {
  static const QRegularExpression kLoaded(QStringLiteral(R"(calling init: (\S+))"));
  QStringList names;
  for (auto match = kLoaded.globalMatch(QString::fromStdString(report)); match.hasNext();) {
    names << QFileInfo(match.next().captured(1)).fileName();
  }
  return names;
}

// Libraries of Qt and of the window system that the command line must not
// load.
const char* const kWindowLibraries[] = {"libQt6", "libicu", "libX11", "libxcb", "libGL",
                                        "libEGL", "libfontconfig", "libfreetype", "tessarine-window"};

TEST(ProgramStart, CommandsLoadNeitherQtNorTheWindow) {
#ifndef __GLIBC__
  GTEST_SKIP() << "reads the GNU dynamic loader's report";
#endif
  testing::ScratchDir dir;
  const QString declaration = Q(dir.Write("a_JK.XML", testing::MakeDeclaration({})));
  const QString out = Q(dir.Path("out_JK.XML"));
  const QStringList cases[] = {{"crc", declaration}, {"merge", "-o", out, declaration}, {"verify", out}, {"--help"}};
  for (const QStringList& arguments : cases) {
    const std::string row = arguments.join(' ').toStdString();
    const Outcome run = Tessarine(arguments, {}, ReportingLibraries(testing::NoDisplayEnvironment()));
    EXPECT_EQ(run.status, 0) << row << "\n" << run.err;
    const QStringList loaded = LoadedLibraries(run.err);
    EXPECT_TRUE(loaded.contains("libc.so.6")) << row << ": no loader report";
    for (const char* library : kWindowLibraries) {
      EXPECT_TRUE(loaded.filter(QRegularExpression("^" + QRegularExpression::escape(library))).isEmpty())
          << row << " loads " << library;
    }
  }
}

#ifdef TESSARINE_WINDOW_LIBRARY
TEST(ProgramStart, WithoutArgumentsTheWindowRunsFromItsLibraryBesideTheProgram) {
#ifndef __GLIBC__
  GTEST_SKIP() << "reads the GNU dynamic loader's report";
#endif
  QProcessEnvironment environment = ReportingLibraries(QProcessEnvironment::systemEnvironment());
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess window;
  window.setProcessEnvironment(environment);
  window.setReadChannel(QProcess::StandardError);
  window.start(TESSARINE_PROGRAM, {});
  // The window system's plugin is loaded once the window's code runs.
  const QString library = QFileInfo(TESSARINE_PROGRAM).absolutePath() + "/" + TESSARINE_WINDOW_LIBRARY;
  const QString running = QStringLiteral("calling init: ") + library;
  QString report;
  while (!report.contains("libqoffscreen") && window.waitForReadyRead(60000)) report += window.readAll();
  EXPECT_EQ(window.state(), QProcess::Running) << report.toStdString();
  EXPECT_TRUE(report.contains(running)) << "no \"" << running.toStdString() << "\" in\n" << report.toStdString();
  EXPECT_TRUE(report.contains("libqoffscreen")) << report.toStdString();
  window.kill();
  window.waitForFinished();
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// Without a display the window cannot open: the program says so and points
// to the commands, which need none, instead of the window system aborting.
TEST(ProgramStart, WithoutADisplayTheProgramSaysSoAndPointsToTheCommands) {
  const struct {
    const char* locale;
    std::string said;
  } cases[] = {
      {"C.UTF-8",
       "tessarine: no display found to open the main window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"
       "The commands need none: see 'tessarine --help'.\n"},
      {"zh_CN.UTF-8",
       "tessarine: 找不到可以打开主窗口的显示器（DISPLAY 和 WAYLAND_DISPLAY 都没有设置）\n"
       "各个命令不需要显示器：请用 'tessarine --help' 查看用法。\n"},
  };
  for (const auto& row : cases) {
    QProcessEnvironment environment = testing::NoDisplayEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("LC_ALL", row.locale);
    const Outcome run = Tessarine({}, {}, environment);
    EXPECT_EQ(run.status, 1) << row.locale << "\n" << run.err;
    EXPECT_EQ(run.err, row.said) << row.locale;
  }
}

// Nor can it open on an X display that does not take the connection: the
// program names the display on one line instead of Qt aborting it.
TEST(ProgramStart, AnXDisplayThatDoesNotAnswerOrRefusesIsNamedOnOneLine) {
  const testing::RefusingXServer refusing;
  ASSERT_FALSE(refusing.Display().empty()) << "the refusing X server cannot listen";
  const std::string absent = testing::AbsentXDisplay();
  const struct {
    std::string display, problem;
  } cases[] = {
      {absent, "no X server answers on display " + absent},
      {refusing.Display(), "the X server of display " + refusing.Display() +
                               " refuses the connection: " + testing::RefusingXServer::kRefusalReason},
  };
  for (const auto& row : cases) {
    QProcessEnvironment environment = testing::NoDisplayEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("DISPLAY", Q(row.display));
    const Outcome run = Tessarine({}, {}, environment);
    EXPECT_EQ(run.status, 1) << row.display << "\n" << run.err;
    EXPECT_EQ(run.err, "tessarine: cannot open the main window: " + row.problem +
                           "; the commands need no display: see 'tessarine --help'\n");
  }
  QProcessEnvironment chinese = testing::NoDisplayEnvironment();
  chinese.remove("QT_QPA_PLATFORM");
  chinese.insert("DISPLAY", Q(absent));
  chinese.insert("LC_ALL", "zh_CN.UTF-8");
  EXPECT_EQ(Tessarine({}, {}, chinese).err, "tessarine: 无法打开主窗口：显示器 " + absent +
                                                " 上没有 X 服务器应答；各个命令不需要显示器：请用 'tessarine --help' 查看用法\n");
}
#endif

TEST(ProgramStart, WithoutItsWindowLibraryTheProgramSaysWhatIsMissing) {
  testing::ScratchDir dir;
  const QString alone = Q(dir.Path(QFileInfo(TESSARINE_PROGRAM).fileName().toStdString()));
  ASSERT_TRUE(QFile::copy(TESSARINE_PROGRAM, alone));
  QProcess program;
  QProcessEnvironment environment = testing::NoDisplayEnvironment();
#ifdef _WIN32
  // Qt's DLLs stay where the program was built, found through the PATH;
  // only the window's, which the program looks for beside itself, is gone.
  environment.insert("PATH", QFileInfo(TESSARINE_PROGRAM).absolutePath() + ";" + environment.value("PATH"));
#endif
  program.setProcessEnvironment(environment);
  program.start(alone, {});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 1);
  // Written in the system's code page; in the language that goes with it.
  const std::string err = QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
  EXPECT_NE(err.find(testing::ChineseHere() ? "tessarine: 无法打开主窗口：" : "tessarine: cannot open the main window: "),
            std::string::npos)
      << err;
  // Named as the system names it: with backslashes on Windows.
  const QString missing = QDir::toNativeSeparators(Q(dir.Path(TESSARINE_WINDOW_LIBRARY)));
  EXPECT_NE(err.find(missing.toStdString()), std::string::npos) << err;
}
#endif

#ifdef TESSARINE_CONSOLE_PROGRAM
// The console front end, which the shells find first, runs the commands
// itself: their output and exit status are its own, as the shells wait for.
TEST(ProgramStart, TheConsoleFrontEndRunsTheCommandsItself) {
  testing::ScratchDir dir;
  const Outcome version = testing::Run(TESSARINE_CONSOLE_PROGRAM, {"--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, Tessarine({"--version"}).out);
  const Outcome verify = testing::Run(TESSARINE_CONSOLE_PROGRAM, {"verify", Q(dir.Path("missing_JK.XML"))});
  EXPECT_EQ(verify.status, 2) << verify.out << verify.err;  // a file that cannot be read
  EXPECT_NE(verify.out.find(testing::Said(": FAILED (", ": 未通过（")), std::string::npos) << verify.out;
}

// The running process that `parent` started from the program file `name`,
// opened to be waited for and ended; null when there is none.
HANDLE ChildProcess(DWORD parent, const wchar_t* name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  HANDLE child = nullptr;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && child == nullptr; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, name) == 0) {
      child = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return child;
}

// A script that starts the window through the console front end and reads
// its output reads to the end as soon as the front end returns: the window,
// which runs on, holds none of the script's handles (a pipe it held would
// stay open until the window closed).
TEST(ProgramStart, TheWindowStartedFromTheConsoleFrontEndHoldsNoneOfItsHandles) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE reader = nullptr, writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, &inheritable, 0));
  SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writer;
  startup.hStdError = writer;
  // The window runs without a display, until it is ended below.
  SetEnvironmentVariableW(L"QT_QPA_PLATFORM", L"offscreen");
  const std::wstring program = QDir::toNativeSeparators(TESSARINE_CONSOLE_PROGRAM).toStdWString();
  std::wstring commandLine = L"\"" + program + L"\"";
  PROCESS_INFORMATION front{};
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &front);
  SetEnvironmentVariableW(L"QT_QPA_PLATFORM", nullptr);
  CloseHandle(writer);
  ASSERT_TRUE(started) << GetLastError();
  ASSERT_EQ(WaitForSingleObject(front.hProcess, 60000), WAIT_OBJECT_0);
  DWORD status = 1;
  GetExitCodeProcess(front.hProcess, &status);
  const HANDLE window = ChildProcess(front.dwProcessId, L"tessarine.exe");
  CloseHandle(front.hThread);
  CloseHandle(front.hProcess);
  EXPECT_EQ(status, 0u);
  ASSERT_NE(window, nullptr) << "the front end started no window";

  // Every writer is gone while the window runs: the pipe is broken.
  DWORD available = 0;
  const bool open = PeekNamedPipe(reader, nullptr, 0, nullptr, &available, nullptr);
  const DWORD why = GetLastError();
  const bool windowRan = WaitForSingleObject(window, 0) == WAIT_TIMEOUT;
  TerminateProcess(window, 0);
  WaitForSingleObject(window, 60000);
  CloseHandle(window);
  CloseHandle(reader);
  EXPECT_TRUE(windowRan) << "the window ended before the pipe was looked at";
  EXPECT_FALSE(open) << "the window holds the pipe";
  if (!open) {
    EXPECT_EQ(why, static_cast<DWORD>(ERROR_BROKEN_PIPE));
  }
}
#endif

}  // namespace
}  // namespace tessarine
