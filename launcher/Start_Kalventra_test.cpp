/*
 * Runs the launcher's decisions against a fake system and checks what they would have done to the
 * real one. TScopedServices puts a TFakeServices in place for as long as the scope object lives.
 * The launcher calls then leave their traces in the fake (dialogs, program starts, close requests,
 * kills, pauses), and the tests compare those records, order included. Process lists and dialog
 * answers are set in the fake beforehand, so no test starts or ends a program. Expected paths are
 * written with backslashes and go through P, which lets the same cases hold on either platform.
 */
#include "launcher/Start_Kalventra.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Paths.h"
#include "tests/support/FakeServices.h"
#include "tests/support/PathForms.h"
#include "tests/support/TestFiles.h"

using testing_support::TFakeServices;

namespace {
// Writes a path with '\' and lets the platform's delimiter stand in for it.
Text P(Text APath) { return testing_support::PlatformPath(std::move(APath), u'\\'); }
}  // namespace

TEST(LaunchSequence, ProjectFolderFromParameterOne) {
  const std::vector<std::pair<Text, Text>> Cases = {
      {u"\\P\\DBID.BIN", u"\\P\\"},
      {u"\\P\\DBID.DB", u"\\P\\"},
      {u"\\P", u"\\P\\"},
      {u"\\P\\", u"\\P\\"},
      {u"\\P\\dbid.bin", u"\\P\\dbid.bin\\"},  // letter case counts here
      {u"\\P\\DBID.BINARY\\sub", u"\\P\\DBID.BINARY\\"},
      {u".", u".\\"},
  };
  // The parameter is added to the failure text, since a bare mismatch would not tell which row of
  // the table broke.
  for (const auto& [Parameter, Expected] : Cases)
    EXPECT_EQ(Start_Kalventra::NormaliseProjectDir(P(Parameter)), P(Expected)) << TextToUtf8(Parameter);
}

TEST(LaunchSequence, TheProgramGetsTheQuotedPathAndFolder) {
  TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  Start_Kalventra::LaunchExecutable(P(u"\\Suite\\KALVENTRA.EXE"), P(u"\\Projects\\Harbour\\"));
  ASSERT_EQ(Fake.Started.size(), 1u);
  const platform::TProgramStart& Start = Fake.Started[0];
  EXPECT_EQ(Start.Executable, P(u"\\Suite\\KALVENTRA.EXE"));
  // The folder loses its closing delimiter: "\Projects\Harbour\" is passed as "\Projects\Harbour".
  // Under the usual Windows argument rules a backslash right before the closing quote would turn
  // that quote into part of the argument.
  EXPECT_EQ(Start.CommandLine, P(u"\"\\Suite\\KALVENTRA.EXE\" /OPEN=\"\\Projects\\Harbour\""));
  // The same argument without quotes; they belong to the command line alone.
  EXPECT_EQ(Start.OpenArgument, P(u"/OPEN=\\Projects\\Harbour"));
  EXPECT_EQ(Start.CurrentFolder, P(u"\\Suite"));
}

TEST(LaunchSequence, AProjectAtADriveRootIsPassedAsTheDriveAlone) {
  TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  Start_Kalventra::LaunchExecutable(P(u"C:\\KALVENTRA.EXE"), P(u"E:\\"));
  ASSERT_EQ(Fake.Started.size(), 1u);
  EXPECT_EQ(Fake.Started[0].CommandLine, P(u"\"C:\\KALVENTRA.EXE\" /OPEN=\"E:\""));
}

TEST(LaunchSequence, APathWithoutFolderGivesAnEmptyCurrentFolder) {
  TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  // The leading blank is part of the file name and must survive inside the quotes. With no
  // delimiter in the path there is no folder to cut off, hence the empty current folder.
  Start_Kalventra::LaunchExecutable(u" KALVENTRA.EXE", P(u".\\"));
  ASSERT_EQ(Fake.Started.size(), 1u);
  EXPECT_EQ(Fake.Started[0].CommandLine, u"\" KALVENTRA.EXE\" /OPEN=\".\"");
  EXPECT_EQ(Fake.Started[0].CurrentFolder, u"");
}

TEST(LaunchSequence, NoParameterEndsAfterTheBusyCursor) {
  TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  // The busy cursor is set before the parameters are looked at, so it counts one call even when
  // there is nothing to open.
  Start_Kalventra::RunLaunchSequence({});
  EXPECT_EQ(Fake.BusyCursorCalls, 1);
  EXPECT_TRUE(Fake.Dialogs.empty());
  EXPECT_TRUE(Fake.Started.empty());
}

TEST(LaunchSequence, AFolderWithoutIdentifierIsRefusedAsTooOld) {
  TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  // A new temporary folder holds no identifier file, so no version can be read and the sequence
  // stops at the refusal.
  testing_support::TTempFolder Folder;
  Start_Kalventra::RunLaunchSequence({testing_support::ToText(Folder.Path())});
  ASSERT_EQ(Fake.Dialogs.size(), 1u);
  const auto& Dialog = Fake.Dialogs[0];
  EXPECT_EQ(Dialog.Message, u"Project to old to open with Kalventra or Sondrave");
  EXPECT_EQ(Dialog.Kind, platform::TMsgDlgType::Information);
  EXPECT_EQ(Dialog.Buttons, platform::mbOK);
  EXPECT_EQ(Dialog.HelpContext, 0);
  EXPECT_EQ(Dialog.X, -1);
  EXPECT_EQ(Dialog.Y, -1);
  EXPECT_EQ(Dialog.HelpFile, u"");
  EXPECT_TRUE(Fake.Started.empty());
}

namespace {

class RunningSessionGuard : public ::testing::Test {
 protected:
  // A process of the fake system, at C:\Suite\<name> in this platform's form.
  static TFakeServices::TProcess Process(uint32_t AId, const Text& AName) {
    return {AId, P(u"C:\\Suite\\") + AName};
  }

  // Must stay declared before Scope: members are built in this order and destroyed in reverse, so
  // the fake outlives the scope that refers to it.
  TFakeServices Fake;
  platform::TScopedServices Scope{Fake};
};

}  // namespace

TEST_F(RunningSessionGuard, FindsTheFirstSuiteProgramByItsFileName) {
  struct Case {
    std::vector<Text> Names;
    bool Found;
    Text Reported;
  };
  // The third row shows that list order decides, as MERANDOLE.EXE stands before SONDRAVE.EXE. The
  // last row shows that the whole file name has to match: neither an added ".OLD" nor a missing
  // ".EXE" will do.
  const std::vector<Case> Cases = {
      {{u"explorer.exe", u"notepad.exe"}, false, u""},
      {{u"Kalventra.Exe"}, true, u"kalventra.exe"},
      {{u"x.exe", u"MERANDOLE.EXE", u"SONDRAVE.EXE"}, true, u"merandole.exe"},
      {{u"KALVENTRA.EXE.OLD", u"KALVENTRA"}, false, u""},
  };
  for (const Case& C : Cases) {
    Fake.Processes.clear();
    for (size_t I = 0; I < C.Names.size(); ++I) Fake.Processes.push_back(Process(static_cast<uint32_t>(I + 1), C.Names[I]));
    // Starts with a leftover value, so the rows without a match also prove that the search empties
    // the name.
    Text Name = u"stale";
    EXPECT_EQ(Start_Kalventra::FindRunningSession(Name), C.Found);
    EXPECT_EQ(Name, C.Reported);
  }
  // "[System]" matches nothing.
  Fake.Processes = {Process(1, u"SONDRAVE.EXE")};
  // The path still ends in a suite name, so only the unreadable flag can keep the search from
  // finding it.
  Fake.Processes[0].NameReadable = false;
  Text Name;
  EXPECT_FALSE(Start_Kalventra::FindRunningSession(Name));
}

TEST_F(RunningSessionGuard, NothingRunningMeansNoCallAndNoPause) {
  Fake.Processes = {Process(1, u"explorer.exe")};
  EXPECT_TRUE(Start_Kalventra::RunningSessionStep());
  // Called directly as well, to show that the pause belongs to a closed session and not to the
  // walk itself.
  Start_Kalventra::CloseRunningSessions();
  EXPECT_TRUE(Fake.Dialogs.empty());
  EXPECT_TRUE(Fake.CloseRequests.empty());
  EXPECT_TRUE(Fake.Sleeps.empty());
}

TEST_F(RunningSessionGuard, TheQuestionAndItsAnswers) {
  Fake.Processes = {Process(7, u"KALVENTRA.EXE")};
  Fake.DialogAnswer = platform::mrNo;
  EXPECT_FALSE(Start_Kalventra::RunningSessionStep());
  ASSERT_EQ(Fake.Dialogs.size(), 1u);
  const auto& Dialog = Fake.Dialogs[0];
  EXPECT_EQ(Dialog.Message,
            u"\"kalventra.exe\" already running. Close this session now?\r\rWarning: \rClosing this session can result "
            u"in a corrupt project!");
  EXPECT_EQ(Dialog.Kind, platform::TMsgDlgType::Confirmation);
  EXPECT_EQ(Dialog.Buttons, platform::mbYes | platform::mbNo);
  EXPECT_EQ(Dialog.X, -1);
  // The name is kept even though the answer was No.
  EXPECT_EQ(Start_Kalventra::RunningExe, u"kalventra.exe");
  EXPECT_TRUE(Fake.CloseRequests.empty());

  Fake.DialogAnswer = platform::mrCancel;  // the box closed otherwise: no
  EXPECT_FALSE(Start_Kalventra::RunningSessionStep());
  // Process 7 is still there after both refusals, so the same list serves for the Yes.
  Fake.DialogAnswer = platform::mrYes;
  EXPECT_TRUE(Start_Kalventra::RunningSessionStep());
  EXPECT_EQ(Fake.CloseRequests, std::vector<uint32_t>{7});
  EXPECT_TRUE(Fake.Processes.empty());
}

TEST_F(RunningSessionGuard, TheWalkGoesOnAtTheNextIndexOfTheRebuiltList) {
  // An ended session moves the next entry into its place; that one is not
  // visited. A session that ignores the request is killed after the wait.
  Fake.Processes = {Process(1, u"other.exe"), Process(2, u"SONDRAVE.EXE"), Process(3, u"KALVENTRA.EXE"),
                    Process(4, u"other.exe"), Process(5, u"MERANDOLE.EXE")};
  Fake.Processes[4].EndsOnClose = false;
  Start_Kalventra::CloseRunningSessions();
  // At index 1 process 2 ends and the list becomes 1, 3, 4, 5. The walk goes on at index 2, which
  // is now process 4, and reaches process 5 at index 3.
  EXPECT_EQ(Fake.CloseRequests, (std::vector<uint32_t>{2, 5}));
  EXPECT_EQ(Fake.Kills, std::vector<uint32_t>{5});
  // One pause for each closed session, whether it ended by itself or was killed.
  EXPECT_EQ(Fake.Sleeps, (std::vector<uint32_t>{500, 500}));
  ASSERT_EQ(Fake.Processes.size(), 3u);
  EXPECT_EQ(Fake.Processes[1].Id, 3u);  // the skipped neighbour keeps running
}

TEST_F(RunningSessionGuard, TheLastEntryAndASessionThatCannotBeOpened) {
  Fake.Processes = {Process(1, u"other.exe"), Process(2, u"KALVENTRA.EXE")};
  // Ending the last entry leaves one process, so the next index lies past the end and the walk has
  // to stop there.
  Start_Kalventra::CloseRunningSessions();
  EXPECT_EQ(Fake.CloseRequests, std::vector<uint32_t>{2});
  EXPECT_EQ(Fake.Sleeps, std::vector<uint32_t>{500});

  // The fake keeps adding to its records; without clearing them the second half would also count
  // the first half's calls.
  Fake.Sleeps.clear();
  Fake.CloseRequests.clear();
  Fake.Processes = {Process(9, u"SONDRAVE.EXE")};
  Fake.Processes[0].Killable = false;
  Fake.Processes[0].EndsOnClose = false;
  Start_Kalventra::CloseRunningSessions();
  EXPECT_EQ(Fake.CloseRequests, std::vector<uint32_t>{9});
  // One kill is tried and fails. The process stays in the list, and the walk ends without trying
  // it again.
  EXPECT_EQ(Fake.Kills, std::vector<uint32_t>{9});
  EXPECT_EQ(Fake.Sleeps, std::vector<uint32_t>{500});
  EXPECT_EQ(Fake.Processes.size(), 1u);
}
