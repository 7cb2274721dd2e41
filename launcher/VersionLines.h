#pragma once
// Every version line of the launcher's settings file, each with what a
// launch for its version would make of it: the line that wins, the program
// it names and whether that program is there. For the explaining tool's
// list, so that "Version of project not recognized" has a place to look.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Text.h"
#include "launcher/LauncherSettings.h"
#include "launcher/WineHandOver.h"

namespace Start_Kalventra {

enum class TVersionLineState {
  Found,         // the winning line; its program is there and starts
  CannotStart,   // the winning line; its program is there, the system will not run it
  NotFound,      // the winning line; no program there
  Empty,         // the winning line, with nothing after "=": no entry
  Ignored,       // an earlier line for the same version wins
  Refused,       // a version below the oldest: the launch stops before it reads the settings
  NeverMatches,  // looks like a version, but no version is written so
};

struct TVersionLine {
  int64_t LineNumber = 0;
  Text Name;
  Text Value;
  TVersionLineState State = TVersionLineState::NotFound;
  // The version the name writes; 0 for a name that never matches.
  int32_t Version = 0;
  // For an ignored line, the line that wins.
  int64_t WinningLine = 0;
  // For the winning line with a value: the program a launch would start
  // (ProgramPath), and for one that is missing or will not start, why.
  Text Program;
  Text Problem;
};

struct TVersionListing {
  Text File;
  bool Exists = false;
  TSettingsEncoding Encoding = TSettingsEncoding::Ansi;
  // Set when the file is there but cannot be read.
  Text ErrorKind;
  Text ErrorMessage;
  // Where the suite runs under Wine: the wineprefix= line that hands every
  // launch over, which leaves the version lines here unused.
  std::optional<TSettingsLine> HandOverLine;
  std::vector<TUnusedSetting> UnusedSettings;
  std::vector<TVersionLine> Lines;
};

// The version a settings name stands for, as a launch matches it: the
// version in decimal, no sign for a positive one, no leading zeros.
std::optional<int32_t> VersionNamed(const Text& AName);

// The version lines of the settings file of the launcher at ALauncherPath
// (a link already followed), in file order; the lines whose name is no
// version but looks like one are among them, as never matching.
TVersionListing ListVersionLines(TSettingsFile& ASettings, const Text& ALauncherPath);

}  // namespace Start_Kalventra
