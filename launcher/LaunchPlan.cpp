#include "launcher/LaunchPlan.h"

#include "core/Exceptions.h"
#include "launcher/Start_Kalventra.h"
#include "platform/Files.h"
#include "platform/PathLookup.h"
#include "platform/PathText.h"

namespace Start_Kalventra {

namespace {

// Projects below this version predate what the suite programs open.
constexpr int32_t OldestVersion = 1016;
// From this version on the suite programs no longer read SONDRAVE.INI.
constexpr int32_t FirstVersionWithoutLegacySettings = 1023;

// A program named without a folder stands beside the launcher.
Text ProgramPath(const Text& AExeToStart, const Text& ALauncherPath) {
  if (!platform::ExtractFilePath(AExeToStart).empty()) return AExeToStart;
  return platform::ExtractFilePath(ALauncherPath) + AExeToStart;
}

// As the system finds it: a name without an extension may get the
// system's own.
bool ProgramExists(const Text& AProgram) {
  if (platform::FileExists(AProgram)) return true;
  const Text Name = platform::ExtractFileName(AProgram);
  return !platform::ProgramExtension.empty() && Name.find(u'.') == Text::npos &&
         platform::FileExists(AProgram + platform::ProgramExtension);
}

}  // namespace

TLaunchPlan PlanLaunch(const std::vector<Text>& AParameters, const Text& ALauncherPath) {
  TLaunchPlan Plan;
  const auto StopAt = [&](TLaunchStop AStop, Text AMessage) {
    Plan.Stop = AStop;
    Plan.Message = std::move(AMessage);
    return Plan;
  };
  if (AParameters.empty()) return StopAt(TLaunchStop::NoParameter, Text());
  Plan.Parameter = AParameters.front();
  Plan.ProjectDir = NormaliseProjectDir(AParameters.front());

  Plan.Identifier = ReadProjectVersion(Plan.ProjectDir);
  const int32_t Version = Plan.Identifier.Version;
  if (Version < OldestVersion)
    return StopAt(TLaunchStop::TooOld, u"Project to old to open with Kalventra or Sondrave");

  Plan.Settings = LookupExecutable(Version, SettingsFilePath(ALauncherPath));
  if (!Plan.Settings.ErrorKind.empty())
    return StopAt(TLaunchStop::SettingsUnreadable, Plan.Settings.ErrorKind + u": " + Plan.Settings.ErrorMessage);
  Plan.ExeToStart = Plan.Settings.Match.Value;
  if (Plan.ExeToStart.empty())
    return StopAt(TLaunchStop::NotRecognized, u"Version of project not recognized (" + IntToText(Version) + u")");

  Plan.Program = ProgramPath(Plan.ExeToStart, ALauncherPath);
  Plan.ProgramExists = ProgramExists(Plan.Program);
  Plan.Start = ProgramStartFor(Plan.Program, Plan.ProjectDir);
  if (!Plan.ProgramExists)
    return StopAt(TLaunchStop::ProgramMissing, StartFailureMessage(Plan, platform::NoSuchFileText()));

  if (Version < FirstVersionWithoutLegacySettings) {
    Plan.Legacy = LegacySettingsFor(Plan.ProjectDir);
    if (!Plan.Legacy.Writable)
      return StopAt(TLaunchStop::LegacyWriteFails, u"EIniFileException: Unable to write to " + Plan.Legacy.File);
  }

  Plan.Sessions = FindRunningSessions();
  if (!Plan.Sessions.empty()) {
    Plan.RunningExe = SessionFileName(Plan.Sessions.front().Filename);
    return StopAt(TLaunchStop::RunningSession, RunningSessionQuestion(Plan.RunningExe));
  }
  return Plan;
}

}  // namespace Start_Kalventra
