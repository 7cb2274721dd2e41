/*
 * Decides a launch one step at a time and returns at the first step that settles it, so the fields
 * of later steps keep their defaults. Each step feeds the next: the project folder gives the
 * version, the version the settings line, and the line the program. A Wine hand-over is looked at
 * before all of these and replaces them. The outcome is Start unless a step changes it, and
 * ShownText turns the finished plan into one line of text.
 */
#include "launcher/LaunchPlan.h"

#include "core/Exceptions.h"
#include "launcher/LaunchMessages.h"
#include "launcher/LaunchRules.h"
#include "launcher/LauncherSettings.h"
#include "platform/PathLookup.h"

namespace Start_Kalventra {

Text LauncherSettingsFile(const Text& ALauncherPath) {
  // A launcher reached through a link reads the settings beside the
  // program the link leads to. A settings file that is a link (a packaged
  // launcher's leads to /etc) is named where it leads: that is the file to
  // edit.
  return platform::ResolveLink(SettingsFilePath(platform::ResolveLink(ALauncherPath)));
}

TLaunchPlan PlanLaunch(const std::vector<Text>& AParameters, const Text& ALauncherPath) {
  const Text Launcher = platform::ResolveLink(ALauncherPath);
  TLaunchPlan Plan;
  // Set before a step does its work, so a plan that stops there counts that step as reached.
  const auto At = [&](TLaunchStep AStep) { Plan.LastStep = AStep; };
  // Returns a copy of the plan as filled so far. An empty AErrorKind means a plain message; a kind
  // marks an error report.
  const auto StopWith = [&](TLaunchStop AStop, Text AMessage, Text AErrorKind = Text()) {
    Plan.Outcome = TLaunchOutcome::Stop;
    Plan.Stop = AStop;
    Plan.Message = std::move(AMessage);
    Plan.ErrorKind = std::move(AErrorKind);
    return Plan;
  };
  if (AParameters.empty()) return StopWith(TLaunchStop::NoParameter, Text());
  Plan.Parameter = AParameters.front();
  Plan.ProjectDir = NormaliseProjectDir(AParameters.front());

  TSettingsFile Settings(LauncherSettingsFile(Launcher));
  // LastStep still stands at Parameter here, so for a hand-over Reached is false for the version
  // gate and all later steps.
  Plan.HandOver = PlanWineHandOver(Settings, Plan.ProjectDir, Launcher);
  if (Plan.HandOver) {
    if (Plan.HandOver->Problem != THandOverProblem::None)
      return StopWith(TLaunchStop::HandOverRefused, Plan.HandOver->Message);
    Plan.Outcome = TLaunchOutcome::HandOver;
    return Plan;
  }

  At(TLaunchStep::VersionGate);
  Plan.Identifier = ReadProjectVersion(Plan.ProjectDir);
  const int32_t Version = Plan.Identifier.Version;
  // A folder without an identifier file ends here too, as its version is below the oldest.
  if (Version < OldestVersion) return StopWith(TLaunchStop::TooOld, TooOldMessage());

  At(TLaunchStep::Settings);
  Plan.Settings = LookupExecutable(Version, Settings);
  if (!Plan.Settings.ErrorKind.empty())
    return StopWith(TLaunchStop::SettingsUnreadable, Plan.Settings.ErrorMessage, Plan.Settings.ErrorKind);
  Plan.ExeToStart = Plan.Settings.Match.Value;
  // A line for the version with nothing after the "=" is treated like no line at all.
  if (Plan.ExeToStart.empty()) return StopWith(TLaunchStop::NotRecognized, NotRecognizedMessage(Version));

  At(TLaunchStep::Program);
  Plan.Program = ProgramPath(Plan.ExeToStart, Launcher);
  const Text File = ProgramFile(Plan.Program);
  Plan.ProgramExists = !File.empty();
  // Filled before the checks below, so a plan that stops at the program still holds the command
  // line.
  Plan.Start = ProgramStartFor(Plan.Program, Plan.ProjectDir);
  const auto CannotStart = [&](const Text& AReason) {
    return StartFailureMessage(Plan.Program, Version, Plan.Settings.File, Plan.Settings.Match.LineNumber, AReason);
  };
  if (!Plan.ProgramExists) return StopWith(TLaunchStop::ProgramMissing, CannotStart(platform::NoSuchFileText()));
  // Known before anything is written or any session closed: a program the
  // system will not run must not cost the user the session they have.
  Plan.ProgramStarts = ProgramStarts(File, Plan.ProgramProblem);
  if (!Plan.ProgramStarts) return StopWith(TLaunchStop::ProgramCannotStart, CannotStart(Plan.ProgramProblem));

  At(TLaunchStep::LegacyWrite);
  // From this version on nothing is checked, and Legacy keeps its defaults.
  if (Version < FirstVersionWithoutLegacySettings) {
    Plan.Legacy = LegacySettingsFor(Plan.ProjectDir);
    if (!Plan.Legacy.Writable)
      return StopWith(TLaunchStop::LegacyWriteFails, LegacyWriteFailureMessage(Plan.Legacy.File, Plan.Legacy.Problem),
                      Text(EIniFileException::KindName));
  }

  At(TLaunchStep::RunningSessions);
  Plan.Sessions = FindRunningSessions();
  if (!Plan.Sessions.empty()) {
    Plan.RunningExe = SessionFileName(Plan.Sessions.front().Filename);
    Plan.Outcome = TLaunchOutcome::AskFirst;
    std::vector<Text> Names;
    // Names are not merged: two running kalventra.exe are named twice, matching the sessions one
    // for one.
    for (const TSessionFacts& Session : Plan.Sessions) Names.push_back(SessionFileName(Session.Filename));
    Plan.Message = RunningSessionQuestion(Names);
  }
  return Plan;
}

Text ShownText(const TLaunchPlan& APlan) {
  return APlan.ErrorKind.empty() ? APlan.Message : APlan.ErrorKind + u": " + APlan.Message;
}

}  // namespace Start_Kalventra
