// `cmake --install` into a temporary prefix, registered as a desktop would
// register it, then a project's DBID.BIN opened the way a file manager
// opens it (`gio open`).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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
#include "tests/support/TestFiles.h"

extern char** environ;

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::ToPath;
using testing_support::WriteFileBytes;

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto Ceiling = std::chrono::seconds(60);

struct TRun {
  int ExitCode = -1;
  std::string Output;  // stdout and stderr
};

// Runs a program found in PATH with our environment, less a display (no
// dialogs) and with AChanges applied ("NAME=value").
TRun RunProgram(std::vector<std::string> AArgs, const std::vector<std::string>& AChanges = {}) {
  std::vector<std::string> Environment;
  for (char** Entry = environ; *Entry != nullptr; ++Entry) {
    const std::string Line = *Entry;
    bool Replaced = Line.rfind("DISPLAY=", 0) == 0 || Line.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                    Line.rfind("DESTDIR=", 0) == 0;
    for (const std::string& Change : AChanges)
      Replaced = Replaced || Line.rfind(Change.substr(0, Change.find('=') + 1), 0) == 0;
    if (!Replaced) Environment.push_back(Line);
  }
  Environment.insert(Environment.end(), AChanges.begin(), AChanges.end());
  std::vector<char*> Envp;
  for (std::string& Entry : Environment) Envp.push_back(Entry.data());
  Envp.push_back(nullptr);
  std::vector<char*> Argv;
  for (std::string& Arg : AArgs) Argv.push_back(Arg.data());
  Argv.push_back(nullptr);

  TRun Result;
  int Pipe[2];
  if (::pipe2(Pipe, O_CLOEXEC) != 0) return Result;
  posix_spawn_file_actions_t Actions;
  ::posix_spawn_file_actions_init(&Actions);
  ::posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDERR_FILENO);
  pid_t Child = -1;
  const int Spawned = ::posix_spawnp(&Child, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
  ::posix_spawn_file_actions_destroy(&Actions);
  ::close(Pipe[1]);
  if (Spawned != 0) {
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

class LinuxInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // xdg-mime's generic lookup splits its folders at blanks: the prefix has
    // none, the project folder has them.
    Prefix = Root.Path() / "prefix-\xC3\xA4";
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

}  // namespace

TEST_F(LinuxInstall, InstallsRegistersAndOpensAProjectFromTheDesktop) {
  const TRun Installed = Install();
  ASSERT_EQ(Installed.ExitCode, 0) << Installed.Output;
  for (const char* Each : {"bin/Start_Kalventra", "bin/PdxDump", "bin/ExplainLaunch",
                           "share/applications/kalventra-launcher.desktop",
                           "share/mime/packages/kalventra-project.xml",
                           "share/icons/hicolor/scalable/apps/kalventra-launcher.svg"})
    EXPECT_TRUE(fs::is_regular_file(Prefix / Each)) << Each;
  const fs::path Settings = Prefix / "bin" / "Start_Kalventra.ini";
  EXPECT_EQ(ReadFileBytes(Settings), ReadFileBytes(fs::path(KAL_SOURCE_DIR) / "install" / "Start_Kalventra.ini"));

  const fs::path Entry = Prefix / "share" / "applications" / "kalventra-launcher.desktop";
  const TRun Validated = RunProgram({"desktop-file-validate", Entry.string()});
  EXPECT_EQ(Validated.ExitCode, 0) << Validated.Output;
  EXPECT_EQ(Validated.Output, "");
  const std::string EntryText = ReadFileBytes(Entry);
  EXPECT_EQ(LineStartingWith(EntryText, "Exec="), "Exec=\"" + (Prefix / "bin" / "Start_Kalventra").string() + "\" %f");
  // Our type alone: no folders, nothing else.
  EXPECT_EQ(LineStartingWith(EntryText, "MimeType="), "MimeType=application/x-kalventra-project;");

  ASSERT_EQ(RunProgram({"update-mime-database", (Prefix / "share" / "mime").string()}).ExitCode, 0);
  ASSERT_EQ(RunProgram({"update-desktop-database", (Prefix / "share" / "applications").string()}).ExitCode, 0);

  // The type goes by the whole file name, in any letter case.
  const fs::path Project = Root.Path() / "Projekte \xC3\x84rger \xE6\x97\xA5\xE6\x9C\xAC" / "Harbour";
  fs::create_directories(Project);
  WriteFileBytes(Project / "DBID.BIN", std::string("\x06\x04\x00\x00", 4));
  const std::map<std::string, bool> Names = {{"dbid.db", true},     {"Dbid.Bin", true},  {"DBID.DB", true},
                                             {"other.bin", false},  {"other.db", false}, {"xDBID.BIN", false},
                                             {"DBID.BIN.bak", false}};
  for (const auto& [Name, Ours] : Names) {
    if (!fs::exists(Project / Name)) WriteFileBytes(Project / Name, std::string("\x06\x04\x00\x00\xFF\x00", 6));
    const TRun Type = RunProgram({"xdg-mime", "query", "filetype", (Project / Name).string()}, Desktop);
    EXPECT_EQ(Type.ExitCode, 0) << Type.Output;
    EXPECT_EQ(Trimmed(Type.Output) == "application/x-kalventra-project", Ours) << Name << ": " << Type.Output;
  }
  const TRun Type = RunProgram({"xdg-mime", "query", "filetype", (Project / "DBID.BIN").string()}, Desktop);
  EXPECT_EQ(Trimmed(Type.Output), "application/x-kalventra-project");
  const TRun Default = RunProgram({"xdg-mime", "query", "default", "application/x-kalventra-project"}, Desktop);
  EXPECT_EQ(Trimmed(Default.Output), "kalventra-launcher.desktop");

  // The settings file beside the installed launcher names the stand-in suite program.
  const fs::path Suite = Root.Path() / "suite";
  fs::create_directories(Suite);
  fs::copy_file(ToPath(platform::ExecutablePath()).parent_path() / "SuiteHelper", Suite / "KALVENTRA.EXE");
  const std::string Edited = ReadFileBytes(Settings) + "1030=" + (Suite / "KALVENTRA.EXE").string() + "\r\n";
  WriteFileBytes(Settings, Edited);

  const TRun Opened = RunProgram({"gio", "open", (Project / "DBID.BIN").string()}, Desktop);
  EXPECT_EQ(Opened.ExitCode, 0) << Opened.Output;
  const fs::path Record = Suite / suite_record::FileName;
  const auto Deadline = TClock::now() + Ceiling;
  while (!fs::exists(Record) && TClock::now() < Deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(Record)) << "the suite program was not started";
  const std::string Received = ReadFileBytes(Record);
  EXPECT_NE(Received.find("\narg1=/OPEN=" + Project.string() + "\n"), std::string::npos) << Received;

  // Installing again keeps what the administrator wrote.
  const TRun Again = Install();
  ASSERT_EQ(Again.ExitCode, 0) << Again.Output;
  EXPECT_EQ(ReadFileBytes(Settings), Edited);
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
