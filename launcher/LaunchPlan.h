#pragma once
// What a launch would do for a project, and why, decided before anything is
// done: the launcher carries a plan out step by step, and the explaining
// tool prints it.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Text.h"
#include "launcher/LauncherSettings.h"
#include "platform/Services.h"

namespace Start_Kalventra {

// Where a launch ends before it starts a program, when it does.
enum class TLaunchStop {
  None,                // the program is started
  NoParameter,         // nothing shown
  TooOld,              // no identifier, or a version below 1016
  SettingsUnreadable,  // the error report
  NotRecognized,       // no usable line for the version
  ProgramMissing,      // the program named for the version is not there
  LegacyWriteFails,    // the error report: SONDRAVE.INI cannot take the folder
  RunningSession,      // a suite program runs: the user is asked first
};

struct TIdentifierFacts {
  // The identifier files looked for, spelt as found; DBID.DB is looked for
  // only when DBID.BIN gives no version (its name is empty then).
  Text BinFile;
  bool BinExists = false;
  Text DbFile;
  bool DbExists = false;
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

struct TLaunchPlan {
  std::optional<Text> Parameter;
  Text ProjectDir;
  TIdentifierFacts Identifier;
  TSettingsFacts Settings;
  // The settings file's value, as it stands there.
  Text ExeToStart;
  // The program that value names: one without a folder stands beside the
  // launcher.
  Text Program;
  bool ProgramExists = false;
  TLegacyFacts Legacy;
  std::vector<TSessionFacts> Sessions;
  // The first running suite program's file name, in lower case.
  Text RunningExe;
  platform::TProgramStart Start;

  TLaunchStop Stop = TLaunchStop::None;
  // What the user is shown where the launch stops (for a running session:
  // the question).
  Text Message;

  // Another launch holds the lock now: this one would wait for it, then
  // decide afresh. Only the explaining tool looks; a launch holds the lock.
  bool AnotherLaunchInProgress = false;
};

// Decides the launch for the launcher at ALauncherPath (whose settings file
// is read). Reads files and the process list; writes, asks and starts
// nothing.
TLaunchPlan PlanLaunch(const std::vector<Text>& AParameters, const Text& ALauncherPath);

}  // namespace Start_Kalventra
