/*
 * Turns the way a launch ended into an exit code and a name, from one constant table with a row
 * per stop. StopRow picks the row by the stop's numeric value, and ExitCodeOf builds on it to
 * choose between the row's code and the reported outcome. The static_asserts check the table while
 * compiling, so the lookups test nothing at run time. A refused hand-over has an empty name in its
 * row and gets one from HandOverProblemName instead.
 */
#include "launcher/LaunchStops.h"

#include <array>

namespace Start_Kalventra {

namespace {

// In the order of TLaunchStop.
constexpr std::array<TStopRow, LaunchStopCount> StopRows = {{
    {TLaunchStop::None, TStopShown::Nothing, 0, u"none"},
    {TLaunchStop::NoParameter, TStopShown::Nothing, 0, u"noParameter"},
    {TLaunchStop::TooOld, TStopShown::Information, 0, u"tooOld"},
    {TLaunchStop::SettingsUnreadable, TStopShown::ErrorReport, ErrorReportExitCode, u"settingsUnreadable"},
    {TLaunchStop::NotRecognized, TStopShown::Information, 0, u"notRecognized"},
    {TLaunchStop::ProgramMissing, TStopShown::Error, 1, u"programMissing"},
    {TLaunchStop::ProgramCannotStart, TStopShown::Error, 1, u"programCannotStart"},
    {TLaunchStop::LegacyWriteFails, TStopShown::ErrorReport, ErrorReportExitCode, u"legacyWriteFails"},
    // Named by its problem: HandOverProblemName.
    {TLaunchStop::HandOverRefused, TStopShown::Error, 1, u""},
    // The question was the box: nothing more is shown.
    {TLaunchStop::CloseDeclined, TStopShown::Nothing, 0, u"closeDeclined"},
    {TLaunchStop::SessionsNotClosed, TStopShown::Error, 1, u"sessionsNotClosed"},
    {TLaunchStop::StartFails, TStopShown::Error, 1, u"startFails"},
    {TLaunchStop::WindowsLauncherNotInstalled, TStopShown::Error, 1, u"windowsLauncherNotInstalled"},
    {TLaunchStop::WindowsLauncherInstallFails, TStopShown::Error, 1, u"windowsLauncherInstallFails"},
    {TLaunchStop::WineStartFails, TStopShown::Error, 1, u"wineStartFails"},
    {TLaunchStop::WineEndedWithoutOutcome, TStopShown::Error, 1, u"wineEndedWithoutOutcome"},
    // The Windows launcher showed what it had to in its own boxes.
    {TLaunchStop::HandedOver, TStopShown::Nothing, OutcomesExitCode, u"handedOver", true},
}};

// A row left out is caught too: the array's length is fixed by LaunchStopCount, so the gap at the
// end is filled with zeros, and its Stop reads as None, which is 0, at index 16.
constexpr bool RowsInOrder() {
  for (size_t I = 0; I < StopRows.size(); ++I)
    if (static_cast<size_t>(StopRows[I].Stop) != I) return false;
  return true;
}
static_assert(RowsInOrder(), "one row per stop, in the order of TLaunchStop");

// The error report ends the program with its own exit code.
constexpr bool ReportsEndAlike() {
  for (const TStopRow& Row : StopRows)
    if (Row.Shown == TStopShown::ErrorReport && Row.ExitCode != ErrorReportExitCode) return false;
  return true;
}
static_assert(ReportsEndAlike(), "a stop shown by the error report ends with its exit code");

// A row has a code of its own or takes the outcome's, never both.
constexpr bool OutcomesMarked() {
  // Comparing the two conditions catches both mistakes: a row with -1 but no flag would end the
  // launcher with -1, and a flagged row with code 1 would have that code ignored.
  for (const TStopRow& Row : StopRows)
    if (Row.ExitCodeIsOutcome != (Row.ExitCode == OutcomesExitCode)) return false;
  return true;
}
static_assert(OutcomesMarked(), "only a row whose exit code is the outcome's has no code of its own");

}  // namespace

// AStop must be a declared stop, as the index is not checked. The reference stays valid for the
// whole run.
const TStopRow& StopRow(TLaunchStop AStop) { return StopRows[static_cast<size_t>(AStop)]; }

int ExitCodeOf(const TLaunchEnd& AEnd) {
  const TStopRow& Row = StopRow(AEnd.Stop);
  // {HandedOver, 2} gives 2, while {StartFails, 7} gives the row's 1.
  return Row.ExitCodeIsOutcome ? AEnd.Outcome : Row.ExitCode;
}

std::u16string_view HandOverProblemName(THandOverProblem AProblem) {
  switch (AProblem) {
    case THandOverProblem::None: return u"none";
    case THandOverProblem::PrefixUnusable: return u"winePrefixUnusable";
    case THandOverProblem::WindowsLauncherMissing: return u"windowsLauncherMissing";
    case THandOverProblem::WineCannotStart: return u"wineCannotStart";
    case THandOverProblem::Wine32Missing: return u"wine32Missing";
    case THandOverProblem::PathOutsidePrefix: return u"projectOutsidePrefix";
    case THandOverProblem::PathNotForWindows: return u"projectNameNotForWindows";
  }
  // Reached only by a value that none of the cases lists.
  return u"none";
}

}  // namespace Start_Kalventra
