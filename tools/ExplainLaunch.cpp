// Says what the launcher would do for a project, and why, without doing it:
//   ExplainLaunch [--json] [--launcher PATH] PROJECT
//   ExplainLaunch [--json] [--launcher PATH] --list
// It never writes SONDRAVE.INI, asks, ends a process or starts a program,
// nor waits for a launch in progress: it says there is one. Where the
// launch is handed to Wine, it runs the ExplainLaunch beside the Windows
// launcher in the prefix, which is just as harmless.
#include <optional>
#include <vector>

#include "core/Conversions.h"
#include "launcher/LaunchPlan.h"
#include "launcher/LauncherSettings.h"
#include "launcher/OneLaunchAtATime.h"
#include "launcher/VersionLines.h"
#include "platform/Console.h"
#include "platform/Locale.h"
#include "platform/OwnProcess.h"
#include "platform/PathLookup.h"
#include "platform/PathText.h"
#include "tools/LaunchReport.h"

namespace {

const Text Usage =
    u"usage: ExplainLaunch [--json] [--launcher PATH] [--] [PROJECT]\n"
    u"       ExplainLaunch [--json] [--launcher PATH] --list\n"
    u"  PROJECT          the launcher's parameter: a project folder, or its DBID.BIN or DBID.DB\n"
    u"  --list           every version line of the settings file, in file order, with its program\n"
    u"                   and whether a launch would find it\n"
    u"  --json           the plan (or the list) as one JSON object\n"
    u"  --launcher PATH  the launcher whose settings file is read (default: Start_Kalventra beside this tool)\n"
    u"  --               ends the options: a PROJECT that starts with \"-\" follows\n"
    u"Exit code: 0 when the launcher would start a program, 1 when it would stop, 2 on a usage error;\n"
    u"with --list 0 when the settings file was read, 1 when it is missing or cannot be read.\n";

int UsageError(const Text& AProblem) {
  platform::WriteStandardError(u"ExplainLaunch: " + AProblem + u" (--help shows the usage)\n");
  return 2;
}

}  // namespace

int main() {
  platform::SecureProcessStart();
  SetFormatSettingsSource(&platform::UserFormatSettings);
  bool Json = false;
  bool List = false;
  Text Launcher = platform::ExtractFilePath(platform::ExecutablePath()) + u"Start_Kalventra" + platform::ProgramExtension;
  std::vector<Text> Parameters;
  const std::vector<Text> Arguments = platform::CommandLineParameters();
  bool Options = true;
  for (size_t I = 0; I < Arguments.size(); ++I) {
    const Text& Argument = Arguments[I];
    if (!Options) {
      Parameters.push_back(Argument);
    } else if (Argument == u"--") {
      // What follows is the project, even where it starts with "-".
      Options = false;
    } else if (Argument == u"--help" || Argument == u"-h") {
      platform::WriteStandardOutput(Usage);
      return 0;
    } else if (Argument == u"--json") {
      Json = true;
    } else if (Argument == u"--list") {
      List = true;
    } else if (Argument == u"--launcher") {
      if (++I == Arguments.size()) return UsageError(u"--launcher needs a path");
      Launcher = Arguments[I];
    } else if (Argument.size() > 1 && Argument.substr(0, 2) == u"--") {
      return UsageError(u"unknown option " + Argument);
    } else {
      // Like the launcher, the first parameter counts and later ones do not.
      Parameters.push_back(Argument);
    }
  }
  if (List) {
    if (!Parameters.empty()) return UsageError(u"--list takes no project");
    TSettingsFile Settings(Start_Kalventra::LauncherSettingsFile(Launcher));
    const Start_Kalventra::TVersionListing Listing =
        Start_Kalventra::ListVersionLines(Settings, platform::ResolveLink(Launcher));
    platform::WriteStandardOutput(Json ? VersionListJson(Listing) : VersionListText(Listing));
    return VersionListExitCode(Listing);
  }
  Start_Kalventra::TLaunchPlan Plan = Start_Kalventra::PlanLaunch(Parameters, Launcher);
  // Looked at, never waited for.
  Plan.AnotherLaunchInProgress = Start_Kalventra::AnotherLaunchInProgress();
  TSettingsFile Settings(Start_Kalventra::LauncherSettingsFile(Launcher));
  Plan.UnusedSettings = Start_Kalventra::UnusedHandOverLines(Settings);
  // Handed over, the Windows launcher in the prefix decides: its own tool
  // says how.
  TWindowsPlan WindowsPlan;
  if (Plan.Outcome == Start_Kalventra::TLaunchOutcome::HandOver && Plan.HandOver->Installer.empty())
    WindowsPlan = ExplainInPrefix(*Plan.HandOver, Json);
  else if (Plan.Outcome == Start_Kalventra::TLaunchOutcome::HandOver)
    WindowsPlan.Problem = u"the Windows launcher is not installed in the prefix yet; the launch asks to install it first";
  platform::WriteStandardOutput(Json ? LaunchReportJson(Plan, WindowsPlan) : LaunchReportText(Plan, WindowsPlan));
  return LaunchReportExitCode(Plan, WindowsPlan);
}
