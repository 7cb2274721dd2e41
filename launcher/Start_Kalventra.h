#pragma once
// The launcher's decisions: which project, which version, which program,
// and starting it.
#include <cstdint>
#include <vector>

#include "core/Text.h"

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

// Parameter 1 as a project folder: a path naming DBID.DB or DBID.BIN stands
// for its folder, and the result ends with the path delimiter.
Text NormaliseProjectDir(Text AParameter);

// Whether one of the suite's executables runs; AExeName gets the first one's
// file name in lower case (empty when none runs).
bool FindRunningSession(Text& AExeName);

// Walks the process list once and ends each suite program it meets:
// politely, and by force when it has not ended within five seconds.
void CloseRunningSessions();

// Step 9 of the main sequence: when a suite program runs, asks whether to
// close it and closes the sessions on Yes. False when nothing may start.
bool RunningSessionStep();

// The project's database version, or 0 when the folder holds no identifier.
int32_t ReadProjectVersion(const Text& AFolder);

// The executable for the version. When there is none it tells the user and
// ends the program (TProgramEnd); it returns only a non-empty text.
Text LookupExecutable(int32_t AVersion);

// Starts the executable with /OPEN= and the project folder. Reports nothing.
void LaunchExecutable(const Text& AExecutable, const Text& AProjectFolder);

// The main sequence, from the busy cursor to the start of the program, for
// the program's parameters.
void RunLaunchSequence(const std::vector<Text>& AParameters);

// The launcher's whole run: the units' start, the main sequence, the report
// of an error nothing handled, the units' finish. Returns the exit code.
int RunProgram();

}  // namespace Start_Kalventra
