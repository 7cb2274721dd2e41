#include "launcher/WineHandOver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/LaunchSequence.h"
#include "platform/ProgramFormat.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using namespace Start_Kalventra;
using testing_support::TFakeServices;
using testing_support::TTempFolder;
using testing_support::WriteFileBytes;


TEST(WineHandOver, OnlyTheLinuxLauncherHandsOverAndOnlyWithAPrefixLine) {
  TTempFolder Folder;
  const Text Settings = Folder / u"Start_Kalventra.ini";
  EXPECT_FALSE(PlanWineHandOver(Settings, Folder / u"project/"));  // no settings file
  WriteFileBytes(Folder.Path() / "Start_Kalventra.ini", "1030=C:\\Suite\\KALVENTRA.EXE\r\nwine=/usr/bin/wine\r\n");
  EXPECT_FALSE(PlanWineHandOver(Settings, Folder / u"project/"));
  // A Windows launcher starts the suite itself, whatever its settings say.
  WriteFileBytes(Folder.Path() / "Start_Kalventra.ini", "wineprefix=/nowhere\r\n");
  EXPECT_EQ(PlanWineHandOver(Settings, Folder / u"project/").has_value(), platform::SuiteRunsUnderWine);
}


TEST(WineHandOver, TheLauncherEndsWithTheWindowsLaunchersExitCodeOrSaysWhyWineFailed) {
  struct TCase {
    platform::TRunResult Result;
    int ExitCode;
    Text Shown;
  } Cases[] = {
      {{true, Text(), 0, "", ""}, 0, Text()},
      // The Windows launcher said why itself, in its own box.
      {{true, Text(), 1, "", ""}, 1, Text()},
      {{true, Text(), 1, "", "wine: '/p' is not owned by you, refusing to create a configuration directory there\n"},
       1,
       u"Wine could not run the Windows launcher: '/p' is not owned by you, refusing to create a configuration "
       u"directory there"},
      {{false, u"Permission denied", -1, "", ""},
       1,
       u"Cannot start Wine \"wine\" (wine= in /s/Start_Kalventra.ini, or its default): Permission denied. Nothing was "
       u"started."},
  };
  THandOverFacts Facts;
  Facts.SettingsFile = u"/s/Start_Kalventra.ini";
  Facts.WineSetting = u"wine";
  Facts.Run.Executable = u"/usr/bin/wine";
  for (const TCase& Case : Cases) {
    TFakeServices Fake;
    platform::TScopedServices Scope(Fake);
    Fake.RunResult = Case.Result;
    int ExitCode = -1;
    try {
      HandOverToWine(Facts);
    } catch (const TProgramEnd& End) {
      ExitCode = End.ExitCode;
    }
    EXPECT_EQ(ExitCode, Case.ExitCode);
    ASSERT_EQ(Fake.Runs.size(), 1u);
    EXPECT_EQ(Fake.Runs[0].Executable, u"/usr/bin/wine");
    ASSERT_EQ(Fake.Dialogs.size(), Case.Shown.empty() ? 0u : 1u);
    if (!Case.Shown.empty()) {
      EXPECT_EQ(Fake.Dialogs[0].Message, Case.Shown);
      EXPECT_EQ(Fake.Dialogs[0].Kind, platform::TMsgDlgType::Error);
    }
  }
}
