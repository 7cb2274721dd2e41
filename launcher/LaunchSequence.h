#pragma once
// The launcher's run: the plan carried out. It writes SONDRAVE.INI, asks
// about running sessions, closes them and starts the program, as the plan
// (LaunchPlan.h) decided.
#include <cstdint>
#include <vector>

#include "core/Text.h"
#include "launcher/HeldStart.h"
#include "launcher/LaunchPlan.h"
#include "launcher/LaunchStops.h"
#include "platform/IniFile.h"

namespace Start_Kalventra {

// What the launch found. Written by the launch and not read by it: kept
// as designed for callers beyond the launch, which rely on these names.
// The project folder from parameter 1; ends with the path delimiter once
// normalised.
extern Text ProjectDir;
// The executable for the project's version, as the settings file gives it.
extern Text ExeToStart;
// The lower-case file name of the first running suite program found, as
// the running-session step keeps it.
extern Text RunningExe;

// What closing the sessions left running.
struct TSessionsLeft {
  // The file names of those that neither ended nor could be ended by force.
  std::vector<Text> StillRunning;
  // The one that asked its user in a window of its own and was kept open;
  // empty when none was. No session after it is closed.
  Text KeptOpen;
  bool None() const { return StillRunning.empty() && KeptOpen.empty(); }
};

// Ends the sessions named (by process id and executable, as they were
// found; one that has ended meanwhile is passed over, one that started since
// is not among them), in their order: politely, and by force when one has
// not ended within five seconds, unless it is asking its user. The held
// program about to start (AHeldProcessId; 0 is none) is left alone.
TSessionsLeft CloseRunningSessions(const std::vector<TSessionFacts>& ASessions, uint32_t AHeldProcessId = 0);

// The running-session step, between the legacy write and the start: keeps
// the plan's running suite program in RunningExe and, where the plan asks
// first, asks its question and closes the sessions it named on Yes. Ends
// the launch (CloseDeclined) on No, which keeps the write: the user chose
// to start nothing. A session that cannot be closed, or that its user kept
// open, is reported and ends it (SessionsNotClosed), SONDRAVE.INI put back
// first where AWritten wrote it. TLaunchStop::None: the start may go ahead.
// The held program (AHeldProcessId) is no session.
TLaunchEnd RunningSessionStep(const TLaunchPlan& APlan, uint32_t AHeldProcessId = 0, TIniFile* AWritten = nullptr);

// Starts the planned program: lets the held one run, or starts it where
// nothing could be held, and sees it run or end. A start that fails (the
// system refused it, or the program ended with the loader's failure before
// it ran) puts SONDRAVE.INI back as AWritten found it, is reported and ends
// the launch (StartFails); TLaunchStop::None once it started.
TLaunchEnd LaunchExecutable(const TLaunchPlan& APlan, THeldStart& AProgram, TIniFile* AWritten = nullptr);

// Runs the Windows launcher in the Wine prefix to its end, installing it
// first where the plan brings its installer and the user agrees, and ends
// with the outcome it reported (HandedOver, WineHandOver.h); a Wine that
// cannot be started, or that ends without that outcome, is reported with
// Wine's own last words.
TLaunchEnd HandOverToWine(const THandOverFacts& AFacts);

// The main sequence, from the busy cursor to the start of the program, for
// the program's parameters: how it ended, shown already. A stop shown by
// the error report is thrown as the error it is.
TLaunchEnd RunLaunchSequence(const std::vector<Text>& AParameters);

// The launcher's whole run: the units' start, the main sequence, the report
// of an error nothing handled, the units' finish. Returns the exit code.
int RunProgram();

}  // namespace Start_Kalventra
