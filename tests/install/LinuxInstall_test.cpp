// `cmake --install` into a temporary prefix, registered as a desktop would
// register it, then a project's DBID.BIN opened the ways a desktop opens it:
// `gio open`, and `xdg-open` on a desktop it knows and on one it does not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/OwnProcess.h"
#include "tests/suite/SuiteRecord.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramSpawn.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::ToPath;
using testing_support::WriteFileBytes;

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto Ceiling = std::chrono::milliseconds(testing_support::ProgramCeilingMilliseconds);

struct TRun {
  int ExitCode = -1;
  std::string Output;  // stdout and stderr
};

// Runs a program found in PATH with our environment, less a display (no
// dialogs) and with AChanges applied ("NAME=value").
TRun RunProgram(std::vector<std::string> AArgs, const std::vector<std::string>& AChanges = {}) {
  std::vector<std::string_view> Replaced = {"DISPLAY", "WAYLAND_DISPLAY", "DESTDIR"};
  for (const std::string& Change : AChanges) Replaced.push_back(std::string_view(Change).substr(0, Change.find('=')));
  testing_support::TSpawnRequest Spawn;
  Spawn.Arguments = AArgs;
  Spawn.SearchPath = true;
  Spawn.Environment = testing_support::EnvironmentWithout(Replaced);
  Spawn.Environment.insert(Spawn.Environment.end(), AChanges.begin(), AChanges.end());

  TRun Result;
  int Pipe[2];
  if (::pipe2(Pipe, O_CLOEXEC) != 0) return Result;
  Spawn.Input = testing_support::OpenedFile("/dev/null", O_RDONLY);
  Spawn.Output = testing_support::SameAs(Pipe[1]);
  Spawn.Error = testing_support::SameAs(Pipe[1]);
  const pid_t Child = testing_support::SpawnProgram(Spawn).Pid();
  ::close(Pipe[1]);
  if (Child < 0) {
    ::close(Pipe[0]);
    Result.Output = "cannot start " + AArgs[0];
    return Result;
  }
  const auto Deadline = TClock::now() + Ceiling;
  char Buffer[4096];
  while (TClock::now() < Deadline) {
    pollfd Poll{Pipe[0], POLLIN, 0};
    if (::poll(&Poll, 1, 100) <= 0) continue;
    const ssize_t Got = ::read(Pipe[0], Buffer, sizeof Buffer);
    if (Got <= 0) break;
    Result.Output.append(Buffer, static_cast<size_t>(Got));
  }
  ::close(Pipe[0]);
  int Status = 0;
  if (::waitpid(Child, &Status, WNOHANG) == 0) {
    ::kill(Child, SIGKILL);
    ::waitpid(Child, &Status, 0);
  }
  Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return Result;
}

std::string Trimmed(std::string AText) {
  while (!AText.empty() && (AText.back() == '\n' || AText.back() == ' ')) AText.pop_back();
  return AText;
}

std::string LineStartingWith(const std::string& AText, const std::string& AStart) {
  const size_t At = AText.find("\n" + AStart);
  if (At == std::string::npos) return std::string();
  return AText.substr(At + 1, AText.find('\n', At + 1) - At - 1);
}

// What the install puts in the prefix, the kept settings file included.
const std::vector<std::string> InstalledFiles = {
    "bin/Start_Kalventra", "bin/PdxDump", "bin/ExplainLaunch", "bin/Start_Kalventra.ini",
    "share/kalventra-launcher/Start_Kalventra.ini.template", "share/applications/kalventra-launcher.desktop",
    "share/mime/packages/kalventra-project.xml", "share/icons/hicolor/scalable/apps/kalventra-launcher.svg"};

std::set<std::string> Lines(const std::string& AText) {
  std::set<std::string> Result;
  std::istringstream Stream(AText);
  for (std::string Line; std::getline(Stream, Line);) Result.insert(Line);
  return Result;
}

// True once no process runs AProgram (a stand-in still ending would be a
// running session to the next launch).
bool WaitUntilNoneRuns(const fs::path& AProgram) {
  const auto Deadline = TClock::now() + Ceiling;
  for (;;) {
    bool Runs = false;
    for (const fs::directory_entry& Entry : fs::directory_iterator("/proc")) {
      std::error_code Error;
      Runs = Runs || fs::read_symlink(Entry.path() / "exe", Error) == AProgram;
    }
    if (!Runs) return true;
    if (TClock::now() >= Deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class LinuxInstall : public ::testing::Test {
 protected:
  void SetUp() override { UsePrefix("prefix-\xC3\xA4"); }

  void UsePrefix(const std::string& AName) {
    Prefix = Root.Path() / AName;
    Desktop = {"XDG_DATA_HOME=" + (Prefix / "share").string(), "XDG_DATA_DIRS=/usr/share",
               "XDG_CONFIG_HOME=" + (Root.Path() / "config").string(), "XDG_CURRENT_DESKTOP="};
  }

  TRun Install() { return RunProgram({KAL_CMAKE_COMMAND, "--install", KAL_BINARY_DIR, "--prefix", Prefix.string()}); }

  std::set<std::string> Manifest() const {
    return Lines(ReadFileBytes(fs::path(KAL_BINARY_DIR) / "install_manifest.txt"));
  }
  std::set<std::string> ExpectedManifest() const {
    std::set<std::string> Result;
    for (const std::string& Each : InstalledFiles) Result.insert((Prefix / Each).string());
    return Result;
  }

  testing_support::TTempFolder Root;
  fs::path Prefix;
  std::vector<std::string> Desktop;
};

// An install prefix, and the Exec line its desktop entry gets.
struct TPrefixCase {
  const char* Name;
  bool Quoted;  // a plain path goes in bare, any other one quoted
};

void PrintTo(const TPrefixCase& ACase, std::ostream* AStream) { *AStream << ACase.Name; }

class LinuxInstallPrefix : public LinuxInstall, public ::testing::WithParamInterface<TPrefixCase> {
 protected:
  void SetUp() override { UsePrefix(GetParam().Name); }
};

// How a desktop opens a file, and the mode xdg-open must have chosen.
struct TOpener {
  const char* Label;
  std::vector<std::string> Command;
  std::vector<std::string> Environment;
  const char* Mode;
};

// xdg-open's surroundings: it tells the mode it chose (debug level 2); it
// has a display to name, without which it looks for no entry (nothing is
// drawn); and nothing else hints at a desktop: no session variables, no
// session bus to ask.
const std::vector<std::string> XdgOpenSession = {
    "XDG_UTILS_DEBUG_LEVEL=2", "WAYLAND_DISPLAY=kal-test-none", "KDE_FULL_SESSION=", "GNOME_DESKTOP_SESSION_ID=",
    "MATE_DESKTOP_SESSION_ID=", "LXQT_SESSION_CONFIG=", "DESKTOP_SESSION=", "DESKTOP=", "BROWSER=",
    "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};

std::vector<std::string> Joined(std::vector<std::string> AFirst, const std::vector<std::string>& ASecond) {
  AFirst.insert(AFirst.end(), ASecond.begin(), ASecond.end());
  return AFirst;
}

// xdg-open on a desktop it does not know reads the entry's Exec itself (or,
// where it finds no entry, leaves the file to mimeopen); on GNOME it asks gio.
const std::vector<TOpener> Openers = {
    {"gio open", {"gio", "open"}, {}, nullptr},
    {"xdg-open, no desktop", {"xdg-open"}, Joined({"XDG_CURRENT_DESKTOP="}, XdgOpenSession), "Selected DE generic"},
    {"xdg-open, GNOME", {"xdg-open"}, Joined({"XDG_CURRENT_DESKTOP=GNOME"}, XdgOpenSession), "Selected DE gnome"},
};

}  // namespace

TEST_F(LinuxInstall, InstallsAndRegistersTheProjectType) {
  const TRun Installed = Install();
  ASSERT_EQ(Installed.ExitCode, 0) << Installed.Output;
  for (const std::string& Each : InstalledFiles) EXPECT_TRUE(fs::is_regular_file(Prefix / Each)) << Each;
  const fs::path Settings = Prefix / "bin" / "Start_Kalventra.ini";
  EXPECT_EQ(ReadFileBytes(Settings), ReadFileBytes(fs::path(KAL_SOURCE_DIR) / "install" / "Start_Kalventra.ini"));
  const fs::path Entry = Prefix / "share" / "applications" / "kalventra-launcher.desktop";
  // Our type alone: no folders, nothing else.
  EXPECT_EQ(LineStartingWith(ReadFileBytes(Entry), "MimeType="), "MimeType=application/x-kalventra-project;");
  // The desktop shows a busy cursor until the launcher ends it.
  EXPECT_EQ(LineStartingWith(ReadFileBytes(Entry), "StartupNotify="), "StartupNotify=true");

  ASSERT_EQ(RunProgram({"update-mime-database", (Prefix / "share" / "mime").string()}).ExitCode, 0);
  ASSERT_EQ(RunProgram({"update-desktop-database", (Prefix / "share" / "applications").string()}).ExitCode, 0);

  // The type goes by the whole file name, in any letter case. (xdg-mime's
  // own lookup splits its folders at blanks: this prefix has none.)
  const fs::path Project = Root.Path() / "Projekte \xC3\x84rger" / "Harbour";
  fs::create_directories(Project);
  const std::map<std::string, bool> Names = {{"DBID.BIN", true},    {"dbid.db", true},   {"Dbid.Bin", true},
                                             {"DBID.DB", true},     {"other.bin", false}, {"other.db", false},
                                             {"xDBID.BIN", false}, {"DBID.BIN.bak", false}};
  for (const auto& [Name, Ours] : Names) {
    WriteFileBytes(Project / Name, std::string("\x06\x04\x00\x00\xFF\x00", 6));
    const TRun Type = RunProgram({"xdg-mime", "query", "filetype", (Project / Name).string()}, Desktop);
    EXPECT_EQ(Type.ExitCode, 0) << Type.Output;
    EXPECT_EQ(Trimmed(Type.Output) == "application/x-kalventra-project", Ours) << Name << ": " << Type.Output;
  }
  const TRun Default = RunProgram({"xdg-mime", "query", "default", "application/x-kalventra-project"}, Desktop);
  EXPECT_EQ(Trimmed(Default.Output), "kalventra-launcher.desktop");
}

TEST_F(LinuxInstall, EveryInstallListsTheSettingsFileItKeeps) {
  const TRun Installed = Install();
  ASSERT_EQ(Installed.ExitCode, 0) << Installed.Output;
  EXPECT_EQ(Manifest(), ExpectedManifest());

  // Installing again keeps what the administrator wrote, and still lists it.
  const fs::path Settings = Prefix / "bin" / "Start_Kalventra.ini";
  const std::string Edited = ReadFileBytes(Settings) + "1030=/opt/suite/KALVENTRA.EXE\r\n";
  WriteFileBytes(Settings, Edited);
  const TRun Again = Install();
  ASSERT_EQ(Again.ExitCode, 0) << Again.Output;
  EXPECT_EQ(ReadFileBytes(Settings), Edited);
  EXPECT_EQ(Manifest(), ExpectedManifest());
}

TEST_P(LinuxInstallPrefix, OpensAProjectFromTheDesktop) {
  const TRun Installed = Install();
  ASSERT_EQ(Installed.ExitCode, 0) << Installed.Output;
  const fs::path Launcher = Prefix / "bin" / "Start_Kalventra";
  const fs::path Entry = Prefix / "share" / "applications" / "kalventra-launcher.desktop";
  const TRun Validated = RunProgram({"desktop-file-validate", Entry.string()});
  EXPECT_EQ(Validated.ExitCode, 0) << Validated.Output;
  EXPECT_EQ(Validated.Output, "");
  const std::string Program = GetParam().Quoted ? "\"" + Launcher.string() + "\"" : Launcher.string();
  EXPECT_EQ(LineStartingWith(ReadFileBytes(Entry), "Exec="), "Exec=" + Program + " %f");
  ASSERT_EQ(RunProgram({"update-mime-database", (Prefix / "share" / "mime").string()}).ExitCode, 0);
  ASSERT_EQ(RunProgram({"update-desktop-database", (Prefix / "share" / "applications").string()}).ExitCode, 0);

  // The settings file beside the installed launcher names the stand-in suite program.
  const fs::path Suite = Root.Path() / "suite";
  fs::create_directories(Suite);
  fs::copy_file(ToPath(platform::ExecutablePath()).parent_path() / "SuiteHelper", Suite / "KALVENTRA.EXE");
  const fs::path Settings = Prefix / "bin" / "Start_Kalventra.ini";
  WriteFileBytes(Settings, ReadFileBytes(Settings) + "1030=" + (Suite / "KALVENTRA.EXE").string() + "\r\n");
  const fs::path Project = Root.Path() / "Projekte \xC3\x84rger \xE6\x97\xA5\xE6\x9C\xAC" / "Harbour";
  fs::create_directories(Project);
  WriteFileBytes(Project / "DBID.BIN", std::string("\x06\x04\x00\x00", 4));

  const fs::path Record = Suite / suite_record::FileName;
  for (const TOpener& Opener : Openers) {
    SCOPED_TRACE(Opener.Label);
    fs::remove(Record);
    const TRun Opened =
        RunProgram(Joined(Opener.Command, {(Project / "DBID.BIN").string()}), Joined(Desktop, Opener.Environment));
    EXPECT_EQ(Opened.ExitCode, 0) << Opened.Output;
    if (Opener.Mode != nullptr) {
      EXPECT_NE(Opened.Output.find(Opener.Mode), std::string::npos) << Opened.Output;
    }
    if (Opened.ExitCode != 0) continue;  // nothing started to wait for
    ASSERT_TRUE(testing_support::WaitForFile(Record)) << "the suite program was not started: " << Opened.Output;
    const std::string Received = testing_support::ReadFileOnceThere(Record, Ceiling).value_or("");
    EXPECT_NE(Received.find("\narg1=/OPEN=" + Project.string() + "\n"), std::string::npos) << Received;
    ASSERT_TRUE(WaitUntilNoneRuns(Suite / "KALVENTRA.EXE"));
  }
}

INSTANTIATE_TEST_SUITE_P(Prefixes, LinuxInstallPrefix,
                         ::testing::Values(TPrefixCase{"prefix-\xC3\xA4", false},
                                           TPrefixCase{"Kalventra Launcher \xC3\xA4", true}),
                         [](const ::testing::TestParamInfo<TPrefixCase>& AInfo) {
                           return AInfo.param.Quoted ? std::string("Blank") : std::string("Plain");
                         });
