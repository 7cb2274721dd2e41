// The Linux launcher handing launches to the Windows launcher in a Wine
// prefix: a prefix made for these tests, our Windows installer run silently
// into it, the stand-in suite program in it, and the real Linux launcher
// and ExplainLaunch run against real folders. The Windows launcher's boxes
// are answered from inside the prefix, by window messages to their buttons
// (BoxAnswer.exe of the Windows build).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "core/Json.h"
#include "platform/OwnProcess.h"
#include "platform/PathLookup.h"
#include "platform/Services.h"
#include "tests/suite/SuiteRecord.h"
#include "tests/support/BuiltPrograms.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::ReadFileBytes;
using testing_support::ToText;
using testing_support::WriteFileBytes;

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto Ceiling = std::chrono::milliseconds(testing_support::ProgramCeilingMilliseconds);

std::string Variable(const char* AName, const std::string& ADefault) {
  const char* Value = std::getenv(AName);
  return Value != nullptr && *Value != '\0' ? Value : ADefault;
}

// The Windows build and the Wine that runs it here (scripts/wine-env.sh).
const fs::path WindowsBin = Variable("KAL_WINDOWS_BINDIR", KAL_WINDOWS_BINDIR_DEFAULT);
const std::string Wine = Variable("KAL_WINE", "/usr/lib/wine/wine64");
const std::string WineServer = Variable("KAL_WINESERVER", "/usr/lib/wine/wineserver64");
const fs::path WindowsSetup = WindowsBin / ("Kalventra-Launcher-" KAL_VERSION "-setup.exe");

// A checkout where only the native build was made has nothing to hand over
// to: a skip, with what to build. scripts/test-all.sh names the Windows build
// (KAL_WINDOWS_BINDIR), and there a missing one is a failure. Empty when the
// tests run.
std::string WindowsBuildMissing() {
  if (!Variable("KAL_WINDOWS_BINDIR", "").empty() || fs::exists(WindowsSetup)) return std::string();
  return "no Windows build to hand over to: " + WindowsSetup.string() +
         " is missing. Build the Windows twin (cmake --preset win64 && cmake --build --preset win64), "
         "or name its bin folder with KAL_WINDOWS_BINDIR; scripts/test-all.sh does both";
}


platform::TRunResult RunProgram(const std::string& AProgram, const std::vector<Text>& AArguments,
                         const std::vector<Text>& AEnvironment) {
  platform::TProgramRun Program;
  Program.Executable = AProgram.find('/') == std::string::npos ? platform::FindProgramOnSearchPath(Utf8ToText(AProgram))
                                                                : Utf8ToText(AProgram);
  Program.Arguments = AArguments;
  Program.Environment = AEnvironment;
  return platform::Services().RunToEnd(Program);
}

// A 16-bit field of a Windows program's PE header, at that offset from the
// header's start; 0 where the file has none.
uint32_t HeaderField(const fs::path& AProgram, uint32_t AOffset) {
  const std::string Image = ReadFileBytes(AProgram);
  if (Image.size() < 0x40) return 0;
  const auto Byte = [&](size_t AAt) { return AAt < Image.size() ? static_cast<uint32_t>(static_cast<uint8_t>(Image[AAt])) : 0u; };
  const uint32_t Header = Byte(0x3C) | Byte(0x3D) << 8 | Byte(0x3E) << 16 | Byte(0x3F) << 24;
  return Byte(size_t{Header} + AOffset) | Byte(size_t{Header} + AOffset + 1) << 8;
}

// The Windows build is the 32-bit product: in the 64-bit prefixes of these
// tests it runs as on 64-bit Windows, its installer writing to "Program
// Files (x86)" and to the registry's 32-bit view (Wow6432Node). Told by the
// machine field of the launcher's PE header. Read before any test runs, so
// a checkout without the Windows build must get here too, to be skipped.
bool WindowsBuildIs32Bit() {
  const fs::path Launcher = WindowsBin / "Start_Kalventra.exe";
  return fs::exists(Launcher) && HeaderField(Launcher, 4) == 0x014C;
}

// The subsystem field of the optional header (after the 4-byte signature and
// the 20-byte file header, at the same place in both formats): 2 is a
// windowed program, 3 a console program.
constexpr uint32_t SubsystemOffset = 24 + 68;
constexpr uint32_t WindowedSubsystem = 2;
const bool Product32 = WindowsBuildIs32Bit();
// Where the installer puts the Windows launcher, and where it records that.
const std::string ProgramFiles = Product32 ? "Program Files (x86)" : "Program Files";
const Text InstallKey = Product32 ? u"HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Kalventra\\Launcher"
                                  : u"HKEY_LOCAL_MACHINE\\Software\\Kalventra\\Launcher";

// The form Wine's Z: drive gives a Linux path.
Text ZForm(const fs::path& APath) {
  Text Result = u"Z:" + ToText(APath);
  for (char16_t& C : Result)
    if (C == u'/') C = u'\\';
  return Result;
}

void WriteIdentifier(const fs::path& AFolder, uint16_t AVersion) {
  fs::create_directories(AFolder);
  WriteFileBytes(AFolder / "DBID.BIN",
                 std::string{static_cast<char>(AVersion & 0xFF), static_cast<char>(AVersion >> 8), 0, 0});
}

bool Holds(const std::string& AText, const Text& APart) { return AText.find(TextToUtf8(APart)) != std::string::npos; }

// Processes Wine runs the Windows program for in the prefix (the prefix in
// their environment); a name ending in "\\" counts every program in that
// folder.
std::vector<int> ProcessesInPrefix(const fs::path& APrefix, const std::string& AProgram) {
  std::vector<int> Found;
  for (const fs::directory_entry& Entry : fs::directory_iterator("/proc")) {
    const std::string Name = Entry.path().filename().string();
    if (Name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string Arguments, Environment;
    std::getline(std::ifstream(Entry.path() / "cmdline"), Arguments, '\0');
    std::ifstream EnvironmentFile(Entry.path() / "environ");
    Environment.assign(std::istreambuf_iterator<char>(EnvironmentFile), std::istreambuf_iterator<char>());
    const bool Matches = AProgram.back() == '\\' ? Arguments.rfind(AProgram, 0) == 0 : Arguments == AProgram;
    if (Matches &&
        Environment.find(std::string("WINEPREFIX=") + APrefix.string() + '\0') != std::string::npos)
      Found.push_back(std::stoi(Name));
  }
  std::sort(Found.begin(), Found.end());
  return Found;
}
int RunningInPrefix(const fs::path& APrefix, const std::string& AProgram) {
  return static_cast<int>(ProcessesInPrefix(APrefix, AProgram).size());
}

// The processes running that program file.
std::vector<int> ProcessesOf(const fs::path& AProgram) {
  std::vector<int> Found;
  for (const fs::directory_entry& Entry : fs::directory_iterator("/proc")) {
    const std::string Name = Entry.path().filename().string();
    if (Name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code Error;
    if (fs::read_symlink(Entry.path() / "exe", Error) == AProgram) Found.push_back(std::stoi(Name));
  }
  return Found;
}

class WineHandOverE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Root = new testing_support::TTempFolder();
    Prefix = new fs::path(Root->Path() / "wine prefix");
    if (!WindowsBuildMissing().empty()) return;  // each test says so
    const fs::path Setup = WindowsSetup;
    ASSERT_TRUE(fs::exists(Setup)) << Setup << ": build the Windows twin first (scripts/test-all.sh does)";
    const platform::TRunResult Booted = RunProgram(Wine, {u"wineboot", u"-i"}, WineEnvironment());
    ASSERT_TRUE(Booted.Started) << TextToUtf8(Booted.Reason);
    const platform::TRunResult Installed = RunProgram(Wine, {ToText(Setup), u"/S"}, WineEnvironment());
    ASSERT_EQ(Installed.ExitCode, 0) << Installed.ErrorOutput;
    // The stand-ins under the suite's names, and the Windows launcher's settings for them.
    // Windowed, as a real suite program is: a console program gets a
    // console window under Wine, beside the launcher's boxes.
    ASSERT_EQ(HeaderField(WindowsBin / "SuiteHelper.exe", SubsystemOffset), WindowedSubsystem);
    fs::create_directories(Suite());
    fs::copy_file(WindowsBin / "SuiteHelper.exe", Suite() / "KALVENTRA.EXE");
    fs::copy_file(WindowsBin / "SuiteHelper.exe", Suite() / "SONDRAVE.EXE");
    WriteFileBytes(*Prefix / "drive_c" / ProgramFiles / "Kalventra Launcher/Start_Kalventra.ini",
                   "1016=C:\\Suite\\SONDRAVE.EXE\r\n1030=C:\\Suite\\KALVENTRA.EXE\r\n");
    // Wine writes its registry files when its server ends.
    EndWine();
    // The Linux launcher and its tool, in a folder of their own.
    fs::create_directories(Linux());
    fs::copy_file(BuiltProgram("Start_Kalventra"), Linux() / "Start_Kalventra");
    fs::copy_file(BuiltProgram("ExplainLaunch"), Linux() / "ExplainLaunch");
    fs::create_directories(Root->Path() / "runtime");
  }

  static void TearDownTestSuite() {
    EndWine();
    delete Prefix;
    delete Root;
  }

  void SetUp() override {
    if (const std::string Missing = WindowsBuildMissing(); !Missing.empty()) GTEST_SKIP() << Missing;
    // A stand-in that a test before left still ending would be a running
    // session to the next launch, which would ask about it.
    const auto Deadline = TClock::now() + Ceiling;
    while (RunningInPrefix(*Prefix, "C:\\Suite\\") > 0 && TClock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fs::remove(Suite() / suite_record::FileName);
    UseSettings("wineprefix=" + Prefix->string() + "\nwine=" + Wine + "\n");
  }

  static std::vector<Text> WineEnvironment() {
    return {u"WINEPREFIX=" + ToText(*Prefix), u"WINEDEBUG=-all", u"WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"};
  }
  static fs::path Suite() { return *Prefix / "drive_c/Suite"; }
  static fs::path Linux() { return Root->Path() / "linux launcher"; }
  static fs::path Record() { return Suite() / suite_record::FileName; }

  // Ends every program of the prefix, and its server.
  static void EndWine() {
    RunProgram(WineServer, {u"-k"}, WineEnvironment());
    RunProgram(WineServer, {u"-w"}, WineEnvironment());
  }

  // Wine's desktop belongs to the prefix's server and keeps the display it
  // was started with: a test that looks at boxes starts a server with one.
  static void StartWineWithDisplay() {
    ASSERT_NE(Variable("DISPLAY", ""), "") << "Wine's boxes need an X display";
    EndWine();
  }

  static void UseSettings(const std::string& AText) { WriteFileBytes(Linux() / "Start_Kalventra.ini", AText); }

  // The launcher's environment: its own configuration and runtime folders;
  // with a display, Wine shows its boxes there; without one, the Linux
  // launcher's own messages go to its standard error.
  static std::vector<Text> LaunchEnvironment(bool AWithDisplay) {
    std::vector<Text> Result = {u"XDG_CONFIG_HOME=" + ToText(Root->Path() / "config"),
                                u"XDG_RUNTIME_DIR=" + ToText(Root->Path() / "runtime"), u"WAYLAND_DISPLAY="};
    if (!AWithDisplay) Result.push_back(u"DISPLAY=");
    return Result;
  }

  static platform::TRunResult Launch(const fs::path& AParameter, bool AWithDisplay = false) {
    // The path's bytes as they are, UTF-8 or not.
    return RunProgram((Linux() / "Start_Kalventra").string(), {NativeBytesToText(AParameter.string())},
                      LaunchEnvironment(AWithDisplay));
  }

  static platform::TRunResult Explain(const fs::path& AProject, bool AJson) {
    std::vector<Text> Arguments;
    if (AJson) Arguments.push_back(u"--json");
    Arguments.push_back(u"--");
    Arguments.push_back(NativeBytesToText(AProject.string()));
    // The tool shows no boxes; a Wine it starts keeps the display.
    return RunProgram((Linux() / "ExplainLaunch").string(), Arguments, LaunchEnvironment(true));
  }

  // What the stand-in received, once it has written it.
  static std::string Received() {
    if (!testing_support::WaitForFile(Record())) return std::string();
    return testing_support::ReadFileOnceThere(Record(), Ceiling).value_or(std::string());
  }

  static testing_support::TTempFolder* Root;
  static fs::path* Prefix;
};

testing_support::TTempFolder* WineHandOverE2E::Root = nullptr;
fs::path* WineHandOverE2E::Prefix = nullptr;

// The X windows with that exact title, by xdotool.
std::vector<std::string> WindowsTitled(const std::string& ATitle) {
  const platform::TRunResult Found = RunProgram("xdotool", {u"search", u"--name", Utf8ToText("^" + ATitle + "$")}, {});
  std::vector<std::string> Ids;
  size_t Start = 0;
  while (Start < Found.Output.size()) {
    const size_t End = std::min(Found.Output.find('\n', Start), Found.Output.size());
    if (End > Start) Ids.push_back(Found.Output.substr(Start, End - Start));
    Start = End + 1;
  }
  return Ids;
}

// Waits for a box with that title to show in the prefix, presses the button
// (Yes, No, OK) in it and waits for it to go; fails when none showed within
// the ceiling. A key sent on the X display went to whatever window had the
// focus; a window message to the button reaches the box.
testing::AssertionResult AnswerBox(const fs::path& APrefix, const std::string& ATitle, const char* AButton,
                                   std::string* ASaid = nullptr) {
  const platform::TRunResult Answered =
      RunProgram(Wine, {ToText(WindowsBin / "BoxAnswer.exe"), Utf8ToText(ATitle), Utf8ToText(AButton),
                        IntToText(std::chrono::duration_cast<std::chrono::seconds>(Ceiling).count())},
                 {u"WINEPREFIX=" + ToText(APrefix), u"WINEDEBUG=-all"});
  if (!Answered.Started) return testing::AssertionFailure() << "BoxAnswer.exe: " << TextToUtf8(Answered.Reason);
  if (Answered.ExitCode != 0)
    return testing::AssertionFailure() << "BoxAnswer.exe " << ATitle << " " << AButton << ": exit code "
                                       << Answered.ExitCode << "\n" << Answered.ErrorOutput;
  // It writes the message of the box it answered.
  if (Answered.Output.empty()) return testing::AssertionFailure() << "the box \"" << ATitle << "\" said nothing";
  if (ASaid != nullptr) *ASaid = Answered.Output;
  return testing::AssertionSuccess();
}

// What came of a launch started in the background; one still waiting after
// the ceiling (for a box nobody answered) is ended with all of Wine.
platform::TRunResult Outcome(std::future<platform::TRunResult>& ALaunch, const fs::path& APrefix) {
  if (ALaunch.wait_for(Ceiling) != std::future_status::ready)
    RunProgram(WineServer, {u"-k"}, {u"WINEPREFIX=" + ToText(APrefix)});
  return ALaunch.get();
}

int RunningStandIns(const fs::path& APrefix) { return RunningInPrefix(APrefix, "C:\\Suite\\KALVENTRA.EXE"); }

}  // namespace

TEST_F(WineHandOverE2E, TheStandInUnderWineOpensTheProjectAsTheToolForesaw) {
  const fs::path Project = Root->Path() / "Projekt \xC3\x84rger 1";
  WriteIdentifier(Project, 1030);
  const Text Folder = ZForm(Project);
  const Text CommandLine = u"\"C:\\Suite\\KALVENTRA.EXE\" /OPEN=\"" + Folder + u"\"";

  const platform::TRunResult Report = Explain(Project / "DBID.BIN", false);
  EXPECT_EQ(Report.ExitCode, 0) << Report.Output;
  for (const Text& Line : {u"Wine prefix:        " + ToText(*Prefix), u"Windows parameter:  " + Folder,
                           u"from " + InstallKey + u", InstallDir",
                           u"Command line:       " + CommandLine, Text(u"Decision:           start the program")})
    EXPECT_TRUE(Holds(Report.Output, Line)) << TextToUtf8(Line) << "\n" << Report.Output;
  const platform::TRunResult Json = Explain(Project / "DBID.BIN", true);
  EXPECT_EQ(Json.ExitCode, 0) << Json.Output;
  EXPECT_TRUE(Holds(Json.Output, u"\"decision\":\"handOver\"")) << Json.Output;
  EXPECT_TRUE(Holds(Json.Output, u"\"windowsParameter\":" + JsonString(Folder))) << Json.Output;
  EXPECT_TRUE(Holds(Json.Output, u"\"commandLine\":" + JsonString(CommandLine))) << Json.Output;

  const platform::TRunResult Launched = Launch(Project / "DBID.BIN");
  EXPECT_EQ(Launched.ExitCode, 0) << Launched.ErrorOutput;
  const std::string Received = WineHandOverE2E::Received();
  EXPECT_TRUE(Holds(Received, u"commandline=" + CommandLine + u"\n")) << Received;
  EXPECT_TRUE(Holds(Received, u"cwd=C:\\Suite\n")) << Received;
}

// The Debian package brings the Windows launcher's installer: where the
// prefix has no Windows launcher, the Linux launcher asks in its own box
// whether to install it there now. No stops, with the command; Yes
// installs it silently and the launch goes on.
TEST_F(WineHandOverE2E, APrefixWithoutTheWindowsLauncherIsOfferedThePackagedOne) {
  // As the package lays it out: the installer in share/, beside bin/.
  const fs::path Package = Root->Path() / "package";
  fs::create_directories(Package / "bin");
  fs::copy_file(BuiltProgram("Start_Kalventra"), Package / "bin/Start_Kalventra");
  fs::copy_file(BuiltProgram("ExplainLaunch"), Package / "bin/ExplainLaunch");
  const fs::path Setup = Package / "share/kalventra-launcher/windows/Kalventra-Launcher-setup.exe";
  fs::create_directories(Setup.parent_path());
  fs::copy_file(WindowsSetup, Setup);
  WriteFileBytes(Package / "bin/Start_Kalventra.ini", "wineprefix=" + Prefix->string() + "\nwine=" + Wine + "\n");
  // The user's answer, given by a dialog program of the test's own.
  const auto Answering = [&](int AExitCode) {
    const fs::path Folder = Root->Path() / ("answer " + std::to_string(AExitCode));
    fs::create_directories(Folder);
    WriteFileBytes(Folder / "zenity", "#!/bin/sh\nexit " + std::to_string(AExitCode) + "\n");
    fs::permissions(Folder / "zenity", fs::perms::owner_all);
    std::vector<Text> Environment = LaunchEnvironment(true);
    Environment.push_back(u"PATH=" + ToText(Folder) + u":" + Utf8ToText(Variable("PATH", "/usr/bin:/bin")));
    return Environment;
  };
  const fs::path Launcher = *Prefix / "drive_c" / ProgramFiles / "Kalventra Launcher/Start_Kalventra.exe";
  const fs::path Kept = Root->Path() / "Start_Kalventra.exe.kept";
  fs::rename(Launcher, Kept);
  const std::shared_ptr<void> Restore(nullptr, [&](void*) {
    if (!fs::exists(Launcher)) fs::rename(Kept, Launcher);
  });
  const fs::path Project = Root->Path() / "Frisch";
  WriteIdentifier(Project, 1030);

  const platform::TRunResult Json = RunProgram((Package / "bin/ExplainLaunch").string(),
                                               {u"--json", u"--", ToText(Project)}, LaunchEnvironment(true));
  EXPECT_TRUE(Holds(Json.Output, u"\"installer\":" + JsonString(ToText(Setup)))) << Json.Output;
  EXPECT_TRUE(Holds(Json.Output, u"the launch asks to install it first")) << Json.Output;

  const platform::TRunResult No = RunProgram((Package / "bin/Start_Kalventra").string(), {ToText(Project)}, Answering(1));
  EXPECT_EQ(No.ExitCode, 1);
  EXPECT_TRUE(Holds(No.ErrorOutput, u"Confirm: The Windows launcher is not installed in the Wine prefix \"" +
                                        ToText(*Prefix) + u"\". Install it there now?"))
      << No.ErrorOutput;
  EXPECT_TRUE(Holds(No.ErrorOutput, u"Nothing was started. Install it with: WINEPREFIX='")) << No.ErrorOutput;
  EXPECT_FALSE(fs::exists(Launcher));
  EXPECT_FALSE(fs::exists(Record()));

  const platform::TRunResult Yes = RunProgram((Package / "bin/Start_Kalventra").string(), {ToText(Project)}, Answering(0));
  EXPECT_EQ(Yes.ExitCode, 0) << Yes.ErrorOutput;
  EXPECT_TRUE(fs::exists(Launcher));
  EXPECT_TRUE(Holds(Received(), u"/OPEN=\"" + ZForm(Project) + u"\"")) << Received();
  // The settings the prefix had are kept.
  EXPECT_NE(ReadFileBytes(Launcher.parent_path() / "Start_Kalventra.ini").find("1030=C:\\Suite\\KALVENTRA.EXE"),
            std::string::npos);
}

TEST_F(WineHandOverE2E, AnOlderProjectIsRecordedInThePrefixsWindowsFolder) {
  const fs::path Project = Root->Path() / "Alt Projekt";
  WriteIdentifier(Project, 1016);
  const platform::TRunResult Launched = Launch(Project);
  EXPECT_EQ(Launched.ExitCode, 0) << Launched.ErrorOutput;
  EXPECT_TRUE(Holds(Received(), u"commandline=\"C:\\Suite\\SONDRAVE.EXE\" /OPEN=\"" + ZForm(Project) + u"\"\n"));
  const std::string Legacy = ReadFileBytes(*Prefix / "drive_c/windows/SONDRAVE.INI");
  EXPECT_TRUE(Holds(Legacy, u"[Directories]")) << Legacy;
  EXPECT_TRUE(Holds(Legacy, u"DatabaseDir=" + ZForm(Project))) << Legacy;
}

// The Windows launcher started through a link reads the settings beside the
// program the link leads to, and a link to an identifier opens the project
// the link leads to; its tool, given the same links, foresees the same. The
// links a prefix holds are Linux links: Wine follows them without marking a
// link to a file as one.
TEST_F(WineHandOverE2E, TheWindowsLauncherAndItsToolFollowLinksAlike) {
  const fs::path Project = Root->Path() / "Verlinkt" / "Hafen";
  WriteIdentifier(Project, 1030);
  const fs::path Desktop = Root->Path() / "Schreibtisch";
  fs::create_directories(Desktop);
  fs::create_symlink(Project / "DBID.BIN", Desktop / "DBID.BIN");
  const fs::path Installed = *Prefix / "drive_c" / ProgramFiles / "Kalventra Launcher";
  const fs::path Link = Desktop / "Start_Kalventra.exe";
  fs::create_symlink(Installed / "Start_Kalventra.exe", Link);
  // Settings beside the link that name nothing real.
  WriteFileBytes(Desktop / "Start_Kalventra.ini", "1030=C:\\Nowhere\\KALVENTRA.EXE\r\n");
  const Text Identifier = ZForm(Desktop / "DBID.BIN");
  const Text CommandLine = u"\"C:\\Suite\\KALVENTRA.EXE\" /OPEN=\"" + ZForm(Project) + u"\"";
  // Without a display, a box the launcher shows ends it at once.
  EndWine();
  std::vector<Text> Environment = WineEnvironment();
  Environment.push_back(u"DISPLAY=");

  const platform::TRunResult Json = RunProgram(
      Wine, {ToText(Installed / "ExplainLaunch.exe"), u"--json", u"--launcher", ZForm(Link), u"--", Identifier},
      Environment);
  EXPECT_EQ(Json.ExitCode, 0) << Json.Output;
  EXPECT_TRUE(Holds(Json.Output, u"\"commandLine\":" + JsonString(CommandLine))) << Json.Output;

  const platform::TRunResult Launched = RunProgram(Wine, {ZForm(Link), Identifier}, Environment);
  EXPECT_EQ(Launched.ExitCode, 0) << Launched.ErrorOutput;
  EXPECT_TRUE(Holds(Received(), u"commandline=" + CommandLine + u"\n"));
}

// Each Linux launcher holds its own lock while the Windows launcher runs,
// and the Windows launchers take theirs: the second double-click finds the
// first one's program and asks; No leaves it alone.
TEST_F(WineHandOverE2E, TwoDoubleClicksLeaveOneProgramAndNoStartsNothing) {
  StartWineWithDisplay();
  const fs::path Project = Root->Path() / "Doppelt";
  WriteIdentifier(Project, 1030);
  ::setenv("KAL_SUITE_STAYS", "1", 1);
  for (int Round = 0; Round < 3; ++Round) {
    auto First = std::async(std::launch::async, [&] { return Launch(Project, true); });
    auto Second = std::async(std::launch::async, [&] { return Launch(Project, true); });
    EXPECT_TRUE(AnswerBox(*Prefix, "Confirm", "No")) << "round " << Round;
    EXPECT_EQ(Outcome(First, *Prefix).ExitCode, 0);
    EXPECT_EQ(Outcome(Second, *Prefix).ExitCode, 0);
    EXPECT_EQ(RunningStandIns(*Prefix), 1) << "round " << Round;
    EndWine();
  }
  ::unsetenv("KAL_SUITE_STAYS");
}

// While one launch waits for the user's answer under Wine, the next
// double-click waits on Linux, before Wine is even started for it.
TEST_F(WineHandOverE2E, ALaunchWaitsOnLinuxWhileTheOneBeforeItAsks) {
  StartWineWithDisplay();
  const fs::path Project = Root->Path() / "Wartend";
  WriteIdentifier(Project, 1030);
  ::setenv("KAL_SUITE_STAYS", "1", 1);
  ASSERT_EQ(Launch(Project, true).ExitCode, 0);
  ASSERT_NE(Received(), "");

  auto First = std::async(std::launch::async, [&] { return Launch(Project, true); });
  const auto Asking = [&] { return !WindowsTitled("Confirm").empty(); };
  const auto Deadline = TClock::now() + Ceiling;
  while (!Asking() && TClock::now() < Deadline) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto Second = std::async(std::launch::async, [&] { return Launch(Project, true); });
  // The tool sees the first launch's Linux lock taken.
  const platform::TRunResult Json = Explain(Project, true);
  EXPECT_TRUE(Holds(Json.Output, u"\"launchInProgress\":true")) << Json.Output;
  EXPECT_EQ(RunningInPrefix(*Prefix, "C:\\" + ProgramFiles + "\\Kalventra Launcher\\Start_Kalventra.exe"), 1);

  for (const char* Which : {"first", "second"}) {
    EXPECT_TRUE(AnswerBox(*Prefix, "Confirm", "No")) << Which;
  }
  EXPECT_EQ(Outcome(First, *Prefix).ExitCode, 0);
  EXPECT_EQ(Outcome(Second, *Prefix).ExitCode, 0);
  EXPECT_EQ(RunningStandIns(*Prefix), 1);
  ::unsetenv("KAL_SUITE_STAYS");
  EndWine();
}

TEST_F(WineHandOverE2E, AStopTheWindowsLauncherMakesIsForeseenAndShownUnderWine) {
  StartWineWithDisplay();
  const fs::path Project = Root->Path() / "Unbekannt";
  WriteIdentifier(Project, 1029);
  const platform::TRunResult Json = Explain(Project, true);
  EXPECT_EQ(Json.ExitCode, 1) << Json.Output;
  EXPECT_TRUE(Holds(Json.Output, u"\"stop\":\"notRecognized\"")) << Json.Output;
  EXPECT_TRUE(Holds(Json.Output, u"\"message\":\"Version of project not recognized (1029)\"")) << Json.Output;

  auto Launched = std::async(std::launch::async, [&] { return Launch(Project, true); });
  std::string Said;
  EXPECT_TRUE(AnswerBox(*Prefix, "Information", "OK", &Said));
  EXPECT_TRUE(Holds(Said, u"Version of project not recognized (1029)")) << Said;
  EXPECT_EQ(Outcome(Launched, *Prefix).ExitCode, 0);
  EXPECT_FALSE(fs::exists(Record()));
}

TEST_F(WineHandOverE2E, EachRefusalSaysWhyStartsNothingAndMakesNoPrefix) {
  const fs::path Plain = Root->Path() / "Projekt";
  WriteIdentifier(Plain, 1030);
  const fs::path Quoted = Root->Path() / "say \"hi\"";
  WriteIdentifier(Quoted, 1030);
  const fs::path Trailing = Root->Path() / "trail ";
  WriteIdentifier(Trailing, 1030);
  const fs::path Device = Root->Path() / "lpt1.proj";
  WriteIdentifier(Device, 1030);
  const fs::path Aux = Root->Path() / "aux" / "inner";
  WriteIdentifier(Aux, 1030);
  const fs::path Console = Root->Path() / "Conout$.proj";
  WriteIdentifier(Console, 1030);
  const fs::path Empty = Root->Path() / "empty folder";
  fs::create_directories(Empty);
  // A prefix in form, with nothing installed in it.
  const fs::path Bare = Root->Path() / "bare prefix";
  fs::create_directories(Bare / "dosdevices");
  WriteFileBytes(Bare / "system.reg", "WINE REGISTRY Version 2\n");
  fs::create_directory_symlink("/", Bare / "dosdevices/z:");
  const fs::path NotAProgram = Root->Path() / "not a program";
  WriteFileBytes(NotAProgram, "text");
  const std::string Real = "wineprefix=" + Prefix->string() + "\n";
  const fs::path Drives = *Prefix / "dosdevices";

  struct TCase {
    std::string Settings;
    fs::path Project;
    Text Said;
    Text Stop;
  } Cases[] = {
      {"wineprefix=" + (Root->Path() / "no prefix").string() + "\n", Plain, u"is not a Wine prefix", u"winePrefixUnusable"},
      {"wineprefix=" + Empty.string() + "\n", Plain, u"is not a Wine prefix", u"winePrefixUnusable"},
      {"wineprefix=relative/prefix\n", Plain, u"is not an absolute path", u"winePrefixUnusable"},
      {"wineprefix=" + Bare.string() + "\nwine=" + Wine + "\n", Plain, u"No Windows launcher is recorded",
       u"windowsLauncherMissing"},
      {Real + "wine=" + Wine + "\nwinelauncher=C:\\Nowhere\\Start_Kalventra.exe\n", Plain, u"is not in the Wine prefix",
       u"windowsLauncherMissing"},
      {Real + "wine=" + (Root->Path() / "no wine").string() + "\n", Plain, u"Cannot start Wine", u"wineCannotStart"},
      {Real + "wine=" + NotAProgram.string() + "\n", Plain, u"Cannot start Wine", u"wineCannotStart"},
      {Real + "wine=" + Wine + "\n", Quoted, u"which Windows does not allow in names", u"projectNameNotForWindows"},
      {Real + "wine=" + Wine + "\n", Trailing, u"\"trail \" on its path ends in a blank", u"projectNameNotForWindows"},
      {Real + "wine=" + Wine + "\n", Device, u"is the device LPT1 to Windows", u"projectNameNotForWindows"},
      {Real + "wine=" + Wine + "\n", Aux, u"\"aux\" on its path is the device AUX", u"projectNameNotForWindows"},
      {Real + "wine=" + Wine + "\n", Console, u"is the device CONOUT$ to Windows", u"projectNameNotForWindows"},
      // Z: taken away for this row, below.
      {Real + "wine=" + Wine + "\n", Plain, u"is on no drive of the Wine prefix", u"projectOutsidePrefix"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Settings);
    const bool WithoutZ = Case.Stop == u"projectOutsidePrefix";
    if (WithoutZ) fs::rename(Drives / "z:", Drives / "z-away");
    UseSettings(Case.Settings);
    const platform::TRunResult Json = Explain(Case.Project, true);
    const platform::TRunResult Launched = Launch(Case.Project);
    if (WithoutZ) fs::rename(Drives / "z-away", Drives / "z:");

    EXPECT_EQ(Launched.ExitCode, 1);
    EXPECT_EQ(Launched.ErrorOutput.rfind("Error: ", 0), 0u) << Launched.ErrorOutput;
    EXPECT_TRUE(Holds(Launched.ErrorOutput, Case.Said)) << Launched.ErrorOutput;
    EXPECT_TRUE(Holds(Launched.ErrorOutput, u"Nothing was started.")) << Launched.ErrorOutput;
    EXPECT_FALSE(fs::exists(Record()));
    // The tool says the same, word for word.
    EXPECT_EQ(Json.ExitCode, 1);
    EXPECT_TRUE(Holds(Json.Output, u"\"stop\":\"" + Case.Stop + u"\"")) << Json.Output;
    const std::string Message = Launched.ErrorOutput.substr(7, Launched.ErrorOutput.find('\n') - 7);
    EXPECT_TRUE(Holds(Json.Output, u"\"message\":" + JsonString(Utf8ToText(Message)))) << Json.Output;
  }
  // Wine was never pointed at a folder it would have made a prefix of.
  EXPECT_FALSE(fs::exists(Root->Path() / "no prefix"));
  EXPECT_TRUE(fs::is_empty(Empty));
}

// Windows drops a name's trailing dot: "twin." would open "twin" beside it,
// and record that one for the older suite program. Refused on Linux before
// Wine is started.
TEST_F(WineHandOverE2E, ANameWindowsWouldReadAsAnotherFolderOpensNothing) {
  const fs::path Twin = Root->Path() / "Zwillinge" / "twin";
  WriteIdentifier(Twin, 1020);
  const fs::path Dotted = Root->Path() / "Zwillinge" / "twin.";
  WriteIdentifier(Dotted, 1030);
  const fs::path Legacy = *Prefix / "drive_c/windows/SONDRAVE.INI";
  const std::string Before = "[Directories]\r\nDatabaseDir=C:\\Before\\\r\n";
  WriteFileBytes(Legacy, Before);

  const platform::TRunResult Json = Explain(Dotted, true);
  const platform::TRunResult Launched = Launch(Dotted / "DBID.BIN");
  EXPECT_EQ(Launched.ExitCode, 1);
  const Text Said = u"The project folder \"" + ToText(Dotted) + u"/\" cannot be opened under Wine: the name \"twin.\"" +
                    u" on its path ends in a dot, which Windows drops from names: it would open \"twin\" instead." +
                    u" Rename it. Nothing was started.";
  EXPECT_EQ(Launched.ErrorOutput, "Error: " + TextToUtf8(Said) + "\n");
  EXPECT_EQ(Json.ExitCode, 1);
  EXPECT_TRUE(Holds(Json.Output, u"\"message\":" + JsonString(Said))) << Json.Output;
  EXPECT_FALSE(fs::exists(Record()));
  EXPECT_EQ(ReadFileBytes(Legacy), Before);
  fs::remove(Legacy);
}

// Wine reads each byte of a name that is not UTF-8 as U+FFFD: "caf\xE9"
// and "caf\xE8" are one name to it, and the Windows launcher would read
// the other folder's identifier. Refused before Wine is started.
TEST_F(WineHandOverE2E, ANameThatIsNotUtf8OpensNothing) {
  const fs::path Latin1 = Root->Path() / std::string("caf\xE9");
  WriteIdentifier(Latin1, 1030);
  WriteIdentifier(Root->Path() / std::string("caf\xE8"), 1020);
  const platform::TRunResult Json = Explain(Latin1, true);
  const platform::TRunResult Launched = Launch(Latin1 / "DBID.BIN");
  EXPECT_EQ(Launched.ExitCode, 1);
  EXPECT_EQ(Launched.ErrorOutput.rfind("Error: The project folder \"", 0), 0u) << Launched.ErrorOutput;
  for (const Text& Said : {Text(u"cannot be opened under Wine"), Text(u"is not UTF-8 (the byte 0xE9)"),
                           Text(u"Nothing was started.")}) {
    EXPECT_TRUE(Holds(Launched.ErrorOutput, Said)) << Launched.ErrorOutput;
    EXPECT_TRUE(Holds(Json.Output, Said)) << Json.Output;
  }
  EXPECT_EQ(Json.ExitCode, 1);
  EXPECT_TRUE(Holds(Json.Output, u"\"stop\":\"projectNameNotForWindows\"")) << Json.Output;
  EXPECT_FALSE(fs::exists(Record()));
}

// Debian's "wine" without wine32:i386, the usual first install: its wrapper
// falls back to wine64, which cannot run the 32-bit Windows launcher and
// says so only where WINEDEBUG lets it. Found before Wine starts, with
// what to install. The 32-bit loader is hidden in a mount namespace.
TEST_F(WineHandOverE2E, AWineWithoutIts32BitPartSaysWhatToInstall) {
  const fs::path Loader = "/usr/lib/wine/wine";
  const std::string Wrapper = fs::exists("/usr/bin/wine") ? ReadFileBytes(fs::canonical("/usr/bin/wine")) : "";
  if (::geteuid() != 0 || platform::FindProgramOnSearchPath(u"unshare").empty() ||
      Wrapper.find(Loader.string()) == std::string::npos)
    GTEST_SKIP() << "hiding Wine's 32-bit loader takes root, unshare and Debian's wine wrapper";
  const fs::path Project = Root->Path() / "Ohne32";
  WriteIdentifier(Project, 1030);
  UseSettings("wineprefix=" + Prefix->string() + "\nwine=/usr/bin/wine\n");
  const auto Hidden = [&](const fs::path& AProgram, std::vector<Text> AArguments) {
    AArguments.insert(AArguments.begin(), {u"-m", u"sh", u"-c",
                                           u"mount --bind /dev/null " + ToText(Loader) + u" && exec \"$0\" \"$@\"",
                                           ToText(AProgram)});
    return RunProgram("unshare", AArguments, LaunchEnvironment(false));
  };
  const platform::TRunResult Launched = Hidden(Linux() / "Start_Kalventra", {ToText(Project)});
  const platform::TRunResult Json = Hidden(Linux() / "ExplainLaunch", {u"--json", u"--", ToText(Project)});
  EXPECT_EQ(Launched.ExitCode, 1);
  for (const Text& Said : {Text(u"cannot run the Windows launcher, a 32-bit program: its 32-bit part \"") +
                               ToText(Loader) + u"\" cannot run",
                           Text(u"Nothing was started. Install it with: sudo "), Text(u"apt-get install wine32:i386")}) {
    EXPECT_TRUE(Holds(Launched.ErrorOutput, Said)) << Launched.ErrorOutput;
    const Text InJson = JsonString(Said);
    EXPECT_TRUE(Holds(Json.Output, InJson.substr(1, InJson.size() - 2))) << Json.Output;
  }
  EXPECT_TRUE(Holds(Json.Output, u"\"stop\":\"wine32Missing\"")) << Json.Output;
  EXPECT_FALSE(fs::exists(Record()));
  // Outside the namespace the loader is where it was.
  EXPECT_TRUE(fs::is_regular_file(Loader));
}

// A Wine that ends without the Windows launcher's outcome is never
// silence, and never exit code 0: a Wine that cannot load (the 32-bit
// loader of a system that runs no 32-bit programs), a "wine" that is no
// Wine, a Wine that fails. The tool says the same of its own run.
TEST_F(WineHandOverE2E, AWineThatEndsWithoutTheWindowsLaunchersOutcomeIsReportedInItsOwnWords) {
  const fs::path Project = Root->Path() / "Stumm";
  WriteIdentifier(Project, 1030);
  const fs::path Fakes = Root->Path() / "fake wines";
  fs::create_directories(Fakes);
  // An ELF file for a machine no system runs.
  std::string Foreign = std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(9, '\0');
  Foreign += std::string("\x02\x00\x34\x12\x01\x00\x00\x00", 8) + std::string(40, '\0');
  WriteFileBytes(Fakes / "foreign", Foreign);
  const auto Script = [&](const char* AName, const std::string& ABody) {
    WriteFileBytes(Fakes / AName, "#!/bin/sh\n" + ABody);
    fs::permissions(Fakes / AName, fs::perms::owner_all);
    return (Fakes / AName).string();
  };
  fs::permissions(Fakes / "foreign", fs::perms::owner_all);
  struct TCase {
    std::string Wine;
    int WineExit;
    Text Said;
  } Cases[] = {
      {Script("loads nothing", "exec '" + (Fakes / "foreign").string() + "' \"$@\"\n"), 126, u"Exec format error"},
      {"/bin/true", 0, u"Wine said nothing."},
      {Script("fails", "echo 'first words' >&2\necho 'it broke' >&2\nexit 3\n"), 3,
       u"Wine's last words: first words it broke"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Wine);
    UseSettings("wineprefix=" + Prefix->string() + "\nwine=" + Case.Wine + "\n");
    const platform::TRunResult Launched = Launch(Project);
    const platform::TRunResult Json = Explain(Project, true);

    EXPECT_EQ(Launched.ExitCode, 1);
    const Text Ended = u"(wine= in " + ToText(Linux() / "Start_Kalventra.ini") + u", or its default) ended with exit code " +
                       IntToText(Case.WineExit) + u" before ";
    EXPECT_EQ(Launched.ErrorOutput.rfind("Error: Wine \"" + Case.Wine + "\" ", 0), 0u) << Launched.ErrorOutput;
    EXPECT_TRUE(Holds(Launched.ErrorOutput, Ended + u"the Windows launcher reached an outcome.")) << Launched.ErrorOutput;
    EXPECT_TRUE(Holds(Launched.ErrorOutput, Case.Said)) << Launched.ErrorOutput;
    EXPECT_FALSE(fs::exists(Record()));
    EXPECT_EQ(Json.ExitCode, 1);
    EXPECT_TRUE(Holds(Json.Output, u"\"windowsPlanProblem\":")) << Json.Output;
    EXPECT_TRUE(Holds(Json.Output, Ended)) << Json.Output;
    EXPECT_TRUE(Holds(Json.Output, Case.Said)) << Json.Output;
  }
}

// With the prefix's Windows folder on a full disk (an overlay whose changes
// go to a full tmpfs), SONDRAVE.INI keeps its old bytes: the Windows
// launcher's error report gives the system's words, nothing starts and the
// Linux launcher ends with exit code 1. Full to the last page, the tool
// foresees it; with a page left, too little for the new file, the write
// itself meets it. The user's file is just under two pages, and the new
// folder makes it longer: Wine's own profile writer cut such a file short.
TEST_F(WineHandOverE2E, ALegacyFileOnAFullDiskStaysWholeUnderWine) {
  StartWineWithDisplay();
  const fs::path Project = Root->Path() / "Voll";
  WriteIdentifier(Project, 1016);
  const fs::path Windows = *Prefix / "drive_c/windows";
  std::string Before = "; the user's own\r\n[Directories]\r\nDatabaseDir=C:\\Old\\\r\nOther=1\r\n[Paths]\r\n";
  while (Before.size() < 8100) Before += "Key" + std::to_string(Before.size()) + "=value\r\n";
  Before += "; " + std::string(8186 - Before.size(), 'x') + "\r\n";
  const Text Failure = u"Unable to write to C:\\windows\\SONDRAVE.INI: ";
  for (const size_t FreePages : {0u, 1u}) {
    SCOPED_TRACE("pages left: " + std::to_string(FreePages));
    fs::remove(Record());
    testing_support::TFullDisk Disk(Windows, true);
    if (!Disk.Problem().empty()) GTEST_SKIP() << Disk.Problem();
    WriteFileBytes(Windows / "SONDRAVE.INI", Before);
    ASSERT_TRUE(Disk.Fill(FreePages));
    if (FreePages == 0) {
      const platform::TRunResult Json = Explain(Project, true);
      EXPECT_TRUE(Holds(Json.Output, u"\"stop\":\"legacyWriteFails\",\"message\":\"EIniFileException: Unable to write to "
                                     u"C:\\\\windows\\\\SONDRAVE.INI: "))
          << Json.Output;
    }
    auto Launched = std::async(std::launch::async, [&] { return Launch(Project, true); });
    std::string Said;
    EXPECT_TRUE(AnswerBox(*Prefix, "Application Error", "OK", &Said));
    const size_t At = Said.find(TextToUtf8(Failure));
    EXPECT_NE(At, std::string::npos) << Said;
    // The system's words follow.
    if (At != std::string::npos) EXPECT_GT(Said.find_first_not_of("\r\n ", At + TextToUtf8(Failure).size()), At) << Said;
    EXPECT_EQ(Outcome(Launched, *Prefix).ExitCode, 1);
    std::string Why;
    EXPECT_TRUE(testing_support::HoldsBytes(Windows / "SONDRAVE.INI", Before, &Why)) << Why;
    EXPECT_FALSE(fs::exists(Record()));
    EndWine();
  }
}

// Wine says on its error output that it updated the prefix; the Windows
// launcher, which cannot start the program, says so in its own box. That
// is the whole report: the Linux launcher adds no box of its own.
TEST_F(WineHandOverE2E, ANoticeOfWineBesideTheWindowsLaunchersOwnStopIsNoSecondMessage) {
  const fs::path Project = Root->Path() / "Ohne Programm";
  WriteIdentifier(Project, 1031);
  const fs::path WindowsSettings = *Prefix / "drive_c" / ProgramFiles / "Kalventra Launcher/Start_Kalventra.ini";
  const std::string Kept = ReadFileBytes(WindowsSettings);
  WriteFileBytes(WindowsSettings, Kept + "1031=C:\\Suite\\MISSING.EXE\r\n");
  // Wine updates a prefix whose time stamp is not its own at its next
  // start, and says so. Without a display, the Windows launcher's box ends
  // it at once.
  EndWine();
  WriteFileBytes(*Prefix / ".update-timestamp", "1\n");
  const platform::TRunResult Launched = Launch(Project);
  WriteFileBytes(WindowsSettings, Kept);

  // The notice went to the Linux launcher's pipe; the prefix shows it was due.
  ASSERT_NE(ReadFileBytes(*Prefix / ".update-timestamp"), "1\n") << "Wine updated nothing: no notice to pass over";
  EXPECT_EQ(Launched.ExitCode, 1);
  EXPECT_FALSE(Holds(Launched.ErrorOutput, u"Error: ")) << Launched.ErrorOutput;
  EXPECT_FALSE(fs::exists(Record()));
}

// Hand-over lines written as "name = value" are taken; the tool names each
// line that looks like one and is not used.
TEST_F(WineHandOverE2E, HandOverLinesWithBlanksAroundEqualsAreTakenAndTheRestNamed) {
  const fs::path Project = Root->Path() / "Leerzeichen";
  WriteIdentifier(Project, 1030);
  UseSettings("1030=/nowhere/native\nwineprefix = " + Prefix->string() + "\nwine\t= " + Wine +
              "\n wineprefix=/elsewhere\nwine_prefix=/elsewhere\n");
  const platform::TRunResult Json = Explain(Project, true);
  EXPECT_EQ(Json.ExitCode, 0) << Json.Output;
  EXPECT_TRUE(Holds(Json.Output, u"\"decision\":\"handOver\"")) << Json.Output;
  EXPECT_TRUE(Holds(Json.Output, u"{\"line\":4,\"text\":\" wineprefix=/elsewhere\",\"reason\":\"blanks before the name\"}"))
      << Json.Output;
  EXPECT_TRUE(Holds(Json.Output, u"{\"line\":5,\"text\":\"wine_prefix=/elsewhere\",\"reason\":\"not a name"))
      << Json.Output;
  const platform::TRunResult Report = Explain(Project, false);
  EXPECT_TRUE(Holds(Report.Output, u"Line not used:      line 4:  wineprefix=/elsewhere (blanks before the name)"))
      << Report.Output;

  const platform::TRunResult Launched = Launch(Project);
  EXPECT_EQ(Launched.ExitCode, 0) << Launched.ErrorOutput;
  EXPECT_TRUE(Holds(Received(), u"commandline=\"C:\\Suite\\KALVENTRA.EXE\" /OPEN=\"" + ZForm(Project) + u"\"\n"));
}

// Only D: maps a folder outside the prefix: a project reached through a
// link from elsewhere opens where the link leads.
TEST_F(WineHandOverE2E, AProjectReachedThroughALinkFromOffEveryDriveOpensWhereTheLinkLeads) {
  const fs::path Data = Root->Path() / "Daten";
  const fs::path Project = Data / "Hafen";
  WriteIdentifier(Project, 1030);
  const fs::path Elsewhere = Root->Path() / "Anderswo";
  fs::create_directories(Elsewhere);
  fs::create_directory_symlink(Project, Elsewhere / "link");
  // The prefix's drives as they were, whatever the test's end.
  struct TOnlyD {
    fs::path Drives;
    explicit TOnlyD(const fs::path& APrefix, const fs::path& AData) : Drives(APrefix / "dosdevices") {
      fs::create_directory_symlink(AData, Drives / "d:");
      fs::rename(Drives / "z:", Drives / "z-away");
    }
    ~TOnlyD() {
      fs::rename(Drives / "z-away", Drives / "z:");
      fs::remove(Drives / "d:");
    }
  } OnlyD(*Prefix, Data);

  const platform::TRunResult Json = Explain(Elsewhere / "link", true);
  EXPECT_EQ(Json.ExitCode, 0) << Json.Output;
  EXPECT_TRUE(Holds(Json.Output, u"\"windowsParameter\":\"D:\\\\Hafen\"")) << Json.Output;
  const platform::TRunResult Launched = Launch(Elsewhere / "link");
  EXPECT_EQ(Launched.ExitCode, 0) << Launched.ErrorOutput;
  EXPECT_TRUE(Holds(Received(), u"commandline=\"C:\\Suite\\KALVENTRA.EXE\" /OPEN=\"D:\\Hafen\"\n"));
}

// Installed as a user installs it, the launcher opens a project that a file
// manager opens (`gio open` of its DBID.BIN) in the suite under Wine.
TEST_F(WineHandOverE2E, ADoubleClickedIdentifierReachesTheSuiteUnderWine) {
  const fs::path Installed = Root->Path() / "installed";
  const std::vector<Text> Desktop = {u"XDG_DATA_HOME=" + ToText(Installed / "share"), u"XDG_DATA_DIRS=/usr/share",
                                     u"XDG_CONFIG_HOME=" + ToText(Root->Path() / "config"),
                                     u"XDG_RUNTIME_DIR=" + ToText(Root->Path() / "runtime"), u"XDG_CURRENT_DESKTOP=",
                                     u"DISPLAY=", u"WAYLAND_DISPLAY="};
  const platform::TRunResult Install =
      RunProgram(KAL_CMAKE_COMMAND, {u"--install", Utf8ToText(KAL_BINARY_DIR), u"--prefix", ToText(Installed)}, {});
  ASSERT_EQ(Install.ExitCode, 0) << Install.Output << Install.ErrorOutput;
  ASSERT_EQ(RunProgram("update-mime-database", {ToText(Installed / "share/mime")}, {}).ExitCode, 0);
  ASSERT_EQ(RunProgram("update-desktop-database", {ToText(Installed / "share/applications")}, {}).ExitCode, 0);
  const fs::path Settings = Installed / "bin/Start_Kalventra.ini";
  WriteFileBytes(Settings, ReadFileBytes(Settings) + "wineprefix=" + Prefix->string() + "\nwine=" + Wine + "\n");

  const fs::path Project = Root->Path() / "Vom Desktop \xE6\x97\xA5\xE6\x9C\xAC";
  WriteIdentifier(Project, 1030);
  const platform::TRunResult Opened = RunProgram("gio", {u"open", ToText(Project / "DBID.BIN")}, Desktop);
  EXPECT_EQ(Opened.ExitCode, 0) << Opened.ErrorOutput;
  const std::string Received = WineHandOverE2E::Received();
  EXPECT_TRUE(Holds(Received, u"commandline=\"C:\\Suite\\KALVENTRA.EXE\" /OPEN=\"" + ZForm(Project) + u"\"\n"))
      << Received;
}

// The Linux launcher killed (SIGKILL: nothing of it runs) while the Windows
// launcher asks about a running session: the Windows launcher goes with it,
// and its box and the program it holds with that; the session runs on.
TEST_F(WineHandOverE2E, KillingTheLinuxLauncherEndsTheWindowsLauncherAndTheProgramItHolds) {
  StartWineWithDisplay();
  const fs::path Project = Root->Path() / "Abgebrochen";
  WriteIdentifier(Project, 1030);
  ::setenv("KAL_SUITE_STAYS", "1", 1);
  ASSERT_EQ(Launch(Project, true).ExitCode, 0);
  ASSERT_NE(Received(), "");
  const std::vector<int> Session = ProcessesInPrefix(*Prefix, "C:\\Suite\\KALVENTRA.EXE");
  ASSERT_EQ(Session.size(), 1u);
  fs::remove(Record());

  auto Killed = std::async(std::launch::async, [&] { return Launch(Project, true); });
  const auto Deadline = TClock::now() + Ceiling;
  while (WindowsTitled("Confirm").empty() && TClock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(WindowsTitled("Confirm").empty()) << "the Windows launcher never asked";
  const std::string WindowsLauncher = "C:\\" + ProgramFiles + "\\Kalventra Launcher\\Start_Kalventra.exe";
  EXPECT_EQ(RunningInPrefix(*Prefix, WindowsLauncher), 1);
  // The session and the program held to start.
  EXPECT_EQ(RunningStandIns(*Prefix), 2);
  const std::vector<int> LinuxLauncher = ProcessesOf(Linux() / "Start_Kalventra");
  ASSERT_EQ(LinuxLauncher.size(), 1u);
  ::kill(LinuxLauncher.front(), SIGKILL);
  EXPECT_EQ(Outcome(Killed, *Prefix).ExitCode, 128 + SIGKILL);

  const auto Gone = [&] {
    return RunningInPrefix(*Prefix, WindowsLauncher) == 0 &&
           ProcessesInPrefix(*Prefix, "C:\\Suite\\KALVENTRA.EXE") == Session && WindowsTitled("Confirm").empty();
  };
  const auto GoneBy = TClock::now() + Ceiling;
  while (!Gone() && TClock::now() < GoneBy) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(RunningInPrefix(*Prefix, WindowsLauncher), 0);
  EXPECT_EQ(ProcessesInPrefix(*Prefix, "C:\\Suite\\KALVENTRA.EXE"), Session) << "the session ended or another runs";
  EXPECT_TRUE(WindowsTitled("Confirm").empty());
  // The held program, gone, never ran: nothing wrote the record anew.
  EXPECT_FALSE(fs::exists(Record()));
  ::unsetenv("KAL_SUITE_STAYS");
  EndWine();
}
