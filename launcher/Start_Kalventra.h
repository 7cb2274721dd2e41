#pragma once
// The launcher's decisions: which project, which version, which program,
// and starting it.
#include <cstdint>
#include <vector>

#include "core/Text.h"
#include "launcher/LaunchPlan.h"

namespace Start_Kalventra {

// The project folder from parameter 1; ends with the path delimiter once
// normalised.
extern Text ProjectDir;
// The executable for the project's version, as the settings file gives it.
extern Text ExeToStart;
// The lower-case file name of the first running suite program found.
extern Text RunningExe;

// Thrown to end the program with an exit code once a decision is final.
struct TProgramEnd {
  int ExitCode;
};

// Parameter 1 as an absolute project folder: a path whose last part is
// DBID.BIN or DBID.DB (any letter case) stands for its folder, and the
// result ends with the path delimiter.
Text NormaliseProjectDir(Text AParameter);

// A suite program's file name as the user is shown it: lower case.
Text SessionFileName(const Text& AFilename);

// Every running suite program, in list order.
std::vector<TSessionFacts> FindRunningSessions();

// Ends every suite program in the process list, each at most once:
// politely, and by force when it has not ended within five seconds. Returns
// the file names of those that still run.
std::vector<Text> CloseRunningSessions();

// The question asked when a suite program runs.
Text RunningSessionQuestion(const Text& ARunningExe);

// Step 9 of the main sequence: when a suite program runs (ARunningExe is
// its name), asks whether to close it and closes the sessions on Yes. False
// when nothing may start; a session that cannot be closed is reported and
// ends the program.
bool RunningSessionStep(const Text& ARunningExe);

// The project's identifier files and the version one of them gives (0 when
// none does).
TIdentifierFacts ReadProjectVersion(const Text& AFolder);

// The settings file's line for the version. A file that is there but
// cannot be read is recorded, not raised.
TSettingsFacts LookupExecutable(int32_t AVersion, const Text& ASettingsFile);

// Where and what the legacy write for the project folder goes, and whether
// the file looks writable.
TLegacyFacts LegacySettingsFor(const Text& AProjectDir);

// What starting the program for the project folder passes to the system.
platform::TProgramStart ProgramStartFor(const Text& AProgram, const Text& AProjectFolder);

// The message shown when the planned program cannot be started.
Text StartFailureMessage(const TLaunchPlan& APlan, const Text& AReason);

// Starts the planned program. A start that fails is reported and ends the
// program with exit code 1.
void LaunchExecutable(const TLaunchPlan& APlan);

// The main sequence, from the busy cursor to the start of the program, for
// the program's parameters.
void RunLaunchSequence(const std::vector<Text>& AParameters);

// The launcher's whole run: the units' start, the main sequence, the report
// of an error nothing handled, the units' finish. Returns the exit code.
int RunProgram();

}  // namespace Start_Kalventra
