/*
 * Checks how the launch turns its parameter into a project folder and a command line, and how it
 * deals with suite programs that already run. The path tests call the functions directly, with
 * temporary folders where real files or links matter. The others put a TFakeServices in place of
 * the system through TScopedServices, so boxes, close requests, kills and pauses become records to
 * compare. In the session tests a process list is set up first, a plan is made from it, and
 * RunningSessionStep or CloseRunningSessions then acts on that plan. RunningExe is a global that
 * outlives a single test, so its value is compared only after a step has set it.
 */
#include "launcher/LaunchSequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "launcher/LaunchMessages.h"
#include "platform/PathLookup.h"
#include "platform/PathText.h"
#include "tests/support/FakeServices.h"
#include "tests/support/PathForms.h"
#include "tests/support/TestFiles.h"

using Start_Kalventra::ExitCodeOf;
using Start_Kalventra::TLaunchStop;
using testing_support::TFakeServices;

namespace {
// Writes a path with '\' and lets the platform's delimiter stand in for it.
Text P(Text APath) { return testing_support::PlatformPath(std::move(APath), u'\\'); }
}  // namespace

// Nothing is created below Root, so these results must hold for folders and files that do not
// exist. Each pair is appended to the same Base: "P\DBID.BIN" stands for DBID.BIN in the folder P
// under Root, and P with its closing delimiter is expected back.
TEST(LaunchSequence, ProjectFolderFromParameterOne) {
  testing_support::TTempFolder Root;
  const Text Base = platform::IncludeTrailingPathDelimiter(testing_support::ToText(Root.Path()));
  // An identifier is dropped only when it is the whole last part of the path. "DBID.BIN\" ends
  // with a delimiter, so it names a folder and stays, and in the last case "sub\..\." cancels out
  // before DBID.BIN is dropped, which leaves "P\".
  const std::vector<std::pair<Text, Text>> Cases = {
      {u"P\\DBID.BIN", u"P\\"},
      {u"P\\DBID.DB", u"P\\"},
      {u"P", u"P\\"},
      {u"P\\", u"P\\"},
      // The last part names the file, whatever its letter case.
      {u"P\\dbid.bin", u"P\\"},
      {u"P\\Dbid.Db", u"P\\"},
      // A folder that merely holds the text is a folder.
      {u"P\\DBID.DBackup\\Harbour", u"P\\DBID.DBackup\\Harbour\\"},
      {u"P\\DBID.BINARY\\sub", u"P\\DBID.BINARY\\sub\\"},
      {u"P\\DBID.BIN\\", u"P\\DBID.BIN\\"},
      {u"P\\sub\\..\\.\\DBID.BIN", u"P\\"},
  };
  for (const auto& [Parameter, Expected] : Cases)
    EXPECT_EQ(Start_Kalventra::NormaliseProjectDir(Base + P(Parameter)), Base + P(Expected)) << TextToUtf8(Parameter);
  if (platform::PathDelim == u'\\') {
    // Either delimiter on Windows.
    EXPECT_EQ(Start_Kalventra::NormaliseProjectDir(u"C:/Projects/Harbour/DBID.BIN"), u"C:\\Projects\\Harbour\\");
    // A drive's root already ends with its delimiter: it must neither gain a second one nor lose
    // the one it has.
    EXPECT_EQ(Start_Kalventra::NormaliseProjectDir(u"E:\\"), u"E:\\");
  }
}

TEST(LaunchSequence, ARelativeProjectFolderIsTakenFromTheCurrentFolder) {
  testing_support::TTempFolder Root;
  std::filesystem::create_directories(Root.Path() / "Projects" / "Harbour");
  // The current folder belongs to the whole process. Both results are taken while it points at
  // Root, and it is put back before anything is compared, so later tests do not resolve their
  // relative paths from here.
  const std::filesystem::path Before = std::filesystem::current_path();
  std::filesystem::current_path(Root.Path());
  const Text Dot = Start_Kalventra::NormaliseProjectDir(u".");
  const Text Nested = Start_Kalventra::NormaliseProjectDir(P(u"Projects\\Harbour\\DBID.BIN"));
  std::filesystem::current_path(Before);
  const Text Base = platform::ExpandFileName(testing_support::ToText(Root.Path()));
  EXPECT_EQ(Dot, platform::IncludeTrailingPathDelimiter(Base));
  EXPECT_EQ(Nested, platform::IncludeTrailingPathDelimiter(Base) + P(u"Projects\\Harbour\\"));
}

// The project folder comes in with its closing delimiter and goes out without it, in both forms of
// the argument. The program runs in the folder of its own executable, not in the project's.
TEST(LaunchSequence, TheProgramGetsTheQuotedPathAndFolder) {
  const platform::TProgramStart Start =
      Start_Kalventra::ProgramStartFor(P(u"\\Suite\\KALVENTRA.EXE"), P(u"\\Projects\\Harbour\\"));
  EXPECT_EQ(Start.Executable, P(u"\\Suite\\KALVENTRA.EXE"));
  // The command line is a single text, so the executable and the folder are each quoted in it.
  // OpenArgument holds the same switch as one argument by itself and therefore carries no quotes.
  EXPECT_EQ(Start.CommandLine, P(u"\"\\Suite\\KALVENTRA.EXE\" /OPEN=\"\\Projects\\Harbour\""));
  EXPECT_EQ(Start.OpenArgument, P(u"/OPEN=\\Projects\\Harbour"));
  EXPECT_EQ(Start.CurrentFolder, P(u"\\Suite"));
  // A root keeps its delimiter: "E:" alone would name drive E's current
  // folder, whatever project that is.
  if (platform::PathDelim == u'\\') {
    const platform::TProgramStart AtRoot = Start_Kalventra::ProgramStartFor(u"C:\\KALVENTRA.EXE", u"E:\\");
    EXPECT_EQ(AtRoot.CommandLine, u"\"C:\\KALVENTRA.EXE\" /OPEN=\"E:\\\"");
    EXPECT_EQ(AtRoot.CurrentFolder, u"C:\\");
  } else {
    // The root of a system with "/" follows the same rule: with its only character removed, the
    // argument would name no folder at all.
    const platform::TProgramStart AtRoot = Start_Kalventra::ProgramStartFor(u"/KALVENTRA.EXE", u"/");
    EXPECT_EQ(AtRoot.OpenArgument, u"/OPEN=/");
    EXPECT_EQ(AtRoot.CurrentFolder, u"/");
  }
}

TEST(LaunchSequence, PathsAreTakenAsTheSystemTakesThem) {
  if (platform::PathDelim == u'\\') {
    // A value written with slashes runs the program in its own folder, not
    // in "the current folder of drive Z".
    EXPECT_EQ(Start_Kalventra::ProgramStartFor(u"Z:/Suite/KALVENTRA.EXE", u"C:\\P\\").CurrentFolder, u"Z:/Suite");
    // The long-path form is dropped where the path fits without it.
    EXPECT_EQ(Start_Kalventra::NormaliseProjectDir(u"\\\\?\\C:\\Projects\\Harbour\\DBID.BIN"),
              u"C:\\Projects\\Harbour\\");
    // The long form of a network path is more than a prefix: "\\?\UNC\" as a whole gives way to
    // the two delimiters that open an ordinary share path.
    EXPECT_EQ(Start_Kalventra::NormaliseProjectDir(u"\\\\?\\UNC\\server\\share\\Harbour"),
              u"\\\\server\\share\\Harbour\\");
    // Three characters for the drive, 300 letters and a delimiter make 304, more than the 260 that
    // Windows allows a path without the long form. The prefix must therefore stay here, while the
    // short path above loses it.
    const Text Long = u"C:\\" + Text(300, u'a') + u"\\";
    EXPECT_EQ(Start_Kalventra::NormaliseProjectDir(u"\\\\?\\" + Long), u"\\\\?\\" + Long);
    // An identifier that is no link keeps the folder as it was given, even
    // in another letter case than the folder's own.
    testing_support::TTempFolder Root;
    std::filesystem::create_directories(Root.Path() / "Hafen");
    testing_support::WriteFileBytes(Root.Path() / "Hafen" / "DBID.BIN", "");
    Text Given = testing_support::ToText(Root.Path() / "Hafen");
    // Lowering A to Z is enough to make the spelling differ from the folder on disk, since "Hafen"
    // was created with a capital. The expected result is the lowered text, so a result read back
    // from the disk would fail.
    for (char16_t& C : Given)
      if (C >= u'A' && C <= u'Z') C = static_cast<char16_t>(C - u'A' + u'a');
    EXPECT_EQ(Start_Kalventra::NormaliseProjectDir(Given + u"\\dbid.bin"), Given + u"\\");
    return;
  }
  namespace fs = std::filesystem;
  testing_support::TTempFolder Root;
  fs::create_directories(Root.Path() / "proj");
  fs::create_directories(Root.Path() / "elsewhere" / "target");
  fs::create_directories(Root.Path() / "elsewhere" / "sib");
  // The link sits in proj but leads to elsewhere/target. Dropping "link/.." as text would give
  // proj/sib, while the system, which follows the link first, arrives at elsewhere/sib.
  fs::create_directory_symlink(Root.Path() / "elsewhere" / "target", Root.Path() / "proj" / "link");
  testing_support::WriteFileBytes(Root.Path() / "elsewhere" / "sib" / "DBID.BIN", "");
  fs::create_directories(Root.Path() / "desktop");
  // Here the identifier itself is the link, and the folder it lies in is no project. The folder of
  // the file it leads to is expected, not desktop.
  fs::create_symlink(Root.Path() / "elsewhere" / "sib" / "DBID.BIN", Root.Path() / "desktop" / "DBID.BIN");
  const Text Base = testing_support::ToText(Root.Path());
  // Where a link is followed, every link on the way is.
  const Text Real = testing_support::ToText(fs::canonical(Root.Path()));
  struct Case {
    const char* Name;
    Text Parameter;
    Text Expected;
  };
  // The start of each expected path tells whether a link was followed: Real where one was, Base
  // where the given text is kept. The two can differ when the temporary folder itself is reached
  // through a link. In the third case proj/x does not exist, so "x/.." simply cancels out.
  const Case Cases[] = {
      // ".." after a link leaves the folder the link leads to.
      {"link then ..", Base + u"/proj/link/../sib", Real + u"/elsewhere/sib/"},
      // Other links stay as they were given.
      {"link kept", Base + u"/proj/link", Base + u"/proj/link/"},
      {".. without a link", Base + u"/proj/x/../y", Base + u"/proj/y/"},
      // A link to a project's identifier opens the project it leads to.
      {"identifier link", Base + u"/desktop/DBID.BIN", Real + u"/elsewhere/sib/"},
  };
  for (const Case& C : Cases) EXPECT_EQ(Start_Kalventra::NormaliseProjectDir(C.Parameter), C.Expected) << C.Name;
}

// The sequence sets the busy cursor before it plans, so even an empty parameter list counts one
// call. The plan's stop then returns before a program is held, which is why nothing is recorded as
// started.
TEST(LaunchSequence, NoParameterEndsAfterTheBusyCursor) {
  TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  EXPECT_EQ(Start_Kalventra::RunLaunchSequence({}).Stop, TLaunchStop::NoParameter);
  EXPECT_EQ(Fake.BusyCursorCalls, 1);
  EXPECT_TRUE(Fake.Dialogs.empty());
  EXPECT_TRUE(Fake.Started.empty());
}

TEST(LaunchSequence, AFolderWithoutIdentifierIsRefusedAsTooOld) {
  TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  testing_support::TTempFolder Folder;
  // The folder exists but is empty. Without an identifier there is no version to compare, and the
  // launch treats that like a project older than the suite opens.
  EXPECT_EQ(Start_Kalventra::RunLaunchSequence({testing_support::ToText(Folder.Path())}).Stop, TLaunchStop::TooOld);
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

// Both the plan and the closing helper read Fake.Processes at the moment they are called, so a
// test fills that list, and sets how each process behaves, before it uses them.
class RunningSessionGuard : public ::testing::Test {
 protected:
  // A process of the fake system, at C:\Suite\<name> in this platform's form.
  static TFakeServices::TProcess Process(uint32_t AId, const Text& AName) {
    return {AId, P(u"C:\\Suite\\") + AName};
  }
  // A plan that asks first about AExe, as planning makes it: about the
  // sessions running now.
  static Start_Kalventra::TLaunchPlan AskingAbout(const Text& AExe) {
    Start_Kalventra::TLaunchPlan Plan;
    Plan.Outcome = Start_Kalventra::TLaunchOutcome::AskFirst;
    // This is a snapshot: a process added later is not part of the plan. Closing follows this list
    // and not the text of the question, so every session found here is closed on Yes even though
    // the message names AExe alone.
    Plan.Sessions = Start_Kalventra::FindRunningSessions();
    Plan.RunningExe = AExe;
    Plan.Message = Start_Kalventra::RunningSessionQuestion({AExe});
    return Plan;
  }
  // Closes the sessions running now.
  static Start_Kalventra::TSessionsLeft CloseTheRunningSessions() {
    // No held program is passed, so the default id 0 applies and no session is left out as the one
    // about to start.
    return Start_Kalventra::CloseRunningSessions(Start_Kalventra::FindRunningSessions());
  }

  // Fake is declared before Scope because Scope is built from it. Members are destroyed in reverse
  // order, so the fake is still there when the scope ends.
  TFakeServices Fake;
  platform::TScopedServices Scope{Fake};
};

}  // namespace

TEST_F(RunningSessionGuard, FindsTheSuiteProgramsByTheirFileNames) {
  struct Case {
    std::vector<Text> Names;
    std::vector<uint32_t> Found;
    Text Reported;  // the first one's name, as the question shows it
  };
  const std::vector<Case> Cases = {
      {{u"explorer.exe", u"notepad.exe"}, {}, u""},
      {{u"Kalventra.Exe"}, {1}, u"kalventra.exe"},
      {{u"x.exe", u"MERANDOLE.EXE", u"SONDRAVE.EXE"}, {2, 3}, u"merandole.exe"},
      {{u"KALVENTRA.EXE.OLD", u"KALVENTRA"}, {}, u""},
  };
  for (const Case& C : Cases) {
    Fake.Processes.clear();
    // Ids are positions counted from 1, so Found can be read against Names. In the third case
    // x.exe is 1, MERANDOLE.EXE 2 and SONDRAVE.EXE 3: the sessions come in the order of the
    // process list, not in that of SuiteExecutables, and merandole.exe is reported first.
    for (size_t I = 0; I < C.Names.size(); ++I) Fake.Processes.push_back(Process(static_cast<uint32_t>(I + 1), C.Names[I]));
    const auto Sessions = Start_Kalventra::FindRunningSessions();
    std::vector<uint32_t> Ids;
    for (const auto& Session : Sessions) Ids.push_back(static_cast<uint32_t>(Session.ProcessID));
    EXPECT_EQ(Ids, C.Found);
    EXPECT_EQ(Sessions.empty() ? Text() : Start_Kalventra::SessionFileName(Sessions.front().Filename), C.Reported);
  }
  // "[System]" matches nothing.
  Fake.Processes = {Process(1, u"SONDRAVE.EXE")};
  Fake.Processes[0].NameReadable = false;
  EXPECT_TRUE(Start_Kalventra::FindRunningSessions().empty());
}

TEST_F(RunningSessionGuard, NothingRunningMeansNoCallAndNoPause) {
  Fake.Processes = {Process(1, u"explorer.exe")};
  // A plan left at its defaults does not ask first, so the step returns before any box. It still
  // copies the plan's empty RunningExe, which clears whatever name an earlier test left in the
  // global.
  EXPECT_EQ(Start_Kalventra::RunningSessionStep(Start_Kalventra::TLaunchPlan()).Stop, TLaunchStop::None);
  EXPECT_EQ(Start_Kalventra::RunningExe, u"");
  EXPECT_TRUE(CloseTheRunningSessions().None());
  EXPECT_TRUE(Fake.Dialogs.empty());
  EXPECT_TRUE(Fake.CloseRequests.empty());
  EXPECT_TRUE(Fake.Sleeps.empty());
}

TEST_F(RunningSessionGuard, TheQuestionAndItsAnswers) {
  Fake.Processes = {Process(7, u"KALVENTRA.EXE")};
  Fake.DialogAnswer = platform::mrNo;
  // The step stores RunningExe before it asks, so the name is there after a No as well. Declining
  // leaves process 7 in the list, and the later calls in this test plan and ask about it again.
  EXPECT_EQ(Start_Kalventra::RunningSessionStep(AskingAbout(u"kalventra.exe")).Stop, TLaunchStop::CloseDeclined);
  EXPECT_EQ(Start_Kalventra::RunningExe, u"kalventra.exe");
  ASSERT_EQ(Fake.Dialogs.size(), 1u);
  const auto& Dialog = Fake.Dialogs[0];
  EXPECT_EQ(Dialog.Message,
            u"\"kalventra.exe\" already running. Close this session now?\r\rWarning: \rClosing this session can result "
            u"in a corrupt project!");
  EXPECT_EQ(Dialog.Kind, platform::TMsgDlgType::Confirmation);
  EXPECT_EQ(Dialog.Buttons, platform::mbYes | platform::mbNo);
  EXPECT_EQ(Dialog.X, -1);
  EXPECT_TRUE(Fake.CloseRequests.empty());

  Fake.DialogAnswer = platform::mrCancel;  // the box closed otherwise: no
  EXPECT_EQ(Start_Kalventra::RunningSessionStep(AskingAbout(u"kalventra.exe")).Stop, TLaunchStop::CloseDeclined);
  Fake.DialogAnswer = platform::mrYes;
  EXPECT_EQ(Start_Kalventra::RunningSessionStep(AskingAbout(u"kalventra.exe")).Stop, TLaunchStop::None);
  EXPECT_EQ(Fake.CloseRequests, std::vector<uint32_t>{7});
  EXPECT_TRUE(Fake.Processes.empty());
}

TEST_F(RunningSessionGuard, EverySessionIsClosedOnceEvenWhenTheListShifts) {
  // An ended session moves the next entry into its place; that one is
  // closed too. A session that ignores the request is killed after the wait.
  Fake.Processes = {Process(1, u"other.exe"), Process(2, u"SONDRAVE.EXE"), Process(3, u"KALVENTRA.EXE"),
                    Process(4, u"other.exe"), Process(5, u"MERANDOLE.EXE")};
  // Process 5 is the one that ignores the request. The sessions are 2, 3 and 5; once 2 has ended,
  // 3 stands where 2 stood, and an index kept from before would skip it. Each session is therefore
  // looked up again by id and path.
  Fake.Processes[4].EndsOnClose = false;
  EXPECT_TRUE(CloseTheRunningSessions().None());
  EXPECT_EQ(Fake.CloseRequests, (std::vector<uint32_t>{2, 3, 5}));
  EXPECT_EQ(Fake.Kills, std::vector<uint32_t>{5});
  // One pause follows each session, whether it ended by itself or was killed. The wait before the
  // kill does not show up here.
  EXPECT_EQ(Fake.Sleeps, (std::vector<uint32_t>{500, 500, 500}));
  ASSERT_EQ(Fake.Processes.size(), 2u);
  EXPECT_EQ(Fake.Processes[0].Id, 1u);
  EXPECT_EQ(Fake.Processes[1].Id, 4u);
}

TEST_F(RunningSessionGuard, ASessionThatCannotBeEndedIsVisitedOnceAndStopsTheStart) {
  Fake.Processes = {Process(9, u"SONDRAVE.EXE"), Process(10, u"KALVENTRA.EXE")};
  // Process 9 neither ends on request nor can be killed. That does not stop the loop: its name
  // goes into StillRunning, the pause is still taken, and 10 is closed after it.
  Fake.Processes[0].Killable = false;
  Fake.Processes[0].EndsOnClose = false;
  const Start_Kalventra::TSessionsLeft Left = CloseTheRunningSessions();
  EXPECT_EQ(Left.StillRunning, std::vector<Text>{u"sondrave.exe"});
  EXPECT_EQ(Left.KeptOpen, u"");
  EXPECT_EQ(Fake.CloseRequests, (std::vector<uint32_t>{9, 10}));
  EXPECT_EQ(Fake.Kills, std::vector<uint32_t>{9});
  EXPECT_EQ(Fake.Sleeps, (std::vector<uint32_t>{500, 500}));

  // Through the question: Yes, then the report, and nothing may start.
  Fake.Dialogs.clear();
  Fake.DialogAnswer = platform::mrYes;
  // Only process 9 is left by now, so the new plan holds that one session. The first box is the
  // question and the second the error.
  const Start_Kalventra::TLaunchEnd End = Start_Kalventra::RunningSessionStep(AskingAbout(u"sondrave.exe"));
  EXPECT_EQ(End.Stop, TLaunchStop::SessionsNotClosed) << "the step went on";
  EXPECT_EQ(ExitCodeOf(End), 1);
  ASSERT_EQ(Fake.Dialogs.size(), 2u);
  EXPECT_EQ(Fake.Dialogs[1].Kind, platform::TMsgDlgType::Error);
  EXPECT_EQ(Fake.Dialogs[1].Message, u"\"sondrave.exe\" could not be closed and still runs. Nothing was started.");
}

// SONDRAVE.INI was written for the launch before the question: a session
// that cannot be closed stops the launch, which starts nothing, so the file
// is put back; the user's No keeps the write.
TEST_F(RunningSessionGuard, ASessionThatStaysPutsSondraveIniBackButNoKeepsTheWrite) {
  testing_support::TTempFolder Folder;
  const std::filesystem::path File = Folder.Path() / "SONDRAVE.INI";
  const std::string Before = "[Directories]\r\nDatabaseDir=C:\\Before\\\r\n";
  // Each call sets the file back to Before and then changes it through a new TIniFile, so both
  // halves of the test start alike. The object is returned because the step calls Restore on the
  // very one that wrote.
  const auto Written = [&] {
    testing_support::WriteFileBytes(File, Before);
    auto Ini = std::make_unique<TIniFile>(testing_support::ToText(File));
    Ini->WriteString(u"Directories", u"DatabaseDir", u"C:\\After\\");
    EXPECT_NE(testing_support::ReadFileBytes(File), Before);
    return Ini;
  };
  Fake.Processes = {Process(9, u"SONDRAVE.EXE")};
  Fake.Processes[0].Killable = false;
  Fake.Processes[0].EndsOnClose = false;
  Fake.DialogAnswer = platform::mrYes;
  const std::unique_ptr<TIniFile> Stays = Written();
  EXPECT_EQ(Start_Kalventra::RunningSessionStep(AskingAbout(u"sondrave.exe"), 0, Stays.get()).Stop,
            TLaunchStop::SessionsNotClosed);
  EXPECT_EQ(testing_support::ReadFileBytes(File), Before);

  Fake.DialogAnswer = platform::mrNo;
  const std::unique_ptr<TIniFile> Declined = Written();
  // Process 9 is still running, so there is a session to ask about. A No returns before any
  // closing is tried, and the path that calls Restore is not reached.
  EXPECT_EQ(Start_Kalventra::RunningSessionStep(AskingAbout(u"sondrave.exe"), 0, Declined.get()).Stop,
            TLaunchStop::CloseDeclined);
  EXPECT_EQ(testing_support::ReadFileBytes(File), "[Directories]\r\nDatabaseDir=C:\\After\\\r\n");
}

TEST_F(RunningSessionGuard, TheQuestionNamesEverySession) {
  struct Case {
    std::vector<Text> Names;
    Text Expected;
  };
  // The wording follows the number of names: one gives "this session", two are joined by "and",
  // and with three a comma comes before the last pair.
  const std::vector<Case> Cases = {
      {{u"kalventra.exe"},
       u"\"kalventra.exe\" already running. Close this session now?\r\rWarning: \rClosing this session can result in "
       u"a corrupt project!"},
      {{u"sondrave.exe", u"merandole.exe"},
       u"\"sondrave.exe\" and \"merandole.exe\" already running. Close these sessions now?\r\rWarning: \rClosing "
       u"these sessions can result in a corrupt project!"},
      {{u"sondrave.exe", u"kalventra.exe", u"merandole.exe"},
       u"\"sondrave.exe\", \"kalventra.exe\" and \"merandole.exe\" already running. Close these sessions now?\r\r"
       u"Warning: \rClosing these sessions can result in a corrupt project!"},
      // Two sessions of one program are two sessions.
      {{u"kalventra.exe", u"kalventra.exe"},
       u"\"kalventra.exe\" and \"kalventra.exe\" already running. Close these sessions now?\r\rWarning: \rClosing "
       u"these sessions can result in a corrupt project!"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(Start_Kalventra::RunningSessionQuestion(C.Names), C.Expected) << TextToUtf8(C.Expected);
}

TEST_F(RunningSessionGuard, YesClosesTheSessionsNamedAndNoneThatCameAfter) {
  Fake.Processes = {Process(2, u"SONDRAVE.EXE"), Process(3, u"other.exe"), Process(4, u"KALVENTRA.EXE"),
                    Process(5, u"MERANDOLE.EXE")};
  const Start_Kalventra::TLaunchPlan Plan = AskingAbout(u"sondrave.exe");
  ASSERT_EQ(Plan.Sessions.size(), 3u);
  // While the question shows, a session starts, and the id of a named one
  // passes to another program once that session ended by itself.
  Fake.WhileDialogShows = [&] {
    Fake.Processes.push_back(Process(9, u"KALVENTRA.EXE"));
    // The push went to the end, so index 3 is still the entry with id 5. Its id and file name stay
    // the same and only the folder changes, so the full path alone shows that this is another
    // program.
    Fake.Processes[3] = Process(5, u"MERANDOLE.EXE");
    Fake.Processes[3].Executable = P(u"C:\\Elsewhere\\MERANDOLE.EXE");
  };
  Fake.DialogAnswer = platform::mrYes;
  // The plan names 2, 4 and 5. Sessions 2 and 4 are closed, 5 no longer matches by path and is
  // passed over, and 9 was not in the plan. What remains is 3, 5 and 9.
  EXPECT_EQ(Start_Kalventra::RunningSessionStep(Plan).Stop, TLaunchStop::None);
  EXPECT_EQ(Fake.CloseRequests, (std::vector<uint32_t>{2, 4}));
  EXPECT_TRUE(Fake.Kills.empty());
  ASSERT_EQ(Fake.Processes.size(), 3u);
  EXPECT_EQ(Fake.Processes[0].Id, 3u);
  EXPECT_EQ(Fake.Processes[1].Id, 5u);
  EXPECT_EQ(Fake.Processes[2].Id, 9u);
}

TEST_F(RunningSessionGuard, ASessionAskingItsUserIsWaitedForNotKilled) {
  // Windows as the launcher sees them: each session has its main window;
  // KALVENTRA.EXE answers the close request with "Save changes?", answered
  // only after 30 s.
  Fake.ShowsWindows = true;
  Fake.Processes = {Process(4, u"KALVENTRA.EXE"), Process(5, u"SONDRAVE.EXE")};
  Fake.Processes[0].Windows = {40};
  Fake.Processes[0].EndsOnClose = false;
  Fake.Processes[0].AsksWith = 41;
  // The count is in tenths of a second: 300 make the 30 s. That is well past the five seconds
  // after which a silent session is ended by force, so a kill here would mean that the open
  // question was not noticed.
  Fake.Processes[0].AnswerWaits = 300;
  Fake.Processes[0].EndsOnAnswer = true;
  Fake.Processes[1].Windows = {50};
  Fake.DialogAnswer = platform::mrYes;
  EXPECT_EQ(Start_Kalventra::RunningSessionStep(AskingAbout(u"kalventra.exe")).Stop, TLaunchStop::None);
  EXPECT_EQ(Fake.CloseRequests, (std::vector<uint32_t>{4, 5}));
  EXPECT_TRUE(Fake.Kills.empty());
  EXPECT_TRUE(Fake.Processes.empty());
  EXPECT_EQ(Fake.Dialogs.size(), 1u);
}

TEST_F(RunningSessionGuard, ASessionItsUserKeepsOpenStopsTheLaunchAndCostsNoOther) {
  Fake.ShowsWindows = true;
  Fake.Processes = {Process(4, u"KALVENTRA.EXE"), Process(5, u"SONDRAVE.EXE")};
  Fake.Processes[0].Windows = {40};
  Fake.Processes[0].EndsOnClose = false;
  Fake.Processes[0].AsksWith = 41;
  // EndsOnAnswer is not set, unlike in the test before: the question goes away and the process
  // stays, which counts as kept by its user.
  Fake.Processes[0].AnswerWaits = 20;  // Cancel, 2 s after the request
  Fake.DialogAnswer = platform::mrYes;
  const Start_Kalventra::TLaunchEnd End = Start_Kalventra::RunningSessionStep(AskingAbout(u"kalventra.exe"));
  EXPECT_EQ(End.Stop, TLaunchStop::SessionsNotClosed) << "the step went on";
  EXPECT_EQ(ExitCodeOf(End), 1);
  // CloseRunningSessions returns as soon as a session is kept, so process 5 gets no request and
  // both processes are still there at the end.
  EXPECT_EQ(Fake.CloseRequests, std::vector<uint32_t>{4});
  EXPECT_TRUE(Fake.Kills.empty());
  EXPECT_EQ(Fake.Processes.size(), 2u);
  ASSERT_EQ(Fake.Dialogs.size(), 2u);
  EXPECT_EQ(Fake.Dialogs[1].Kind, platform::TMsgDlgType::Error);
  EXPECT_EQ(Fake.Dialogs[1].Message, u"\"kalventra.exe\" asked before closing and was kept open. Nothing was started.");
  // Both parts appear together when one session could not be ended and a later one was kept open:
  // the first name is already in StillRunning when the loop returns with KeptOpen.
  EXPECT_EQ(Start_Kalventra::StillRunningMessage({u"sondrave.exe"}, u"kalventra.exe"),
            u"\"sondrave.exe\" could not be closed and still runs; \"kalventra.exe\" asked before closing and was kept "
            u"open. Nothing was started.");
}
