/*
 * Checks the text and JSON reports, the stop names and the exit codes on plans and listings built
 * by hand, so no launcher, settings file or program is needed. MainRoad supplies a complete plan
 * that starts, and most plan tests change a few of its fields and look for the parts of the output
 * that should follow. The version listing is compared as a whole text, its JSON in parts. Literal
 * field names and their order are part of these checks, so a change in the format shows up here.
 */
#include "tools/LaunchReport.h"

#include <gtest/gtest.h>

using Start_Kalventra::TLaunchOutcome;
using Start_Kalventra::TLaunchPlan;
using Start_Kalventra::TLaunchStep;
using Start_Kalventra::TLaunchStop;

namespace {

// A plain search for a part, so the tests do not depend on the rest of the report. Where two rows
// or members must be neighbours, the part spans both.
bool Holds(const Text& AText, const Text& APart) { return AText.find(APart) != Text::npos; }

// A plan as the launcher makes it for a 1020 project that starts.
TLaunchPlan MainRoad() {
  // Outcome is not set below: the tests rely on a new plan meaning Start and on no other launch
  // being in progress.
  TLaunchPlan Plan;
  Plan.Parameter = u"D:\\P\\DBID.BIN";
  Plan.ProjectDir = u"D:\\P\\";
  // The look has to point at the element of IdentifierSources, because the JSON report finds looks
  // by that address. The second source is left out, as if the first file had already given the
  // version.
  Plan.Identifier = {{{&IdentifierSources[0], u"D:\\P\\DBID.BIN", true}}, u"D:\\P\\DBID.BIN", 1020};
  Plan.Settings.File = u"C:\\Suite\\Start.ini";
  Plan.Settings.Exists = true;
  // The quotation marks and backslashes in the path make the JSON checks cover escaping; both need
  // a backslash of their own there.
  Plan.Settings.Match = {TSettingsEncoding::Utf8, 3, u"C:\\Suite\\\"K\".EXE"};
  Plan.ExeToStart = Plan.Program = u"C:\\Suite\\\"K\".EXE";
  Plan.ProgramExists = true;
  Plan.ProgramStarts = true;
  Plan.Legacy = {true, u"C:\\Windows\\SONDRAVE.INI", u"D:\\P\\", true, u""};
  // The same start in two forms: the command line with quoting and the bare open argument. The
  // JSON report shows both.
  Plan.Start = {Plan.Program, u"\"C:\\Suite\\\"K\".EXE\" /OPEN=\"D:\\P\"", u"/OPEN=D:\\P", u"C:\\Suite"};
  // This is what makes the earlier steps count as reached too. Without it the filled fields above
  // would not appear in the reports.
  Plan.LastStep = TLaunchStep::RunningSessions;
  return Plan;
}

}  // namespace

TEST(LaunchReport, TheMainRoadNamesEveryFactAndTheDecision) {
  const TLaunchPlan Plan = MainRoad();
  EXPECT_EQ(LaunchReportExitCode(Plan), 0);
  const Text Report = LaunchReportText(Plan);
  for (const Text Part : {u"D:\\P\\DBID.BIN (present)", u"1020, from D:\\P\\DBID.BIN",
                          u"line 3: 1020=C:\\Suite\\\"K\".EXE", u"UTF-8", u"C:\\Windows\\SONDRAVE.INI",
                          u"Running sessions:   none", u"\"C:\\Suite\\\"K\".EXE\" /OPEN=\"D:\\P\"",
                          u"Decision:           start the program"})
    EXPECT_TRUE(Holds(Report, Part)) << TextToUtf8(Part) << "\n" << TextToUtf8(Report);

  const Text Json = LaunchReportJson(Plan);
  // The text names only files that were looked for. The JSON part below covers the same fact from
  // the other side, with dbFile present but null.
  EXPECT_FALSE(Holds(Report, u"DBID.DB")) << "looked for only when DBID.BIN gives no version";
  for (const Text Part : {u"\"identifier\":{\"binFile\":\"D:\\\\P\\\\DBID.BIN\",\"binExists\":true,\"dbFile\":null",
                          u"\"line\":3,\"value\":\"C:\\\\Suite\\\\\\\"K\\\".EXE\"", u"\"encoding\":\"UTF-8\"",
                          u"\"legacyWrite\":{\"needed\":true,\"file\":\"C:\\\\Windows\\\\SONDRAVE.INI\"",
                          u"\"runningSessions\":[]", u"\"commandLine\":\"\\\"C:\\\\Suite\\\\\\\"K\\\".EXE\\\" /OPEN=",
                          u"\"decision\":\"start\",\"stop\":null,\"message\":null}"})
    EXPECT_TRUE(Holds(Json, Part)) << TextToUtf8(Part) << "\n" << TextToUtf8(Json);
}

TEST(LaunchReport, AStopLeavesTheLaterStepsOut) {
  TLaunchPlan Plan = MainRoad();
  // Line number 0 means that no line matched.
  Plan.Settings.Match = {TSettingsEncoding::Ansi, 0, u""};
  Plan.Outcome = TLaunchOutcome::Stop;
  Plan.Stop = TLaunchStop::NotRecognized;
  // The program, legacy and start fields are still filled in from MainRoad. Nulls and missing rows
  // below therefore prove that the reports go by the last step and not by what the fields happen
  // to hold.
  Plan.LastStep = TLaunchStep::Settings;
  Plan.Message = u"Version of project not recognized (1020)";
  EXPECT_EQ(LaunchReportExitCode(Plan), 1);
  const Text Report = LaunchReportText(Plan);
  EXPECT_TRUE(Holds(Report, u"none: no line begins with \"1020=\"")) << TextToUtf8(Report);
  EXPECT_TRUE(Holds(Report, u"Decision:           stop: Version of project not recognized (1020)"));
  EXPECT_FALSE(Holds(Report, u"Command line"));
  const Text Json = LaunchReportJson(Plan);
  EXPECT_TRUE(Holds(Json, u"\"line\":null,\"value\":null")) << TextToUtf8(Json);
  EXPECT_TRUE(Holds(Json, u"\"program\":null,\"legacyWrite\":null,\"runningSessions\":null,\"start\":null"));
  EXPECT_TRUE(Holds(Json, u"\"decision\":\"stop\",\"stop\":\"notRecognized\""));

  // An otherwise empty plan, as for a launch without a parameter. The JSON must still carry its
  // members, as null, and must not read the missing parameter or hand-over facts.
  TLaunchPlan Nothing;
  Nothing.Outcome = TLaunchOutcome::Stop;
  Nothing.Stop = TLaunchStop::NoParameter;
  EXPECT_EQ(LaunchReportExitCode(Nothing), 1);
  EXPECT_TRUE(Holds(LaunchReportJson(Nothing), u"{\"parameter\":null,\"projectFolder\":null,\"handOver\":null,\"identifier\":null"));
}

TEST(LaunchReport, ALaunchInProgressIsSaid) {
  TLaunchPlan Plan = MainRoad();
  EXPECT_FALSE(Holds(LaunchReportText(Plan), u"Another launch"));
  EXPECT_TRUE(Holds(LaunchReportJson(Plan), u"\"launchInProgress\":false,\"decision\""));
  Plan.AnotherLaunchInProgress = true;
  // The part covers two rows, so it also checks that the notice stands directly before the
  // decision, and that the decision itself stays the same.
  EXPECT_TRUE(Holds(LaunchReportText(Plan),
                    u"Another launch:     in progress: the launcher would wait for it to end, then decide afresh\n"
                    u"Decision:           start the program"))
      << TextToUtf8(LaunchReportText(Plan));
  EXPECT_TRUE(Holds(LaunchReportJson(Plan), u"\"launchInProgress\":true,\"decision\""));
}

TEST(LaunchReport, SettingsLinesNotUsedAreNamedWithWhy) {
  TLaunchPlan Plan = MainRoad();
  EXPECT_FALSE(Holds(LaunchReportText(Plan), u"Line not used"));
  EXPECT_TRUE(Holds(LaunchReportJson(Plan), u"\"unusedSettingLines\":[],"));
  Plan.UnusedSettings = {{3, u"wineprefix /p", u"no \"=\" after the name"}, {5, u" wine=x", u"blanks before the name"}};
  EXPECT_TRUE(Holds(LaunchReportText(Plan), u"Line not used:      line 3: wineprefix /p (no \"=\" after the name)\n"
                                            u"                    line 5:  wine=x (blanks before the name)\n"))
      << TextToUtf8(LaunchReportText(Plan));
  EXPECT_TRUE(Holds(LaunchReportJson(Plan),
                    u"\"unusedSettingLines\":[{\"line\":3,\"text\":\"wineprefix /p\",\"reason\":\"no \\\"=\\\" after "
                    u"the name\"},{\"line\":5,\"text\":\" wine=x\",\"reason\":\"blanks before the name\"}]"))
      << TextToUtf8(LaunchReportJson(Plan));
}

TEST(LaunchReport, EachStopHasItsName) {
  struct Case {
    TLaunchStop Stop;
    // Matters only for HandOverRefused, where it picks the name. The other stops are named by Stop
    // alone and use None.
    Start_Kalventra::THandOverProblem Problem;
    const char16_t* Name;
  };
  using Start_Kalventra::THandOverProblem;
  const Case Cases[] = {
      {TLaunchStop::NoParameter, THandOverProblem::None, u"noParameter"},
      {TLaunchStop::TooOld, THandOverProblem::None, u"tooOld"},
      {TLaunchStop::SettingsUnreadable, THandOverProblem::None, u"settingsUnreadable"},
      {TLaunchStop::NotRecognized, THandOverProblem::None, u"notRecognized"},
      {TLaunchStop::ProgramMissing, THandOverProblem::None, u"programMissing"},
      {TLaunchStop::ProgramCannotStart, THandOverProblem::None, u"programCannotStart"},
      {TLaunchStop::LegacyWriteFails, THandOverProblem::None, u"legacyWriteFails"},
      {TLaunchStop::HandOverRefused, THandOverProblem::PrefixUnusable, u"winePrefixUnusable"},
      {TLaunchStop::HandOverRefused, THandOverProblem::WindowsLauncherMissing, u"windowsLauncherMissing"},
      {TLaunchStop::HandOverRefused, THandOverProblem::WineCannotStart, u"wineCannotStart"},
      {TLaunchStop::HandOverRefused, THandOverProblem::PathOutsidePrefix, u"projectOutsidePrefix"},
      {TLaunchStop::HandOverRefused, THandOverProblem::PathNotForWindows, u"projectNameNotForWindows"},
  };
  for (const Case& C : Cases) {
    TLaunchPlan Plan;
    Plan.Outcome = TLaunchOutcome::Stop;
    Plan.Stop = C.Stop;
    // StopName reads the problem from the hand-over facts, so they must exist for this stop. The
    // other cases leave them out, and the JSON call below then runs without hand-over facts.
    if (C.Stop == TLaunchStop::HandOverRefused) {
      Plan.HandOver.emplace();
      Plan.HandOver->Problem = C.Problem;
    }
    EXPECT_EQ(StopName(Plan), C.Name);
    EXPECT_TRUE(Holds(LaunchReportJson(Plan), u"\"stop\":\"" + Text(C.Name) + u"\"")) << TextToUtf8(C.Name);
  }
  TLaunchPlan Asking = MainRoad();
  // Stop is left untouched, which shows that the name comes from the outcome alone when the launch
  // asks first.
  Asking.Outcome = TLaunchOutcome::AskFirst;
  EXPECT_EQ(StopName(Asking), u"runningSession");
}

TEST(LaunchReport, TheVersionListHasOneLineForEachVersionLineInFileOrder) {
  using Start_Kalventra::TVersionLine;
  using Start_Kalventra::TVersionLineState;
  using S = TVersionLineState;
  Start_Kalventra::TVersionListing Listing;
  Listing.File = u"C:\\Suite\\Start.ini";
  Listing.Exists = true;
  Listing.Encoding = TSettingsEncoding::Utf8;
  // Sets the fields by name, so the rows below do not depend on the order of the members in
  // TVersionLine. Program stays empty for states in which no program was looked for.
  const auto Row = [](int64_t ALine, Text AName, Text AValue, S AState, int32_t AVersion, int64_t AWinner,
                      Text AProgram, Text AProblem) {
    TVersionLine Line;
    Line.LineNumber = ALine;
    Line.Name = std::move(AName);
    Line.Value = std::move(AValue);
    Line.State = AState;
    Line.Version = AVersion;
    Line.WinningLine = AWinner;
    Line.Program = std::move(AProgram);
    Line.Problem = std::move(AProblem);
    return Line;
  };
  Listing.Lines = {
      Row(3, u"1030", u"C:\\Suite\\KALVENTRA.EXE", S::Found, 1030, 0, u"C:\\Suite\\KALVENTRA.EXE", u""),
      Row(4, u"1020", u"C:\\Old\\SONDRAVE.EXE", S::NotFound, 1020, 0, u"C:\\Old\\SONDRAVE.EXE", u"No such file"),
      Row(5, u"1030", u"C:\\x.exe", S::Ignored, 1030, 3, u"", u""),
      Row(6, u"1031", u"K.EXE", S::CannotStart, 1031, 0, u"C:\\Suite\\K.EXE", u"Bad format"),
      Row(7, u"1032", u"", S::Empty, 1032, 0, u"", u""),
      Row(8, u"1015", u"C:\\y.exe", S::Refused, 1015, 0, u"", u""),
      Row(9, u"01030", u"C:\\z.exe", S::NeverMatches, 0, 0, u"", u"leading zeros"),
  };
  const Text Report = VersionListText(Listing);
  // One row for each state, in file order and not sorted by version. The row for 1031 is the one
  // whose value differs from its program path, so it alone shows the path in brackets.
  const Text Expected =
      u"Settings file:      C:\\Suite\\Start.ini\n"
      u"Settings text:      UTF-8\n"
      u"Version lines:      7\n"
      u"  1030=C:\\Suite\\KALVENTRA.EXE  (line 3)  found\n"
      u"  1020=C:\\Old\\SONDRAVE.EXE  (line 4)  not found: No such file\n"
      u"  1030=C:\\x.exe  (line 5)  ignored, line 3 wins\n"
      u"  1031=K.EXE  (line 6)  found (C:\\Suite\\K.EXE), cannot start: Bad format\n"
      u"  1032=  (line 7)  empty: no entry, the launcher says \"Version of project not recognized (1032)\"\n"
      u"  1015=C:\\y.exe  (line 8)  not used: a project below 1016 is refused first\n"
      u"  01030=C:\\z.exe  (line 9)  never matches: leading zeros\n";
  // The whole text is compared, so added blanks or a changed order fail too. Both sides are
  // converted to UTF-8 so that a failure prints readable text.
  EXPECT_EQ(TextToUtf8(Report), TextToUtf8(Expected));
  // The file was read, and that is enough for 0, although one program is missing and another
  // cannot start.
  EXPECT_EQ(VersionListExitCode(Listing), 0);

  const Text Json = VersionListJson(Listing);
  for (const Text Part :
       {u"{\"settingsFile\":\"C:\\\\Suite\\\\Start.ini\",\"exists\":true,\"encoding\":\"UTF-8\",\"error\":null,"
        u"\"handOverLine\":null,\"unusedSettingLines\":[],\"versionLines\":[{\"line\":3,",
        u"\"version\":1030,\"value\":\"C:\\\\Suite\\\\KALVENTRA.EXE\",\"state\":\"found\",\"winningLine\":null,"
        u"\"program\":\"C:\\\\Suite\\\\KALVENTRA.EXE\",\"programExists\":true,\"programStarts\":true,\"problem\":null}",
        u"\"state\":\"notFound\",\"winningLine\":null,\"program\":\"C:\\\\Old\\\\SONDRAVE.EXE\",\"programExists\":false,"
        u"\"programStarts\":false,\"problem\":\"No such file\"}",
        u"\"state\":\"ignored\",\"winningLine\":3,\"program\":null", u"\"state\":\"cannotStart\"",
        u"\"state\":\"empty\"", u"\"state\":\"refused\"",
        u"{\"line\":9,\"text\":\"01030=C:\\\\z.exe\",\"version\":null,\"value\":\"C:\\\\z.exe\",\"state\":\"neverMatches\""})
    EXPECT_TRUE(Holds(Json, Part)) << TextToUtf8(Part) << "\n" << TextToUtf8(Json);

  // A missing file, a file that cannot be read, a hand-over line.
  Start_Kalventra::TVersionListing Missing;
  // Exists is not set, as a new listing counts as absent.
  Missing.File = u"/opt/k/Start.ini";
  EXPECT_EQ(TextToUtf8(VersionListText(Missing)),
            "Settings file:      /opt/k/Start.ini (absent)\n"
            "Version lines:      none: without the file no version is recognized\n");
  EXPECT_EQ(VersionListExitCode(Missing), 1);
  EXPECT_TRUE(Holds(VersionListJson(Missing), u"\"exists\":false,\"encoding\":null,\"error\":null"));
  // Differs from the missing file in that it exists but gave an error. Both cases end with code 1,
  // yet the text must name the error here instead of calling the file absent.
  Start_Kalventra::TVersionListing Locked = Missing;
  Locked.Exists = true;
  Locked.ErrorKind = u"EFOpenError";
  Locked.ErrorMessage = u"Cannot open file";
  EXPECT_TRUE(Holds(VersionListText(Locked), u"Settings read:      failed: EFOpenError: Cannot open file\n"));
  EXPECT_EQ(VersionListExitCode(Locked), 1);
  // A copy of the full listing, so the hand-over line is reported next to version lines that were
  // read normally.
  Start_Kalventra::TVersionListing Handed = Listing;
  Handed.HandOverLine = TSettingsLine{2, u"wineprefix=default"};
  EXPECT_TRUE(Holds(VersionListText(Handed), u"Hand-over:          line 2: wineprefix=default: launches go to the "
                                             u"Windows launcher in that Wine prefix"));
  EXPECT_TRUE(Holds(VersionListJson(Handed), u"\"handOverLine\":{\"line\":2,\"text\":\"wineprefix=default\"}"));
}
