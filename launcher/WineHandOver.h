#pragma once
// On Linux the suite runs under Wine. With "wineprefix=" in its settings
// file, the launcher hands the whole launch to the Windows launcher that
// our installer put into that prefix: inside the prefix it decides with
// Windows semantics (its own settings, SONDRAVE.INI, the running sessions,
// the command line). The Linux side only finds the prefix, the Wine to run
// and the Windows launcher, turns the project path into the one the prefix
// sees, and runs the Windows launcher to its end. Everything here reads;
// nothing is started.
#include <optional>
#include <string>
#include <vector>

#include "core/Text.h"
#include "launcher/LauncherSettings.h"
#include "platform/Services.h"

namespace Start_Kalventra {

enum class THandOverProblem {
  None,
  PrefixUnusable,          // no such folder, or not a prefix Wine made
  WindowsLauncherMissing,  // not named, not recorded, or not there
  WineCannotStart,         // the Wine program is not there or will not run
  Wine32Missing,           // that Wine runs no 32-bit programs, as the Windows launcher is
  PathOutsidePrefix,       // no drive of the prefix reaches the project
  PathNotForWindows,       // a name on the project's path Windows cannot hold as spelt
};

struct THandOverFacts {
  // The settings file and its lines' values as written ("wine" when the
  // file has no wine= line, empty for a missing winelauncher= line).
  Text SettingsFile;
  Text PrefixSetting;
  Text WineSetting;
  Text LauncherSetting;
  // The prefix's folder, "~/" expanded; for "wineprefix=default" the
  // user's default prefix, as Wine picks it: $WINEPREFIX, else ~/.wine.
  Text Prefix;
  // The Wine program file that is run.
  Text Wine;
  // The Windows launcher as the prefix sees it, where that was found (the
  // settings line, or the registry value), and its Linux file.
  Text WindowsLauncher;
  Text WindowsLauncherSource;
  Text WindowsLauncherFile;
  // Where the prefix has no Windows launcher (none recorded, or not where
  // recorded) and the Linux install brought its installer: that installer,
  // which the launch runs silently in the prefix first, once the user
  // agreed, into the folder of WindowsLauncher. Empty otherwise.
  Text Installer;
  // The project folder as the prefix's programs see it.
  Text WindowsParameter;
  // What is run, and the same as one shell command line.
  platform::TProgramRun Run;
  Text CommandLine;

  THandOverProblem Problem = THandOverProblem::None;
  // For a problem: what the user is shown.
  Text Message;
};

// The hand-over the settings file asks for, for the project folder (a
// normalised absolute path); none when the file has no wineprefix= line,
// or the suite's programs run on this system itself. A file that cannot be
// read gives none either; the version lookup then reports it. The Windows
// launcher's installer is looked for beside the Linux launcher at
// ALauncherPath (PackagedWindowsInstaller).
std::optional<THandOverFacts> PlanWineHandOver(TSettingsFile& ASettings, const Text& AProjectDir,
                                               const Text& ALauncherPath = Text());

// The Windows launcher's installer that the Linux install brings with the
// launcher at ALauncherPath: share/kalventra-launcher/windows/
// Kalventra-Launcher-setup.exe of its prefix; empty when it is not there.
Text PackagedWindowsInstaller(const Text& ALauncherPath);

// The installer's run: silent, into the Windows launcher's folder.
platform::TProgramRun WindowsLauncherInstallRun(const THandOverFacts& AFacts);

// The value of "wineprefix=" (ASCII letter case ignored) that hands each
// launch to the default prefix of the user who launches, so that one
// settings file serves every user of the system. A path is absolute or
// starts with "~/": this word can name no prefix folder.
extern const Text DefaultWinePrefixSetting;

// How the Linux launcher learns that the Windows launcher ran and how it
// ended. Wine's own end says neither: a Wine that cannot load (exit 126), a
// "wine" that is /bin/true (exit 0) or a crash end as the Windows launcher
// might. So the hand-over sets HandOverOutcomeVariable to "1" in Wine's
// environment, and the Windows launcher, seeing it, writes one line as its
// last act: "Start_Kalventra outcome: N" (N its exit code) on its standard
// output, which Wine gives it as the Linux launcher's pipe. A Wine that
// ends without that line never ran the Windows launcher to an outcome.
extern const Text HandOverOutcomeVariable;
// Set to "1" by the hand-over, whose Wine gets a pipe only the Linux
// launcher holds open as its standard input, and whose output only the
// Linux launcher reads: the Windows launcher ties itself to that caller
// (platform/CallerTie.h), so that it and the program it holds end with the
// Linux launcher, whatever ends that (the kernel's own tie to the process
// the Linux launcher starts does not survive Wine's start of it).
extern const Text HandOverInputVariable;
Text HandOverOutcomeLine(int AExitCode);
// The exit code the last such line in AOutput reports; none without one.
std::optional<int> HandOverOutcomeIn(const std::string& AOutput);

// Wine's last words: the last few lines of its error output that say
// something, in one line; empty when it said nothing.
Text WineLastWords(const std::string& AErrorOutput);

// A line that looks like a hand-over line (its name holds "wine") but is
// not used, and why; for the explaining tool, since a line the launcher
// passes over is otherwise silent.
struct TUnusedSetting {
  int64_t LineNumber = 0;
  Text Line;
  Text Reason;
};
std::vector<TUnusedSetting> UnusedHandOverLines(TSettingsFile& ASettings);

// The Windows launcher's ExplainLaunch, beside it in the prefix, run the
// same way for the same project, with these options.
platform::TProgramRun WindowsExplainRun(const THandOverFacts& AFacts, const std::vector<Text>& AOptions);

}  // namespace Start_Kalventra
