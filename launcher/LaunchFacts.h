#pragma once
// What a launch finds out before it decides anything: the project folder,
// its identifier, the settings line, the program, where the legacy write
// goes, the running suite programs. Everything here reads; nothing writes,
// asks or starts.
#include <cstdint>
#include <vector>

#include "core/Text.h"
#include "launcher/LauncherSettings.h"
#include "platform/Services.h"
#include "process/RunningProcesses.h"
#include "projectid/ProjectIdentifier.h"

namespace Start_Kalventra {

struct TIdentifierFacts {
  // The identifier files looked for, in source order, spelt as found; a
  // source is looked for only when the ones before it gave no version.
  std::vector<TIdentifierLook> Looked;
  // The file the version came from; empty when none gave one.
  Text File;
  int32_t Version = 0;
};

struct TSettingsFacts {
  Text File;
  bool Exists = false;
  TSettingsMatch Match;
  // Set when the file is there but cannot be read.
  Text ErrorKind;
  Text ErrorMessage;
};

struct TLegacyFacts {
  bool Needed = false;
  Text File;
  // What is written: the project folder, or its short form when the long
  // one does not survive the ANSI code page; empty when neither does.
  Text Value;
  bool Writable = false;
  Text Problem;
};

struct TSessionFacts {
  uintptr_t ProcessID = 0;
  Text Filename;
};

// Parameter 1 as an absolute project folder: a path whose last part names
// an identifier file (any letter case) stands for its folder, and the
// result ends with the path delimiter.
Text NormaliseProjectDir(Text AParameter);

// The project's identifier files and the version one of them gives (0 when
// none does).
TIdentifierFacts ReadProjectVersion(const Text& AFolder);

// The settings file's line for the version. A file that is there but
// cannot be read is recorded, not raised.
TSettingsFacts LookupExecutable(int32_t AVersion, TSettingsFile& ASettings);

// The program a settings value names: one without a folder stands beside
// the launcher.
Text ProgramPath(const Text& AExeToStart, const Text& ALauncherPath);
// The file the program is, as the system finds it (a name without an
// extension may get the system's own); empty when there is none.
Text ProgramFile(const Text& AProgram);
// Whether the system would run that file, and if not, why.
bool ProgramStarts(const Text& AFile, Text& AProblem);

// What starting the program for the project folder passes to the system.
platform::TProgramStart ProgramStartFor(const Text& AProgram, const Text& AProjectFolder);

// Where and what the legacy write for the project folder goes, and whether
// the file looks writable.
TLegacyFacts LegacySettingsFor(const Text& AProjectDir);

// The entry's upper-cased file name when it is one of the suite's
// executables; empty otherwise.
Text SuiteExecutableOf(const TProcessEntry& AEntry);
// A suite program's file name as the user is shown it: lower case.
Text SessionFileName(const Text& AFilename);
// Every running suite program, in list order.
std::vector<TSessionFacts> FindRunningSessions();

}  // namespace Start_Kalventra
