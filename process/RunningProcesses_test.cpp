/*
 * Checks the process and module snapshots and both ways of ending a process, first against fake
 * services and then against real programs. The fake tests describe a set of processes, take a
 * snapshot and compare entries, outcomes, recorded waits and open handles, so minutes of waiting
 * are checked as sums and not lived through. The real tests start copies of helper programs from a
 * temporary folder and find them in the list by process id. Since an end or a kill rebuilds the
 * list, the tests look up or work out indexes afresh after one.
 */
#include "process/RunningProcesses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/OwnProcess.h"
#include "platform/PathText.h"
#include "platform/Services.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::TFakeServices;

namespace {

// Joined with the platform's own delimiter, so that ExtractFileName can split the path on
// whichever system the test runs.
Text Exe(const Text& AName) {
  return Text(u"C:") + platform::PathDelim + u"Apps" + platform::PathDelim + AName;
}

class ProcessListFake : public ::testing::Test {
 protected:
  // Declared before Scope, which is built on it: members are destroyed in reverse order, so the
  // fake still exists when the scope ends.
  TFakeServices Fake;
  platform::TScopedServices Scope{Fake};
};

}  // namespace

TEST_F(ProcessListFake, ListsWhatCanBeOpenedAndClosesEveryHandle) {
  // Four processes should give three entries: the one that cannot be opened is left out, and the
  // one with an unreadable name becomes "[System]" with id 0. That puts b.exe at index 2.
  Fake.Processes = {{4, Exe(u"a.exe")}, {8, Exe(u"hidden.exe")}, {12, Exe(u"protected.exe")}, {16, Exe(u"b.exe")}};
  Fake.Processes[1].Openable = false;
  Fake.Processes[2].NameReadable = false;
  TRunningProcesses List;
  ASSERT_EQ(List.Count(), 3);
  EXPECT_EQ(List.ProcessList(0)->ProcessID, 4u);
  EXPECT_EQ(List.ProcessList(0)->Filename, Exe(u"a.exe"));
  EXPECT_EQ(List.ProcessList(1)->ProcessID, 0u);
  EXPECT_EQ(List.ProcessList(1)->Filename, u"[System]");
  EXPECT_EQ(List.ProcessList(2)->Filename, Exe(u"b.exe"));
  List.Refresh();
  EXPECT_EQ(List.Count(), 3);
  // Counted after two snapshots, so a handle left open by either one would show.
  EXPECT_EQ(Fake.OpenHandles, 0);
  // A "[System]" entry cannot be ended or killed.
  EXPECT_EQ(List.ProcessHandle(1), 0u);
  EXPECT_FALSE(List.EndProcess(1));
  EXPECT_FALSE(List.KillProcess(1));
  // With no version value to be had, the description falls back on the file name, which for this
  // entry is the mark itself.
  EXPECT_EQ(List.GetProcessDescription(1), u"[System]");
  EXPECT_EQ(List.GetProcessDescription(0), u"a.exe");
}

TEST_F(ProcessListFake, OutOfRangeIndexesGiveNothing) {
  Fake.Processes = {{4, Exe(u"a.exe")}};
  TRunningProcesses List;
  // One below the range, the first past its end, and one far beyond.
  for (const int32_t Index : {-1, 1, 1000}) {
    EXPECT_EQ(List.ProcessList(Index), nullptr);
    EXPECT_EQ(List.ProcessHandle(Index), 0u);
    EXPECT_EQ(List.GetProcessDescription(Index), u"");
    EXPECT_FALSE(List.EndProcess(Index));
    EXPECT_FALSE(List.KillProcess(Index));
  }
  // Null even for the index of a listed process, as the module lists stay empty.
  EXPECT_EQ(List.ModulesList(0), nullptr);
  // A bad index must be turned away before any process is asked to close.
  EXPECT_TRUE(Fake.CloseRequests.empty());
}

TEST_F(ProcessListFake, OnlyThe1025FirstIdsAndModulesAreRead) {
  // 1100 ids, numbered 4 to 4400, are more than the 1025 slots can take. The first process, id 4,
  // gets as many modules for the same check on the module list.
  for (uint32_t Id = 1; Id <= 1100; ++Id) Fake.Processes.push_back({Id * 4, Exe(u"p.exe")});
  Fake.Processes[0].ModuleCount = 1100;
  EXPECT_EQ(TRunningProcesses().Count(), 1025);
  TRunningModules Modules(4);
  EXPECT_EQ(Modules.Count(), 1025);
  EXPECT_EQ(Modules.ModuleList(0)->ProcessID, 0x10000u);
  EXPECT_EQ(Modules.ModuleList(1025), nullptr);
  // A failed enumeration gives an empty list, not an error.
  Fake.EnumerationWorks = false;
  EXPECT_EQ(TRunningProcesses().Count(), 0);
}

TEST_F(ProcessListFake, EndingRebuildsTheSnapshotKillingDoesToo) {
  for (uint32_t Id = 1; Id <= 5; ++Id) {
    Text Name = IntToText(Id);
    Name += u".exe";
    Fake.Processes.push_back({Id, Exe(Name)});
  }
  // This is id 5, the last one, which will ignore the close request.
  Fake.Processes[4].EndsOnClose = false;
  TRunningProcesses List;
  // Index 2 is id 3. Once it is gone the list holds 1, 2, 4, 5, so index 2 now means id 4 and
  // index 4 is out of range.
  ASSERT_TRUE(List.EndProcess(2));
  EXPECT_EQ(List.Count(), 4);
  EXPECT_EQ(List.ProcessList(2)->ProcessID, 4u);
  EXPECT_EQ(List.ProcessList(4), nullptr);
  // The fake shows no windows here, so the whole wait is a single call and not slices of 100 ms.
  EXPECT_EQ(Fake.Waits, std::vector<uint32_t>{5000});
  // One that ignores the close request: false, the snapshot as it was.
  EXPECT_FALSE(List.EndProcess(3));
  EXPECT_EQ(List.Count(), 4);
  // The failed end rebuilt nothing, so index 3 is still id 5.
  EXPECT_TRUE(List.KillProcess(3));
  EXPECT_EQ(List.Count(), 3);
  EXPECT_EQ(Fake.OpenHandles, 0);
}

// Where a program's windows can be seen, a window it did not show before the
// close request means it asks its user: no time limit while one shows, then
// the whole wait again for it to end.
TEST_F(ProcessListFake, AProcessThatAsksItsUserIsWaitedForWhileItAsks) {
  // Makes the windows visible, which leads EndProcessWithOutcome into the sliced wait.
  Fake.ShowsWindows = true;
  struct Case {
    const char* Name;
    TFakeServices::TProcess Process;
    TEndOutcome Outcome;
    // The time waited in all, and the time after the last box closed.
    uint32_t Waited;
  };
  // A process with window 40 that answers the close request with box 41. The counts are waits of
  // 100 ms: 600 of them keep the box open for 60 seconds, and 30 after the answer add 3 more.
  const auto Asking = [](uint32_t AAnswerWaits, bool AEnds, uint32_t AEndWaits) {
    TFakeServices::TProcess Process{4, Exe(u"a.exe")};
    Process.Windows = {40};
    Process.EndsOnClose = false;
    Process.AsksWith = 41;
    Process.AnswerWaits = AAnswerWaits;
    Process.EndsOnAnswer = AEnds;
    Process.EndWaitsAfterAnswer = AEndWaits;
    return Process;
  };
  TFakeServices::TProcess Polite{4, Exe(u"a.exe")};
  Polite.Windows = {40};
  TFakeServices::TProcess Silent = Polite;
  Silent.EndsOnClose = false;
  // A box that was open before the request is no answer to it.
  TFakeServices::TProcess BoxBefore = Silent;
  BoxBefore.Windows = {40, 41};
  // An end on the request still records one slice of 100 ms. Silence takes 50 slices, 5000 ms in
  // all. Cancel after 20 slices takes 2000 ms, and then the full 5000 runs again before the
  // process counts as kept.
  const Case Cases[] = {
      {"ends on the request", Polite, TEndOutcome::Ended, 100},
      {"shows nothing and stays", Silent, TEndOutcome::NotEnded, 5000},
      {"a box already open", BoxBefore, TEndOutcome::NotEnded, 5000},
      {"answered after 60 s, then ends", Asking(600, true, 0), TEndOutcome::Ended, 60000},
      {"answered, then ends 3 s later", Asking(600, true, 30), TEndOutcome::Ended, 63000},
      {"Cancel at 2 s", Asking(20, false, 0), TEndOutcome::KeptByUser, 2000 + 5000},
  };
  for (const Case& C : Cases) {
    Fake.Processes = {C.Process};
    // The waits add up over the fake's lifetime, so they are cleared for each case to have its own
    // sum.
    Fake.Waits.clear();
    TRunningProcesses List;
    EXPECT_EQ(List.EndProcessWithOutcome(0), C.Outcome) << C.Name;
    uint32_t Waited = 0;
    for (const uint32_t Each : Fake.Waits) Waited += Each;
    EXPECT_EQ(Waited, C.Waited) << C.Name;
    // The only process vanishes from the list when it ended, and stays listed otherwise.
    EXPECT_EQ(List.Count(), C.Outcome == TEndOutcome::Ended ? 0 : 1) << C.Name;
    // Running out of patience must not turn a polite end into a kill.
    EXPECT_TRUE(Fake.Kills.empty()) << C.Name;
    EXPECT_EQ(Fake.OpenHandles, 0) << C.Name;
  }
  // EndProcess says only whether it ended.
  Fake.Processes = {Asking(20, false, 0)};
  TRunningProcesses List;
  EXPECT_FALSE(List.EndProcess(0));
}

// Real processes: the stand-in sessions, started by the test.
TEST(ProcessListReal, EndsAPoliteSessionAndKillsAStubbornOne) {
  const fs::path Self = testing_support::ToPath(platform::ExecutablePath());
  // The helper is expected beside the test program, with the same extension, which is empty on
  // systems that use none.
  const fs::path Helper = Self.parent_path() / ("SessionHelper" + Self.extension().string());
  testing_support::TTempFolder Folder;
  const fs::path Polite = Folder.Path() / ("polite" + Self.extension().string());
  const fs::path Stubborn = Folder.Path() / ("stubborn" + Self.extension().string());
  // Separate copies give the two sessions paths of their own, which the readiness checks and the
  // file name comparison rely on.
  fs::copy_file(Helper, Polite);
  fs::copy_file(Helper, Stubborn);
  testing_support::TChildProcess PoliteRun(Polite, "polite");
  testing_support::TChildProcess StubbornRun(Stubborn, "stubborn");
  ASSERT_TRUE(testing_support::WaitUntilReady(Polite));
  ASSERT_TRUE(testing_support::WaitUntilReady(Stubborn));

  TRunningProcesses List;
  // Finds a session by id, as its position depends on whatever else is running; -1 when it is not
  // listed.
  const auto IndexOf = [&](uint32_t AId) {
    for (int32_t I = 0; I < List.Count(); ++I)
      if (List.ProcessList(I)->ProcessID == AId) return I;
    return -1;
  };
  const int32_t PoliteIndex = IndexOf(PoliteRun.Id());
  ASSERT_GE(PoliteIndex, 0);
  EXPECT_EQ(List.ProcessList(PoliteIndex)->Filename, testing_support::ToText(Polite));
  // No version resource in the helper: its file name.
  EXPECT_EQ(List.GetProcessDescription(PoliteIndex), testing_support::ToText(Polite.filename()));

  EXPECT_TRUE(List.EndProcess(PoliteIndex));
  EXPECT_TRUE(PoliteRun.WaitForEnd());
  // Looked up only now, because ending the polite session rebuilt the list and may have moved this
  // one.
  const int32_t StubbornIndex = IndexOf(StubbornRun.Id());
  ASSERT_GE(StubbornIndex, 0);
  EXPECT_FALSE(List.EndProcess(StubbornIndex));  // after the five-second wait
  // Still running after the refused request, so the kill below is what ends it.
  EXPECT_FALSE(StubbornRun.WaitForEnd(0));
  EXPECT_TRUE(List.KillProcess(StubbornIndex));
  EXPECT_TRUE(StubbornRun.WaitForEnd());
}

TEST(ProcessListReal, TheLaunchersOwnDescriptionComesFromItsVersionResource) {
  if (platform::PathDelim != u'\\') GTEST_SKIP() << "programs carry no version resources here; the file name serves";
  const fs::path Self = testing_support::ToPath(platform::ExecutablePath());
  testing_support::TTempFolder Folder;
  const fs::path Launcher = Folder.Path() / "Start_Kalventra.exe";
  fs::copy_file(Self.parent_path() / "Start_Kalventra.exe", Launcher);
  // A folder without a project: the launcher waits in its message box.
  testing_support::TChildProcess Run(Launcher, TextToUtf8(testing_support::ToText(Folder.Path())));
  ASSERT_TRUE(Run.Started());
  // Listed from its creation on; the snapshot is taken again only while
  // the system has not caught up yet, up to the ceiling.
  const auto Deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(testing_support::ProgramCeilingMilliseconds);
  while (std::chrono::steady_clock::now() < Deadline) {
    // A new snapshot on each pass, since a list does not change by itself.
    TRunningProcesses List;
    for (int32_t I = 0; I < List.Count(); ++I) {
      if (List.ProcessList(I)->ProcessID == Run.Id()) {
        // The file name would be the fallback, so this text shows that the version resource was
        // read.
        EXPECT_EQ(List.GetProcessDescription(I), u"Kalventra launcher");
        return;
      }
    }
    platform::Services().Sleep(50);
  }
  FAIL() << "the launcher was never listed";
}

// A package upgrade renames the new executable over the one that runs: the
// running program is still listed under its path.
TEST(ProcessListReal, AProgramWhoseFileWasReplacedWhileItRunsKeepsItsPath) {
  if (platform::PathDelim == u'\\') GTEST_SKIP() << "Windows does not let a running program's file be replaced";
  const fs::path Self = testing_support::ToPath(platform::ExecutablePath());
  testing_support::TTempFolder Folder;
  const fs::path Session = Folder.Path() / "KALVENTRA.EXE";
  fs::copy_file(Self.parent_path() / "SessionHelper", Session);
  testing_support::TChildProcess Run(Session, "polite");
  ASSERT_TRUE(testing_support::WaitUntilReady(Session));
  // The new file is written under another name first: the rename then replaces the directory entry
  // and leaves the running program's own file untouched.
  fs::copy_file(Self.parent_path() / "SessionHelper", Folder.Path() / "new");
  fs::rename(Folder.Path() / "new", Session);

  TRunningProcesses List;
  for (int32_t I = 0; I < List.Count(); ++I) {
    if (List.ProcessList(I)->ProcessID != Run.Id()) continue;
    EXPECT_EQ(List.ProcessList(I)->Filename, testing_support::ToText(Session));
    EXPECT_TRUE(List.EndProcess(I));
    // EndProcess has rebuilt the list, so the loop must not go on with its old index.
    return;
  }
  FAIL() << "the session was not listed";
}
