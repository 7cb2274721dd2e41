// On a plain X display, with neither zenity nor kdialog installed, the
// launcher's boxes are xmessage windows: the user sees the text and the
// answer is taken from the button pressed. Where zenity or kdialog is
// installed, it shows them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/OwnProcess.h"
#include "tests/suite/SuiteRecord.h"
#include "tests/support/BuiltPrograms.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileLock.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::ReadFileBytes;
using testing_support::ToPath;
using testing_support::WriteFileBytes;

namespace {


fs::path Installed(const char* AName) {
  for (const char* Folder : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (::access((std::string(Folder) + "/" + AName).c_str(), X_OK) == 0) return fs::path(Folder) / AName;
  return {};
}

class XDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* Display = std::getenv("DISPLAY");
    XMessage = Installed("xmessage");
    XDoTool = Installed("xdotool");
    Timeout = Installed("timeout");
    if (Display == nullptr || *Display == '\0' || XMessage.empty() || XDoTool.empty() || Timeout.empty())
      GTEST_SKIP() << "needs an X display, xmessage (x11-utils) and xdotool";
    // The launcher finds xmessage and nothing else.
    fs::create_directories(Root.Path() / "bin");
    fs::create_symlink(XMessage, Root.Path() / "bin" / "xmessage");
    SavedPath = std::getenv("PATH");
    ::setenv("PATH", (Root.Path() / "bin").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (Root.Path() / "user").c_str(), 1);
    // No terminal to ask on.
    const int Null = ::open("/dev/null", O_RDONLY);
    ::dup2(Null, STDIN_FILENO);
    ::close(Null);
    fs::create_directories(Root.Path() / "suite");
    Launcher = Root.Path() / "suite" / "Start_Kalventra";
    fs::copy_file(BuiltProgram("Start_Kalventra"), Launcher);
  }

  void TearDown() override {
    if (!SavedPath.empty()) ::setenv("PATH", SavedPath.c_str(), 1);
  }

  // Waits for the window of that title and presses Return in it, which
  // presses its default button; false when no such window came. Whether the
  // key took is told by what follows: xdotool may complain once the window
  // has gone.
  bool PressReturnIn(const std::string& ATitle) const {
    const std::string Search = Timeout.string() + " 60 " + XDoTool.string() + " search --sync --name '^" + ATitle + "$'";
    FILE* Found = ::popen(Search.c_str(), "r");
    if (Found == nullptr) return false;
    char Line[64] = {};
    const bool Got = std::fgets(Line, sizeof Line, Found) != nullptr;
    ::pclose(Found);
    if (!Got) return false;
    const std::string Key = XDoTool.string() + " key --window " + std::to_string(std::strtoul(Line, nullptr, 10)) +
                            " Return >/dev/null 2>&1";
    (void)std::system(Key.c_str());
    return true;
  }

  testing_support::TTempFolder Root;
  fs::path XMessage, XDoTool, Timeout, Launcher;
  std::string SavedPath;
};

}  // namespace

TEST_F(XDialogs, AnInformationIsShownInAWindow) {
  fs::create_directories(Root.Path() / "Empty");
  testing_support::TChildProcess Run(Launcher, (Root.Path() / "Empty").string());
  ASSERT_TRUE(Run.Started());
  EXPECT_TRUE(PressReturnIn("Information")) << "no window showed the refusal";
  EXPECT_TRUE(Run.WaitForEnd());
}

TEST_F(XDialogs, TheQuestionIsAnsweredInAWindow) {
  const fs::path Suite = Root.Path() / "suite" / "KALVENTRA.EXE";
  fs::copy_file(BuiltProgram("SuiteHelper"), Suite);
  WriteFileBytes(fs::path(Launcher).replace_extension(".ini"), "1030=" + Suite.string() + "\n");
  fs::create_directories(Root.Path() / "Harbour");
  WriteFileBytes(Root.Path() / "Harbour" / "DBID.BIN", std::string("\x06\x04\x00\x00", 4));
  fs::create_directories(Root.Path() / "running");
  const fs::path Session = Root.Path() / "running" / "SONDRAVE.EXE";
  fs::copy_file(BuiltProgram("SessionHelper"), Session);
  testing_support::TChildProcess Running(Session, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Session));

  testing_support::TChildProcess Run(Launcher, (Root.Path() / "Harbour").string());
  ASSERT_TRUE(Run.Started());
  // Return presses Yes, the default button: the session is closed and the
  // program started.
  EXPECT_TRUE(PressReturnIn("Confirm")) << "no window asked the question";
  EXPECT_TRUE(Running.WaitForEnd());
  EXPECT_TRUE(testing_support::WaitForFile(Root.Path() / "suite" / suite_record::FileName));
  EXPECT_TRUE(Run.WaitForEnd());
}

TEST_F(XDialogs, ALongMessageIsShownWhole) {
  // xmessage breaks no line itself: the text it is given, recorded on the
  // way, must come in lines a window shows whole.
  const fs::path Shown = Root.Path() / "shown.txt";
  const fs::path Recorder = Root.Path() / "bin" / "xmessage";
  fs::remove(Recorder);
  WriteFileBytes(Recorder, "#!/bin/sh\nfor Text; do :; done\nprintf '%s' \"$Text\" > '" + Shown.string() +
                               "'\nexec '" + XMessage.string() + "' \"$@\"\n");
  fs::permissions(Recorder, fs::perms::owner_all);
  // A prefix that is no Wine prefix: the launcher's longest kind of message.
  fs::create_directories(Root.Path() / "not a prefix");
  WriteFileBytes(fs::path(Launcher).replace_extension(".ini"),
                 "wineprefix=" + (Root.Path() / "not a prefix").string() + "\n");
  fs::create_directories(Root.Path() / "Harbour");
  WriteFileBytes(Root.Path() / "Harbour" / "DBID.BIN", std::string("\x06\x04\x00\x00", 4));

  testing_support::TChildProcess Run(Launcher, (Root.Path() / "Harbour").string());
  ASSERT_TRUE(Run.Started());
  EXPECT_TRUE(PressReturnIn("Error")) << "no window showed the refusal";
  EXPECT_TRUE(Run.WaitForEnd());
  const std::string Text = ReadFileBytes(Shown);
  std::istringstream Lines(Text);
  int Count = 0;
  // The launcher's box is 60 characters wide; the text here is ASCII.
  for (std::string Line; std::getline(Lines, Line); ++Count) EXPECT_LE(Line.size(), 60u) << Line;
  EXPECT_GT(Count, 2) << Text;
  // Nothing lost at the breaks: from the prefix's name to the last words.
  const auto Squeezed = [](std::string AText) {
    AText.erase(std::remove_if(AText.begin(), AText.end(), [](char C) { return C == ' ' || C == '\n'; }),
                AText.end());
    return AText;
  };
  const std::string Start = Squeezed("\"" + (Root.Path() / "not a prefix").string() + "\" (wineprefix= in " +
                                     fs::path(Launcher).replace_extension(".ini").string() + ") is not a Wine prefix");
  const std::string End = Squeezed("the launcher never makes one. Nothing was started. Make it with: WINEPREFIX='" +
                                   (Root.Path() / "not a prefix").string() + "' wineboot");
  const std::string Got = Squeezed(Text);
  EXPECT_EQ(Got.rfind(Start, 0), 0u) << Text;
  EXPECT_TRUE(Got.size() >= End.size() && Got.compare(Got.size() - End.size(), End.size(), End) == 0) << Text;
}

namespace {

// zenity and kdialog, where installed, show each box with its kind's title
// and form, and the product's icon where an install laid it out beside the
// program. Stand-ins record what they are given.
class DialogPrograms : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    Prefix = Root.Path() / "prefix";
    fs::create_directories(Prefix / "bin");
    Launcher = Prefix / "bin" / "Start_Kalventra";
    fs::copy_file(BuiltProgram("Start_Kalventra"), Launcher);
    Icon = Prefix / "share/icons/hicolor/scalable/apps/kalventra-launcher.svg";
    fs::create_directories(Icon.parent_path());
    WriteFileBytes(Icon, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
    fs::create_directories(Root.Path() / "tools");
    const fs::path Tool = Root.Path() / "tools" / GetParam();
    WriteFileBytes(Tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + Arguments().string() + "'\n");
    fs::permissions(Tool, fs::perms::owner_all);
    SavedPath = std::getenv("PATH");
    ::setenv("PATH", (Root.Path() / "tools").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (Root.Path() / "user").c_str(), 1);
    SavedDisplay = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    ::setenv("DISPLAY", ":0", 1);
    const int Null = ::open("/dev/null", O_RDONLY);
    ::dup2(Null, STDIN_FILENO);
    ::close(Null);
  }

  void TearDown() override {
    ::setenv("PATH", SavedPath.c_str(), 1);
    ::setenv("DISPLAY", SavedDisplay.c_str(), 1);
  }

  fs::path Arguments() const { return Root.Path() / "arguments"; }

  // What the dialog program was given for a launch of the project.
  std::string Shown(const fs::path& AProject) {
    fs::remove(Arguments());
    testing_support::TChildProcess Run(Launcher, AProject.string());
    EXPECT_TRUE(Run.Started());
    EXPECT_TRUE(Run.WaitForEnd());
    return fs::exists(Arguments()) ? ReadFileBytes(Arguments()) : std::string();
  }

  testing_support::TTempFolder Root;
  fs::path Prefix, Launcher, Icon;
  std::string SavedPath, SavedDisplay;
};

}  // namespace

TEST_P(DialogPrograms, EachBoxHasItsKindsTitleAndTheProductsIcon) {
  const bool Zenity = std::string(GetParam()) == "zenity";
  fs::create_directories(Root.Path() / "Empty");
  fs::create_directories(Root.Path() / "Harbour");
  WriteFileBytes(Root.Path() / "Harbour" / "DBID.BIN", std::string("\x06\x04\x00\x00", 4));
  const fs::path Settings = Prefix / "bin" / "Start_Kalventra.ini";
  WriteFileBytes(Settings, "1030=" + (Root.Path() / "nowhere" / "KALVENTRA.EXE").string() + "\n");
  const auto Expected = [&](const std::string& ATitle, const std::string& AForm) {
    if (Zenity) return AForm + "\n--no-markup\n--title=" + ATitle + "\n";
    return "--title\n" + ATitle + "\n--icon\nkalventra-launcher\n" + AForm + "\n";
  };
  // A refusal, an error, and the error report of a settings file held by
  // its writer.
  EXPECT_EQ(Shown(Root.Path() / "Empty").rfind(Expected("Information", Zenity ? "--info" : "--msgbox"), 0), 0u)
      << Shown(Root.Path() / "Empty");
  EXPECT_EQ(Shown(Root.Path() / "Harbour").rfind(Expected("Error", "--error"), 0), 0u) << Shown(Root.Path() / "Harbour");
  {
    const testing_support::THeldForWriting Held(testing_support::ToText(Settings));
    ASSERT_TRUE(Held.Held());
    EXPECT_EQ(Shown(Root.Path() / "Harbour").rfind(Expected("Application Error", "--error"), 0), 0u)
        << Shown(Root.Path() / "Harbour");
  }
  if (Zenity) {
    EXPECT_NE(Shown(Root.Path() / "Empty").find("\n--window-icon=" + Icon.string() + "\n"), std::string::npos);
  }
  // Outside an install there is no icon to give.
  fs::remove(Icon);
  EXPECT_EQ(Shown(Root.Path() / "Empty").find("icon"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ZenityAndKDialog, DialogPrograms, ::testing::Values("zenity", "kdialog"));

// After a double-click the desktop shows a busy cursor until the program it
// started says it has started. The launch is the launcher's work: it ends
// the notice as it ends, not before, and the program it starts does not
// inherit it. Watched on the display by a client of the X protocol of its own.
// A Wayland activation token is no notice the launcher can end (a window
// uses it up, and the launcher has none): it goes on to the program whose
// window will.
TEST(StartupNotice, TheDesktopsBusyCursorEndsWithTheLaunch) {
  const char* Display = std::getenv("DISPLAY");
  if (Display == nullptr || *Display == '\0' || std::system("/usr/bin/python3 -c 'import Xlib' 2>/dev/null") != 0)
    GTEST_SKIP() << "needs an X display and Debian's python3-xlib";
  testing_support::TTempFolder Root;
  const fs::path Suite = Root.Path() / "suite";
  fs::create_directories(Suite);
  const fs::path Launcher = Suite / "Start_Kalventra";
  fs::copy_file(BuiltProgram("Start_Kalventra"), Launcher);
  // The started program records its environment: a script beside it.
  const fs::path Program = Suite / "KALVENTRA.EXE";
  WriteFileBytes(Program, "#!/bin/sh\nenv > '" + (Suite / "environment").string() + "'\n");
  fs::permissions(Program, fs::perms::owner_all);
  WriteFileBytes(Suite / "Start_Kalventra.ini", "1030=" + Program.string() + "\n");
  fs::create_directories(Root.Path() / "Harbour");
  WriteFileBytes(Root.Path() / "Harbour" / "DBID.BIN", std::string("\x06\x04\x00\x00", 4));

  fs::create_directories(Root.Path() / "watch");
  testing_support::TChildProcess Watch(KAL_STARTUP_WATCH, (Root.Path() / "watch").string());
  ASSERT_TRUE(testing_support::WaitForFile(Root.Path() / "watch" / "watching")) << "the watcher did not start";
  ::setenv("DESKTOP_STARTUP_ID", "kalventra-test 1_TIME42", 1);
  ::setenv("XDG_ACTIVATION_TOKEN", "kalventra-token-42", 1);
  ::setenv("XDG_CONFIG_HOME", (Root.Path() / "user").c_str(), 1);
  testing_support::TChildProcess Run(Launcher, (Root.Path() / "Harbour").string());
  ::unsetenv("DESKTOP_STARTUP_ID");
  ::unsetenv("XDG_ACTIVATION_TOKEN");
  ASSERT_TRUE(Run.WaitForEnd());
  ASSERT_TRUE(testing_support::WaitForFile(Root.Path() / "watch" / "message")) << "no startup notice ended";
  EXPECT_EQ(ReadFileBytes(Root.Path() / "watch" / "message"), "remove: ID=\"kalventra-test 1_TIME42\"");
  ASSERT_TRUE(testing_support::WaitForFile(Suite / "environment"));
  EXPECT_TRUE(Watch.WaitForEnd());
  const std::string Environment = ReadFileBytes(Suite / "environment");
  EXPECT_EQ(Environment.find("DESKTOP_STARTUP_ID"), std::string::npos);
  EXPECT_NE(("\n" + Environment).find("\nXDG_ACTIVATION_TOKEN=kalventra-token-42\n"), std::string::npos) << Environment;
}
