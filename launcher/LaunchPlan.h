#pragma once
// What a launch will do for a project, and why, decided before anything is
// done: the launcher carries the plan out, and the explaining tool prints
// it. Planning reads files and the process list; it writes, asks and starts
// nothing.
#include <optional>
#include <vector>

#include "core/Text.h"
#include "launcher/LaunchFacts.h"
#include "launcher/LaunchStops.h"
#include "launcher/WineHandOver.h"
#include "platform/Services.h"

namespace Start_Kalventra {

// What happens: the program is started, the launch stops, the user is
// asked first whether the running suite programs may be closed, or (on
// Linux) the launch is handed to the Windows launcher in a Wine prefix.
enum class TLaunchOutcome { Start, Stop, AskFirst, HandOver };

// The launch's steps, in the order it takes them.
enum class TLaunchStep { Parameter, VersionGate, Settings, Program, LegacyWrite, RunningSessions };

struct TLaunchPlan {
  std::optional<Text> Parameter;
  Text ProjectDir;
  // Set when the settings name a Wine prefix: then the Windows launcher in
  // it decides, and none of the steps below is taken here.
  std::optional<THandOverFacts> HandOver;
  TIdentifierFacts Identifier;
  TSettingsFacts Settings;
  // The settings file's value, as it stands there.
  Text ExeToStart;
  // The program that value names.
  Text Program;
  bool ProgramExists = false;
  // Whether the system would run it, and if not, why.
  bool ProgramStarts = false;
  Text ProgramProblem;
  TLegacyFacts Legacy;
  // Every running suite program, in list order: the sessions the question
  // names, and the ones Yes closes.
  std::vector<TSessionFacts> Sessions;
  // The first running suite program's file name, in lower case.
  Text RunningExe;
  platform::TProgramStart Start;

  TLaunchOutcome Outcome = TLaunchOutcome::Start;
  TLaunchStop Stop = TLaunchStop::None;
  // The step the plan was decided at; the later ones were not looked at.
  TLaunchStep LastStep = TLaunchStep::Parameter;
  // What the user is shown where the launch stops or asks: a box's text
  // (the question, when it asks first), or for the error report its kind
  // and message.
  Text ErrorKind;
  Text Message;

  bool Reached(TLaunchStep AStep) const { return LastStep >= AStep; }

  // Another launch holds the lock now: this one would wait for it, then
  // decide afresh. Only the explaining tool looks; a launch holds the lock.
  bool AnotherLaunchInProgress = false;
  // Lines of the settings file that look like hand-over lines and are not
  // used. Only the explaining tool looks.
  std::vector<TUnusedSetting> UnusedSettings;
};

// The settings file the launcher at ALauncherPath reads: beside the program
// a link leads to, and named where it leads when it is a link itself.
Text LauncherSettingsFile(const Text& ALauncherPath);

// Decides the launch for the launcher at ALauncherPath (whose settings file
// is read).
TLaunchPlan PlanLaunch(const std::vector<Text>& AParameters, const Text& ALauncherPath);

// The text shown where the plan stops or asks, the error's kind first where
// there is one.
Text ShownText(const TLaunchPlan& APlan);

}  // namespace Start_Kalventra
