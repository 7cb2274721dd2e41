#pragma once
// Every way a launch stops before it starts a program, each one row: how the
// launcher shows it, the exit code it ends with and its name in the
// explaining tool's JSON. The texts shown are in LaunchMessages.h.
#include <string_view>

#include "launcher/WineHandOver.h"

namespace Start_Kalventra {

enum class TLaunchStop {
  None,                // it does not stop
  NoParameter,         // no project was given
  TooOld,              // no identifier, or a version below the oldest one opened
  SettingsUnreadable,  // the settings file is there but cannot be read
  NotRecognized,       // no usable line for the version
  ProgramMissing,      // the program named for the version is not there
  ProgramCannotStart,  // it is there, but the system would not run it
  LegacyWriteFails,    // SONDRAVE.INI cannot take the folder
  HandOverRefused,     // the hand-over to Wine cannot go ahead; the plan's hand-over says why
};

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

struct TStopRow {
  TLaunchStop Stop;
  TStopShown Shown;
  int ExitCode;
  // The stop's name in the explaining tool's JSON.
  std::u16string_view Name;
};

const TStopRow& StopRow(TLaunchStop AStop);

// A refused hand-over's name in the explaining tool's JSON, by its problem.
std::u16string_view HandOverProblemName(THandOverProblem AProblem);

}  // namespace Start_Kalventra
