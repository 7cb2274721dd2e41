/*
 * Checks the hand-over without any Wine: when one is planned at all, what the Linux launcher makes
 * of Wine's end, and the two text readers behind that. HandOverToWine runs against TFakeServices,
 * which supplies a prepared run result and records the runs and dialogs. A result is believed only
 * when the outcome line is there and agrees with Wine's exit code; otherwise the launcher ends
 * with 1 and shows one error dialog.
 */
#include "launcher/WineHandOver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/LaunchRules.h"
#include "launcher/LaunchSequence.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using namespace Start_Kalventra;
using testing_support::TFakeServices;
using testing_support::TTempFolder;
using testing_support::WriteFileBytes;


TEST(WineHandOver, OnlyTheLinuxLauncherHandsOverAndOnlyWithAPrefixLine) {
  TTempFolder Folder;
  const auto Plan = [&] {
    TSettingsFile Settings(Folder / u"Start_Kalventra.ini");
    return PlanWineHandOver(Settings, Folder / u"project/");
  };
  EXPECT_FALSE(Plan());  // no settings file
  // A wine= line alone asks for no hand-over; wineprefix= is what decides.
  WriteFileBytes(Folder.Path() / "Start_Kalventra.ini", "1030=C:\\Suite\\KALVENTRA.EXE\r\nwine=/usr/bin/wine\r\n");
  EXPECT_FALSE(Plan());
  // A Windows launcher starts the suite itself, whatever its settings say.
  WriteFileBytes(Folder.Path() / "Start_Kalventra.ini", "wineprefix=/nowhere\r\n");
  // Compared with SuiteRunsUnderWine so that the test holds on either system: a plan where the
  // suite needs Wine, none where it runs by itself. The prefix /nowhere still gives a plan, one
  // that carries a problem.
  EXPECT_EQ(Plan().has_value(), Start_Kalventra::SuiteRunsUnderWine());
}


TEST(WineHandOver, TheLauncherEndsWithTheWindowsLaunchersOutcomeOrSaysWhyWineEndedWithoutOne) {
  const std::string Reached0 = TextToUtf8(HandOverOutcomeLine(0));
  const std::string Reached1 = TextToUtf8(HandOverOutcomeLine(1));
  const Text Wine = u"Wine \"wine\" (wine= in /s/Start_Kalventra.ini, or its default) ended with exit code ";
  const Text Before = u" before the Windows launcher reached an outcome. ";
  // Result is what the fake run returns: started or not, the start error, the exit code, the
  // output and the error output. An empty Shown means no dialog may appear.
  struct TCase {
    const char* Name;
    platform::TRunResult Result;
    int ExitCode;
    Text Shown;
  } Cases[] = {
      {"started the program", {true, Text(), 0, Reached0, ""}, 0, Text()},
      // The Windows launcher said why itself, in its own box; a notice of
      // Wine's beside it is no second failure.
      {"stopped with its own box", {true, Text(), 1, Reached1, ""}, 1, Text()},
      {"stopped beside a notice",
       {true, Text(), 1, Reached1, "wine: configuration in L\"/p\" has been updated.\n"},
       1,
       Text()},
      // Wine that ran nothing, or failed, or a program that is no Wine.
      {"no Wine at all", {true, Text(), 0, "", ""}, 1, Wine + u"0" + Before + u"Wine said nothing."},
      {"could not load",
       {true, Text(), 126, "", "/usr/bin/wine: 25: exec: /usr/lib/wine/wine: Exec format error\n"},
       1,
       Wine + u"126" + Before + u"Wine's last words: /usr/bin/wine: 25: exec: /usr/lib/wine/wine: Exec format error"},
      {"its last three lines",
       {true, Text(), 3, "", "one\ntwo\n\n  \nthree\r\nfour\n"},
       1,
       Wine + u"3" + Before + u"Wine's last words: two three four"},
      {"an outcome that is not its end",
       {true, Text(), 5, Reached0, "crashed\n"},
       1,
       Wine + u"5" + Before + u"Wine's last words: crashed"},
      {"a line that only looks like one",
       {true, Text(), 0, "Start_Kalventra outcome: 0x\n", ""},
       1,
       Wine + u"0" + Before + u"Wine said nothing."},
      {"not started",
       {false, u"Permission denied", -1, "", ""},
       1,
       u"Cannot start Wine \"wine\" (wine= in /s/Start_Kalventra.ini, or its default): Permission denied. Nothing was "
       u"started."},
  };
  // Only what the run and the messages need is filled in. The messages name Wine as the settings
  // spell it, "wine", while the run uses the full path.
  THandOverFacts Facts;
  Facts.SettingsFile = u"/s/Start_Kalventra.ini";
  Facts.WineSetting = u"wine";
  Facts.Run.Executable = u"/usr/bin/wine";
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new fake for each case, so the counts of runs and dialogs start at zero.
    TFakeServices Fake;
    platform::TScopedServices Scope(Fake);
    Fake.RunResult = Case.Result;
    EXPECT_EQ(ExitCodeOf(HandOverToWine(Facts)), Case.ExitCode);
    ASSERT_EQ(Fake.Runs.size(), 1u);
    EXPECT_EQ(Fake.Runs[0].Executable, u"/usr/bin/wine");
    // Also guards the index below: Dialogs[0] exists only if exactly one was shown.
    ASSERT_EQ(Fake.Dialogs.size(), Case.Shown.empty() ? 0u : 1u);
    if (!Case.Shown.empty()) {
      EXPECT_EQ(Fake.Dialogs[0].Message, Case.Shown);
      EXPECT_EQ(Fake.Dialogs[0].Kind, platform::TMsgDlgType::Error);
    }
  }
}

TEST(WineHandOver, TheOutcomeLineIsReadBackAsWritten) {
  // Other output before the line must not hide it.
  for (const int Code : {0, 1, 2, 255})
    EXPECT_EQ(HandOverOutcomeIn("noise\n" + TextToUtf8(HandOverOutcomeLine(Code))), Code);
  EXPECT_EQ(HandOverOutcomeIn("Start_Kalventra outcome: 1\r\n"), 1);
  // No number, a minus sign, a blank before the line, or a number too large for an int each give
  // no outcome instead of a wrong one.
  for (const char* Output : {"", "Start_Kalventra outcome: \n", "Start_Kalventra outcome: -1\n",
                             " Start_Kalventra outcome: 0\n", "Start_Kalventra outcome: 99999999999\n"})
    EXPECT_FALSE(HandOverOutcomeIn(Output)) << Output;
}

TEST(WineHandOver, WinesLastWordsAreCutShortWithoutSplittingACharacter) {
  // The emoji takes four bytes in UTF-8, bytes 300 to 303, and two units in UTF-16. A cut at 300
  // in either form would fall inside it, so it must go as a whole, leaving the 299 letters and the
  // ellipsis.
  const std::string Long = std::string(299, 'x') + "\xF0\x9F\x98\x80" + "tail";
  const Text Words = WineLastWords(Long + "\n");
  EXPECT_EQ(Words, Text(299, u'x') + u"\u2026");
}
