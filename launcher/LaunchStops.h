#pragma once
// Every way a launch ends, each one row: how the launcher shows it, the
// exit code it ends with and its name in the explaining tool's JSON. The
// plan decides the stops before anything is done; the rest are met while
// the plan is carried out. The texts shown are in LaunchMessages.h.
#include <cstddef>
#include <string_view>

#include "launcher/WineHandOver.h"

namespace Start_Kalventra {

enum class TLaunchStop {
  None,                // it does not stop; as the launch's end, the program started
  NoParameter,         // no project was given
  TooOld,              // no identifier, or a version below the oldest one opened
  SettingsUnreadable,  // the settings file is there but cannot be read
  NotRecognized,       // no usable line for the version
  ProgramMissing,      // the program named for the version is not there
  ProgramCannotStart,  // it is there, but the system would not run it
  LegacyWriteFails,    // SONDRAVE.INI cannot take the folder
  HandOverRefused,     // the hand-over to Wine cannot go ahead; the plan's hand-over says why
  // Met while the plan is carried out.
  CloseDeclined,                // No to closing the running sessions: nothing starts, the write stays
  SessionsNotClosed,            // a session still runs, or its user kept it open; SONDRAVE.INI put back
  StartFails,                   // the system refused the start, or the loader ended it; SONDRAVE.INI put back
  WindowsLauncherNotInstalled,  // No to installing the Windows launcher into the prefix
  WindowsLauncherInstallFails,  // its install failed
  WineStartFails,               // Wine could not be started for the hand-over
  WineEndedWithoutOutcome,      // Wine ended before the Windows launcher reported its outcome
  HandedOver,                   // the Windows launcher ran to its outcome
};

constexpr TLaunchStop LastLaunchStop = TLaunchStop::HandedOver;
constexpr size_t LaunchStopCount = static_cast<size_t>(LastLaunchStop) + 1;

// How a stop is shown to the user.
enum class TStopShown {
  Nothing,      // the launcher ends at once, silently
  Information,  // an information box
  Error,        // an error box
  ErrorReport,  // the program-wide error report: the error's kind and message
};

// The exit code of the program-wide error report, for a stop and for any
// error nothing handled alike.
constexpr int ErrorReportExitCode = 1;
// A row's exit code where the launcher ends with the outcome the Windows
// launcher reported: no code of its own.
constexpr int OutcomesExitCode = -1;

struct TStopRow {
  TLaunchStop Stop;
  TStopShown Shown;
  // OutcomesExitCode where ExitCodeIsOutcome.
  int ExitCode;
  // The stop's name in the explaining tool's JSON.
  std::u16string_view Name;
  // The launcher ends with the handed-over outcome's exit code.
  bool ExitCodeIsOutcome = false;
};

const TStopRow& StopRow(TLaunchStop AStop);

// How a launch ended: its row, and the handed-over outcome where the row
// takes its exit code from it.
struct [[nodiscard]] TLaunchEnd {
  TLaunchStop Stop = TLaunchStop::None;
  int Outcome = 0;
};

// The exit code the launcher ends with.
int ExitCodeOf(const TLaunchEnd& AEnd);

// A refused hand-over's name in the explaining tool's JSON, by its problem.
std::u16string_view HandOverProblemName(THandOverProblem AProblem);

}  // namespace Start_Kalventra
