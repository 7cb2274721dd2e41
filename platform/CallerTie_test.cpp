#include "platform/CallerTie.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/MemoryStream.h"
#include "platform/IniFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestFiles.h"

namespace {

using platform::TTieRule;
using testing_support::TFakeServices;

// Where the real watch ends this process, the fake raises this instead, so
// that a test sees what was done up to there and goes on.
struct TCallerGone {};

class TFakeCallerWatch final : public platform::TCallerWatch {
 public:
  void Watch() override {
    ++Watches;
    if (WhileWatched) WhileWatched();
    // A caller already gone ends a watched process before its wait begins.
    if (Gone) throw TCallerGone{};
  }
  void Check() override {
    ++Checks;
    if (Gone) throw TCallerGone{};
  }

  std::atomic<bool> Gone{false};
  std::atomic<int> Watches{0};
  std::atomic<int> Checks{0};
  std::function<void()> WhileWatched;
};

const Text Suite = u"C:\\Kalventra\\SUITE.EXE";
const platform::TProgramStart Start{Suite, u"\"C:\\Kalventra\\SUITE.EXE\" /OPEN=C:\\Project", u"/OPEN=C:\\Project",
                                    u"C:\\Kalventra"};
constexpr uint32_t SuiteId = 7;

// The fake system: the suite program running, with two modules and one
// window; the program it holds gets TFakeServices' HeldProcessId.
void PrepareFake(TFakeServices& AFake) {
  TFakeServices::TProcess Running{SuiteId, Suite};
  Running.ModuleCount = 2;
  Running.Windows = {0x99};
  AFake.Processes.push_back(Running);
  AFake.ShowsWindows = true;
  AFake.DialogAnswer = platform::mrYes;
  AFake.CheckResult = {false, u"checked"};
}

// One service: its rule, the call, and what the fake services show of it.
// Call says whether the wrapped services answered it; Recorded, which a
// wait or an effect must have, whether they were reached at all, read after
// a call that ended.
struct TServiceCase {
  const char* Name;
  TTieRule Rule;
  std::function<bool(platform::TSystemServices&, TFakeServices&)> Call;
  std::function<bool(const TFakeServices&)> Recorded;
};

platform::THeldProgram HeldByFake(TFakeServices& AFake) {
  platform::THeldProgram Held;
  AFake.HoldProgram(Start, Held);
  AFake.Steps.clear();
  return Held;
}

// Every service of TSystemServices.
const std::vector<TServiceCase>& ServiceCases() {
  using S = platform::TSystemServices;
  using F = TFakeServices;
  static const std::vector<TServiceCase> Cases = {
      {"MessageDialog", TTieRule::WatchWhileWaiting,
       [](S& A, F&) {
         return A.MessageDialog(u"Close it?", platform::TMsgDlgType::Confirmation, platform::mbYes | platform::mbNo,
                                0, -1, -1, Text()) == platform::mrYes;
       },
       [](const F& AFake) { return !AFake.Dialogs.empty(); }},
      {"SetBusyCursor", TTieRule::Untied,
       [](S& A, F& AFake) {
         A.SetBusyCursor();
         return AFake.BusyCursorCalls == 1;
       },
       nullptr},
      {"CheckProgram", TTieRule::Untied, [](S& A, F&) { return A.CheckProgram(Suite).Reason == u"checked"; }, nullptr},
      {"StartProgram", TTieRule::CheckBeforeEffect,
       [](S& A, F& AFake) { return A.StartProgram(Start).Started && AFake.Started.size() == 1; },
       [](const F& AFake) { return !AFake.Started.empty(); }},
      {"HoldProgram", TTieRule::Untied,
       [](S& A, F& AFake) {
         platform::THeldProgram Held;
         return A.HoldProgram(Start, Held).Started && Held.ProcessId == AFake.HeldProcessId;
       },
       nullptr},
      {"ReleaseProgram", TTieRule::CheckBeforeEffect,
       [](S& A, F& AFake) { return A.ReleaseProgram(HeldByFake(AFake)).Started && AFake.Started.size() == 1; },
       [](const F& AFake) { return !AFake.Started.empty(); }},
      {"AbandonProgram", TTieRule::Untied,
       [](S& A, F& AFake) {
         A.AbandonProgram(HeldByFake(AFake));
         return AFake.Steps == std::vector<std::string>{"abandon " + std::to_string(AFake.HeldProcessId)};
       },
       nullptr},
      {"RunToEnd", TTieRule::WatchWhileWaiting,
       [](S& A, F& AFake) { return A.RunToEnd({Suite, {u"/?"}, {}, false}).Started && AFake.Runs.size() == 1; },
       [](const F& AFake) { return !AFake.Runs.empty(); }},
      {"ReportApplicationError", TTieRule::WatchWhileWaiting,
       [](S& A, F& AFake) {
         A.ReportApplicationError(u"EFOpenError", u"Cannot open");
         return AFake.Errors == std::vector<Text>{u"EFOpenError: Cannot open"};
       },
       [](const F& AFake) { return !AFake.Errors.empty(); }},
      {"Sleep", TTieRule::WatchWhileWaiting,
       [](S& A, F& AFake) {
         A.Sleep(500);
         return AFake.Sleeps == std::vector<uint32_t>{500};
       },
       [](const F& AFake) { return !AFake.Sleeps.empty(); }},
      {"ReadWindowsFolder", TTieRule::Untied,
       [](S& A, F& AFake) {
         char16_t Buffer[64] = {};
         return A.ReadWindowsFolder(Buffer, 64) == AFake.WindowsFolder.size() && Text(Buffer) == AFake.WindowsFolder;
       },
       nullptr},
      {"ReadLoginName", TTieRule::Untied,
       [](S& A, F& AFake) {
         char16_t Buffer[64] = {};
         return A.ReadLoginName(Buffer, 64) && Text(Buffer) == AFake.UserName;
       },
       nullptr},
      {"ReadComputerName", TTieRule::Untied,
       [](S& A, F& AFake) {
         char16_t Buffer[64] = {};
         return A.ReadComputerName(Buffer, 64) && Text(Buffer) == AFake.ComputerName;
       },
       nullptr},
      {"EnumProcesses", TTieRule::Untied,
       [](S& A, F&) {
         uint32_t Ids[4] = {};
         uint32_t Bytes = 0;
         return A.EnumProcesses(Ids, sizeof Ids, Bytes) && Bytes == 4 && Ids[0] == SuiteId;
       },
       nullptr},
      {"OpenProcess", TTieRule::Untied,
       [](S& A, F& AFake) {
         return A.OpenProcess(platform::TProcessAccess::End, SuiteId, Suite) == SuiteId && AFake.OpenHandles == 1;
       },
       nullptr},
      {"CloseProcess", TTieRule::Untied,
       [](S& A, F& AFake) {
         AFake.OpenHandles = 1;
         A.CloseProcess(SuiteId);
         return AFake.OpenHandles == 0;
       },
       nullptr},
      {"EnumProcessModules", TTieRule::Untied,
       [](S& A, F&) {
         uintptr_t Modules[4] = {};
         uint32_t Needed = 0;
         return A.EnumProcessModules(SuiteId, Modules, sizeof Modules, Needed) && Needed == 2 * sizeof(uintptr_t);
       },
       nullptr},
      {"ReadModuleFileName", TTieRule::Untied,
       [](S& A, F&) {
         char16_t Buffer[64] = {};
         return A.ReadModuleFileName(SuiteId, 0, Buffer, 64) && Text(Buffer) == Suite;
       },
       nullptr},
      {"RequestClose", TTieRule::CheckBeforeEffect,
       [](S& A, F& AFake) {
         A.RequestClose(SuiteId, SuiteId);
         return AFake.CloseRequests == std::vector<uint32_t>{SuiteId};
       },
       [](const F& AFake) { return !AFake.CloseRequests.empty(); }},
      {"WaitForProcess", TTieRule::WatchWhileWaiting,
       [](S& A, F& AFake) {
         return A.WaitForProcess(SuiteId, 5000) == platform::TWaitResult::TimedOut &&
                AFake.Waits == std::vector<uint32_t>{5000};
       },
       [](const F& AFake) { return !AFake.Waits.empty(); }},
      {"VisibleWindows", TTieRule::Untied,
       [](S& A, F&) { return A.VisibleWindows(SuiteId) == std::vector<uintptr_t>{0x99}; }, nullptr},
      {"KillProcess", TTieRule::CheckBeforeEffect,
       [](S& A, F& AFake) { return A.KillProcess(SuiteId, 0) && AFake.Kills == std::vector<uint32_t>{SuiteId}; },
       [](const F& AFake) { return !AFake.Kills.empty(); }},
  };
  return Cases;
}

// The services in force are the fake, tied through the fake watch.
struct TTiedFake {
  TTiedFake() { PrepareFake(Fake); }
  TFakeServices Fake;
  TFakeCallerWatch Watch;
  platform::TScopedServices FakeInForce{Fake};
  platform::TCallerTie Tie{Watch};
};

TEST(CallerTie, EveryServiceIsWatchedOrCheckedByItsRuleThenDone) {
  std::set<std::string> Names;
  for (const TServiceCase& Case : ServiceCases()) {
    SCOPED_TRACE(Case.Name);
    EXPECT_TRUE(Names.insert(Case.Name).second) << "listed twice";
    // A wait or an effect shows in the fake, or its being stopped would not.
    EXPECT_TRUE(Case.Rule == TTieRule::Untied || Case.Recorded != nullptr);
    TTiedFake Tied;
    EXPECT_TRUE(Case.Call(platform::Services(), Tied.Fake)) << "not passed on as it was asked";
    EXPECT_EQ(Tied.Watch.Watches.load(), Case.Rule == TTieRule::WatchWhileWaiting ? 1 : 0);
    EXPECT_EQ(Tied.Watch.Checks.load(), Case.Rule == TTieRule::CheckBeforeEffect ? 1 : 0);
  }
}

TEST(CallerTie, OnceTheCallerIsGoneNoEffectIsDoneAndNoWaitBegins) {
  for (const TServiceCase& Case : ServiceCases()) {
    SCOPED_TRACE(Case.Name);
    TTiedFake Tied;
    Tied.Watch.Gone = true;
    if (Case.Rule == TTieRule::Untied) {
      // Reading, and undoing what this process did, go on to the end.
      EXPECT_TRUE(Case.Call(platform::Services(), Tied.Fake));
      continue;
    }
    EXPECT_THROW(Case.Call(platform::Services(), Tied.Fake), TCallerGone);
    ASSERT_TRUE(Case.Recorded != nullptr);
    EXPECT_FALSE(Case.Recorded(Tied.Fake)) << "done for a caller that is gone";
  }
}

TEST(CallerTie, TheServicesBeforeItAreBackWhenItEnds) {
  TFakeServices Fake;
  TFakeCallerWatch Watch;
  const platform::TScopedServices FakeInForce(Fake);
  {
    const platform::TCallerTie Tie(Watch);
    EXPECT_NE(&platform::Services(), &Fake);
    platform::Services().Sleep(1);
  }
  EXPECT_EQ(&platform::Services(), &Fake);
  Watch.Gone = true;
  platform::Services().Sleep(2);
  platform::Services().KillProcess(SuiteId, 0);
  EXPECT_EQ(Watch.Watches.load(), 1);
  EXPECT_EQ(Watch.Checks.load(), 0);
  EXPECT_EQ(Fake.Sleeps, (std::vector<uint32_t>{1, 2}));
}

// File services that record each call by name.
class TRecordingFiles final : public platform::TFileServices {
 public:
  bool FileExists(const Text&) override { return Record("FileExists"); }
  std::unique_ptr<TStream> OpenFileForReading(const Text&) override {
    Record("OpenFileForReading");
    return std::make_unique<TMemoryStream>();
  }
  bool WriteIniValue(const Text&, const Text&, const Text&, const Text&, platform::TProfileWrite&) override {
    return Record("WriteIniValue");
  }
  bool PutIniFileBack(const Text&, const platform::TProfileWrite&, Text&) override {
    return Record("PutIniFileBack");
  }
  bool RemoveFile(const Text&) override { return Record("RemoveFile"); }
  bool CreateNewFile(const Text&) override { return Record("CreateNewFile"); }
  bool MoveNewFileIntoPlace(const Text&, const Text&) override { return Record("MoveNewFileIntoPlace"); }
  bool RemoveDir(const Text&) override { return Record("RemoveDir"); }
  bool RemoveLink(const Text&) override { return Record("RemoveLink"); }

  std::vector<std::string> Calls;

 private:
  bool Record(const char* AName) {
    Calls.push_back(AName);
    return true;
  }
};

struct TFileCase {
  const char* Name;
  TTieRule Rule;
  std::function<void(platform::TFileServices&)> Call;
};

TEST(CallerTie, TheFileServicesCheckBeforeASettingIsWrittenOnly) {
  using FS = platform::TFileServices;
  const std::vector<TFileCase> Cases = {
      {"FileExists", TTieRule::Untied, [](FS& A) { A.FileExists(u"a"); }},
      {"OpenFileForReading", TTieRule::Untied, [](FS& A) { A.OpenFileForReading(u"a"); }},
      {"WriteIniValue", TTieRule::CheckBeforeEffect,
       [](FS& A) {
         platform::TProfileWrite Write;
         A.WriteIniValue(u"a.ini", u"Section", u"Key", u"Value", Write);
       }},
      {"PutIniFileBack", TTieRule::Untied,
       [](FS& A) {
         Text Reason;
         A.PutIniFileBack(u"a.ini", platform::TProfileWrite{}, Reason);
       }},
      {"RemoveFile", TTieRule::Untied, [](FS& A) { A.RemoveFile(u"a"); }},
      {"CreateNewFile", TTieRule::Untied, [](FS& A) { A.CreateNewFile(u"a"); }},
      {"MoveNewFileIntoPlace", TTieRule::Untied, [](FS& A) { A.MoveNewFileIntoPlace(u"a", u"b"); }},
      {"RemoveDir", TTieRule::Untied, [](FS& A) { A.RemoveDir(u"a"); }},
      {"RemoveLink", TTieRule::Untied, [](FS& A) { A.RemoveLink(u"a"); }},
  };
  for (const TFileCase& Case : Cases) {
    for (const bool Gone : {false, true}) {
      SCOPED_TRACE(std::string(Case.Name) + (Gone ? ", caller gone" : ", caller there"));
      TRecordingFiles Files;
      TFakeServices Fake;
      TFakeCallerWatch Watch;
      Watch.Gone = Gone;
      const platform::TScopedFileServices FilesInForce(Files);
      const platform::TScopedServices FakeInForce(Fake);
      const platform::TCallerTie Tie(Watch);
      const bool Stopped = Gone && Case.Rule != TTieRule::Untied;
      if (Stopped)
        EXPECT_THROW(Case.Call(platform::FileServices()), TCallerGone);
      else
        Case.Call(platform::FileServices());
      EXPECT_EQ(Files.Calls, Stopped ? std::vector<std::string>{} : std::vector<std::string>{Case.Name});
      EXPECT_EQ(Watch.Checks.load(), Case.Rule == TTieRule::CheckBeforeEffect ? 1 : 0);
      EXPECT_EQ(Watch.Watches.load(), 0);
    }
  }
}

// The profile writer goes through the file services in force: a setting
// for a caller that is gone is never written, on the real disk either.
TEST(CallerTie, ASettingIsWrittenOnlyWhileTheCallerIsThere) {
  testing_support::TTempFolder Folder;
  TFakeServices Fake;
  TFakeCallerWatch Watch;
  const platform::TScopedServices FakeInForce(Fake);
  const platform::TCallerTie Tie(Watch);
  TIniFile Gone(Folder / u"GONE.INI");
  Watch.Gone = true;
  EXPECT_THROW(Gone.WriteString(u"Section", u"Key", u"Value"), TCallerGone);
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "GONE.INI"));
  Watch.Gone = false;
  TIniFile There(Folder / u"THERE.INI");
  There.WriteString(u"Section", u"Key", u"Value");
  EXPECT_TRUE(std::filesystem::exists(Folder.Path() / "THERE.INI"));
  EXPECT_EQ(Watch.Checks.load(), 2);
}

// The launch lock waits through the tie's hook: the watch is armed before
// a wait for another holder, and a free lock is taken without one.
TEST(CallerTie, TheLaunchLockWatchesBeforeItWaitsForAnotherHolder) {
  testing_support::TTempFolder Unique;
  const Text Name = u"KalventraTieTest-" + testing_support::ToText(Unique.Path().filename());
  TFakeServices Fake;
  TFakeCallerWatch Watch;
  const platform::TScopedServices FakeInForce(Fake);
  const platform::TCallerTie Tie(Watch);
  // On Windows the holder's own thread may take its mutex again: the
  // others take it on threads of their own. A lock that waits unwatched
  // waits until its holder lets go, which the bound lets it do.
  const auto Bound = std::chrono::milliseconds(testing_support::ProgramCeilingMilliseconds);

  EXPECT_TRUE(std::async(std::launch::async, [&] { return platform::TLaunchLock(Name).Held(); }).get());
  EXPECT_EQ(Watch.Watches.load(), 0) << "a free lock is no wait";

  auto First = std::make_unique<platform::TLaunchLock>(Name);
  ASSERT_TRUE(First->Held());
  Watch.Gone = true;
  auto Ended = std::async(std::launch::async, [&] {
    try {
      const platform::TLaunchLock Second(Name);
    } catch (const TCallerGone&) {
      return true;
    }
    return false;
  });
  const bool EndedAtOnce = Ended.wait_for(Bound) == std::future_status::ready;
  First.reset();
  EXPECT_TRUE(EndedAtOnce && Ended.get()) << "waited for the lock without watching";
  EXPECT_EQ(Watch.Watches.load(), 1);

  // Watched, the wait goes on until the holder lets go; here the holder
  // lets go once the watch is armed.
  First = std::make_unique<platform::TLaunchLock>(Name);
  ASSERT_TRUE(First->Held());
  Watch.Gone = false;
  std::promise<void> Armed;
  Watch.WhileWatched = [&] { Armed.set_value(); };
  auto Second = std::async(std::launch::async, [&] { return platform::TLaunchLock(Name).Held(); });
  EXPECT_EQ(Armed.get_future().wait_for(Bound), std::future_status::ready) << "waited without watching";
  First.reset();
  EXPECT_TRUE(Second.get());
  EXPECT_EQ(Watch.Watches.load(), 2);
  EXPECT_EQ(Watch.Checks.load(), 0);
}

}  // namespace
