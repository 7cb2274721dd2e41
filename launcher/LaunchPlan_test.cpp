/*
 * Checks the launch plan and the launch that follows it, with the system's services replaced by
 * fakes and real files in a temporary folder. LaunchPlanning calls PlanLaunch for an invented
 * launcher path and looks at the plan's fields and at what the fakes recorded.
 * LaunchSequenceFailures runs the whole sequence, which reads the settings beside this test
 * program, and some of its tests compare the result with a plan made from the same files. In both,
 * the fakes' lists of dialogs, starts and close requests show what was left undone.
 */
#include "launcher/LaunchPlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Exceptions.h"
#include "launcher/LaunchMessages.h"
#include "launcher/LaunchSequence.h"
#include "platform/OwnProcess.h"
#include "platform/PathLookup.h"
#include "platform/PathText.h"
#include "tests/support/FakeServices.h"
#include "tests/support/FileLock.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using Start_Kalventra::PlanLaunch;
using Start_Kalventra::TLaunchOutcome;
using Start_Kalventra::TLaunchPlan;
using Start_Kalventra::TLaunchStop;
using testing_support::ToText;
using testing_support::VersionBytes;
using testing_support::WriteFileBytes;

namespace {

// A launcher in suite/, its program beside it, a project and a Windows
// folder of their own; nothing runs unless a test says so.
class LaunchPlanning : public ::testing::Test {
 protected:
  // An empty file is enough for the program: planning needs it to exist, and whether the system
  // would run it is answered by the fake services.
  void SetUp() override {
    fs::create_directories(Root.Path() / "suite");
    fs::create_directories(Root.Path() / "windows");
    Fake.WindowsFolder = ToText(Root.Path() / "windows");
    WriteFileBytes(Root.Path() / "suite" / "KALVENTRA.EXE", "");
  }

  // No Start.exe is created. Only its path counts, as it leads to Start.ini and to the folder for
  // programs named without one.
  Text Launcher() const { return ToText(Root.Path() / "suite" / "Start.exe"); }
  Text Program() const { return ToText(Root.Path() / "suite" / "KALVENTRA.EXE"); }
  fs::path SettingsFile() const { return Root.Path() / "suite" / "Start.ini"; }

  // Uses the same folder at each call, so a second call in one test would replace the version of
  // the first.
  fs::path Project(int32_t AVersion) const {
    const fs::path Folder = Root.Path() / "Harbour";
    fs::create_directories(Folder);
    WriteFileBytes(Folder / "DBID.BIN", VersionBytes(AVersion));
    return Folder;
  }

  // The argument may be the project folder or a file in it, as either can be handed to the
  // launcher.
  TLaunchPlan Plan(const fs::path& AArgument) { return PlanLaunch({ToText(AArgument)}, Launcher()); }

  testing_support::TTempFolder Root;
  // Must stand before Scope, which is built from it; members are destroyed in reverse order, so
  // Fake outlives the scope that uses it.
  testing_support::TFakeServices Fake;
  platform::TScopedServices Scope{Fake};
};

}  // namespace

TEST_F(LaunchPlanning, TheMainRoadIsDecidedWithoutDoingAnything) {
  const fs::path Harbour = Project(1020);
  WriteFileBytes(SettingsFile(), "[Suite]\r\n1020=" + TextToUtf8(Program()) + "\r\n");
  const TLaunchPlan P = Plan(Harbour / "DBID.BIN");

  EXPECT_EQ(P.Stop, TLaunchStop::None);
  // The file name is cut off the argument and the folder keeps its trailing delimiter. The command
  // line below names the same folder without that delimiter.
  EXPECT_EQ(P.ProjectDir, platform::IncludeTrailingPathDelimiter(ToText(Harbour)));
  EXPECT_EQ(P.Identifier.File, ToText(Harbour / "DBID.BIN"));
  EXPECT_EQ(P.Identifier.Version, 1020);
  // DBID.DB is not looked for once DBID.BIN gave the version.
  EXPECT_EQ(P.Identifier.Looked.size(), 1u);
  EXPECT_EQ(P.Settings.File, ToText(SettingsFile()));
  EXPECT_EQ(P.Settings.Match.LineNumber, 2);
  EXPECT_EQ(P.Program, Program());
  EXPECT_TRUE(P.ProgramExists);
  Text CommandLine = u"\"";
  CommandLine += Program() + u"\" /OPEN=\"" + ToText(Harbour) + u"\"";
  EXPECT_EQ(P.Start.CommandLine, CommandLine);
  EXPECT_EQ(P.Start.CurrentFolder, ToText(Root.Path() / "suite"));
  // Version 1020 still needs the legacy file, so the plan has to foresee that write as well as the
  // start.
  EXPECT_TRUE(P.Legacy.Needed);
  EXPECT_TRUE(P.Legacy.Writable) << TextToUtf8(P.Legacy.Problem);
  EXPECT_EQ(P.Legacy.File, ToText(Root.Path() / "windows" / "SONDRAVE.INI"));
  // The legacy file gets the folder with its trailing delimiter, unlike the command line.
  EXPECT_EQ(P.Legacy.Value, P.ProjectDir);
  // Nothing was written, asked or started.
  EXPECT_FALSE(fs::exists(Root.Path() / "windows" / "SONDRAVE.INI"));
  EXPECT_TRUE(Fake.Dialogs.empty());
  EXPECT_TRUE(Fake.Started.empty());
}

// Goes through the stops in the order the launch takes its steps, each time mending what stopped
// the plan before. The last plan gets through to the question about a running session.
TEST_F(LaunchPlanning, EachStopAndWhatTheUserWouldBeShown) {
  const fs::path Harbour = Project(1030);
  const std::string ProgramLine = "1030=" + TextToUtf8(Program()) + "\n";

  EXPECT_EQ(PlanLaunch({}, Launcher()).Stop, TLaunchStop::NoParameter);

  // With neither identifier file present both are looked for, and the project counts as too old
  // rather than as an error.
  fs::create_directories(Root.Path() / "empty");
  TLaunchPlan P = Plan(Root.Path() / "empty");
  EXPECT_EQ(P.Stop, TLaunchStop::TooOld);
  EXPECT_EQ(P.Message, u"Project to old to open with Kalventra or Sondrave");
  ASSERT_EQ(P.Identifier.Looked.size(), 2u);
  EXPECT_FALSE(P.Identifier.Looked[0].Found);
  EXPECT_FALSE(P.Identifier.Looked[1].Found);

  P = Plan(Harbour);  // no settings file
  EXPECT_EQ(P.Stop, TLaunchStop::NotRecognized);
  EXPECT_FALSE(P.Settings.Exists);
  EXPECT_EQ(P.Message, u"Version of project not recognized (1030)");

  WriteFileBytes(SettingsFile(), "1029=x\n1030=\n" + ProgramLine);
  P = Plan(Harbour);
  EXPECT_EQ(P.Stop, TLaunchStop::NotRecognized);
  EXPECT_EQ(P.Settings.Match.LineNumber, 2);  // the first line for the version has no value

  {
    testing_support::THeldForWriting Writer(ToText(SettingsFile()));
    // Without the hold the settings would be readable, and the checks below would test nothing.
    ASSERT_TRUE(Writer.Held());
    P = Plan(Harbour);
    EXPECT_EQ(P.Stop, TLaunchStop::SettingsUnreadable);
    EXPECT_EQ(P.Settings.ErrorKind, u"EFOpenError");
  }

  WriteFileBytes(SettingsFile(), "\n\n1030=" + TextToUtf8(ToText(Root.Path() / "suite" / "MISSING.EXE")) + "\n");
  P = Plan(Harbour);
  EXPECT_EQ(P.Stop, TLaunchStop::ProgramMissing);
  EXPECT_EQ(P.Message, u"Cannot start \"" + ToText(Root.Path() / "suite" / "MISSING.EXE") + u"\" for version 1030 (" +
                           ToText(SettingsFile()) + u", line 3): " + platform::NoSuchFileText());

  WriteFileBytes(SettingsFile(), ProgramLine);
  // The running program lies in another folder and is spelled in mixed case: it is recognized by
  // its file name, and named in lower case.
  Fake.Processes = {{4, ToText(Root.Path() / "Kalventra.Exe")}};
  P = Plan(Harbour);
  EXPECT_EQ(P.Outcome, TLaunchOutcome::AskFirst);
  EXPECT_EQ(P.Stop, TLaunchStop::None);
  ASSERT_EQ(P.Sessions.size(), 1u);
  EXPECT_EQ(P.Sessions[0].ProcessID, 4u);
  EXPECT_EQ(P.RunningExe, u"kalventra.exe");
  // Searching backwards from position 0 can only match at the start, so this checks how the
  // question begins.
  EXPECT_EQ(P.Message.rfind(u"\"kalventra.exe\" already running.", 0), 0u);
  EXPECT_TRUE(Fake.CloseRequests.empty());
}

TEST_F(LaunchPlanning, AnUnwritableLegacyFileIsForeseen) {
  const fs::path Old = Project(1016);
  WriteFileBytes(SettingsFile(), "1016=" + TextToUtf8(Program()));
  // A folder with the legacy file's name stands where the file should be, so the file cannot be
  // written.
  fs::create_directories(Root.Path() / "windows" / "SONDRAVE.INI");
  const TLaunchPlan P = Plan(Old);
  EXPECT_EQ(P.Outcome, TLaunchOutcome::Stop);
  EXPECT_EQ(P.Stop, TLaunchStop::LegacyWriteFails);
  EXPECT_FALSE(P.Legacy.Problem.empty());
  // The message names the file and why it cannot take the folder.
  EXPECT_EQ(Start_Kalventra::ShownText(P), u"EIniFileException: Unable to write to " +
                                               ToText(Root.Path() / "windows" / "SONDRAVE.INI") + u": " +
                                               P.Legacy.Problem);
}

TEST_F(LaunchPlanning, AProgramNamedWithoutAFolderStandsBesideTheLauncher) {
  const fs::path Harbour = Project(1030);
  // The last line has no line break and must still be read.
  WriteFileBytes(SettingsFile(), "1030=KALVENTRA.EXE");
  const TLaunchPlan P = Plan(Harbour);
  EXPECT_EQ(P.Stop, TLaunchStop::None);
  EXPECT_EQ(P.ExeToStart, u"KALVENTRA.EXE");
  EXPECT_EQ(P.Program, Program());
  EXPECT_EQ(P.Start.CurrentFolder, ToText(Root.Path() / "suite"));
}

namespace {

// The whole launch in this process: the settings file beside this test
// program names AProgram for the version of a project in a folder of its own.
class LaunchSequenceFailures : public ::testing::Test {
 protected:
  // Prepares the project and the settings, runs the sequence and returns its exit code. The
  // settings file is written anew for each launch and removed after it, so a later test does not
  // find an old line.
  int Launch(int32_t AVersion, const fs::path& AProgram) {
    fs::create_directories(Root.Path() / "Project");
    WriteFileBytes(Root.Path() / "Project" / "DBID.BIN", VersionBytes(AVersion));
    WriteFileBytes(Settings, std::to_string(AVersion) + "=" + TextToUtf8(ToText(AProgram)));
    const int ExitCode =
        Start_Kalventra::ExitCodeOf(Start_Kalventra::RunLaunchSequence({ToText(Root.Path() / "Project")}));
    fs::remove(Settings);
    return ExitCode;
  }

  testing_support::TTempFolder Root;
  testing_support::TFakeServices Fake;
  platform::TScopedServices Scope{Fake};
  // RunLaunchSequence is given no launcher path, so the settings must lie beside the running test
  // program. The path is therefore the same for all tests of this fixture, unlike the folders
  // under Root.
  const fs::path Settings = testing_support::ToPath(platform::ExecutablePath()).replace_extension(".ini");
};

}  // namespace

TEST_F(LaunchSequenceFailures, AMissingProgramIsReportedBeforeAnythingIsWrittenOrClosed) {
  Fake.WindowsFolder = ToText(Root.Path());
  // A running session is there so that a launch which went too far would show itself by a question
  // or a close request.
  Fake.Processes = {{4, u"KALVENTRA.EXE"}};
  EXPECT_EQ(Launch(1020, Root.Path() / "MISSING.EXE"), 1);
  ASSERT_EQ(Fake.Dialogs.size(), 1u);
  EXPECT_EQ(Fake.Dialogs[0].Kind, platform::TMsgDlgType::Error);
  // Looks only for the program's path; the full wording of this message is compared in the
  // planning test.
  EXPECT_NE(Fake.Dialogs[0].Message.find(ToText(Root.Path() / "MISSING.EXE")), Text::npos);
  EXPECT_FALSE(fs::exists(Root.Path() / "SONDRAVE.INI"));
  EXPECT_TRUE(Fake.CloseRequests.empty());
  EXPECT_TRUE(Fake.Started.empty());
}

TEST_F(LaunchSequenceFailures, AStartThatFailsIsReportedWithTheSystemsReason) {
  // Started at once, as where nothing can be held (HeldStart_test.cpp has
  // the held start's refusals).
  Fake.HoldsPrograms = false;
  Fake.StartResult = {false, u"Access is denied."};
  // The file has to exist, or the launch would stop at the missing program and never come to the
  // start.
  WriteFileBytes(Root.Path() / "KALVENTRA.EXE", "");
  EXPECT_EQ(Launch(1030, Root.Path() / "KALVENTRA.EXE"), 1);
  // The fake records the attempt even though it is refused, so one entry here does not mean that a
  // program ran.
  ASSERT_EQ(Fake.Started.size(), 1u);
  ASSERT_EQ(Fake.Dialogs.size(), 1u);
  EXPECT_EQ(Fake.Dialogs[0].Message, u"Cannot start \"" + ToText(Root.Path() / "KALVENTRA.EXE") +
                                         u"\" for version 1030 (" + ToText(Settings) + u", line 1): Access is denied.");
}

// The launcher stops where the plan foresees that SONDRAVE.INI cannot take
// the folder: the same error, and nothing written, asked or started.
TEST_F(LaunchSequenceFailures, ALegacyFileThePlanCallsUnwritableStopsTheLaunchWithThePlansMessage) {
  WriteFileBytes(Root.Path() / "KALVENTRA.EXE", "");
  // A plain file, so that no folder can exist or be made below it.
  WriteFileBytes(Root.Path() / "blocker", "");
  fs::create_directories(Root.Path() / "windows" / "SONDRAVE.INI");
  struct Case {
    const char* Name;
    fs::path WindowsFolder;
  };
  const Case Cases[] = {
      {"a file where the Windows folder should be", Root.Path() / "blocker" / "windows"},
      {"a folder named SONDRAVE.INI", Root.Path() / "windows"},
  };
  // If the launch went past the legacy check, this session would bring up a question, and Dialogs
  // would not be empty.
  Fake.Processes = {{4, u"KALVENTRA.EXE"}};
  for (const Case& C : Cases) {
    Fake.WindowsFolder = ToText(C.WindowsFolder);
    // The same files Launch writes, laid out beforehand because the plan is made first.
    fs::create_directories(Root.Path() / "Project");
    WriteFileBytes(Root.Path() / "Project" / "DBID.BIN", VersionBytes(1020));
    WriteFileBytes(Settings, "1020=" + TextToUtf8(ToText(Root.Path() / "KALVENTRA.EXE")));
    // Planned for this program's own path, so that plan and launch read the same settings file.
    const TLaunchPlan P = PlanLaunch({ToText(Root.Path() / "Project")}, platform::ExecutablePath());
    EXPECT_EQ(P.Stop, TLaunchStop::LegacyWriteFails) << C.Name;
    try {
      Launch(1020, Root.Path() / "KALVENTRA.EXE");
      // Reached only when Launch returns: this stop has to come as an exception, not as an exit
      // code with a dialog.
      ADD_FAILURE() << C.Name << ": the launch went on";
    } catch (const Exception& Error) {
      EXPECT_EQ(Error.Kind(), P.ErrorKind) << C.Name;
      EXPECT_EQ(Error.Message(), P.Message) << C.Name;
    }
    EXPECT_TRUE(Fake.Dialogs.empty()) << C.Name;
    EXPECT_TRUE(Fake.Started.empty()) << C.Name;
  }
  // Neither planning nor the stopped launch may have tried to make the missing Windows folder.
  EXPECT_FALSE(fs::exists(Root.Path() / "blocker" / "windows"));
}

// A program the system would not run is known before anything is written,
// asked or closed: the running session stays, and the launcher reports what
// the plan foresaw.
TEST_F(LaunchSequenceFailures, AProgramThatCannotRunCostsNoSessionAndWritesNothing) {
  Fake.WindowsFolder = ToText(Root.Path());
  Fake.Processes = {{4, u"KALVENTRA.EXE"}};
  // Makes the fake refuse the program when it is checked, before a start is tried; StartResult
  // above fails the start itself.
  Fake.CheckResult = {false, u"Exec format error"};
  WriteFileBytes(Root.Path() / "KALVENTRA.EXE", "not a program");
  fs::create_directories(Root.Path() / "Project");
  WriteFileBytes(Root.Path() / "Project" / "DBID.BIN", VersionBytes(1020));
  WriteFileBytes(Settings, "1020=" + TextToUtf8(ToText(Root.Path() / "KALVENTRA.EXE")));
  // Made before Launch, which removes the settings file when it is done.
  const TLaunchPlan P = PlanLaunch({ToText(Root.Path() / "Project")}, platform::ExecutablePath());
  EXPECT_EQ(P.Stop, TLaunchStop::ProgramCannotStart);
  EXPECT_FALSE(P.ProgramStarts);

  EXPECT_EQ(Launch(1020, Root.Path() / "KALVENTRA.EXE"), 1);
  ASSERT_EQ(Fake.Dialogs.size(), 1u);
  EXPECT_EQ(Fake.Dialogs[0].Kind, platform::TMsgDlgType::Error);
  // The dialog must show the plan's message unchanged, so that what is foreseen and what is
  // reported cannot drift apart.
  EXPECT_EQ(Fake.Dialogs[0].Message, P.Message);
  EXPECT_NE(P.Message.find(u"Exec format error"), Text::npos);
  EXPECT_FALSE(fs::exists(Root.Path() / "SONDRAVE.INI"));
  EXPECT_TRUE(Fake.CloseRequests.empty());
  EXPECT_TRUE(Fake.Started.empty());
}

// A session that asks its user before it closes, and is kept open: the
// launch stops, the program held for the start is ended unrun, and the
// legacy write is taken back (the file was not there before).
TEST_F(LaunchSequenceFailures, ASessionItsUserKeepsOpenStartsNothing) {
  Fake.WindowsFolder = ToText(Root.Path());
  Fake.ShowsWindows = true;
  Fake.Processes = {{4, u"KALVENTRA.EXE"}};
  // The session does not end when asked to close, but puts a question of its own to its user.
  Fake.Processes[0].EndsOnClose = false;
  Fake.Processes[0].AsksWith = 41;
  Fake.Processes[0].AnswerWaits = 20;
  // Yes to the launcher's own question, so the launch goes on to the closing; the refusal comes
  // from the session.
  Fake.DialogAnswer = platform::mrYes;
  WriteFileBytes(Root.Path() / "KALVENTRA.EXE", "");
  EXPECT_EQ(Launch(1020, Root.Path() / "KALVENTRA.EXE"), 1);
  // The first dialog is the question about the running session, the second the report that it was
  // kept open.
  ASSERT_EQ(Fake.Dialogs.size(), 2u);
  EXPECT_EQ(Fake.Dialogs[1].Message, u"\"kalventra.exe\" asked before closing and was kept open. Nothing was started.");
  // A session whose user kept it open must not be ended by force.
  EXPECT_TRUE(Fake.Kills.empty());
  EXPECT_TRUE(Fake.Started.empty());
  // Giving up the held program has to be the last step recorded, with nothing done after it.
  EXPECT_EQ(Fake.Steps.back(), "abandon " + std::to_string(Fake.HeldProcessId));
  EXPECT_FALSE(fs::exists(Root.Path() / "SONDRAVE.INI"));
}

TEST_F(LaunchPlanning, SeveralSessionsAreEachNamedInTheQuestion) {
  const fs::path Harbour = Project(1030);
  WriteFileBytes(SettingsFile(), "1030=" + TextToUtf8(Program()));
  // Of the four processes x.exe is no suite program and drops out. The other three stay in list
  // order, and the two named kalventra.exe are kept apart although only their folders differ.
  Fake.Processes = {{4, ToText(Root.Path() / "SONDRAVE.EXE")}, {5, ToText(Root.Path() / "x.exe")},
                    {6, ToText(Root.Path() / "Kalventra.Exe")}, {7, ToText(Root.Path() / "other" / "KALVENTRA.EXE")}};
  const TLaunchPlan P = Plan(Harbour);
  EXPECT_EQ(P.Outcome, TLaunchOutcome::AskFirst);
  ASSERT_EQ(P.Sessions.size(), 3u);
  EXPECT_EQ(P.RunningExe, u"sondrave.exe");
  EXPECT_EQ(P.Message, Start_Kalventra::RunningSessionQuestion({u"sondrave.exe", u"kalventra.exe", u"kalventra.exe"}));
  // Spelled out as well, because the comparison above builds its expected text with the same
  // function and would not notice a wrong separator.
  EXPECT_EQ(P.Message.rfind(u"\"sondrave.exe\", \"kalventra.exe\" and \"kalventra.exe\" already running. Close these "
                            u"sessions now?",
                            0),
            0u);
}
