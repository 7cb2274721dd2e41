// Launchers started close together, as a double-click twice over starts
// them: the real launcher, real suite programs that stay running, and the
// question answered when the test chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/OwnProcess.h"
#include "platform/Services.h"
#include "process/RunningProcesses.h"
#include "tests/e2e/LaunchHarness.h"
#include "tests/e2e/LauncherProcess.h"
#include "tests/suite/SuiteRecord.h"
#include "tests/support/BuiltPrograms.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::ProgramCeilingMilliseconds;
using testing_support::ToText;

namespace {

bool Contains(const Text& AText, const Text& APart) { return AText.find(APart) != Text::npos; }

class OneLaunchAtATimeE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::KeepStartedProgramsRunning();
    Suite = Root.Path() / "suite";
    Harbour = Root.Path() / "Harbour";
    fs::create_directories(Suite);
    fs::create_directories(Harbour);
    fs::create_directories(Root.Path() / "user");
    Launcher = Suite / BuiltProgram("Start_Kalventra").filename();
    fs::copy_file(BuiltProgram("Start_Kalventra"), Launcher);
    Tool = Suite / BuiltProgram("ExplainLaunch").filename();
    fs::copy_file(BuiltProgram("ExplainLaunch"), Tool);
    SuiteProgram = Suite / "KALVENTRA.EXE";
    fs::copy_file(BuiltProgram("SuiteHelper"), SuiteProgram);
    testing_support::WriteFileBytes(Harbour / "DBID.BIN", std::string("\x06\x04\x00\x00", 4));
    testing_support::WriteFileBytes(fs::path(Launcher).replace_extension(".ini"),
                                    "1030=" + TextToUtf8(ToText(SuiteProgram)) + "\r\n");
  }

  void TearDown() override { EndSuitePrograms(); }

  e2e::TLaunchRequest Request(std::optional<int> AAnswer) const {
    e2e::TLaunchRequest Result;
    Result.Launcher = ToText(Launcher);
    Result.Argument = ToText(Harbour);
    Result.WorkingFolder = ToText(Root.Path());
    Result.UserFolder = ToText(Root.Path() / "user");
    Result.Answer = AAnswer;
    return Result;
  }

  // How many of our suite programs run now.
  int RunningSuitePrograms() const {
    const TRunningProcesses Processes;
    int Count = 0;
    for (int32_t I = 0; I < Processes.Count(); ++I) Count += Processes.ProcessList(I)->Filename == ToText(SuiteProgram);
    return Count;
  }

  // Ends our suite programs and waits until none is listed.
  void EndSuitePrograms() const {
    for (int Attempt = 0; Attempt < 3000; ++Attempt) {
      TRunningProcesses Processes;
      bool Any = false;
      for (int32_t I = 0; I < Processes.Count(); ++I) {
        if (Processes.ProcessList(I)->Filename != ToText(SuiteProgram)) continue;
        Any = true;
        Processes.KillProcess(I);
        break;
      }
      if (!Any) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fs::remove(Suite / suite_record::FileName);
  }

  // Whether the suite program is gone from the system's list (a program
  // held suspended included) within the ceiling; ending is asynchronous.
  bool SuiteProgramGone() const {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ProgramCeilingMilliseconds);
    while (true) {
      const std::vector<Text> Files = e2e::ProcessFiles();
      if (std::find(Files.begin(), Files.end(), ToText(SuiteProgram)) == Files.end()) return true;
      if (std::chrono::steady_clock::now() >= Deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // A suite session running before the launches, in a folder of its own.
  fs::path SessionProgram(const char* AName) const {
    return testing_support::SessionProgram(Root.Path() / "running", AName);
  }

  // The explaining tool's report, text or JSON.
  std::string Explain(bool AJson) const {
    std::vector<Text> Arguments;
    if (AJson) Arguments.push_back(u"--json");
    Arguments.push_back(ToText(Harbour));
    return e2e::RunTool(ToText(Tool), Arguments, ToText(Root.Path()), ToText(Root.Path() / "user")).Output;
  }

  testing_support::TTempFolder Root;
  fs::path Suite, Harbour, Launcher, Tool, SuiteProgram;
};

const Text RunningKalventra = u"\"kalventra.exe\" already running.";

}  // namespace

TEST_F(OneLaunchAtATimeE2E, TwoLaunchersStartedTogetherNeverLeaveTwoPrograms) {
  constexpr int Rounds = 20;
  int LeftTwo = 0;
  for (int Round = 1; Round <= Rounds; ++Round) {
    EndSuitePrograms();
    // Whichever comes second finds the first one's program and is answered No.
    e2e::TLauncherProcess First(Request(platform::mrNo));
    e2e::TLauncherProcess Second(Request(platform::mrNo));
    ASSERT_TRUE(First.Started() && Second.Started());
    int Started = 0;
    for (const e2e::TLaunchResult& Result : {First.WaitForEnd(), Second.WaitForEnd()}) {
      EXPECT_EQ(Result.ExitCode, 0) << "round " << Round;
      if (Result.Message.empty()) {
        ++Started;
      } else {
        EXPECT_EQ(Result.Title, u"Confirm") << "round " << Round;
        EXPECT_TRUE(Contains(Result.Message, RunningKalventra)) << "round " << Round << ": " << TextToUtf8(Result.Message);
      }
    }
    EXPECT_EQ(Started, 1) << "round " << Round;
    ASSERT_TRUE(testing_support::WaitForFile(Suite / suite_record::FileName)) << "round " << Round << ": nothing started";
    const int Running = RunningSuitePrograms();
    EXPECT_EQ(Running, 1) << "round " << Round;
    LeftTwo += Started > 1 || Running > 1;
  }
  std::cout << "[  FIGURES ] " << LeftTwo << " of " << Rounds << " double launches left two suite programs running\n";
  EXPECT_EQ(LeftTwo, 0);
}

TEST_F(OneLaunchAtATimeE2E, ALauncherStartedWhileAnotherAsksWaitsThenAsksAboutTheFreshList) {
  const fs::path Session = SessionProgram("SONDRAVE.EXE");
  testing_support::TChildProcess Running(Session, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Session));
  EXPECT_NE(Explain(true).find("\"launchInProgress\":false"), std::string::npos);

  e2e::TLauncherProcess First(Request(std::nullopt));
  const std::optional<Text> FirstQuestion = First.WaitForQuestion(ProgramCeilingMilliseconds);
  ASSERT_TRUE(FirstQuestion.has_value()) << "the first launcher asked nothing";
  EXPECT_TRUE(Contains(*FirstQuestion, u"\"sondrave.exe\" already running.")) << TextToUtf8(*FirstQuestion);

  // The explaining tool sees the launch in progress and does not wait for it.
  const std::string Report = Explain(false);
  EXPECT_NE(Report.find("\nAnother launch:"), std::string::npos) << Report;
  EXPECT_NE(Explain(true).find("\"launchInProgress\":true"), std::string::npos);

  // While the first one asks, the second one waits and asks nothing.
  e2e::TLauncherProcess Second(Request(std::nullopt));
  ASSERT_TRUE(Second.Started());
  EXPECT_FALSE(Second.WaitForQuestion(3000).has_value()) << "the second launcher asked while the first one asked";

  First.Answer(platform::mrYes);
  const e2e::TLaunchResult FirstEnd = First.WaitForEnd();
  EXPECT_EQ(FirstEnd.ExitCode, 0);
  EXPECT_TRUE(Running.WaitForEnd());
  ASSERT_TRUE(testing_support::WaitForFile(Suite / suite_record::FileName)) << "the first launcher started nothing";

  // Then the second one decides afresh: it asks about the program the first
  // one started, not about the session that was closed.
  const std::optional<Text> SecondQuestion = Second.WaitForQuestion(ProgramCeilingMilliseconds);
  ASSERT_TRUE(SecondQuestion.has_value()) << "the second launcher asked nothing";
  EXPECT_TRUE(Contains(*SecondQuestion, RunningKalventra)) << TextToUtf8(*SecondQuestion);
  Second.Answer(platform::mrNo);
  EXPECT_EQ(Second.WaitForEnd().ExitCode, 0);
  EXPECT_EQ(RunningSuitePrograms(), 1);
}

TEST_F(OneLaunchAtATimeE2E, ALockLeftByAKilledLauncherDoesNotBlockTheNext) {
  const fs::path Session = SessionProgram("MERANDOLE.EXE");
  testing_support::TChildProcess Running(Session, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Session));
  {
    // Killed while it holds the lock, at its question.
    e2e::TLauncherProcess Killed(Request(std::nullopt));
    ASSERT_TRUE(Killed.WaitForQuestion(ProgramCeilingMilliseconds).has_value());
    Killed.Kill();
  }
  // The program it held for the start (Windows) goes with it rather than
  // stay suspended for good.
  EXPECT_TRUE(SuiteProgramGone());
  e2e::TLauncherProcess Next(Request(platform::mrNo));
  const e2e::TLaunchResult Result = Next.WaitForEnd();
  EXPECT_EQ(Result.ExitCode, 0) << "the next launcher did not end";
  EXPECT_EQ(Result.Title, u"Confirm");
  EXPECT_TRUE(Contains(Result.Message, u"\"merandole.exe\" already running.")) << TextToUtf8(Result.Message);
  EXPECT_FALSE(Running.WaitForEnd(0));
}

// A launcher tied to its caller, as the Linux launcher starts the Windows
// one, waits for the lock while another launch asks; its caller goes (as a
// killed one would), and it ends then, not once the lock is free.
TEST_F(OneLaunchAtATimeE2E, ATiedLauncherWaitingForTheLockEndsWhenItsCallerGoes) {
  const fs::path Session = SessionProgram("SONDRAVE.EXE");
  testing_support::TChildProcess Running(Session, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Session));
  e2e::TLauncherProcess Asking(Request(std::nullopt));
  ASSERT_TRUE(Asking.WaitForQuestion(ProgramCeilingMilliseconds).has_value()) << "the first launcher asked nothing";

  e2e::TLaunchRequest TiedRequest = Request(std::nullopt);
  TiedRequest.Tie = e2e::TTie::CallerHere;
  e2e::TLauncherProcess Tied(TiedRequest);
  ASSERT_TRUE(Tied.Started());
  EXPECT_FALSE(Tied.WaitForQuestion(3000).has_value()) << "the tied launcher asked while the first one asked";
  Tied.CallerGoes();
  const e2e::TLaunchResult TiedEnd = Tied.WaitForEnd();
  EXPECT_EQ(TiedEnd.ExitCode, 1) << "the tied launcher did not end with its caller";
  EXPECT_EQ(TiedEnd.Title + TiedEnd.Message, u"");

  Asking.Answer(platform::mrNo);
  EXPECT_EQ(Asking.WaitForEnd().ExitCode, 0);
  EXPECT_FALSE(Running.WaitForEnd(0)) << "the session was closed";
  EXPECT_EQ(RunningSuitePrograms(), 0);
}
