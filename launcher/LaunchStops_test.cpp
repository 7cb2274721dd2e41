// Every way a launch ends is one row: each stop has its row and a name of
// its own, and a launch that ends there shows what the row says and ends
// with its exit code.
#include "launcher/LaunchStops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "launcher/LaunchSequence.h"
#include "platform/OwnProcess.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using namespace Start_Kalventra;
using testing_support::ToText;
using testing_support::WriteFileBytes;

namespace {

std::vector<TLaunchStop> EveryStop() {
  std::vector<TLaunchStop> Stops;
  for (size_t I = 0; I < LaunchStopCount; ++I) Stops.push_back(static_cast<TLaunchStop>(I));
  return Stops;
}

std::string NameOf(TLaunchStop AStop) { return TextToUtf8(Text(StopRow(AStop).Name)); }

}  // namespace

TEST(LaunchStops, EveryStopHasItsRowAndANameNoOtherStopHas) {
  // A refused hand-over is named by its problem, in the same JSON field.
  const THandOverProblem Problems[] = {THandOverProblem::PrefixUnusable,    THandOverProblem::WindowsLauncherMissing,
                                       THandOverProblem::WineCannotStart,   THandOverProblem::Wine32Missing,
                                       THandOverProblem::PathOutsidePrefix, THandOverProblem::PathNotForWindows};
  std::set<Text> Names;
  for (const TLaunchStop Stop : EveryStop()) {
    const TStopRow& Row = StopRow(Stop);
    EXPECT_EQ(Row.Stop, Stop) << static_cast<int>(Stop);
    if (Stop == TLaunchStop::HandOverRefused) {
      EXPECT_TRUE(Row.Name.empty());
      continue;
    }
    EXPECT_FALSE(Row.Name.empty()) << static_cast<int>(Stop);
    EXPECT_TRUE(Names.insert(Text(Row.Name)).second) << "named twice: " << NameOf(Stop);
  }
  for (const THandOverProblem Problem : Problems)
    EXPECT_TRUE(Names.insert(Text(HandOverProblemName(Problem))).second)
        << "named twice: " << TextToUtf8(Text(HandOverProblemName(Problem)));
  EXPECT_EQ(Names.size(), LaunchStopCount - 1 + std::size(Problems));
}

TEST(LaunchStops, TheExitCodeIsTheRowsOrForAHandOverTheOutcomes) {
  for (const TLaunchStop Stop : EveryStop()) {
    const TStopRow& Row = StopRow(Stop);
    if (Stop == TLaunchStop::HandedOver) {
      EXPECT_TRUE(Row.ExitCodeIsOutcome);
      for (const int Outcome : {0, 1, 2, 255}) EXPECT_EQ(ExitCodeOf({Stop, Outcome}), Outcome);
      continue;
    }
    EXPECT_FALSE(Row.ExitCodeIsOutcome) << NameOf(Stop);
    EXPECT_GE(Row.ExitCode, 0) << NameOf(Stop);
    // An outcome carried by mistake does not change it.
    EXPECT_EQ(ExitCodeOf({Stop, 7}), Row.ExitCode) << NameOf(Stop);
  }
}

namespace {

// A launch of a project of version 1020 (so SONDRAVE.INI is written) with
// the suite program KALVENTRA.EXE while a session runs, or a hand-over to
// Wine, each ending one way; seen through the fake services.
class LaunchEnds : public ::testing::Test {
 protected:
  struct TCase {
    const char* Name;
    TLaunchStop Expected;
    int ExitCode;
    std::function<void(testing_support::TFakeServices&)> Arrange;
    // The hand-over, not the start.
    bool HandOver = false;
    // The questions asked before the end.
    size_t Questions = 0;
  };

  void SetUp() override {
    fs::create_directories(Root.Path() / "Project");
    WriteFileBytes(Root.Path() / "Project" / "DBID.BIN", std::string("\xFC\x03\x00\x00", 4));
    WriteFileBytes(Root.Path() / "KALVENTRA.EXE", "");
    WriteFileBytes(Settings, "1020=" + TextToUtf8(ToText(Root.Path() / "KALVENTRA.EXE")));
  }
  void TearDown() override { fs::remove(Settings); }

  // Runs ACase; returns the stop it ended at.
  TLaunchStop Run(const TCase& ACase) {
    SCOPED_TRACE(ACase.Name);
    fs::remove(Root.Path() / "SONDRAVE.INI");
    testing_support::TFakeServices Fake;
    platform::TScopedServices Scope(Fake);
    Fake.WindowsFolder = ToText(Root.Path());
    Fake.Processes = {{7, ToText(Root.Path() / "running" / "KALVENTRA.EXE")}};
    Fake.DialogAnswer = platform::mrYes;
    ACase.Arrange(Fake);
    THandOverFacts Facts;
    Facts.SettingsFile = u"/s/Start_Kalventra.ini";
    Facts.WineSetting = u"wine";
    Facts.Prefix = ToText(Root.Path() / "prefix");
    Facts.WindowsLauncherFile = ToText(Root.Path() / "prefix" / "Start_Kalventra.exe");
    Facts.Run.Executable = u"/usr/bin/wine";
    // The one question a hand-over asks is the install's.
    if (ACase.HandOver && ACase.Questions > 0) Facts.Installer = ToText(Root.Path() / "Kalventra-Launcher-setup.exe");
    const TLaunchEnd End =
        ACase.HandOver ? HandOverToWine(Facts) : RunLaunchSequence({ToText(Root.Path() / "Project")});
    const TStopRow& Row = StopRow(End.Stop);
    EXPECT_EQ(End.Stop, ACase.Expected);
    EXPECT_EQ(ExitCodeOf(End), ACase.ExitCode);
    if (!Row.ExitCodeIsOutcome) {
      EXPECT_EQ(ExitCodeOf(End), Row.ExitCode);
    }
    // Shown as the row says: its box after the questions, or nothing.
    const bool Boxed = Row.Shown == TStopShown::Error || Row.Shown == TStopShown::Information;
    EXPECT_EQ(Fake.Dialogs.size(), ACase.Questions + (Boxed ? 1u : 0u));
    if (Boxed && !Fake.Dialogs.empty()) {
      EXPECT_EQ(Fake.Dialogs.back().Kind, Row.Shown == TStopShown::Error ? platform::TMsgDlgType::Error
                                                                          : platform::TMsgDlgType::Information);
    }
    // SONDRAVE.INI stays written where a program started or the user chose
    // to start none; every other end put it back (here: no file).
    if (!ACase.HandOver) {
      EXPECT_EQ(fs::exists(Root.Path() / "SONDRAVE.INI"),
                End.Stop == TLaunchStop::None || End.Stop == TLaunchStop::CloseDeclined);
    }
    return End.Stop;
  }

  testing_support::TTempFolder Root;
  const fs::path Settings = testing_support::ToPath(platform::ExecutablePath()).replace_extension(".ini");
};

}  // namespace

TEST_F(LaunchEnds, ALaunchThatEndsAtARowEndsWithItsExitCode) {
  using TFake = testing_support::TFakeServices;
  const platform::TStartResult Refused{false, u"Access is denied."};
  const TCase Cases[] = {
      {"started", TLaunchStop::None, 0, [](TFake&) {}, false, 1},
      {"No to closing", TLaunchStop::CloseDeclined, 0, [](TFake& F) { F.DialogAnswer = platform::mrNo; }, false, 1},
      {"a session that stays", TLaunchStop::SessionsNotClosed, 1,
       [](TFake& F) {
         F.Processes[0].EndsOnClose = false;
         F.Processes[0].Killable = false;
       },
       false, 1},
      {"refused when created", TLaunchStop::StartFails, 1, [&](TFake& F) { F.HoldResult = Refused; }, false, 0},
      {"refused when released", TLaunchStop::StartFails, 1, [&](TFake& F) { F.ReleaseResult = Refused; }, false, 1},
      {"No to the install", TLaunchStop::WindowsLauncherNotInstalled, 1,
       [](TFake& F) { F.DialogAnswer = platform::mrNo; }, true, 1},
      {"an install that fails", TLaunchStop::WindowsLauncherInstallFails, 1,
       [](TFake& F) { F.RunResult = {true, Text(), 3, std::string(), "no disk\n"}; }, true, 1},
      {"Wine not started", TLaunchStop::WineStartFails, 1,
       [](TFake& F) { F.RunResult = {false, u"Permission denied", -1, std::string(), std::string()}; }, true, 0},
      {"Wine without an outcome", TLaunchStop::WineEndedWithoutOutcome, 1,
       [](TFake& F) { F.RunResult = {true, Text(), 0, std::string(), std::string()}; }, true, 0},
      {"handed over, started", TLaunchStop::HandedOver, 0,
       [](TFake& F) { F.RunResult = {true, Text(), 0, TextToUtf8(HandOverOutcomeLine(0)), std::string()}; }, true, 0},
      {"handed over, ended with 2", TLaunchStop::HandedOver, 2,
       [](TFake& F) { F.RunResult = {true, Text(), 2, TextToUtf8(HandOverOutcomeLine(2)), std::string()}; }, true, 0},
  };
  std::set<TLaunchStop> Met;
  for (const TCase& Case : Cases) Met.insert(Run(Case));
  // Every end the sequence meets itself, beyond the plan's stops.
  for (size_t I = static_cast<size_t>(TLaunchStop::CloseDeclined); I < LaunchStopCount; ++I)
    EXPECT_EQ(Met.count(static_cast<TLaunchStop>(I)), 1u) << NameOf(static_cast<TLaunchStop>(I));
}
